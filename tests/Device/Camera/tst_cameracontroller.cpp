// The camera controller over the still-image backend: what it publishes, how
// it clamps and refocuses, and how every photo request ends exactly once.
#include "Device/Camera/CameraController.h"
#include "Device/Camera/CaptureFiles.h"
#include "Device/Camera/FakeCameraBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brelic;
using namespace brelic::camera;

namespace {

// A preview that maps its 100 x 200 area onto the picture.
class TestLayer : public QObject, public PreviewLayer {
public:
    // For example, a tap at (25, 50) becomes (25 / 100, 50 / 200) = (0.25, 0.25), which the focus
    // test expects back from the backend.
    QPointF captureDevicePointOfInterest(QPointF p) const override { return {p.x() / 100.0, p.y() / 200.0}; }
};

// Collects what one photo request reports. The count and the list grow together, so results[0] may
// be read only once calls is at least 1.
struct Outcome {
    QList<Result<QUrl>> results;
    int calls = 0;
    bool onGuiThread = true;
};

// The returned completion holds a bare pointer, so the Outcome has to outlive the request; tests
// keep it on the stack and wait for the call before returning.
CameraController::Completion recordInto(Outcome *outcome)
{
    return [outcome](Result<QUrl> result) {
        ++outcome->calls;
        // The flag is combined with its old value, so a single call on another thread leaves it
        // false for good, even if later calls come on the GUI thread.
        outcome->onGuiThread = outcome->onGuiThread && QThread::currentThread() == qApp->thread();
        outcome->results.append(result);
    };
}

} // namespace

class TestCameraController : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CameraController> m_camera;
    // Borrowed: ownership goes to the controller in makeCamera, so this pointer is good only while
    // that controller lives.
    FakeCameraBackend *m_fake = nullptr;

    // Neither Caches nor captures is created here. The temporary folder starts empty, so the code
    // that writes a photo has to make both levels.
    QString capturesDir() const { return m_dir->filePath(QStringLiteral("Caches/captures")); }

    // setUp runs before the backend is handed to the controller, so cameras, delays and faults are
    // in place before any session work can read them.
    void makeCamera(std::function<void(FakeCameraBackend &)> setUp = {})
    {
        auto fake = std::make_unique<FakeCameraBackend>();
        fake->setFrameInterval(1000);
        if (setUp)
            setUp(*fake);
        // Taken before the move below, after which fake is null.
        m_fake = fake.get();
        m_camera = std::make_unique<CameraController>(capturesDir(), std::move(fake));
    }
    // Configures and waits until the bounds are published. The spy is connected before configure
    // so that the signal cannot slip by. The wait counts signals rather than changed values:
    // configuring the same camera again has to emit too, though its maximum is 10 both times.
    void configured(CameraPosition position = CameraPosition::back)
    {
        QSignalSpy bounds(m_camera.get(), &CameraController::zoomBoundsChanged);
        m_camera->configure(position);
        QTRY_VERIFY(bounds.count() >= 1);
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // Order matters: session work is stopped and drained while the controller still exists, and
    // the folder goes last because captures are written into it. The null check serves tests that
    // never call makeCamera.
    void cleanup()
    {
        if (m_camera) {
            m_camera->stop();
            m_camera->waitForSessionQueue();
        }
        m_camera.reset();
        m_dir.reset();
    }

    void sessionWorkRunsOnItsOwnThread()
    {
        makeCamera();
        QVERIFY(m_fake->thread() != qApp->thread());
        QCOMPARE(m_fake->thread()->objectName(), QStringLiteral("com.tavisto.shared.camera"));
        QVERIFY(m_camera->isAvailable()); // before any configuration
        QCOMPARE(m_camera->maxZoom(), 1.0);
        QCOMPARE(m_camera->minZoom(), 1.0);
    }

    // The published maximum is the smaller of the format's maximum and 10: 15 gives 10, 6 stays 6.
    // The minimum is passed through unchanged, as the 0.5 row shows.
    void configurePublishesTheCamerasBounds_data()
    {
        QTest::addColumn<qreal>("formatMax");
        QTest::addColumn<qreal>("formatMin");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<qreal>("maxZoom");
        QTest::newRow("cut to 10") << 15.0 << 1.0 << true << 10.0;
        QTest::newRow("below the ceiling") << 6.0 << 1.0 << false << 6.0;
        QTest::newRow("exactly 10") << 10.0 << 0.5 << true << 10.0;
    }
    void configurePublishesTheCamerasBounds()
    {
        QFETCH(qreal, formatMax);
        QFETCH(qreal, formatMin);
        QFETCH(bool, flash);
        QFETCH(qreal, maxZoom);
        makeCamera([&](FakeCameraBackend &fake) {
            fake.setCamera(CameraPosition::back, FakeCamera{formatMax, formatMin, flash, true, true});
        });
        configured();
        QCOMPARE(m_camera->maxZoom(), maxZoom);
        QCOMPARE(m_camera->minZoom(), formatMin);
        QCOMPARE(m_camera->hasFlash(), flash);
        QVERIFY(m_camera->isAvailable());
        // Waited for separately, since the bounds signal alone does not promise that the session
        // is running or that a frame has arrived.
        QTRY_VERIFY(m_fake->record().running);
        QTRY_VERIFY(m_camera->session()->frameCount() >= 1);
    }

    // No front camera while the back one runs: unavailable, the session keeps
    // running without an input, and the bounds stay the back camera's.
    void aMissingCameraMakesItUnavailableUntilAWorkingOne()
    {
        makeCamera([](FakeCameraBackend &fake) { fake.setCamera(CameraPosition::front, std::nullopt); });
        configured();
        // Created after the first configuration, so it counts only the change to unavailable.
        QSignalSpy available(m_camera.get(), &CameraController::isAvailableChanged);
        m_camera->configure(CameraPosition::front);
        QTRY_COMPARE(available.count(), 1);
        QVERIFY(!m_camera->isAvailable());
        FakeCameraBackend::Record record = m_fake->record();
        QVERIFY(record.running);
        QVERIFY(!record.attached.has_value());
        QCOMPARE(record.startCount, 1);
        QCOMPARE(m_camera->maxZoom(), 10.0);
        // A photo now cannot be taken.
        Outcome outcome;
        // The session is still running at this point; the request fails because no camera is
        // attached to it.
        m_camera->capture(FlashMode::off, recordInto(&outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(outcome.results[0].error().kind(), AppError::Kind::cameraUnavailable);
        // Back to the back camera: available again, the session not started twice.
        configured(CameraPosition::back);
        QVERIFY(m_camera->isAvailable());
        QCOMPARE(m_fake->record().startCount, 1);
        // Back, the missing front and back again: the attempt that found no camera counts as well,
        // while the session was started only once.
        QCOMPARE(m_fake->record().attachCount, 3);
    }

    // The default back camera publishes 1 to 10, so 0.5 is raised to 1, 20 is cut to 10, and 2.5
    // passes unchanged.
    void zoomIsClampedToThePublishedBounds_data()
    {
        QTest::addColumn<qreal>("asked");
        QTest::addColumn<qreal>("applied");
        QTest::newRow("below the minimum") << 0.5 << 1.0;
        QTest::newRow("above the maximum") << 20.0 << 10.0;
        QTest::newRow("inside") << 2.5 << 2.5;
    }
    void zoomIsClampedToThePublishedBounds()
    {
        QFETCH(qreal, asked);
        QFETCH(qreal, applied);
        makeCamera();
        configured();
        m_camera->setZoom(asked);
        // The zoom is applied on the session thread, so the queue must be drained before the
        // record is read.
        m_camera->waitForSessionQueue();
        QCOMPARE(m_fake->record().zoom, applied);
    }

    void zoomBeforeAnyCameraDoesNothing()
    {
        makeCamera();
        m_camera->setZoom(3.0);
        m_camera->waitForSessionQueue();
        // Zero attachments show that asking for a zoom does not bring up a camera by itself.
        QCOMPARE(m_fake->record().attachCount, 0);
        QCOMPARE(m_fake->record().zoom, 1.0);
    }

    // Right after a flip the published bounds are still the back camera's
    // (10); the front camera's own maximum (4) holds.
    void zoomStaysInsideTheAttachedCamerasOwnRange()
    {
        makeCamera();
        configured();
        m_camera->configure(CameraPosition::front);
        // Draining the queue, instead of calling configured(), attaches the front camera without
        // waiting for its bounds to be published. The 8 below is then within the published 10 and
        // has to be cut to 4 by the attached camera's own limit.
        m_camera->waitForSessionQueue();
        m_camera->setZoom(8.0);
        m_camera->waitForSessionQueue();
        QCOMPARE(m_fake->record().zoom, 4.0);
    }

    // Each condition is missing in turn: first a preview without a camera, then a camera without a
    // preview. The queue is drained before checking, so a wrongly accepted tap would show up in
    // the record.
    void focusNeedsACameraAndAPreview()
    {
        makeCamera();
        TestLayer layer;
        m_camera->setPreviewLayer(&layer);
        m_camera->focus(QPointF(50, 50)); // no camera yet
        configured();
        m_camera->setPreviewLayer(nullptr);
        m_camera->focus(QPointF(50, 50)); // no preview
        m_camera->waitForSessionQueue();
        QVERIFY(m_fake->record().focusChanges.isEmpty());
    }

    // Focus and exposure go to the converted point; a second tap replaces the
    // pending return, which comes once, a full delay after the last tap.
    void focusReturnsToContinuousOnceAfterTheLastTap()
    {
        makeCamera([](FakeCameraBackend &fake) {
            // The fourth value turns off the focus point of interest and the fifth leaves exposure
            // on, so a tap can set exposure only.
            fake.setCamera(CameraPosition::back, FakeCamera{10, 1, true, false, true});
        });
        configured();
        TestLayer layer;
        m_camera->setPreviewLayer(&layer);
        const int delay = 1200;
        m_camera->setRefocusDelay(delay);
        m_camera->focus(QPointF(25, 50));
        // Waiting for the first tap to be recorded fixes the order of the list: first tap, second
        // tap, return to continuous.
        QTRY_COMPARE(m_fake->record().focusChanges.size(), 1);
        m_camera->focus(QPointF(50, 100));
        QElapsedTimer sinceLastTap;
        sinceLastTap.start();
        auto continuousCount = [this] {
            int n = 0;
            for (const FocusChange &c : m_fake->record().focusChanges)
                n += c.continuous ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(continuousCount(), 1, 10000);
        // The clock starts just after the tap was sent, so it may read slightly less than the full
        // delay; the 20 ms allow for that, making 1180 ms the least accepted.
        QVERIFY(sinceLastTap.elapsed() >= delay - 20);
        const QList<FocusChange> changes = m_fake->record().focusChanges;
        // Two taps and one return make three; a return left over from the first tap would add a
        // fourth.
        QCOMPARE(changes.size(), 3);
        // This camera has no focus point of interest: only exposure is set.
        QVERIFY(!changes[0].focusPoint.has_value());
        QCOMPARE(changes[0].exposurePoint.value(), QPointF(0.25, 0.25));
        QCOMPARE(changes[1].exposurePoint.value(), QPointF(0.5, 0.5));
        QVERIFY(changes[2].continuous);
    }

    // Two photos back to back in the same millisecond: each completion runs
    // once, on the GUI thread, with a file of its own.
    void twoCapturesEachEndOnceWithTheirOwnFile()
    {
        makeCamera();
        // With the clock frozen both photos ask for the same name, so the second has to move on to
        // the next free number, ending in 001.
        m_camera->setClock([] { return qint64(1'700'000'000'000); });
        configured();
        Outcome first;
        Outcome second;
        m_camera->capture(FlashMode::off, recordInto(&first));
        m_camera->capture(FlashMode::on, recordInto(&second));
        QTRY_COMPARE(first.calls + second.calls, 2);
        QVERIFY(first.onGuiThread && second.onGuiThread);
        QVERIFY(first.results[0].isOk() && second.results[0].isOk());
        const QString a = first.results[0].value().toLocalFile();
        const QString b = second.results[0].value().toLocalFile();
        QCOMPARE(QFileInfo(a).fileName(), QStringLiteral("capture_1700000000000.jpg"));
        QCOMPARE(QFileInfo(b).fileName(), QStringLiteral("capture_1700000000001.jpg"));
        QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(capturesDir()).absoluteFilePath());
        for (const QString &file : {a, b}) {
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            // Recognising the format does not prove the picture is whole, so it is decoded too.
            QVERIFY(!reader.read().isNull());
        }
        // The list also shows that requests reach the backend in the order they were made. The
        // extra parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(m_fake->record().flashUsed, (QList<FlashMode>{FlashMode::off, FlashMode::on}));
        QCOMPARE(m_camera->pendingCount(), 0);
        // Nothing more arrives later.
        m_camera->waitForSessionQueue();
        // The queue is drained first and GUI events are run second, because a late completion
        // would travel from the session thread to this one.
        QCoreApplication::processEvents();
        QCOMPARE(first.calls, 1);
        QCOMPARE(second.calls, 1);
    }

    void aCameraWithoutFlashTakesTheDefault()
    {
        makeCamera();
        configured(CameraPosition::front);
        Outcome outcome;
        m_camera->capture(FlashMode::on, recordInto(&outcome));
        QTRY_COMPARE(outcome.calls, 1);
        // The default front camera has no flash, so the request for on is carried out as off
        // instead of failing.
        QCOMPARE(m_fake->record().flashUsed, QList<FlashMode>{FlashMode::off});
    }

    void failuresReachTheirOwnRequest_data()
    {
        QTest::addColumn<int>("kind"); // 0 error naming its request, 1 error naming none, 2 no data
        QTest::newRow("error of the second") << 0;
        QTest::newRow("error naming no request") << 1;
        QTest::newRow("photo without data") << 2;
    }
    // Each failure reaches the request it belongs to; an error naming no
    // request is taken as the oldest pending one's (here the first, while the
    // second is still on its way).
    void failuresReachTheirOwnRequest()
    {
        QFETCH(int, kind);
        makeCamera([](FakeCameraBackend &fake) { fake.setCaptureDelay(50); });
        configured();
        // The second argument says whether the error names its request. Set before the first
        // capture, this fault hits the first photo.
        if (kind == 1)
            m_fake->failNextCapture(QStringLiteral("sensor error"), false);
        Outcome first;
        m_camera->capture(FlashMode::off, recordInto(&first));
        // The first request must have reached the backend before the lines below change what
        // happens to the next capture; otherwise the fault meant for the second could hit the
        // first.
        m_camera->waitForSessionQueue();
        if (kind == 0)
            m_fake->failNextCapture(QStringLiteral("sensor error"), true);
        // The first photo already took its 50 ms delay, so only the second gets 400 ms and is
        // still pending when the unnamed error arrives.
        if (kind == 1)
            m_fake->setCaptureDelay(400);
        if (kind == 2)
            m_fake->nextCaptureWithoutData();
        Outcome second;
        m_camera->capture(FlashMode::off, recordInto(&second));
        QTRY_COMPARE(first.calls + second.calls, 2);
        // A sum of 2 could also mean one request ending twice, so each count is checked before its
        // results[0] is read.
        QCOMPARE(first.calls, 1);
        QCOMPARE(second.calls, 1);
        const Result<QUrl> &failed = kind == 1 ? first.results[0] : second.results[0];
        const Result<QUrl> &fine = kind == 1 ? second.results[0] : first.results[0];
        QVERIFY(!failed.isOk());
        QVERIFY(fine.isOk());
        QVERIFY(QFileInfo::exists(fine.value().toLocalFile()));
        if (kind == 2)
            QCOMPARE(failed.error().kind(), AppError::Kind::cameraUnavailable);
        else
            QCOMPARE(failed.error().text().value_or(QString()), QStringLiteral("sensor error"));
        // Only the good photo leaves a file; the failed request leaves none, whichever way it
        // failed.
        QCOMPARE(QDir(capturesDir()).entryList(QDir::Files).size(), 1);
    }

    void stoppingFailsEveryPendingPhoto()
    {
        // The delay of 60,000 ms is far longer than the waits below, so no photo can finish by
        // itself and both endings must come from stop().
        makeCamera([](FakeCameraBackend &fake) { fake.setCaptureDelay(60'000); });
        configured();
        Outcome first;
        Outcome second;
        m_camera->capture(FlashMode::off, recordInto(&first));
        m_camera->capture(FlashMode::off, recordInto(&second));
        m_camera->waitForSessionQueue();
        QCOMPARE(m_camera->pendingCount(), 2);
        m_camera->stop();
        QTRY_COMPARE(first.calls + second.calls, 2);
        QCOMPARE(first.results[0].error().kind(), AppError::Kind::cameraUnavailable);
        QCOMPARE(second.results[0].error().kind(), AppError::Kind::cameraUnavailable);
        // Checked without waiting: once both failures have arrived, the session must already have
        // stopped.
        QVERIFY(!m_fake->record().running);
        // A photo asked for on the stopped session is refused at once.
        Outcome late;
        m_camera->capture(FlashMode::off, recordInto(&late));
        QTRY_COMPARE(late.calls, 1);
        QCOMPARE(late.results[0].error().kind(), AppError::Kind::cameraUnavailable);
        // The next configuration starts the session again.
        configured();
        QTRY_VERIFY(m_fake->record().running);
        // One start for the first configuration and one for the restart after stop().
        QCOMPARE(m_fake->record().startCount, 2);
    }

    void captureBeforeAnyConfigurationFails()
    {
        makeCamera();
        Outcome outcome;
        m_camera->capture(FlashMode::automatic, recordInto(&outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(outcome.results[0].error().kind(), AppError::Kind::cameraUnavailable);
    }

    // Names never repeat: not within one millisecond, not over a file left there.
    void captureNamesAreUnique()
    {
        const QString dir = capturesDir();
        // This first write also creates the folder, which the file opened below needs.
        const CaptureWrite a = writeCapture(dir, "a", 5000);
        QFile existing(QDir(dir).filePath(QStringLiteral("capture_6000.jpg")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        // 5000 is taken by the first write, so this becomes 5001. The next finds 6000 on disk, put
        // there without writeCapture, and becomes 6001.
        const CaptureWrite b = writeCapture(dir, "b", 5000);
        const CaptureWrite c = writeCapture(dir, "c", 6000);
        QVERIFY(!a.error && !b.error && !c.error);
        QCOMPARE(QFileInfo(a.path).fileName(), QStringLiteral("capture_5000.jpg"));
        QCOMPARE(QFileInfo(b.path).fileName(), QStringLiteral("capture_5001.jpg"));
        QCOMPARE(QFileInfo(c.path).fileName(), QStringLiteral("capture_6001.jpg"));
        QFile kept(existing.fileName());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    // A folder that cannot be made fails the photo, leaving no file.
    void aWriteFailureReachesTheRequest()
    {
        QTemporaryDir dir;
        // A plain file sits where the captures folder should be, so the folder cannot be created.
        QFile blocker(dir.filePath(QStringLiteral("captures")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto fake = std::make_unique<FakeCameraBackend>();
        CameraController camera(blocker.fileName(), std::move(fake));
        QSignalSpy bounds(&camera, &CameraController::zoomBoundsChanged);
        camera.configure(CameraPosition::back);
        // Waiting for a working camera makes sure the failure below comes from writing the file
        // and not from a missing camera.
        QTRY_COMPARE(bounds.count(), 1);
        Outcome outcome;
        camera.capture(FlashMode::off, recordInto(&outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(!outcome.results[0].isOk());
        // This controller is local, so cleanup() does not know it and the test stops and drains it
        // itself.
        camera.stop();
        camera.waitForSessionQueue();
    }
};

// The macro creates the application object whose thread recordInto compares against. The moc
// include follows because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCameraController)
#include "tst_cameracontroller.moc"
