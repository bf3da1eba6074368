// `brelic --help` and `--version` on a machine with no display at all: they
// answer and exit before anything needs a window.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the built program as a child process for each row and judges it by exit code, output and
// what it leaves on disk.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        const QString usage = QStringLiteral("usage: brelic [--profile NAME] [--backend DIR] [URL...]");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << usage;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << usage;
        // --help wins even when a valid profile and a link come before it.
        QTest::newRow("after other arguments")
            << QStringList{QStringLiteral("--profile"), QStringLiteral("alice"), QStringLiteral("quor://group/g1"),
                           QStringLiteral("--help")}
            << usage;
        // BRELIC_VERSION comes from the build as a string literal, so the expected text follows
        // the version being built.
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                                   << QStringLiteral("brelic ") + QStringLiteral(BRELIC_VERSION);
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        // Should the answer ever come late, the app finds no display and
        // touches nothing of the user's.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: an inherited value such as "offscreen" would let the program
        // open windows without a display and hide a late answer.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "BRELIC_BACKEND"})
            env.remove(QString::fromLatin1(name));
        // Home, data and cache folders all point into the temporary folder, which is where the
        // last check looks.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(BRELIC_APP), arguments);
        // The limit is one minute. A program that could not be started fails here as well.
        QVERIFY2(app.waitForFinished(60000), "brelic did not exit");
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QString err = QString::fromUtf8(app.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, qPrintable(err));
        QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // An empty listing shows that neither the data nor the cache folder was created on the way
        // to the answer.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

// The test itself needs no display either, as it runs on a core application.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
