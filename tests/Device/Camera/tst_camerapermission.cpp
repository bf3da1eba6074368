// The camera access stand-in and a screen's permission over it.
#include "Device/Camera/CameraAccess.h"
#include "Device/Camera/CameraPermission.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brelic::camera;

// Each test puts a CameraAccess over a path in its own temporary folder, builds one or more
// CameraPermission objects on it, and compares what the two report. The access holds the stored
// status and whether the prompt or the settings are showing; a permission keeps the status it read
// until a prompt is answered. The tests play the user by calling answer, setAllowedInSettings and
// closeSettings directly.
class TestCameraPermission : public QObject {
    Q_OBJECT

private slots:
    void statusIsReadFromTheProfileFile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("deniedForever");
        // A null string, as opposed to an empty one, marks the row for which the test writes no
        // file at all.
        QTest::newRow("no file") << QString() << int(AuthorizationStatus::notDetermined) << false;
        QTest::newRow("authorized") << "authorized" << int(AuthorizationStatus::authorized) << false;
        QTest::newRow("denied") << "denied" << int(AuthorizationStatus::denied) << true;
        QTest::newRow("restricted") << "restricted" << int(AuthorizationStatus::restricted) << true;
        // Text that is no known status reads like a missing file, so it does not count as a
        // lasting refusal.
        QTest::newRow("garbage") << "granted!" << int(AuthorizationStatus::notDetermined) << false;
    }
    void statusIsReadFromTheProfileFile()
    {
        QFETCH(QString, stored);
        QFETCH(int, status);
        QFETCH(bool, deniedForever);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("camera-access"));
        // The QFile lives only inside this block, so its bytes are flushed and the file is closed
        // before the access gets the path.
        if (!stored.isNull()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored.toUtf8());
        }
        CameraAccess access(file);
        CameraPermission permission(access);
        QCOMPARE(permission.statusValue(), status);
        QCOMPARE(permission.isDeniedForever(), deniedForever);
    }

    // The answer is written by the prompt; the permission reads the status
    // again, whatever the request itself said.
    void requestAsksOnceAndReadsTheStatusAgain_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void requestAsksOnceAndReadsTheStatusAgain()
    {
        QFETCH(bool, granted);
        QTemporaryDir dir;
        // The test does not make the profile subfolder, so the access starts with neither a status
        // file nor a parent folder for it.
        CameraAccess access(dir.filePath(QStringLiteral("profile/camera-access")));
        CameraPermission permission(access);
        QSignalSpy changed(&permission, &CameraPermission::statusChanged);
        permission.request();
        QVERIFY(access.promptShown());
        // Asking only puts up the prompt; the status must not be announced as changed before there
        // is an answer.
        QCOMPARE(changed.count(), 0);
        access.answer(granted);
        QVERIFY(!access.promptShown());
        // The change may arrive through the event loop, so this keeps events running until the
        // signal has come instead of checking at once.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(permission.status(), granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
        QCOMPARE(access.status(), permission.status());
        // A permission made afterwards starts from the stored answer.
        CameraPermission later(access);
        QCOMPARE(later.status(), permission.status());
    }

    void deniedOrRestrictedOpensSettingsAndIsNotReadAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("denied") << int(AuthorizationStatus::denied);
        QTest::newRow("restricted") << int(AuthorizationStatus::restricted);
    }
    void deniedOrRestrictedOpensSettingsAndIsNotReadAgain()
    {
        QFETCH(int, status);
        QTemporaryDir dir;
        CameraAccess access(dir.filePath(QStringLiteral("camera-access")));
        // Set before the permission is made, because the permission reads its status on
        // construction and the request below depends on it.
        access.setStatus(AuthorizationStatus(status));
        CameraPermission permission(access);
        QSignalSpy changed(&permission, &CameraPermission::statusChanged);
        permission.request();
        QVERIFY(access.settingsShown());
        QVERIFY(!access.promptShown());
        // Turned on in Settings: this screen keeps what it read.
        access.setAllowedInSettings(true);
        access.closeSettings();
        QVERIFY(!access.settingsShown());
        // Runs whatever is already queued, so that a late statusChanged would be counted before
        // the check for zero.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(permission.statusValue(), status);
        // A fresh permission on the same access does see the new status, which shows that the
        // switch took effect and that only the older object holds on to its reading.
        QCOMPARE(CameraPermission(access).status(), AuthorizationStatus::authorized);
    }

    void oneAccessPerStatusFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("camera-access"));
        // The two paths spell the same file differently, and comparing addresses shows that both
        // lead to one shared object rather than to two equal ones.
        QCOMPARE(&CameraAccess::forFile(file), &CameraAccess::forFile(dir.path() + QStringLiteral("/./camera-access")));
        QVERIFY(&CameraAccess::forFile(file) != &CameraAccess::forFile(dir.filePath(QStringLiteral("other"))));
    }

    // Two screens asking at once share one prompt and both hear its answer.
    void twoRequestsShareOnePrompt()
    {
        QTemporaryDir dir;
        CameraAccess access(dir.filePath(QStringLiteral("camera-access")));
        CameraPermission first(access);
        CameraPermission second(access);
        QSignalSpy firstChanged(&first, &CameraPermission::statusChanged);
        QSignalSpy secondChanged(&second, &CameraPermission::statusChanged);
        first.request();
        second.request();
        access.answer(true);
        QTRY_COMPARE(firstChanged.count(), 1);
        QTRY_COMPARE(secondChanged.count(), 1);
        QVERIFY(first.isAuthorized() && second.isAuthorized());
    }
};

// The tests need an event loop for the awaited signals but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestCameraPermission)
#include "tst_camerapermission.moc"
