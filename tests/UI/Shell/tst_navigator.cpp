// The signed-in shell's navigation state: routes, tabs, pending links, back.
#include "UI/Shell/Navigation.h"

#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Services.h"
#include "Support/SignedOutAccount.h"
#include "Support/SwappedServices.h"
#include "UI/Root/RootViewModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace brelic;
using brelic::testing::SignedOutAccount;
using namespace brelic::ui;

using Path = QList<Route>;

Q_DECLARE_METATYPE(Path)

class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void stackOperations()
    {
        AppNavigator nav;
        QAbstractItemModelTester tester(nav.pathModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        nav.pop();
        QVERIFY(nav.path().isEmpty());
        nav.replaceTop(Route::group(QStringLiteral("g1")));
        QCOMPARE(nav.path(), Path{Route::group(QStringLiteral("g1"))});

        // Roll, then an invite over it, then joining: only the joined roll stays.
        nav.openJoinGroup(QStringLiteral("ABC234"));
        QCOMPARE(nav.path().last(), Route::joinGroup(QStringLiteral("ABC234")));
        nav.joined(QStringLiteral("g2"));
        QCOMPARE(nav.path(), Path{Route::group(QStringLiteral("g2"))});

        // A new roll takes the place of the new-roll screen; back returns to the root.
        nav.setPath({});
        nav.openCreateGroup();
        nav.groupReady(QStringLiteral("g3"));
        QCOMPARE(nav.path(), Path{Route::group(QStringLiteral("g3"))});
        nav.pop();
        QVERIFY(nav.path().isEmpty());

        // A screen's own back leaves it with whatever lies over it.
        nav.openGroup(QStringLiteral("g5"));
        nav.openGroupSettings(QStringLiteral("g5"));
        nav.popFrom(5);
        nav.popFrom(-1);
        QCOMPARE(nav.depth(), 2);
        nav.popFrom(0);
        QVERIFY(nav.path().isEmpty());

        // Settings and members on a roll; leaving empties the path, keeps the tab.
        nav.setTab(Tab::activity);
        nav.openGroup(QStringLiteral("g4"));
        nav.openGroupSettings(QStringLiteral("g4"));
        nav.openMembers(QStringLiteral("g4"));
        QCOMPARE(nav.depth(), 3);
        nav.leftGroup();
        QVERIFY(nav.path().isEmpty());
        QCOMPARE(nav.tab(), Tab::activity);

        // Two join routes with no code are equal routes, yet two screens.
        nav.openJoinGroup();
        nav.openJoinGroup();
        QCOMPARE(nav.path().at(0), nav.path().at(1));
        QCOMPARE(nav.pathModel()->rowCount(), 2);

        nav.selectProfile();
        nav.signedOut();
        QVERIFY(nav.path().isEmpty());
        QCOMPARE(nav.tab(), Tab::home);
    }

    // A replaced route is a new row even when it equals the old one, so its
    // screen is built afresh; rows below it are untouched.
    void replacingTheTopRebuildsOnlyIt()
    {
        AppNavigator nav;
        QAbstractItemModelTester tester(nav.pathModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        nav.openGroup(QStringLiteral("g1"));
        nav.openCreateGroup();
        QSignalSpy removed(nav.pathModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(nav.pathModel(), &QAbstractItemModel::rowsInserted);
        nav.replaceTop(Route::createGroup());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(nav.pathModel()->data(nav.pathModel()->index(0), RouteStack::PayloadRole).toString(),
                 QStringLiteral("g1"));
    }

    void tabsAndTitles()
    {
        AppNavigator nav;
        QSignalSpy tabChanged(&nav, &AppNavigator::tabChanged);
        nav.setTab(Tab::home); // re-tapping the selected tab changes nothing but is taken
        QCOMPARE(nav.tab(), Tab::home);
        QCOMPARE(tabChanged.size(), 1);
        const QStringList titles{"Home", "Camera", "Activity", "You"};
        const QStringList icons{"house.fill", "camera.fill", "bell.fill", "person.fill"};
        QCOMPARE(Tabs::allCases().size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(Tabs::title(Tabs::allCases()[i]), titles[i]);
            QCOMPARE(Tabs::icon(Tabs::allCases()[i]), icons[i]);
        }
    }

    void backIsBlockedWhenCovered()
    {
        AppNavigator nav;
        QVERIFY(!nav.back(false));
        nav.openGroup(QStringLiteral("g1"));
        QVERIFY(!nav.back(true));
        QCOMPARE(nav.depth(), 1);
        QVERIFY(nav.back(false));
        QCOMPARE(nav.depth(), 0);
    }

    // Links that arrived while no shell existed are pushed the moment it
    // follows the root, both kinds, and cleared; later links at once, on top,
    // without changing the tab.
    void pendingLinks()
    {
        SignedOutAccount account;
        RootViewModel root(testing::swapped(Services{}, account));
        root.handleLink(QStringLiteral("https://brelic.app/join/ABC234"));
        root.handleLink(QStringLiteral("https://brelic.app/join/XYZ789")); // only the second is opened
        root.handleLink(QStringLiteral("quor://group/g1"));

        AppNavigator nav;
        nav.setTab(Tab::activity);
        nav.setRoot(&root);
        QCOMPARE(nav.path(), (Path{Route::joinGroup(QStringLiteral("XYZ789")), Route::group(QStringLiteral("g1"))}));
        QVERIFY(!root.pendingInviteCode() && !root.pendingGroupId());
        QCOMPARE(nav.tab(), Tab::activity);

        root.handleLink(QStringLiteral("https://brelic.app/join/ABC234"));
        root.handleLink(QStringLiteral("https://brelic.app/join/ABC234"));
        QCOMPARE(nav.depth(), 4);
        QCOMPARE(nav.path().last(), Route::joinGroup(QStringLiteral("ABC234")));
        QVERIFY(!root.pendingInviteCode());

        // A shell that is gone opens nothing; the link waits for the next one.
        auto gone = std::make_unique<AppNavigator>();
        gone->setRoot(&root);
        gone.reset();
        AppNavigator other;
        other.setRoot(nullptr);
        nav.setRoot(nullptr);
        root.handleLink(QStringLiteral("quor://group/g9"));
        QCOMPARE(root.pendingGroupId(), std::optional<QString>(QStringLiteral("g9")));
        AppNavigator next;
        next.setRoot(&root);
        QCOMPARE(next.path(), Path{Route::group(QStringLiteral("g9"))});
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
