// The launch step's parts: command line, link routing, one instance per
// profile, and the scene-phase kicks.
#include "App/Launch/AppLaunch.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Services.h"
#include "Device/Links/AppInstance.h"
#include "Device/Scene/ScenePhase.h"
#include "Support/SignedOutAccount.h"
#include "Support/SwappedServices.h"
#include "UI/Root/RootViewModel.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace brelic;
using brelic::testing::SignedOutAccount;

namespace {

// A phase source a test drives by hand.
class ScriptedPhase final : public ScenePhaseSource {
public:
    using ScenePhaseSource::report;
};

} // namespace

// Each case builds the objects it needs, so no members are shared. Slots ending in _data fill the
// table for the slot of the same name, which then runs once for each row.
class TestAppLaunch : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("profile");
        // "<env>" is a marker, not a path: commandLine() replaces it with the folder it put into
        // BRELIC_BACKEND.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("defaults") << QStringList{"brelic"} << true << "default" << "<env>" << QStringList{};
        QTest::newRow("profile and backend")
            << QStringList{"brelic", "--profile", "alice", "--backend=/tmp/b", "quor://group/x"} << true << "alice"
            << "/tmp/b" << QStringList{"quor://group/x"};
        // After "--" even an option's name counts as a link, so this "--profile" neither sets a
        // profile nor fails for want of a name.
        QTest::newRow("links after --") << QStringList{"brelic", "--", "--profile"} << true << "default" << "<env>"
                                        << QStringList{"--profile"};
        // In the failing rows only ok is compared; the empty columns after it are fillers, because
        // the test returns before it reaches them.
        QTest::newRow("profile without a name") << QStringList{"brelic", "--profile"} << false << "" << "" << QStringList{};
        QTest::newRow("unknown option") << QStringList{"brelic", "--evil"} << false << "" << "" << QStringList{};
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(QString, profile);
        QFETCH(QString, backend);
        QFETCH(QStringList, links);
        // Set before parsing, so rows without --backend have a known fallback. The row with
        // --backend=/tmp/b shows that the option wins over the environment.
        qputenv("BRELIC_BACKEND", "/tmp/from-env");
        QString error;
        const auto options = LaunchOptions::parse(arguments, &error);
        QCOMPARE(options.has_value(), ok);
        if (!ok) {
            QVERIFY(error.contains(QStringLiteral("usage")));
            return;
        }
        QCOMPARE(options->profile, profile);
        QCOMPARE(options->backendDir, backend == "<env>" ? QStringLiteral("/tmp/from-env") : backend);
        QCOMPARE(options->links, links);
    }

    // Links wait for the root view model, in order; the Google client sees
    // each first and keeps its own.
    void linkRouting()
    {
        QStringList offered;
        // A return of true means the link was taken here and goes no further; false lets the
        // router pass it on to the root view model.
        LinkRouter router([&offered](const QString &link) {
            offered.append(link);
            return link.startsWith(QStringLiteral("com.googleusercontent.apps."));
        });
        router.open({QStringLiteral("https://brelic.app/join/ABC234"),
                     QStringLiteral("com.googleusercontent.apps.1-x:/oauth?code=1"), QStringLiteral("quor://group/g1")});
        // Without a root all three links stay queued, and even the callback has not been asked
        // yet.
        QCOMPARE(router.waiting(), 3);
        QVERIFY(offered.isEmpty());

        SignedOutAccount account;
        RootViewModel root(testing::swapped(Services{}, account));
        // Handing over the root empties the queue inside this call, so the results can be checked
        // at once without an event loop.
        router.setRoot(&root);
        QCOMPARE(router.waiting(), 0);
        QCOMPARE(offered.size(), 3);
        // The code comes from the join link and the group from the quor link. The second link,
        // claimed by the callback, shows up in neither.
        QCOMPARE(root.pendingInviteCode(), std::optional<QString>(QStringLiteral("ABC234")));
        QCOMPARE(root.pendingGroupId(), std::optional<QString>(QStringLiteral("g1")));

        // With a root in place a link is delivered straight away, and its code replaces the
        // pending ABC234.
        router.open({QStringLiteral("https://brelic.app/join/XYZ789")});
        QCOMPARE(root.pendingInviteCode(), std::optional<QString>(QStringLiteral("XYZ789")));
    }

    // A second launch hands its links to the running one; a stale socket left
    // by a crash does not stop the next start.
    void oneInstancePerProfile()
    {
        QTemporaryDir profile, backend;
        const QString name = AppInstance::serverName(profile.path(), backend.path());
        // The added "/." names the same folder in another spelling and must give the same server
        // name, or one profile could run twice. The next check shows that the backend folder
        // counts as well.
        QCOMPARE(AppInstance::serverName(profile.path() + QStringLiteral("/."), backend.path()), name);
        QVERIFY(name != AppInstance::serverName(profile.path(), profile.path()));
        // Nobody listens under this name yet, so forwarding has to report failure rather than lose
        // the link silently.
        QVERIFY(!AppInstance::forward(name, {QStringLiteral("x")}, 300));

        AppInstance running;
        QVERIFY(running.listen(name));
        AppInstance second;
        QVERIFY(!second.listen(name));

        // The spy has to exist before the sender starts, or the signal could pass unrecorded.
        QSignalSpy received(&running, &AppInstance::linksReceived);
        const QStringList links{QStringLiteral("quor://group/g1"), QStringLiteral("https://brelic.app/join/ABC234")};
        // The sender blocks while it waits for the answer: send from another thread.
        auto sent = QtConcurrent::run([name, links] { return AppInstance::forward(name, links); });
        // Waiting this way keeps the event loop turning, which lets the running instance accept
        // and answer. Calling sent.result() first would block this thread and with it the answer.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
        QCOMPARE(received.first().first().toStringList(), links);
        QTRY_VERIFY_WITH_TIMEOUT(sent.isFinished(), 10000);
        QVERIFY(sent.result());
    }

    void phaseFromTheWindow_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("expected");
        // The phases travel through the table as int, like the Qt enums beside them, and are cast
        // back in the test.
        const int active = int(ScenePhase::active), inactive = int(ScenePhase::inactive),
                  background = int(ScenePhase::background);
        QTest::newRow("focused") << int(Qt::ApplicationActive) << int(QWindow::Windowed) << true << active;
        QTest::newRow("not focused") << int(Qt::ApplicationInactive) << int(QWindow::Windowed) << true << inactive;
        // In the last three rows the window or application being out of sight outranks focus: a
        // minimised window gives background, not inactive, and a hidden one gives background
        // though the application is active.
        QTest::newRow("minimised") << int(Qt::ApplicationInactive) << int(QWindow::Minimized) << true << background;
        QTest::newRow("hidden") << int(Qt::ApplicationActive) << int(QWindow::Hidden) << false << background;
        QTest::newRow("app hidden") << int(Qt::ApplicationHidden) << int(QWindow::Windowed) << true << background;
    }
    void phaseFromTheWindow()
    {
        QFETCH(int, state);
        QFETCH(int, visibility);
        QFETCH(bool, shown);
        QFETCH(int, expected);
        QCOMPARE(int(WindowScenePhase::phaseOf(Qt::ApplicationState(state), QWindow::Visibility(visibility), shown)),
                 expected);
    }

    // The starting phase never counts; each later change does.
    void phaseHookRunsOnChangesOnly()
    {
        ScriptedPhase phase;
        int backgrounds = 0, actives = 0;
        // The callbacks hold references to the counters, so the hook is declared after them and is
        // destroyed first.
        ScenePhaseHook hook(phase, [&] { ++backgrounds; }, [&] { ++actives; });
        phase.report(ScenePhase::active);
        QCOMPARE(actives, 0);
        // Reporting active again is no change, and the move to inactive is a change for which
        // neither callback runs, so both counters are still 0.
        phase.report(ScenePhase::active);
        phase.report(ScenePhase::inactive);
        QCOMPARE(actives + backgrounds, 0);
        // From inactive to background counts one background, and the return to active counts one
        // active.
        phase.report(ScenePhase::background);
        phase.report(ScenePhase::active);
        QCOMPARE(backgrounds, 1);
        QCOMPARE(actives, 1);
    }
};

// Supplies the application object whose event loop the socket case depends on.
QTEST_MAIN(TestAppLaunch)
#include "tst_applaunch.moc"
