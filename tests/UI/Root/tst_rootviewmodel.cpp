// The root phase machine over the real account repository of a temporary
// backend: phases as people arrive and leave, and links waiting for the shell.
#include "Data/Repository/Account/AccountTestSupport.h"

#include "Data/Repository/Account/FirebaseAuthRepository.h"
#include "Data/Repository/Schema.h"
#include "Domain/Services.h"
#include "Support/Barrier.h"
#include "Support/ForwardingAuthRepository.h"
#include "Support/SwappedServices.h"
#include "UI/Root/RootViewModel.h"

#include <QSignalSpy>

#include <algorithm>
#include <atomic>

using namespace brelic;
using namespace accounttest;
using brelic::testing::sync;
using Phase = RootViewModel::Phase;

namespace {

QCoro::Task<Result<void>> noRollsToLeave(QString)
{
    co_return Result<void>::ok();
}

// The real repository, counting the profile checks asked of it.
class CountingAuth final : public testing::ForwardingAuthRepository {
public:
    using ForwardingAuthRepository::ForwardingAuthRepository;
    std::atomic<int> ensureCalls{0};

    QCoro::Task<Result<void>> ensureProfile() override
    {
        ++ensureCalls;
        return m_real.ensureProfile();
    }
};

struct Fixture {
    Backend backend{false};
    FirebaseAuthRepository repo{*backend.auth, *backend.db, noRollsToLeave};
    CountingAuth auth{repo};

    QString signUp()
    {
        const auto user = sync(repo.signUpWithEmail(QStringLiteral("Maya"), kEmail, kPassword));
        if (!user.isOk())
            qFatal("sign-up failed");
        return user.value().uid;
    }
};

// Every phase the view model announces, in order.
struct PhaseLog {
    QList<Phase> phases;
    explicit PhaseLog(RootViewModel &vm)
    {
        QObject::connect(&vm, &RootViewModel::phaseChanged, &vm, [this, &vm] { phases.append(vm.phase()); });
    }
};

} // namespace

class TestRootViewModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // First start: the introduction, then sign-in, then the shell; signing out
    // later leads to sign-in, never to the introduction again.
    void firstStartThroughSignInAndOut()
    {
        Fixture f;
        RootViewModel vm(testing::swapped(Services{}, f.auth));
        PhaseLog log(vm);
        QCOMPARE(vm.phase(), Phase::loading);
        QTRY_COMPARE(vm.phase(), Phase::onboarding);

        vm.finishOnboarding();
        QCOMPARE(vm.phase(), Phase::auth);
        QCOMPARE(vm.property("phase").value<Phase>(), Phase::auth);

        const QString uid = f.signUp();
        QTRY_COMPARE(vm.phase(), Phase::home);
        QTRY_VERIFY(f.auth.ensureCalls >= 1);

        QVERIFY(sync(f.repo.signOut()).isOk());
        QTRY_COMPARE(vm.phase(), Phase::auth);

        QVERIFY(sync(f.repo.signInWithEmail(kEmail, kPassword)).isOk());
        QTRY_COMPARE(vm.phase(), Phase::home);
        QCOMPARE(log.phases.first(), Phase::onboarding);
        QVERIFY(!log.phases.contains(Phase::loading));
        QCOMPARE(log.phases.count(Phase::onboarding), 1);
        QCOMPARE(log.phases.last(), Phase::home);
        QVERIFY(f.backend.read(schema::user(uid)).exists);
    }

    // A person who signs in while the introduction shows goes straight to the shell.
    void signInDuringOnboarding()
    {
        Fixture f;
        RootViewModel vm(testing::swapped(Services{}, f.auth));
        QTRY_COMPARE(vm.phase(), Phase::onboarding);
        QVERIFY(sync(f.repo.signInAnonymously()).isOk());
        QTRY_COMPARE(vm.phase(), Phase::home);
    }

    // A start with a signed-in account skips the introduction and makes the
    // profile document again when it has gone.
    void startSignedInEnsuresTheProfile()
    {
        Fixture f;
        const QString uid = f.signUp();
        sync(f.backend.store->remove(schema::user(uid)));
        QVERIFY(!f.backend.read(schema::user(uid)).exists);

        RootViewModel vm(testing::swapped(Services{}, f.auth));
        PhaseLog log(vm);
        QTRY_COMPARE(vm.phase(), Phase::home);
        QCOMPARE(log.phases, QList<Phase>{Phase::home});
        QTRY_VERIFY_WITH_TIMEOUT(f.backend.read(schema::user(uid)).exists, 10000);
        QCOMPARE(f.auth.ensureCalls.load(), 1);
    }

    // The same user again keeps the shell, announces the phase again and
    // checks the profile again.
    void sameUserAgainChecksAgain()
    {
        Fixture f;
        f.signUp();
        RootViewModel vm(testing::swapped(Services{}, f.auth));
        QTRY_COMPARE(f.auth.ensureCalls.load(), 1);
        PhaseLog log(vm);

        QVERIFY(sync(f.repo.signInWithEmail(kEmail, kPassword)).isOk());
        QTRY_COMPARE(f.auth.ensureCalls.load(), 2);
        QTRY_VERIFY(!log.phases.isEmpty());
        QVERIFY(std::all_of(log.phases.cbegin(), log.phases.cend(), [](Phase p) { return p == Phase::home; }));
        QCOMPARE(vm.phase(), Phase::home);
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("groupId"); // empty: none
        QTest::addColumn<QString>("inviteCode"); // empty: none

        QTest::newRow("roll link") << "quor://group/abc" << "abc" << "";
        QTest::newRow("roll link, deeper path") << "quor://group/abc/def" << "abc" << "";
        QTest::newRow("roll link, query") << "quor://group/g1?from=share#top" << "g1" << "";
        QTest::newRow("roll link, escaped id") << "quor://group/ro%20ll" << "ro ll" << "";
        QTest::newRow("roll link, empty component") << "quor://group//abc" << "abc" << "";
        QTest::newRow("roll link, no path") << "quor://group" << "" << "";
        QTest::newRow("roll link, slash only") << "quor://group/" << "" << "";
        QTest::newRow("roll link, code-like id") << "quor://group/ABC234" << "ABC234" << "";
        QTest::newRow("roll link, parent id") << "quor://group/../ABC234" << "" << "";
        QTest::newRow("roll link, escaped parent") << "quor://group/%2E%2E/x" << "" << "";
        QTest::newRow("roll link, escaped slash") << "quor://group/a%2Fb" << "" << "";
        QTest::newRow("upper-case scheme") << "QUOR://group/ABC234" << "" << "ABC234";
        QTest::newRow("upper-case host") << "quor://Group/ABC234" << "" << "ABC234";
        QTest::newRow("other host") << "quor://roll/x/abc-234" << "" << "ABC234";
        QTest::newRow("invite link") << "https://brelic.app/join/ABC234" << "" << "ABC234";
        QTest::newRow("invite link, written loosely") << "https://brelic.app/join/abc_234/" << "" << "ABC234";
        QTest::newRow("bare code") << "  abc 234 " << "" << "ABC234";
        QTest::newRow("code too short") << "https://brelic.app/join/ABC23" << "" << "";
        QTest::newRow("code outside alphabet") << "https://brelic.app/join/ABCD1O" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("no scheme") << "group/abc" << "" << "";
    }

    // A link sets at most one pending value; anything else is dropped silently.
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, groupId);
        QFETCH(QString, inviteCode);

        Fixture f;
        RootViewModel vm(testing::swapped(Services{}, f.auth));
        QSignalSpy groupSpy(&vm, &RootViewModel::pendingGroupIdChanged);
        QSignalSpy inviteSpy(&vm, &RootViewModel::pendingInviteCodeChanged);
        vm.handleLink(link);

        QCOMPARE(vm.pendingGroupId(), groupId.isEmpty() ? std::nullopt : std::optional(groupId));
        QCOMPARE(vm.pendingInviteCode(), inviteCode.isEmpty() ? std::nullopt : std::optional(inviteCode));
        QCOMPARE(vm.property("pendingGroupId").toString(), groupId);
        QCOMPARE(vm.property("pendingInviteCode").toString(), inviteCode);
        QCOMPARE(groupSpy.count(), groupId.isEmpty() ? 0 : 1);
        QCOMPARE(inviteSpy.count(), inviteCode.isEmpty() ? 0 : 1);
    }

    // Links wait through sign-in and sign-out; a new link replaces only a
    // pending value of its own kind; only the shell clears them.
    void linksWaitForTheShell()
    {
        Fixture f;
        RootViewModel vm(testing::swapped(Services{}, f.auth));
        QTRY_COMPARE(vm.phase(), Phase::onboarding);

        vm.handleLink(QStringLiteral("https://brelic.app/join/ABC234"));
        vm.handleLink(QStringLiteral("quor://group/g1"));
        vm.handleLink(QStringLiteral("https://brelic.app/join/XYZ789"));
        vm.handleLink(QStringLiteral("https://brelic.app/join/nope"));
        vm.handleLink(QStringLiteral("quor://group/"));
        QCOMPARE(vm.pendingInviteCode(), std::optional(QStringLiteral("XYZ789")));
        QCOMPARE(vm.pendingGroupId(), std::optional(QStringLiteral("g1")));

        vm.finishOnboarding();
        f.signUp();
        QTRY_COMPARE(vm.phase(), Phase::home);
        QCOMPARE(vm.pendingInviteCode(), std::optional(QStringLiteral("XYZ789")));
        QCOMPARE(vm.pendingGroupId(), std::optional(QStringLiteral("g1")));

        // The shell opens them and clears them; the signal comes each time.
        QSignalSpy inviteSpy(&vm, &RootViewModel::pendingInviteCodeChanged);
        QVERIFY(vm.setProperty("pendingInviteCode", QString()));
        vm.setPendingGroupId(std::nullopt);
        vm.setPendingInviteCode(std::nullopt);
        QCOMPARE(inviteSpy.count(), 2);
        QCOMPARE(vm.pendingInviteCode(), std::nullopt);
        QCOMPARE(vm.pendingGroupId(), std::nullopt);

        // Opened while the shell shows, and kept across a sign-out.
        vm.handleLink(QStringLiteral("quor://group/g2"));
        QCOMPARE(vm.pendingGroupId(), std::optional(QStringLiteral("g2")));
        QVERIFY(sync(f.repo.signOut()).isOk());
        QTRY_COMPARE(vm.phase(), Phase::auth);
        QCOMPARE(vm.pendingGroupId(), std::optional(QStringLiteral("g2")));
        QCOMPARE(vm.pendingInviteCode(), std::nullopt);
    }

    // Nothing arrives after the view model is gone.
    void destroyedBeforeTheFirstAnswer()
    {
        Fixture f;
        f.signUp();
        {
            RootViewModel vm(testing::swapped(Services{}, f.auth));
        }
        // One that stays gets its answer; by then the first one's was due.
        RootViewModel kept(testing::swapped(Services{}, f.auth));
        QTRY_COMPARE(kept.phase(), Phase::home);
        QTRY_COMPARE(f.auth.ensureCalls.load(), 1);
        QVERIFY(testing::settled());
        QCOMPARE(f.auth.ensureCalls.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRootViewModel)
#include "tst_rootviewmodel.moc"
