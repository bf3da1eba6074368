// The viewfinder's rules over the still-image camera: the control cycles,
// pinch zoom, the marker, the self-timer, the shutter and library picks.
#include "Device/Camera/FakeCameraBackend.h"
#include "UI/Screens/Camera/CameraContentModel.h"
#include "UI/Screens/Camera/CameraPreview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brelic;
using namespace brelic::camera;
using brelic::ui::CameraContentModel;

// Drives the viewfinder's model over a fake camera backend and a temporary folder made anew for
// each test. The helper shown() builds the fake, hands it to a controller, hands that to the
// model, and returns once the camera is configured or its wait runs out. Tests then call the model
// as the screen would and check its state, its signals and what the fake recorded. Camera work
// finishes later than the call that asks for it, so such results are awaited, or the session queue
// is drained, before the fake's record is read.
class TestCameraContentModel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Not owned here: shown() moves the fake into the controller, so use this only while that
    // test's model is alive.
    FakeCameraBackend *m_fake = nullptr;

    // A subfolder, so pictures a test writes directly into the temporary folder stay apart from
    // what the model files under captures.
    QString capturesDir() const { return m_dir->filePath(QStringLiteral("captures")); }

    // The setUp hook runs on the fake before the controller takes it over, so a test can change
    // the cameras before appear() starts the session. A timeout only logs a warning; the model is
    // returned all the same.
    std::unique_ptr<CameraContentModel> shown(std::function<void(FakeCameraBackend &)> setUp = {})
    {
        auto fake = std::make_unique<FakeCameraBackend>();
        fake->setFrameInterval(1000);
        if (setUp)
            setUp(*fake);
        // Taken before the move below, which leaves `fake` empty.
        m_fake = fake.get();
        auto model = std::make_unique<CameraContentModel>(
            capturesDir(), std::make_unique<CameraController>(capturesDir(), std::move(fake)));
        model->appear();
        CameraController *camera = model->camera();
        // A maximum zoom of 10 is the sign that the back camera is configured; the front one
        // reports 4. The pinch tests rely on that limit being in place.
        if (!QTest::qWaitFor([camera] { return camera->maxZoom() == 10.0; }, 10000))
            qWarning("the camera was not configured");
        return model;
    }

private slots:
    // QtTest runs this before every test function and data row, so file counts in captures start
    // from nothing.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // Runs after the test function has returned, when its local model is already gone, so the
    // folder is not removed under a running camera.
    void cleanup() { m_dir.reset(); }

    void controlsCycle()
    {
        auto model = shown();
        QCOMPARE(model->gridLabel(), QStringLiteral("Show grid"));
        model->toggleGrid();
        QVERIFY(model->showGrid());
        QCOMPARE(model->gridLabel(), QStringLiteral("Hide grid"));

        QStringList timers;
        // The text is read before each step, so four reads of a cycle of three also show the wrap
        // from 10s back to no timer.
        for (int i = 0; i < 4; ++i) {
            timers << model->timerText();
            model->cycleTimer();
        }
        QCOMPARE(timers, (QStringList{QString(), "3s", "10s", QString()}));

        QStringList flashes;
        QList<int> modes;
        // Symbol and mode are read at the same step, which pins their pairing as well as their
        // order.
        for (int i = 0; i < 4; ++i) {
            flashes << model->flashSymbol();
            modes << model->flashMode();
            model->cycleFlash();
        }
        QCOMPARE(flashes, (QStringList{"bolt.slash", "bolt.fill", "bolt.badge.automatic", "bolt.slash"}));
        QCOMPARE(modes, (QList<int>{0, 1, 2, 0}));
    }

    // The start is itself reached by a pinch from 1.0, so it serves as both magnification and
    // resulting zoom. The rows then give 2 x 3 = 6, 2 x 6 = 12 cut to 10, and 1 x 0.5 = 0.5 raised
    // to 1.
    void pinchScalesWhereThePreviousOneEnded_data()
    {
        QTest::addColumn<qreal>("start");
        QTest::addColumn<qreal>("magnification");
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("by 3 from 2") << 2.0 << 3.0 << 6.0;
        QTest::newRow("by 6 from 2, cut at 10") << 2.0 << 6.0 << 10.0;
        QTest::newRow("to 0.5 from 1, held at 1") << 1.0 << 0.5 << 1.0;
    }
    // A magnification multiplies the zoom at which the last pinch ended. pinchEnded() stores the
    // limited zoom, not the raw product: after 2 x 6 the next pinch starts from 10, not 12.
    void pinchScalesWhereThePreviousOneEnded()
    {
        QFETCH(qreal, start);
        QFETCH(qreal, magnification);
        QFETCH(qreal, zoom);
        auto model = shown();
        model->pinchChanged(start);
        model->pinchEnded();
        QCOMPARE(model->pinchStart(), start);
        model->pinchChanged(magnification);
        QCOMPARE(model->zoomRatio(), zoom);
        model->pinchEnded();
        QCOMPARE(model->pinchStart(), zoom);
        // The zoom reaches the backend through the session queue; without draining it the record
        // could still hold an earlier value.
        model->camera()->waitForSessionQueue();
        QCOMPARE(m_fake->record().zoom, zoom);
    }

    // The threshold is exclusive: 1.05 itself shows nothing, while 1.06 shows and is rounded to
    // one decimal, 1.1. The text of a hidden row is not compared.
    void readoutAppearsAbove105_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.05") << 1.05 << false << QString();
        QTest::newRow("1.06") << 1.06 << true << QStringLiteral("1.1×");
        QTest::newRow("2.5") << 2.5 << true << QStringLiteral("2.5×");
    }
    void readoutAppearsAbove105()
    {
        QFETCH(qreal, zoom);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        // The fetched bool hides the helper of the same name, hence the explicit this.
        auto model = this->shown();
        model->pinchChanged(zoom);
        QCOMPARE(model->showsZoomReadout(), shown);
        if (shown)
            QCOMPARE(model->zoomText(), text);
    }

    void flippingResetsTheZoom()
    {
        auto model = shown();
        model->pinchChanged(4.0);
        model->pinchEnded();
        model->flipLens();
        QVERIFY(!model->lensBack());
        QCOMPARE(model->zoomRatio(), 1.0);
        QVERIFY(!model->showsZoomReadout());
        // The model's own values change within flipLens(), but the backend attaches the front lens
        // later, so this and the new zoom limit are awaited.
        QTRY_COMPARE(m_fake->record().attached, std::optional<CameraPosition>(CameraPosition::front));
        QTRY_COMPARE(model->camera()->maxZoom(), 4.0);
        // The front limit is 4, so a pinch by 2 from the old zoom would give 8 cut to 4. Only a
        // start from 1.0 gives 2.
        model->pinchChanged(2.0);
        QCOMPARE(model->zoomRatio(), 2.0); // from 1.0, not from 4.0
    }

    // The marker shows at once and goes a fixed time after the tap that put
    // it there, even when a later tap moved it.
    void theFocusMarkerClearsAfterItsOwnTap()
    {
        auto model = shown();
        model->setFocusMarkerMs(300);
        QElapsedTimer clock;
        clock.start();
        model->tap(QPointF(100, 200));
        QVERIFY(model->hasFocusPoint());
        model->tap(QPointF(150, 250));
        QCOMPARE(model->focusPoint(), QPointF(150, 250));
        QTRY_VERIFY(!model->hasFocusPoint());
        // The clock starts before the first tap; the 20 ms below the set 300 allow for a timer
        // that fires slightly early.
        QVERIFY(clock.elapsed() >= 280);
        QCOMPARE(model->focusPoint(), QPointF(150, 250)); // fades out where it was
    }

    // Timer 3: 3, 2, 1, then the photo; the shutter is not ready all along,
    // and the capture time handed up is when the file arrived.
    void theSelfTimerCountsDownThenTakesThePhoto()
    {
        auto model = shown();
        // Shortens the countdown's second to 60 ms, so the three steps take about 180 ms.
        model->setSecondMs(60);
        model->cycleTimer();
        QSignalSpy captured(model.get(), &CameraContentModel::photoCaptured);
        QList<int> seen;
        QList<bool> ready;
        // Connected after the timer was chosen, so only changes from the press onwards are logged.
        // Countdown values are kept once per run of equal ones, readiness at each change.
        connect(model.get(), &CameraContentModel::changed, this, [&] {
            if (seen.isEmpty() || seen.last() != model->countdown())
                seen << model->countdown();
            ready << model->shutterReady();
        });
        model->shutterPressed();
        QCOMPARE(model->countdown(), 3);
        QVERIFY(!model->shutterReady());
        model->shutterPressed(); // ignored while counting down
        QTRY_COMPARE(captured.count(), 1);
        QCOMPARE(seen, (QList<int>{3, 2, 1, 0}));
        QVERIFY(model->shutterReady());
        QCOMPARE(ready.count(true), 1); // only once the photo is in
        const QString file = captured.at(0).at(0).toUrl().toLocalFile();
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("capture_")));
        QVERIFY(!QImage(file).isNull());
        // A single file also shows that the second press did not lead to a second photo.
        QCOMPARE(QDir(capturesDir()).entryList(QDir::Files).size(), 1);
    }

    void capturedAtIsWhenTheFileArrived()
    {
        auto model = shown();
        qint64 now = 1'000;
        // The clock captures `now` by reference, so the value set after the press is what a later
        // reading returns: 5000 is expected, and 1000 would mean the time was taken at the tap.
        model->setClock([&now] { return now; });
        QSignalSpy captured(model.get(), &CameraContentModel::photoCaptured);
        model->shutterPressed();
        now = 5'000; // the tap is long past when the photo arrives
        QTRY_COMPARE(captured.count(), 1);
        QCOMPARE(captured.at(0).at(1).toReal(), 5000.0);
    }

    // Going off screen during a countdown: no photo is asked of the stopped session.
    void closingCancelsTheCountdown()
    {
        auto model = shown();
        model->setSecondMs(50);
        model->cycleTimer();
        QSignalSpy captured(model.get(), &CameraContentModel::photoCaptured);
        model->shutterPressed();
        model->disappear();
        QCOMPARE(model->countdown(), 0);
        // First the stop is awaited, then the queue is drained, so a capture still waiting there
        // would have reached the record before it is checked.
        QTRY_VERIFY(!m_fake->record().running);
        model->camera()->waitForSessionQueue();
        QVERIFY(m_fake->record().flashUsed.isEmpty()); // nothing was taken
        QCOMPARE(captured.count(), 0);
        QVERIFY(!model->isCapturing());
    }

    // With no timer set the press starts capturing at once. The failure arrives later and must end
    // that state without announcing a photo.
    void aFailedCaptureLeavesTheShutterReady()
    {
        auto model = shown();
        m_fake->failNextCapture(QStringLiteral("busy"));
        QSignalSpy captured(model.get(), &CameraContentModel::photoCaptured);
        model->shutterPressed();
        QVERIFY(model->isCapturing());
        QTRY_VERIFY(!model->isCapturing());
        QVERIFY(model->shutterReady());
        QCOMPARE(captured.count(), 0);
    }

    void anUnavailableCameraDimsTheShutterButPicksStillWork()
    {
        // Only the front camera is removed, so shown() can still configure the back one; the flip
        // is what makes the camera unavailable.
        auto model = shown([](FakeCameraBackend &fake) { fake.setCamera(CameraPosition::front, std::nullopt); });
        model->flipLens();
        QTRY_VERIFY(!model->camera()->isAvailable());
        QVERIFY(!model->shutterReady());
        model->shutterPressed();
        QVERIFY(!model->isCapturing());

        QList<QUrl> picks;
        for (int i = 0; i < 5; ++i) {
            const QString file = m_dir->filePath(QStringLiteral("pick%1.png").arg(i));
            QImage image(8, 8, QImage::Format_RGB32);
            // Hues 60 degrees apart identify each pick after staging, whatever its new file is
            // called.
            image.fill(QColor::fromHsv(i * 60, 200, 200));
            QVERIFY(image.save(file));
            picks << QUrl::fromLocalFile(file);
        }
        // Six picks go in and five come out: the missing one is left out without a gap, so staged
        // file 2 holds pick 2 with hue 120.
        picks.insert(2, QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("missing.png"))));
        QSignalSpy handed(model.get(), &CameraContentModel::pickFromGallery);
        model->stagePicks(picks);
        QVERIFY(model->staging());
        model->stagePicks(picks); // the picker cannot be opened again meanwhile
        QTRY_COMPARE(handed.count(), 1);
        QVERIFY(!model->staging());
        const QList<QUrl> staged = handed.at(0).at(0).value<QList<QUrl>>();
        QCOMPARE(staged.size(), 5);
        for (int i = 0; i < staged.size(); ++i) {
            const QString file = staged[i].toLocalFile();
            QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(capturesDir()).absoluteFilePath());
            // In pick order: each staged file holds its pick's colour.
            QCOMPARE(QImage(file).pixelColor(0, 0).hue(), QColor::fromHsv(i * 60, 200, 200).hue());
        }
    }

    // The preview fills its item and crops the overflow; taps map onto the
    // part of the picture that is shown.
    void previewTapsMapOntoTheShownPicture_data()
    {
        QTest::addColumn<QPointF>("tap");
        QTest::addColumn<QPointF>("pointOfInterest");
        // A 1000 x 2000 frame in a 390 x 844 item: 924 x 2000 of it is shown, from x = 38.
        QTest::newRow("centre") << QPointF(195, 422) << QPointF(0.5, 0.5);
        QTest::newRow("top left") << QPointF(0, 0) << QPointF(0.038, 0.0);
        QTest::newRow("bottom right") << QPointF(390, 844) << QPointF(0.962, 1.0);
    }
    void previewTapsMapOntoTheShownPicture()
    {
        QFETCH(QPointF, tap);
        QFETCH(QPointF, pointOfInterest);
        // Declared before the preview, which is given its address, so that it is destroyed after
        // it.
        CameraSession session;
        session.offer(QImage(1000, 2000, QImage::Format_RGB32));
        // An offered frame is not counted at once; the mapping needs the frame's size, so wait for
        // it.
        QTRY_COMPARE(session.frameCount(), 1);
        ui::CameraPreview preview;
        preview.setSize(QSizeF(390, 844));
        preview.setSession(&session);
        // The scale is the larger of 390/1000 and 844/2000, that is 0.422. The width shown is 390
        // / 0.422 = 924, leaving 38 cut off on each side, so a tap at x = 0 lands on 38 / 1000 =
        // 0.038.
        const QPointF p = preview.captureDevicePointOfInterest(tap);
        QVERIFY2(qAbs(p.x() - pointOfInterest.x()) < 0.002 && qAbs(p.y() - pointOfInterest.y()) < 0.002,
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    // When no pick can be staged the signal is not sent at all, not even with an empty list, and
    // staging still ends.
    void nothingStagedHandsNothingOn()
    {
        auto model = shown();
        QSignalSpy handed(model.get(), &CameraContentModel::pickFromGallery);
        model->stagePicks({QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("gone.jpg")))});
        QTRY_VERIFY(!model->staging());
        QCOMPARE(handed.count(), 0);
    }
};

QTEST_MAIN(TestCameraContentModel)
#include "tst_cameracontentmodel.moc"
