// The profile view model against the real repositories on a temporary
// backend; failures come from decorators around the real ones.
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Support/Pictures.h"
#include "Support/ForwardingAuthRepository.h"
#include "Support/ForwardingUserRepository.h"
#include "Support/Gate.h"
#include "Support/SwappedServices.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Profile/ProfileViewModel.h"
#include "UI/Screens/Profile/GuestDraft.h"
#include "UI/Screens/Profile/NameDraft.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

namespace {

// The longest any wait may take, in milliseconds; a wait ends as soon as its condition holds.
constexpr int kWait = 20000;

using brelic::testing::Gate;

// The real profile repository, with a held gate, a failing upload and a
// failing profile listener on demand.
class FaultyUsers : public testing::ForwardingUserRepository {
public:
    using ForwardingUserRepository::ForwardingUserRepository;
    // While held, the three writes below stop before they reach the real repository, which keeps a
    // command running for as long as a test needs.
    Gate gate;
    bool failUpload = false;
    bool failListener = false;

    rx::Stream<std::optional<User>> observeUser(QString uid) const override
    {
        // Read when the stream is asked for, so the flag has to be set before the view model is
        // made. The error travels inside the stream as an exception.
        if (failListener)
            return rx::fail<std::optional<User>>(std::make_exception_ptr(AppErrorException(AppError::permissionDenied())));
        return m_real.observeUser(uid);
    }
    QCoro::Task<Result<void>> updateDisplayName(QString name) override
    {
        // The name is a copy owned by the coroutine, which may wait here long after the caller has
        // returned.
        co_await gate.pass();
        Result<void> result = co_await m_real.updateDisplayName(name);
        co_return result;
    }
    QCoro::Task<Result<QString>> updateProfilePhoto(QUrl url) override
    {
        co_await gate.pass();
        // Comes after the gate, so a failing upload can be held too, and before the real call, so
        // nothing is stored.
        if (failUpload)
            co_return AppError::uploadFailed();
        Result<QString> result = co_await m_real.updateProfilePhoto(url);
        co_return result;
    }
    QCoro::Task<Result<void>> updateNotificationPrefs(NotificationPrefs prefs) override
    {
        co_await gate.pass();
        Result<void> result = co_await m_real.updateNotificationPrefs(prefs);
        co_return result;
    }
};

// The real account repository, with failing sign-out and deletion on demand.
class FaultyAuth : public testing::ForwardingAuthRepository {
public:
    using ForwardingAuthRepository::ForwardingAuthRepository;
    bool failSignOut = false;
    bool failDeletion = false;

    QCoro::Task<Result<void>> signOut() override
    {
        // Fails before the real call, which leaves the account signed in. No gate here: sign-out
        // has to get through while another command is held.
        if (failSignOut)
            co_return AppError::offline();
        Result<void> result = co_await m_real.signOut();
        co_return result;
    }
    QCoro::Task<Result<void>> deleteAccount() override
    {
        // Likewise leaves the account and its document untouched.
        if (failDeletion)
            co_return AppError::offline();
        Result<void> result = co_await m_real.deleteAccount();
        co_return result;
    }
};

// The real staging, counting the stagings that ended.
QCoro::Task<QStringList> countedStage(QList<QUrl> items, QString folder, std::shared_ptr<int> done)
{
    // The count goes up after the staging has ended, also when it gave no files; a test can thus
    // wait for a pick that has no visible effect. The shared pointer keeps the counter alive for
    // as long as the coroutine needs it.
    QStringList staged = co_await PhotoPicking::stage(std::move(items), std::move(folder));
    ++*done;
    co_return staged;
}

// One phone with its view model over the decorated repositories.
struct Phone {
    // Members are destroyed from the last to the first: the view model goes before the decorators
    // it uses, and those before the container whose repositories they wrap.
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<FaultyAuth> auth;
    std::unique_ptr<FaultyUsers> users;
    std::unique_ptr<ProfileViewModel> vm;
    QString uid;
    std::shared_ptr<int> stagings = std::make_shared<int>(0);

    // Also called a second time by a test that needs a view model made after a fault was set; the
    // old one is then replaced.
    void makeViewModel()
    {
        // The lambda takes its own share of the counter instead of `this`, because a Phone may be
        // moved when it is returned.
        std::shared_ptr<int> done = stagings;
        // The inner call puts in the account repository and the outer one the profile repository;
        // all other services stay the container's own.
        vm = std::make_unique<ProfileViewModel>(testing::swapped(testing::swapped(container->services(), *auth), *users));
        vm->setStager(
            [done](QList<QUrl> items, QString folder) { return countedStage(std::move(items), std::move(folder), done); });
    }
    const ProfileUiState &state() const { return vm->state(); }
};

} // namespace

class TestProfileViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    // Stands for the user's library, outside the app's own folders.
    QTemporaryDir m_files;
    // Numbers containers, addresses and staged files, so none of them repeats within the run.
    int m_phones = 0;

    // A fresh phone: signed up by `name`, a guest with an empty name, or signed out.
    Phone phone(const QString &name, bool guest = false, bool signedIn = true)
    {
        Phone p;
        p.container = m_backend.container(QStringLiteral("phone%1").arg(++m_phones));
        if (signedIn) {
            Result<User> user = guest
                                    ? sync(p.container->authRepository().signInAnonymously())
                                    : sync(p.container->authRepository().signUpWithEmail(
                                          name, QStringLiteral("%1%2@example.com").arg(name.toLower()).arg(m_phones),
                                          QStringLiteral("secret1")));
            if (!user)
                qFatal("no account");
            // Stays empty on a signed-out phone.
            p.uid = user.value().uid;
        }
        p.auth = std::make_unique<FaultyAuth>(p.container->authRepository());
        p.users = std::make_unique<FaultyUsers>(p.container->userRepository());
        // Last, since the view model is built over the two decorators.
        p.makeViewModel();
        return p;
    }

    // A real image staged into the phone's captures folder, as the picker leaves it.
    QUrl stagedImage(const Phone &p)
    {
        // Already in the captures folder, so it can be handed to updatePhoto without the staging
        // step.
        return testing::writePicture(testing::plainPicture({64, 48}, QColor(200, 120, 40)),
                                     p.container->capturesDir() + QStringLiteral("/pick_%1.img").arg(++m_phones));
    }

    // Takes the switches from a new subscription to the real repository, so a test compares what
    // is stored and not what the view model shows.
    NotificationPrefs storedPrefs(const Phone &p)
    {
        NotificationPrefs seen;
        bool got = false;
        // The callback writes to the two locals by reference; declared after them, the
        // subscription is gone before they are.
        auto sub = p.container->userRepository().observeNotificationPrefs().subscribe([&](NotificationPrefs prefs) {
            seen = prefs;
            got = true;
        });
        if (!QTest::qWaitFor([&] { return got; }, kWait))
            qFatal("no switches");
        return seen;
    }

private slots:
    // Follows one account from the initial state through its document, a direct change of the
    // stored switches and the loss of the document.
    void followsTheDocumentAndTheSwitches()
    {
        Phone maya = phone(QStringLiteral("Maya"));
        // Nothing delivered yet: the initial state.
        QVERIFY(!maya.state().hasUser());
        // Before the first delivery the switches show their defaults.
        QCOMPARE(maya.state().prefs, NotificationPrefs{});
        QVERIFY(!maya.state().isSaving && !maya.state().hasError() && !maya.state().signedOut);

        QTRY_VERIFY_WITH_TIMEOUT(maya.state().hasUser(), kWait);
        QCOMPARE(maya.state().uid(), maya.uid);
        QCOMPARE(maya.state().name(), QStringLiteral("Maya"));
        QVERIFY(maya.state().email().endsWith(QStringLiteral("@example.com")));
        QVERIFY(!maya.state().isGuest());
        QCOMPARE(maya.state().photoLinkText(), QStringLiteral("Add a photo"));
        QVERIFY(maya.state().memberSinceText().startsWith(QStringLiteral("On Brelic since ")));

        // A stored map without the hidden switch reads it on.
        docdb::ValueMap switches{{QStringLiteral("newPhotos"), false},
                                 {QStringLiteral("reactions"), true},
                                 {QStringLiteral("memberJoined"), false}};
        docdb::ValueMap fields{{QStringLiteral("notificationPrefs"), docdb::Value(switches)}};
        // Written past the repository, as a map with three of the four switches.
        sync(maya.container->firestore().update(schema::user(maya.uid), fields));
        QTRY_VERIFY_WITH_TIMEOUT(!maya.state().newPhotos(), kWait);
        // The three come as stored, off, on and off; the fourth is missing from the map and reads
        // as on.
        QCOMPARE(maya.state().prefs, (NotificationPrefs{false, true, false, true}));

        // The document gone: no user, and every switch on again.
        sync(maya.container->firestore().remove(schema::user(maya.uid)));
        // The account itself is still signed in: without its document there is no user to show.
        QTRY_VERIFY_WITH_TIMEOUT(!maya.state().hasUser(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(maya.state().prefs, NotificationPrefs{}, kWait);
        // The texts are empty, not left over from the user who was shown before.
        QCOMPARE(maya.state().name(), QString());
        QCOMPARE(maya.state().memberSinceText(), QString());
    }

    void signedOutAndListenerErrorShowNoUser()
    {
        Phone nobody = phone({}, false, false);
        // The initial state has no user either. Waiting for a published state makes sure that the
        // check sees a delivered one.
        QSignalSpy published(nobody.vm.get(), &ProfileViewModel::stateChanged);
        QTRY_VERIFY_WITH_TIMEOUT(published.count() > 0, kWait);
        QVERIFY(!nobody.state().hasUser());
        QCOMPARE(nobody.state().prefs, NotificationPrefs{});

        Phone ben = phone(QStringLiteral("Ben"));
        ben.users->failListener = true;
        // phone() has already made a view model with a working listener, so another is made now
        // that the flag is set.
        ben.makeViewModel();
        QSignalSpy benPublished(ben.vm.get(), &ProfileViewModel::stateChanged);
        QTRY_VERIFY_WITH_TIMEOUT(benPublished.count() > 0, kWait);
        QVERIFY(!ben.state().hasUser());
        // A failed listener counts as "no user" and is not shown as an error.
        QVERIFY(!ben.state().hasError());
        // The state stream lives on: the switches still arrive.
        ben.vm->setSwitch(QStringLiteral("reactions"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!ben.state().reactions(), kWait);
        QVERIFY(!ben.state().hasUser());
    }

    // While a command runs, further guarded commands are dropped, not queued; sign-out alone goes
    // through.
    void aRunningCommandDropsTheGuardedOnesButNotSignOut()
    {
        Phone cleo = phone(QStringLiteral("Cleo"));
        QTRY_VERIFY_WITH_TIMEOUT(cleo.state().hasUser(), kWait);
        const QUrl photo = stagedImage(cleo);

        // Holds the first rename half way, so that the saving state lasts while the other commands
        // are tried.
        cleo.users->gate.held = true;
        cleo.vm->updateName(QStringLiteral("Cleo B"));
        QTRY_VERIFY_WITH_TIMEOUT(cleo.state().isSaving, kWait);

        // This and the next three calls must leave no trace. Had they been queued, they would run
        // once the gate opens and change the name or the switch.
        cleo.vm->updateName(QStringLiteral("Someone else"));
        cleo.vm->setSwitch(QStringLiteral("newPhotos"), false);
        cleo.vm->updatePhoto(photo);
        cleo.vm->convertGuestToAccount(QStringLiteral("X"), QStringLiteral("x@example.com"), QStringLiteral("secret1"));
        cleo.users->gate.open();

        QTRY_VERIFY_WITH_TIMEOUT(!cleo.state().isSaving, kWait);
        // The first rename, not the later one.
        QTRY_COMPARE_WITH_TIMEOUT(cleo.state().name(), QStringLiteral("Cleo B"), kWait);
        QVERIFY(!cleo.state().hasError());
        // Still on, so the switch call was dropped too.
        QVERIFY(cleo.state().newPhotos());
        // The dropped photo's file is left where it was.
        QVERIFY(QFile::exists(photo.toLocalFile()));
        QCOMPARE(cleo.state().photoLinkText(), QStringLiteral("Add a photo"));

        // Sign-out is never held back by a running command.
        cleo.users->gate.held = true;
        // A second rename is held, this time to have something running during the sign-out.
        cleo.vm->updateName(QStringLiteral("Cleo C"));
        QTRY_VERIFY_WITH_TIMEOUT(cleo.state().isSaving, kWait);
        cleo.vm->signOut();
        QTRY_VERIFY_WITH_TIMEOUT(cleo.state().signedOut, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!cleo.state().hasUser(), kWait);
        // Lets the waiting rename end. Whatever comes of it after the sign-out, the saving state
        // has to clear.
        cleo.users->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!cleo.state().isSaving, kWait);
    }

    void errorsShowUntilDismissedOrTheNextCommand()
    {
        Phone dev = phone(QStringLiteral("Dev"));
        QTRY_VERIFY_WITH_TIMEOUT(dev.state().hasUser(), kWait);

        // Spaces and tabs alone count as an empty name.
        dev.vm->updateName(QStringLiteral(" \t "));
        QTRY_VERIFY_WITH_TIMEOUT(dev.state().hasError(), kWait);
        QCOMPARE(dev.state().errorMessage(), QStringLiteral("Names can't be empty"));
        QVERIFY(!dev.state().isSaving);
        dev.vm->dismissError();
        QTRY_VERIFY_WITH_TIMEOUT(!dev.state().hasError(), kWait);

        // Only brings the error back for the next step.
        dev.vm->updateName(QString());
        QTRY_VERIFY_WITH_TIMEOUT(dev.state().hasError(), kWait);
        // The next command clears it as it starts, before its outcome.
        dev.users->gate.held = true;
        // Held at the gate, the command is running but has no outcome yet; an error that is gone
        // now was cleared by the start and not by the success.
        dev.vm->updateName(QStringLiteral("  Dev R  "));
        QTRY_VERIFY_WITH_TIMEOUT(dev.state().isSaving, kWait);
        QVERIFY(!dev.state().hasError());
        dev.users->gate.open();
        // The outer spaces are cut off before the name is stored.
        QTRY_COMPARE_WITH_TIMEOUT(dev.state().name(), QStringLiteral("Dev R"), kWait);
        QVERIFY(!dev.state().hasError());
    }

    void signOutAndDeletion_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("sign-out") << false << false << true << false;
        // A failed sign-out still leaves the screen, and without a message.
        QTest::newRow("failed sign-out") << false << true << true << false;
        QTest::newRow("deletion") << true << false << true << false;
        // A failed deletion keeps the user on the screen and says why.
        QTest::newRow("failed deletion") << true << true << false << true;
    }

    // Starts each row with an error already showing, to tell apart the outcomes that leave it
    // alone from the one that replaces it.
    void signOutAndDeletion()
    {
        QFETCH(bool, deleting);
        QFETCH(bool, fails);
        QFETCH(bool, signedOut);
        QFETCH(bool, errorShown);

        Phone eva = phone(QStringLiteral("Eva"));
        QTRY_VERIFY_WITH_TIMEOUT(eva.state().hasUser(), kWait);
        // Both faults get the same value; the row's own command meets just one of them.
        eva.auth->failSignOut = fails;
        eva.auth->failDeletion = fails;
        // An earlier error stays until a failure replaces it or it is dismissed.
        eva.vm->updateName(QStringLiteral(" "));
        QTRY_VERIFY_WITH_TIMEOUT(eva.state().hasError(), kWait);

        if (deleting)
            eva.vm->deleteAccount();
        else
            eva.vm->signOut();
        // For the failed deletion this holds from the start, so there the wait for the error below
        // is what waits for the outcome.
        QTRY_VERIFY_WITH_TIMEOUT(eva.state().signedOut == signedOut, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!eva.state().isSaving, kWait);
        if (errorShown) {
            // The offline error has taken the place of the one about the name.
            QTRY_COMPARE_WITH_TIMEOUT(eva.state().error, std::optional<AppError>(AppError::offline()), kWait);
            QVERIFY(eva.state().hasUser());
            QVERIFY(eva.container->authRepository().currentUid().has_value());
        } else {
            // Leaving, whether it worked or not, neither clears nor replaces the earlier error.
            QCOMPARE(eva.state().errorMessage(), QStringLiteral("Names can't be empty"));
        }
        // After a failed sign-out the repository still has its account, so the user is not
        // expected to disappear.
        if (signedOut && !fails)
            QTRY_VERIFY_WITH_TIMEOUT(!eva.state().hasUser(), kWait);
        // A deletion takes the profile document with it, not only the sign-in.
        if (deleting && !fails) {
            const auto doc = sync(eva.container->firestore().get(schema::user(eva.uid)));
            QVERIFY(!doc.exists);
        }
    }

    void thePhotoFlowRemovesItsStagedFile_data()
    {
        QTest::addColumn<bool>("uploadFails");
        QTest::newRow("uploaded") << false;
        QTest::newRow("upload failed") << true;
    }

    // Takes a pick through staging, upload and clean-up, once with success and once with a failing
    // upload; the staged copy has to go both times. A pick that can't be read follows at the end.
    void thePhotoFlowRemovesItsStagedFile()
    {
        QFETCH(bool, uploadFails);
        Phone finn = phone(QStringLiteral("Finn"));
        QTRY_VERIFY_WITH_TIMEOUT(finn.state().hasUser(), kWait);
        finn.users->failUpload = uploadFails;

        // Picked from outside the app: the pick is staged, and only the staged copy goes.
        const QString source = m_files.filePath(QStringLiteral("library_%1.jpg").arg(uploadFails));
        // The flag is part of the file name as 0 or 1, so the two rows use different sources in
        // the shared folder.
        testing::writePicture(testing::plainPicture({80, 60}, QColor(30, 90, 160)), source);
        finn.vm->onPhotoPicked({QUrl::fromLocalFile(source)});

        QTRY_COMPARE_WITH_TIMEOUT(*finn.stagings, 1, kWait);
        if (uploadFails) {
            // After a failed upload the user still has no photo.
            QTRY_VERIFY_WITH_TIMEOUT(finn.state().hasError(), kWait);
            QCOMPARE(finn.state().photoLinkText(), QStringLiteral("Add a photo"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(finn.state().photoLinkText(), QStringLiteral("Change photo"), kWait);
            QVERIFY(!finn.state().photoUrl().isEmpty());
            QVERIFY(!finn.state().hasError());
        }
        // The folder is looked at only after the command has ended, because until then the staged
        // copy may still be in use.
        QTRY_VERIFY_WITH_TIMEOUT(!finn.state().isSaving, kWait);
        QCOMPARE(QDir(finn.container->capturesDir()).entryList(QDir::Files), QStringList());
        // The user's own picture is never removed.
        QVERIFY(QFile::exists(source));

        // What cannot be read is dropped without a word.
        finn.vm->dismissError();
        // Starts from a state without an error, so that the silence checked below means something.
        QTRY_VERIFY_WITH_TIMEOUT(!finn.state().hasError(), kWait);
        finn.vm->onPhotoPicked({QUrl::fromLocalFile(m_files.filePath(QStringLiteral("gone.jpg")))});
        // 2 means the second staging has ended, though it gave no file. Nothing in the state
        // changes that could be waited for instead.
        QTRY_COMPARE_WITH_TIMEOUT(*finn.stagings, 2, kWait);
        // Gives the view model its turn to act on the empty result before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!finn.state().isSaving);
        QVERIFY(!finn.state().hasError());
        QCOMPARE(QDir(finn.container->capturesDir()).entryList(QDir::Files), QStringList());
    }

    // The switches are stored together, so changing one writes all four; the other three must go
    // back as they were stored.
    void aSwitchWritesTheOthersBackAsStored()
    {
        Phone gil = phone(QStringLiteral("Gil"));
        QTRY_VERIFY_WITH_TIMEOUT(gil.state().hasUser(), kWait);
        QVERIFY(sync(gil.container->userRepository().updateNotificationPrefs({true, true, false, false})));
        // The view model must have the new values before it builds on them.
        QTRY_VERIFY_WITH_TIMEOUT(!gil.state().memberJoined(), kWait);

        gil.vm->setSwitch(QStringLiteral("reactions"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!gil.state().reactions(), kWait);
        // From on, on, off, off only the second changes. The last one, which has no switch on the
        // screen, stays off and does not fall back to its default of on.
        QCOMPARE(storedPrefs(gil), (NotificationPrefs{true, false, false, false}));
        QCOMPARE(gil.state().prefs, (NotificationPrefs{true, false, false, false}));
    }

    // A guest who becomes permanent keeps the same account: the uid, and with it the membership of
    // rolls made as a guest.
    void theGuestUpgradeKeepsUidAndRolls()
    {
        Phone guest = phone({}, true);
        QTRY_VERIFY_WITH_TIMEOUT(guest.state().isGuest(), kWait);
        auto roll = sync(guest.container->groupRepository().createGroup(QStringLiteral("Lisbon"), std::nullopt,
                                                                        std::nullopt));
        QVERIFY(roll);

        guest.vm->convertGuestToAccount(QStringLiteral("Hana"), QStringLiteral("hana@example.com"),
                                        QStringLiteral("secret1"));
        // Both are asked for, so a state without a user can't count as the upgrade.
        QTRY_VERIFY_WITH_TIMEOUT(!guest.state().isGuest() && guest.state().hasUser(), kWait);
        QVERIFY(!guest.state().hasError());
        QCOMPARE(guest.state().uid(), guest.uid);
        // Address and name are waited for one by one, as they need not arrive with the permanent
        // account.
        QTRY_COMPARE_WITH_TIMEOUT(guest.state().email(), QStringLiteral("hana@example.com"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(guest.state().name(), QStringLiteral("Hana"), kWait);
        // Member records are filed by uid, so finding this one shows that the roll still belongs
        // to the account.
        const auto member = sync(guest.container->firestore().get(schema::member(roll.value().id, guest.uid)));
        QVERIFY(member.exists);

        // Once permanent, a second upgrade is refused by the repository and
        // shown. The first one ends after its name reaches the rolls.
        QTRY_VERIFY_WITH_TIMEOUT(!guest.state().getIsSaving(), kWait);
        // Sent only after the first upgrade has ended, because a running command would drop it
        // without an error. The address is a new one, so the refusal is about the account and not
        // about an address in use.
        guest.vm->convertGuestToAccount(QStringLiteral("Hana"), QStringLiteral("other@example.com"),
                                        QStringLiteral("secret1"));
        QTRY_VERIFY_WITH_TIMEOUT(guest.state().hasError(), kWait);
        QCOMPARE(guest.state().errorMessage(), QStringLiteral("This account is already permanent"));
        QCOMPARE(guest.state().uid(), guest.uid);
    }

    void stateTexts_data()
    {
        // photoUrl: none when "-".
        QTest::addColumn<QString>("photoUrl");
        // The "since" text needs a time above zero: 1 shows it, 0 and -5 do not.
        QTest::addColumn<qint64>("createdAt");
        QTest::addColumn<QString>("photoLink");
        QTest::addColumn<bool>("showsSince");
        QTest::newRow("no photo") << "-" << qint64(1) << "Add a photo" << true;
        // An empty address counts as no photo.
        QTest::newRow("empty photo text") << "" << qint64(0) << "Add a photo" << false;
        QTest::newRow("photo") << "https://example.com/a.jpg" << qint64(-5) << "Change photo" << false;
    }

    void stateTexts()
    {
        QFETCH(QString, photoUrl);
        QFETCH(qint64, createdAt);
        QFETCH(QString, photoLink);
        QFETCH(bool, showsSince);
        // Keeps "no photo" apart from an empty address, which the state has to treat alike.
        const std::optional<QString> photo = photoUrl == QLatin1String("-") ? std::nullopt : std::optional(photoUrl);

        // A bare state without a view model; first checked without any user.
        ProfileUiState state;
        QCOMPARE(state.photoLinkText(), QStringLiteral("Add a photo"));
        QCOMPARE(state.memberSinceText(), QString());
        state.user = User{QStringLiteral("u1"), QStringLiteral("Ida"), QString(), photo, createdAt, false};
        QCOMPARE(state.photoLinkText(), photoLink);
        QCOMPARE(!state.memberSinceText().isEmpty(), showsSince);

        // A failure without a text of its own still says something.
        state.error = AppError::unknown();
        QCOMPARE(state.errorMessage(), QStringLiteral("Something went wrong"));
        // A text of its own goes before the general sentence.
        state.error = AppError::unknown(QStringLiteral("Disk full"));
        QCOMPARE(state.errorMessage(), QStringLiteral("Disk full"));
    }

    // The name dialog needs a name that isn't blank; the guest dialog also needs an @ in the
    // address and six characters of password. Each row breaks one rule at a time or sits right at
    // its edge.
    void dialogDrafts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("nameSaves");
        QTest::addColumn<bool>("guestSubmits");
        const QString ok = QStringLiteral("secret");
        QTest::newRow("all good") << "Hana" << "h@example.com" << ok << true << true;
        QTest::newRow("blank name") << " \t\u3000" << "h@example.com" << ok << false << false;
        // Accepted by both dialogs, so the blank check doesn't cover line breaks.
        QTest::newRow("line break is not a space") << "\n" << "h@example.com" << ok << true << true;
        QTest::newRow("letter and at") << "Hana" << "h@" << ok << true << true;
        QTest::newRow("no at") << "Hana" << "example.com" << ok << true << false;
        // One short of the six needed; the address "h@x" is good enough, as the next row shows.
        QTest::newRow("five characters") << "Hana" << "h@x" << "12345" << true << false;
        QTest::newRow("six characters") << "Hana" << "h@x" << "123456" << true << true;
        // Five families are ten surrogate pairs and more, yet five characters.
        QTest::newRow("five emoji") << "Hana" << "h@x" << QString::fromUtf8("👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧")
                                    << true << false;
        // Each is a letter with a combining accent: twelve code units, but six characters as a
        // reader counts them.
        QTest::newRow("six accented") << "Hana" << "h@x" << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")
                                      << true << true;
    }

    void dialogDrafts()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, nameSaves);
        QFETCH(bool, guestSubmits);

        NameDraft nameDraft;
        QSignalSpy nameChanged(&nameDraft, &NameDraft::changed);
        nameDraft.setName(name);
        QCOMPARE(nameDraft.canSave(), nameSaves);
        // A name that differs from the initial empty one is announced once.
        QCOMPARE(nameChanged.count(), name.isEmpty() ? 0 : 1);

        GuestDraft guest;
        guest.setName(name);
        guest.setEmail(email);
        guest.setPassword(password);
        // Name, address and password all have to pass together.
        QCOMPARE(guest.canSubmit(), guestSubmits);
    }
};

QTEST_MAIN(TestProfileViewModel)
#include "tst_profileviewmodel.moc"
