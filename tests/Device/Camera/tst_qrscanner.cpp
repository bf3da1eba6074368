// The QR reader on real codes made by ZXing, and the scanner's session over
// the still-image backend showing them.
#include "Device/Camera/FakeCameraBackend.h"
#include "Device/Camera/QrCodes.h"
#include "Device/Camera/QrScanner.h"

#include <QSignalSpy>
#include <QTest>

using namespace brelic::camera;

// The data rows check reading alone: texts are drawn as codes on a frame, read back, and reduced
// to the first invite. The session tests run a QrScanner over a FakeCameraBackend that shows such
// a frame, and compare the codes handed over with the backend's record of attaches and starts. The
// backend works on another thread, so the tests wait for its queue or spin the event loop before
// they look at results.
class TestQrScanner : public QObject {
    Q_OBJECT

    struct Scanner {
        // Not owned: the scanner below owns the backend, so this pointer is good only while that
        // scanner lives.
        FakeCameraBackend *fake = nullptr;
        std::unique_ptr<QrScanner> scanner;
        QStringList handed;
        // Starts true and is and-ed on each call, so a single call on another thread leaves it
        // false for good.
        bool onGuiThread = true;
        QrScanner::CodeHandler handler()
        {
            return [this](QString code) {
                onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
                handed.append(code);
            };
        }
    };

    // The result is held by pointer because handler() captures the struct's address, which must
    // stay the same after the return.
    static std::unique_ptr<Scanner> scannerShowing(const QStringList &texts)
    {
        auto s = std::make_unique<Scanner>();
        auto fake = std::make_unique<FakeCameraBackend>();
        // Frame and interval are set while the backend still belongs to this function, before the
        // scanner takes it over.
        fake->setFrame(FakeCameraBackend::qrFrame(texts, QSize(720, 960)));
        fake->setFrameInterval(40);
        // Must come before the move below, which leaves the local pointer empty.
        s->fake = fake.get();
        s->scanner = std::make_unique<QrScanner>(std::move(fake));
        return s;
    }

private slots:
    void invitesAreReadFromCodes_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("code"); // empty: nothing is handed over
        const QString link = QStringLiteral("https://brelic.app/join/");
        QTest::newRow("link") << QStringList{link + "abc-234"} << "ABC234";
        QTest::newRow("link with a trailing slash") << QStringList{link + "abc-234/"} << "ABC234";
        QTest::newRow("link with trailing slashes") << QStringList{link + "abc-234///"} << "ABC234";
        // Slashes after the code are dropped, but a query makes the whole link count as no invite.
        QTest::newRow("link with a query") << QStringList{link + "abc-234?src=qr"} << "";
        // The space and the underscore are removed and the letters raised, so "ab c23_4" becomes
        // ABC234.
        QTest::newRow("bare code with a space") << QStringList{"ab c23_4"} << "ABC234";
        QTest::newRow("bare code with 1") << QStringList{"abc-123"} << "";
        // The six codes differ only in their last character, bad[5], which also names the row, so
        // a failure points at the character concerned.
        for (const char *bad : {"ABC23I", "ABC23O", "ABC23S", "ABC230", "ABC231", "ABC235"})
            QTest::newRow(qPrintable(QStringLiteral("refused %1").arg(QLatin1Char(bad[5]))))
                << QStringList{QString::fromLatin1(bad)} << "";
        QTest::newRow("nine characters") << QStringList{"ABCDEFGHJ"} << "";
        QTest::newRow("link to nine characters") << QStringList{link + "ABCDEFGHJ"} << "";
        QTest::newRow("not an invite, then an invite")
            << QStringList{"https://example.com/menu", link + "xyz-789"} << "XYZ789";
        QTest::newRow("two invites: the first") << QStringList{"GATHER", "XYZ789"} << "GATHER";
    }
    void invitesAreReadFromCodes()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, code);
        const QImage frame = FakeCameraBackend::qrFrame(texts, QSize(720, 960));
        // The list is compared in order as well, since "the first invite" below depends on the
        // order in which the codes are read.
        QCOMPARE(readQrTexts(frame), texts);
        QCOMPARE(firstInviteCode(readQrTexts(frame)).value_or(QString()), code);
    }

    void aPictureWithoutCodesReadsNothing()
    {
        QVERIFY(readQrTexts(FakeCameraBackend::sceneFrame(QSize(360, 480))).isEmpty());
        QVERIFY(readQrTexts(QImage()).isEmpty());
        // The portrait scene is shared between cameras: a code drawn on a
        // frame made from it must not reach the next camera's scene.
        const QImage withCode = FakeCameraBackend::qrFrame(QStringLiteral("https://brelic.app/join/abc-234"));
        // Shows that the code really was drawn and can be read; otherwise the empty result on the
        // next line would prove nothing.
        QCOMPARE(readQrTexts(withCode).size(), 1);
        QVERIFY(readQrTexts(FakeCameraBackend::sceneFrame()).isEmpty());
    }

    // Many frames of the same invite: handed over once, on the GUI thread.
    void aCodeIsHandedOverOncePerStart()
    {
        auto s = scannerShowing({QStringLiteral("https://brelic.app/join/abc-234")});
        // The backend has been moved to a named thread of the scanner, so the check on the GUI
        // thread below is a real one.
        QCOMPARE(s->fake->thread()->objectName(), QStringLiteral("com.tavisto.shared.qr"));
        s->scanner->start(s->handler());
        QTRY_COMPARE(s->handed, QStringList{QStringLiteral("ABC234")});
        // Counted after the first handover: five more frames with the same code must pass before
        // the list is checked for a repeat.
        const int seen = s->scanner->session()->frameCount();
        QTRY_VERIFY(s->scanner->session()->frameCount() >= seen + 5);
        QCOMPARE(s->handed.size(), 1);
        QVERIFY(s->onGuiThread);

        // Leaving and coming back: no second configuration, handed over again.
        s->scanner->stop();
        // Stopping is work for the scanner's queue, so the record is read only after that queue
        // has run dry.
        s->scanner->waitForQueue();
        QVERIFY(!s->fake->record().running);
        s->scanner->start(s->handler());
        QTRY_COMPARE(s->handed.size(), 2);
        QCOMPARE(s->handed.last(), QStringLiteral("ABC234"));
        // The backend is attached once and started twice: a session that is already configured is
        // reused.
        QCOMPARE(s->fake->record().attachCount, 1);
        QCOMPARE(s->fake->record().startCount, 2);
        s->scanner->stop();
    }

    // Without a back camera nothing is ever read, and every start tries to
    // configure again.
    void withoutABackCameraNothingIsRead()
    {
        auto s = scannerShowing({QStringLiteral("GATHER")});
        s->fake->setCamera(CameraPosition::back, std::nullopt);
        s->scanner->start(s->handler());
        s->scanner->waitForQueue();
        // The session runs even though it has no camera to take frames from.
        QVERIFY(s->fake->record().running);
        s->scanner->stop();
        s->scanner->start(s->handler());
        s->scanner->waitForQueue();
        // One attach per start, unlike the single attach of a session whose first configuration
        // succeeded.
        QCOMPARE(s->fake->record().attachCount, 2);
        // Runs pushFrame on the backend's own thread and waits until it returns. This would
        // deadlock if the backend lived on the test's thread. The events processed next would
        // deliver a code if one had been read.
        QMetaObject::invokeMethod(s->fake, "pushFrame", Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
        QVERIFY(s->handed.isEmpty());
        QCOMPARE(s->scanner->session()->frameCount(), 0);
        s->scanner->stop();
    }

    // Started without a handler, the scanner reports the code through codeScanned, cleaned up in
    // the same way as for a handler.
    void theQmlStartHandsTheCodeToItsSignal()
    {
        auto s = scannerShowing({QStringLiteral("ab c23_4")});
        QSignalSpy scanned(s->scanner.get(), &QrScanner::codeScanned);
        s->scanner->start();
        QTRY_COMPARE(scanned.count(), 1);
        QCOMPARE(scanned.at(0).at(0).toString(), QStringLiteral("ABC234"));
        s->scanner->stop();
    }
};

QTEST_MAIN(TestQrScanner)
#include "tst_qrscanner.moc"
