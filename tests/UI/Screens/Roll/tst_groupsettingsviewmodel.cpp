// The roll settings view model against the real repositories on a temporary
// backend: Maya makes the rolls, Ben joins them from his own phone. Failures
// and held commands come from a decorator around the real roll repository, or
// around the real database under a roll repository of the test's own.
#include "Data/Repository/Group/FirestoreGroupRepository.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/ImageStore.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Pictures.h"
#include "Support/Barrier.h"
#include "Support/FaultyDatabase.h"
#include "Support/ForwardingGroupRepository.h"
#include "Support/Gate.h"
#include "Support/Seed.h"
#include "Support/SwappedServices.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Roll/GroupSettingsTexts.h"
#include "UI/Screens/Roll/GroupSettingsViewModel.h"
#include "UI/Screens/Roll/GroupDraft.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

namespace {

// Milliseconds, and an upper bound only: the waits poll and go on as soon as their condition
// holds, so the full 20 seconds pass only when a test is about to fail.
constexpr int kWait = 20000;

using brelic::testing::Gate;

// The real roll repository: commands wait at the gate, are counted, and fail
// on demand.
class FaultyGroups : public testing::ForwardingGroupRepository {
public:
    using ForwardingGroupRepository::ForwardingGroupRepository;
    // Passed by all six commands overridden below. A test sets held before it issues a command and
    // calls open() to let that command go on.
    Gate gate;
    // Holds only the description half of a save.
    Gate descriptionGate;
    // Read after the gates, so a test can still set it while a command is waiting. It stays in
    // force for later commands until the test resets it.
    std::optional<AppError> failWith;
    // Counts calls to updateGroup on entry, before any gate or failure, so held and refused calls
    // are included. It adds up over the whole run, so tests compare it with a value taken earlier.
    int updates = 0;
    // Started and finished count leaveGroup and deleteGroup alone, through ending(); the other
    // commands do not touch them.
    int startedCalls = 0;
    int finishedCalls = 0;

    // Not a coroutine itself: it hands back the task made by ending(). The lambda captures gid by
    // value because it may run long after this function has returned, once the gate opens.
    QCoro::Task<Result<void>> leaveGroup(QString gid) override
    {
        return ending([this, gid] { return m_real.leaveGroup(gid); });
    }
    QCoro::Task<Result<void>> deleteGroup(QString gid) override
    {
        return ending([this, gid] { return m_real.deleteGroup(gid); });
    }
    // Both halves of a save arrive here as separate calls, told apart by which optional is set, so
    // one save from the edit dialog adds two to updates.
    QCoro::Task<Result<void>> updateGroup(QString gid, std::optional<QString> name,
                                          std::optional<QString> description) override
    {
        ++updates;
        co_await gate.pass();
        // A rename carries no description and skips this gate, which lets a test land the name
        // while the description is still waiting.
        if (description)
            co_await descriptionGate.pass();
        // An injected failure returns before the real repository is called, so the stored roll is
        // sure to be unchanged.
        if (failWith)
            co_return *failWith;
        Result<void> result = co_await m_real.updateGroup(gid, name, description);
        co_return result;
    }
    QCoro::Task<Result<QString>> updateCoverPhoto(QString gid, QUrl url) override
    {
        co_await gate.pass();
        // On an injected failure the real repository never gets the file's URL, so any removal of
        // the staged file seen afterwards is the view model's doing.
        if (failWith)
            co_return *failWith;
        Result<QString> result = co_await m_real.updateCoverPhoto(gid, url);
        co_return result;
    }
    QCoro::Task<Result<QString>> regenerateInviteCode(QString gid, std::optional<qint64> expiresAt) override
    {
        co_await gate.pass();
        if (failWith)
            co_return *failWith;
        Result<QString> result = co_await m_real.regenerateInviteCode(gid, expiresAt);
        co_return result;
    }
    QCoro::Task<Result<void>> revokeInvite(QString gid) override
    {
        co_await gate.pass();
        if (failWith)
            co_return *failWith;
        Result<void> result = co_await m_real.revokeInvite(gid);
        co_return result;
    }

private:
    // A command that ends the screen: held at the gate, counted as it starts
    // and as it ends.
    template <typename Call>
    QCoro::Task<Result<void>> ending(Call call)
    {
        // Counted before the gate, so a command that was let through but is still held already
        // shows up. That is how a test tells a dropped command from a waiting one.
        ++startedCalls;
        co_await gate.pass();
        Result<void> result;
        if (failWith)
            result = *failWith;
        else
            result = co_await call();
        // Reached after an injected failure as well as after a real result, so finishedCalls says
        // that the command ended, not that it succeeded.
        ++finishedCalls;
        co_return result;
    }
};

// One user's copy of the app. The decorator is built on the container's own repository, so it is
// declared after the container and destroyed before it.
struct Phone {
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<FaultyGroups> groups;
    // Stays empty for a phone that does not sign in.
    QString uid;

    // Builds a view model whose services are the container's, except that roll commands go through
    // this phone's FaultyGroups. The Phone has to outlive the view model, as a waiting command
    // still runs inside that decorator.
    std::unique_ptr<GroupSettingsViewModel> viewModel(const QString &gid) const
    {
        auto vm = std::make_unique<GroupSettingsViewModel>(testing::swapped(container->services(), *groups));
        vm->setGroupId(gid);
        return vm;
    }
};

} // namespace

// The tests share one backend and three phones but make a roll of their own each time, so they do
// not see each other's data. The decorators live as long as the phones: a test that holds a gate
// or sets failWith must open or reset it before it ends, or the next test inherits it. The backend
// is declared first so that it is destroyed after the phones using it.
class TestGroupSettingsViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    // Plays the place a picked image comes from, outside any phone's captures folder, so a test
    // can tell the original from the staged copy.
    QTemporaryDir m_files;
    Phone m_maya, m_ben, m_nobody;
    int m_images = 0;

    // The lower-cased name labels the container and the account, so names must differ between
    // phones.
    Phone phone(const QString &name, bool signedIn = true)
    {
        Phone p;
        p.container = m_backend.container(name.toLower());
        if (signedIn)
            p.uid = testing::signUp(*p.container, name, name.toLower() + QStringLiteral("@example.com"));
        p.groups = std::make_unique<FaultyGroups>(p.container->groupRepository());
        return p;
    }

    // A roll of Maya's that Ben has joined.
    Group sharedRoll(const QString &name, std::optional<QString> description = std::nullopt)
    {
        // Ben joins through his container's own repository, past his decorator, so this setup is
        // neither held nor counted. The returned roll is the value from before he joined: its id
        // and invite code are good to use, but its member count does not include him.
        const Group made = testing::createRoll(*m_maya.container, name, std::move(description));
        if (!sync(m_ben.container->groupRepository().joinByInviteCode(made.inviteCode)))
            qFatal("no join");
        return made;
    }

    // Reads the roll's document straight from the database, so a check made with it does not
    // depend on what a view model currently shows.
    docdb::ValueMap stored(const QString &gid)
    {
        return sync(m_maya.container->firestore().get(schema::group(gid))).fields;
    }

    // Asks the database itself, where a roll can still be present after a failed deletion or gone
    // before a screen has noticed.
    bool exists(const QString &gid) { return sync(m_maya.container->firestore().get(schema::group(gid))).exists; }

    // A real image, written where a picker or the staging would leave it.
    QString imageIn(const QString &folder)
    {
        // The running number keeps file names apart within a folder: the first image is
        // pick_1.img, the next pick_2.img.
        const QString path = folder + QStringLiteral("/pick_%1.img").arg(++m_images);
        testing::writePicture(testing::plainPicture({64, 48}, QColor(200, 120, 40)), path);
        return path;
    }

    // Gives names in a stable order, so two lists taken before and after a step can be compared
    // directly to show that nothing was left behind.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files);
    }

    // The rolls the phone's home screen lists now.
    static QList<QString> homeRolls(const Phone &p)
    {
        // The optional tells "nothing delivered yet" from "delivered an empty list", which is a
        // valid answer for a phone without rolls.
        std::optional<QList<Group>> latest;
        rx::Cancellable listening = p.container->groupRepository().observeMyGroups().subscribe(
            [&latest](QList<Group> rolls) { latest = std::move(rolls); });
        // Waiting runs the event loop, which the delivery needs. The list is used as it stands
        // when the wait ends, so callers should have finished the change they want to see.
        if (!QTest::qWaitFor([&latest] { return latest.has_value(); }, kWait))
            qFatal("the rolls never came");
        QList<QString> ids;
        for (const Group &roll : std::as_const(*latest))
            ids.append(roll.id);
        return ids;
    }

    // A plain GET of a signed URL, as an image view makes it: true while the
    // object is there, false once the store answers that it is not.
    static bool objectServed(const QString &url)
    {
        // Declared before the reply so that the reply, which this function owns, is destroyed
        // first.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, kWait))
            qFatal("the object store never answered");
        // Without any HTTP answer the attribute is empty and the status becomes 0. That ends in
        // the qFatal below, so a broken connection cannot pass for a missing object.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200)
            return true;
        // The store reports a missing object as a 400 whose body names it.
        if (status != 400 || !reply->readAll().contains("not_found"))
            qFatal("unexpected answer %d for %s", status, qPrintable(url));
        return false;
    }

    // Documents in a collection, written in commits the database takes.
    void seedMany(const docdb::CollectionReference &collection, int count, const docdb::ValueMap &fields)
    {
        // Writes are gathered until the commit limit is reached or the last document is added.
        // When the count is an exact multiple of the limit both conditions meet on the last
        // document and one commit is made, with no empty one after it. A count of zero commits
        // nothing.
        docdb::WriteList writes;
        for (int i = 0; i < count; ++i) {
            // Asking the collection for a document without giving a name yields a fresh one each
            // time round, so the copies do not overwrite each other though their fields are the
            // same.
            writes.append({docdb::Write::Kind::Set, collection.document(), fields});
            if (writes.size() == docdb::kMaxWritesPerCommit || i == count - 1)
                sync(m_maya.container->firestore().commit(std::exchange(writes, {})));
        }
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the first test, so the accounts are created a single time
        // and all tests sign in as the same people.
        m_maya = phone(QStringLiteral("Maya"));
        m_ben = phone(QStringLiteral("Ben"));
        m_nobody = phone(QStringLiteral("Nobody"), false);
    }

    // The rows fix the exact wording, including the plural that stays for one member and a name
    // put between quotes unescaped, even when it holds quotes or markup of its own.
    void texts_data()
    {
        QTest::addColumn<qint64>("members");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("no roll") << qint64(0) << QString() << QStringLiteral("0 in this roll")
                                 << QStringLiteral("Delete \"\"?")
                                 << QStringLiteral("Every photo in this roll is permanently deleted for all 0 "
                                                   "members. This cannot be undone.");
        QTest::newRow("one member") << qint64(1) << QStringLiteral("Ski Trip") << QStringLiteral("1 in this roll")
                                    << QStringLiteral("Delete \"Ski Trip\"?")
                                    << QStringLiteral("Every photo in this roll is permanently deleted for all 1 "
                                                      "members. This cannot be undone.");
        QTest::newRow("quotes in the name")
            << qint64(12) << QStringLiteral("\"Bo's\" <b>") << QStringLiteral("12 in this roll")
            << QStringLiteral("Delete \"\"Bo's\" <b>\"?")
            << QStringLiteral("Every photo in this roll is permanently deleted for all 12 members. This cannot be "
                              "undone.");
    }
    void texts()
    {
        QFETCH(qint64, members);
        QFETCH(QString, name);
        GroupSettingsUiState state;
        // A count of zero stands for having no roll at all: the group stays unset and the texts
        // must fall back to an empty name and 0.
        if (members > 0) {
            state.group = Group{};
            state.group->name = name;
            state.group->memberCount = members;
        }
        QTEST(state.membersSubtitle(), "subtitle");
        QTEST(state.deleteTitle(), "title");
        QTEST(state.deleteMessage(), "message");
    }

    // Covers the order in which a message is picked: nothing without an error, a general sentence
    // for an unknown error without words, the error's own words when it has some, and a fixed
    // sentence for a known kind.
    void errorTexts()
    {
        GroupSettingsUiState state;
        QCOMPARE(state.errorMessage(), QString());
        state.error = AppError::unknown();
        QCOMPARE(state.errorMessage(), QStringLiteral("Something went wrong"));
        state.error = AppError::unknown(QStringLiteral("Disk full"));
        QCOMPARE(state.errorMessage(), QStringLiteral("Disk full"));
        state.error = AppError::permissionDenied();
        QCOMPARE(state.errorMessage(), QStringLiteral("You don't have access to this"));
    }

    // The rows draw the line between blank and not blank: tabs and Unicode spaces count as blank,
    // while a lone line break counts as a name.
    void canSaveName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces and tabs") << QStringLiteral(" \t  ") << false;
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00A0\u3000") << false;
        QTest::newRow("a line break is not a space") << QStringLiteral("\n") << true;
        QTest::newRow("a name") << QStringLiteral("  Ski ") << true;
    }
    void canSaveName()
    {
        QFETCH(QString, name);
        GroupDraft draft;
        QSignalSpy changed(&draft, &GroupDraft::changed);
        draft.setName(name);
        draft.setDescription(QStringLiteral("anything"));
        QTEST(draft.canSave(), "canSave");
        // The draft starts with an empty name, so setting an empty one changes nothing and only
        // the description signals: 1. For "  Ski " both setters signal: 2.
        QCOMPARE(changed.count(), name.isEmpty() ? 1 : 2);
    }

    void followsTheRollAndTheOwnRecord()
    {
        const Group roll = sharedRoll(QStringLiteral("Ski Trip"));
        auto maya = m_maya.viewModel(roll.id);
        auto ben = m_ben.viewModel(roll.id);
        auto nobody = m_nobody.viewModel(roll.id);
        QSignalSpy published(maya.get(), &GroupSettingsViewModel::stateChanged);
        // Nothing delivered yet: the initial state.
        QCOMPARE(maya->state(), GroupSettingsUiState{});
        // No event loop has run since the view models were made, so nothing can have been
        // delivered. A signal here would mean that state is published from within setGroupId or
        // the constructor.
        QCOMPARE(published.count(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(maya->state().hasGroup(), kWait);
        // Waited for apart from the roll, because the admin right comes from the user's own member
        // record and may arrive later than the roll does.
        QTRY_VERIFY_WITH_TIMEOUT(maya->state().isAdmin, kWait);
        QCOMPARE(maya->state().groupName(), QStringLiteral("Ski Trip"));
        QCOMPARE(maya->state().inviteCode(), roll.inviteCode);
        QVERIFY(maya->state().showsInvite());
        QTRY_COMPARE_WITH_TIMEOUT(maya->state().memberCount(), qint64(2), kWait);
        QCOMPARE(maya->state().membersSubtitle(), QStringLiteral("2 in this roll"));
        QVERIFY(!maya->state().isSaving && !maya->state().hasError() && !maya->state().finished);

        // A member's record does not make an admin; neither does being signed out.
        QTRY_VERIFY_WITH_TIMEOUT(ben->state().hasGroup(), kWait);
        QVERIFY(!ben->state().isAdmin);
        QTRY_VERIFY_WITH_TIMEOUT(nobody->state().hasGroup(), kWait);
        QVERIFY(!nobody->state().isAdmin);

        // Made admin elsewhere: it follows.
        sync(m_maya.container->firestore().update(schema::member(roll.id, m_ben.uid),
                                                  {{QStringLiteral("role"), QStringLiteral("ADMIN")}}));
        // The role was written straight to the database, so the change can reach Ben's view model
        // only through what it is listening to.
        QTRY_VERIFY_WITH_TIMEOUT(ben->state().isAdmin, kWait);

        // An expired invite does not show.
        sync(m_maya.container->firestore().update(
            schema::group(roll.id), {{QStringLiteral("inviteExpiresAt"), docdb::Value(docdb::Timestamp::fromMillis(1000))}}));
        // 1000 milliseconds is one second after the epoch, long past on any clock. Only the
        // display of the invite changes; the next line checks that the code itself stays in the
        // state.
        QTRY_VERIFY_WITH_TIMEOUT(!maya->state().showsInvite(), kWait);
        QCOMPARE(maya->state().inviteCode(), roll.inviteCode);

        // Deleted elsewhere: no roll, no admin, and nothing finished here.
        QVERIFY(sync(m_maya.container->groupRepository().deleteGroup(roll.id)).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(!ben->state().hasGroup(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!ben->state().isAdmin, kWait);
        // The roll was deleted through the repository and not by a command of this view model.
        // finished is kept for the screen's own leave or delete, so Ben is not sent away.
        QVERIFY(!ben->state().finished);
        QCOMPARE(ben->state().membersSubtitle(), QStringLiteral("0 in this roll"));
        QVERIFY(!ben->state().showsInvite());
    }

    void badRollIdReadsNothing()
    {
        // The slash and dots make this id unusable as a document name in a path. The view model
        // must still publish a state without a roll, and turn a later command into an error.
        auto vm = m_maya.viewModel(QStringLiteral("../x"));
        QSignalSpy published(vm.get(), &GroupSettingsViewModel::stateChanged);
        // Waits for a published state first; otherwise the two checks below would pass on the
        // initial state and prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(published.count() > 0, kWait);
        QVERIFY(!vm->state().hasGroup());
        QVERIFY(!vm->state().isAdmin);
        vm->rename(QStringLiteral("Anything"));
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().hasError(), kWait);
        QVERIFY(!vm->state().finished);
    }

    void renameAndDescriptionInOneTurn()
    {
        const Group roll = sharedRoll(QStringLiteral("Old name"), QStringLiteral("Old words"));
        auto vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin && vm->state().hasGroup(), kWait);
        // The counter carries over from earlier tests, so the checks below use the difference: 2
        // after the first save, 4 after the second.
        const int before = m_maya.groups->updates;

        // As the edit dialog saves: both requests, one after the other.
        vm->rename(QStringLiteral("  New name "));
        // Issued before the rename can have finished, yet it must be accepted: the two halves of
        // one save are the exception to running one command at a time. Both texts are trimmed, so
        // "  New name " is stored as "New name".
        vm->updateDescription(QStringLiteral(" New words\t"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().groupName(), QStringLiteral("New name"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().groupDescription(), QStringLiteral("New words"), kWait);
        QCOMPARE(m_maya.groups->updates, before + 2);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QVERIFY(!vm->state().hasError());

        // Unchanged values are sent all the same; an empty description clears it.
        vm->rename(QStringLiteral("New name"));
        vm->updateDescription(QString());
        // A cleared description may be stored as a missing field or as null, and either is
        // accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!stored(roll.id).contains(QStringLiteral("description"))
                                     || stored(roll.id).value(QStringLiteral("description")).isNull(),
                                 kWait);
        QCOMPARE(m_maya.groups->updates, before + 4);
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().groupDescription(), QString(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);

        // A name refused at once still shows after the description of the same save went in.
        vm->rename(QString(51, QLatin1Char('n')));
        // The 51 letters above are one more than the limit of 50. The description succeeds after
        // that refusal, and its success must not wipe the name's error.
        vm->updateDescription(QStringLiteral("Kept"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().groupDescription(), QStringLiteral("Kept"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QCOMPARE(vm->state().errorMessage(), QStringLiteral("That name is a bit long"));
        QCOMPARE(vm->state().groupName(), QStringLiteral("New name"));
    }

    // The edit dialog's save is two commands: the screen stays saving until
    // the later of the two has landed.
    void aSaveIsBusyUntilBothHalvesEnd()
    {
        const Group roll = sharedRoll(QStringLiteral("Halves"), QStringLiteral("Old words"));
        auto vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin && vm->state().hasGroup(), kWait);

        // Holds the second half alone, so the rename can land while the save as a whole is still
        // open.
        m_maya.groups->descriptionGate.held = true;
        vm->rename(QStringLiteral("Both"));
        vm->updateDescription(QStringLiteral("Later words"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().groupName(), QStringLiteral("Both"), kWait);
        // Gives pending work time to run before checking that nothing changed. Without it the
        // check could pass simply because it came too early.
        QVERIFY(testing::settled());
        QVERIFY(vm->state().isSaving);
        // Still saving, so a second save is not started over the first.
        const int updatesBefore = m_maya.groups->updates;
        vm->rename(QStringLiteral("Again"));
        QVERIFY(testing::settled());
        // The count rises on entry to updateGroup, so even a rename that was merely waiting would
        // show here. An equal count means that the view model did not send it.
        QCOMPARE(m_maya.groups->updates, updatesBefore);

        m_maya.groups->descriptionGate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QCOMPARE(vm->state().groupDescription(), QStringLiteral("Later words"));
        QVERIFY(!vm->state().hasError());
    }

    void renameOutcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        // Each family is seen as one character but is four people joined by three joiners: 4 × 2 +
        // 3 = 11 UTF-16 units. Fifty of them are 550 units and must pass, so the limit of 50 has
        // to count visible characters. The flag added in the last row is a single visible
        // character and makes 51.
        QString families;
        for (int i = 0; i < 50; ++i)
            families += QStringLiteral("👨‍👩‍👧‍👦");
        QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("Give your group a name");
        QTest::newRow("51 letters") << QString(51, QLatin1Char('a')) << QStringLiteral("That name is a bit long");
        QTest::newRow("50 emoji families") << families << QString();
        QTest::newRow("51 emoji families") << families + QStringLiteral("🇸🇪")
                                           << QStringLiteral("That name is a bit long");
    }
    void renameOutcomes()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        const Group roll = sharedRoll(QStringLiteral("Lengths"));
        auto vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin, kWait);
        vm->rename(name);
        // An empty error column means that the rename is expected to succeed.
        if (error.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(vm->state().groupName(), name, kWait);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(vm->state().errorMessage(), error, kWait);
            // The error alone would not show that the write was stopped, so the stored name is
            // checked too.
            QCOMPARE(stored(roll.id).value(QStringLiteral("name")).toString(), QStringLiteral("Lengths"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
    }

    // Ben's decorator injects nothing here, so the refusals come from below the view model, which
    // sends the commands although isAdmin is false.
    void aMemberIsRefused()
    {
        const Group roll = sharedRoll(QStringLiteral("Not yours"));
        auto ben = m_ben.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(ben->state().hasGroup(), kWait);
        QVERIFY(!ben->state().isAdmin);

        // Every admin command is checked by the repository.
        const std::function<void()> commands[] = {
            [&] { ben->rename(QStringLiteral("Mine now")); },
            [&] { ben->updateDescription(QStringLiteral("Mine")); },
            [&] { ben->regenerateInvite(); },
            [&] { ben->revokeInvite(); },
            [&] { ben->deleteGroup(); },
        };
        for (const auto &command : commands) {
            ben->clearError();
            // The old error has to be seen gone before the next command, or the wait after it
            // would be met by the previous refusal.
            QTRY_VERIFY_WITH_TIMEOUT(!ben->state().hasError(), kWait);
            command();
            QTRY_VERIFY_WITH_TIMEOUT(ben->state().hasError(), kWait);
            QCOMPARE(ben->state().error, AppError::permissionDenied());
            // A command issued while another is saving is dropped, so the next round must not
            // begin before this one is over.
            QTRY_VERIFY_WITH_TIMEOUT(!ben->state().isSaving, kWait);
        }
        QVERIFY(!ben->state().finished);
        const docdb::ValueMap fields = stored(roll.id);
        QCOMPARE(fields.value(QStringLiteral("name")).toString(), QStringLiteral("Not yours"));
        QCOMPARE(fields.value(QStringLiteral("inviteCode")).toString(), roll.inviteCode);

        // Leaving needs no rights, and ends the screen.
        ben->leaveGroup();
        QTRY_VERIFY_WITH_TIMEOUT(ben->state().finished, kWait);
        QVERIFY(!ben->state().hasError());
        // Two members less Ben leaves 1. The member record is checked as well, since the count and
        // the record are separate documents.
        QTRY_COMPARE_WITH_TIMEOUT(stored(roll.id).value(QStringLiteral("memberCount")).toInteger(), qint64(1), kWait);
        QVERIFY(!sync(m_maya.container->firestore().get(schema::member(roll.id, m_ben.uid))).exists);
    }

    void invites()
    {
        const Group roll = sharedRoll(QStringLiteral("Invites"));
        auto vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin && vm->state().showsInvite(), kWait);

        vm->revokeInvite();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().showsInvite(), kWait);
        // Revoking empties the code itself, unlike an invite that has expired, which keeps its
        // code and is just not shown.
        QCOMPARE(vm->state().inviteCode(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QVERIFY(!vm->state().finished && !vm->state().hasError());

        vm->regenerateInvite();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().showsInvite(), kWait);
        QVERIFY(vm->state().inviteCode() != roll.inviteCode);
        QCOMPARE(vm->state().inviteCode().size(), 6);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QVERIFY(!vm->state().finished && !vm->state().hasError());
        // A regenerated invite has no expiry, stored as a missing field or as null.
        QVERIFY(!stored(roll.id).contains(QStringLiteral("inviteExpiresAt"))
                || stored(roll.id).value(QStringLiteral("inviteExpiresAt")).isNull());
        // The old code no longer lets anyone in.
        QVERIFY(!sync(m_nobody.container->groupRepository().previewByInviteCode(roll.inviteCode)).isOk());
    }

    // Runs through overlapping commands on one view model. The steps depend on each other: the
    // failure left by the first is what the next must clear, and each phase ends with the gate
    // open and failWith reset.
    void oneCommandAtATime()
    {
        const Group roll = sharedRoll(QStringLiteral("Busy"));
        auto vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin && vm->state().showsInvite(), kWait);

        // A failure, left on screen.
        m_maya.groups->failWith = AppError::offline();
        vm->regenerateInvite();
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().error, std::optional(AppError::offline()), kWait);
        // Reset before the revoke, which is meant to succeed once the gate lets it through.
        m_maya.groups->failWith.reset();

        // The next command clears it as it starts, before it ends.
        m_maya.groups->gate.held = true;
        // With the gate held the revoke cannot have ended, so an error that is gone now was
        // cleared by its start and not by its success.
        vm->revokeInvite();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isSaving, kWait);
        QVERIFY(!vm->state().hasError());

        // Asked for while the revoke is saving: dropped without a trace.
        const int startedBefore = m_maya.groups->startedCalls;
        const int finishedBefore = m_maya.groups->finishedCalls;
        vm->leaveGroup();
        QVERIFY(testing::settled());
        // ending() counts before the gate, so a leave that had got through would show here even
        // while it was held.
        QCOMPARE(m_maya.groups->startedCalls, startedBefore);

        m_maya.groups->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QVERIFY(!vm->state().showsInvite());
        QVERIFY(!vm->state().finished);
        // Checked again after the revoke has ended, to show that the leave was dropped and not
        // queued to run later. The member count of 2 below confirms it in the database.
        QCOMPARE(m_maya.groups->startedCalls, startedBefore);
        QCOMPARE(m_maya.groups->finishedCalls, finishedBefore);
        QTRY_COMPARE_WITH_TIMEOUT(stored(roll.id).value(QStringLiteral("memberCount")).toInteger(), qint64(2), kWait);

        m_maya.groups->gate.held = true;
        // Set while the gate is held: the command is seen saving first and fails only once it is
        // let go.
        m_maya.groups->failWith = AppError::timeout();
        vm->regenerateInvite();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isSaving, kWait);
        m_maya.groups->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().hasError(), kWait);
        m_maya.groups->failWith.reset();
        // The error can be dismissed while a command is saving.
        m_maya.groups->gate.held = true;
        vm->regenerateInvite();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isSaving, kWait);
        vm->clearError();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().hasError(), kWait);
        // Dismissing the error must leave the busy state alone, because the command is still at
        // the gate.
        QVERIFY(vm->state().isSaving);
        m_maya.groups->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().showsInvite() && !vm->state().isSaving, kWait);

        // A failed leave keeps the screen; once the revoke is over a new one runs.
        m_maya.groups->failWith = AppError::offline();
        vm->leaveGroup();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().hasError(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QVERIFY(!vm->state().finished);
        m_maya.groups->failWith.reset();
        // Also shows that a failed leave does not block the screen: the same view model accepts
        // the command again.
        vm->leaveGroup();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().finished, kWait);
        QVERIFY(!vm->state().hasError());
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isAdmin, kWait);
        // Ben, the one left, runs the roll now.
        auto ben = m_ben.viewModel(roll.id);
        // Nobody promoted Ben in this test. Maya was the admin and left, so the right must have
        // passed to him as part of her leaving.
        QTRY_VERIFY_WITH_TIMEOUT(ben->state().isAdmin, kWait);
    }

    void deletion()
    {
        const Group roll = sharedRoll(QStringLiteral("Going"));
        auto maya = m_maya.viewModel(roll.id);
        auto ben = m_ben.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(maya->state().isAdmin && ben->state().hasGroup(), kWait);

        // The injected failure comes before the real repository, so the roll is untouched and can
        // be deleted in the next step.
        m_maya.groups->failWith = AppError::offline();
        maya->deleteGroup();
        QTRY_VERIFY_WITH_TIMEOUT(maya->state().hasError(), kWait);
        QVERIFY(!maya->state().finished);
        QVERIFY(exists(roll.id));
        m_maya.groups->failWith.reset();

        maya->deleteGroup();
        QTRY_VERIFY_WITH_TIMEOUT(maya->state().finished, kWait);
        QVERIFY(!maya->state().hasError());
        // Read without waiting: by the time finished is published the roll must already be gone
        // from the database.
        QVERIFY(!exists(roll.id));
        // The other phone sees it go, and is not sent away by it.
        QTRY_VERIFY_WITH_TIMEOUT(!ben->state().hasGroup(), kWait);
        QVERIFY(!ben->state().finished);
    }

    // A deletion that stopped at a batch leaves the roll on both home screens
    // and in the admin's hands; deleting it again from the settings finishes
    // the job and leaves nothing of it.
    void stoppedDeletionIsFinishedFromTheSettings_data()
    {
        QTest::addColumn<int>("failingBatch");
        QTest::newRow("first batch fails") << 1;
        QTest::newRow("second batch fails") << 2;
        QTest::newRow("last batch fails") << 3;
    }
    // FaultyGroups can only fail a whole command. To stop a deletion halfway, this test puts a
    // faulty database under a second real repository and gives the view model that one.
    void stoppedDeletionIsFinishedFromTheSettings()
    {
        QFETCH(int, failingBatch);
        AppContainer &c = *m_maya.container;
        testing::FaultyDatabase db(c.firestore());
        // Works through db, and the view model below works through this repository. They are
        // declared in that order so that each is destroyed before what it depends on.
        FirestoreGroupRepository groups(db, c.auth(), c.imageStore(), c.imageProcessor());

        const Group roll = sharedRoll(QStringLiteral("Half gone"));
        const QByteArray bytes = testing::encoded(testing::plainPicture({32, 24}, Qt::darkCyan));
        QStringList urls;
        for (const QString &path : {schema::fullObject(roll.id, QStringLiteral("p1")),
                                    schema::thumbObject(roll.id, QStringLiteral("p1")), schema::coverObject(roll.id)})
            urls.append(sync(c.imageStore().upload(path, bytes)));
        // Names the two stored objects of this photo, which is how a deletion can find them. The
        // photos seeded below have no objects.
        sync(c.firestore().set(schema::photo(roll.id, QStringLiteral("p1")),
                               {{QStringLiteral("storagePath"), schema::fullObject(roll.id, QStringLiteral("p1"))},
                                {QStringLiteral("thumbnailStoragePath"), schema::thumbObject(roll.id, QStringLiteral("p1"))}}));
        // With the invite, the members and their entries: batches of 450, 450 and a few.
        seedMany(schema::photos(roll.id), 599, {{QStringLiteral("caption"), QStringLiteral("no objects")}});
        // 599 photos plus p1 are 600, and 300 entries bring it to 900, exactly two batches of 450.
        // What creating and joining the roll wrote then falls into a third, which gives all three
        // rows a batch to fail.
        seedMany(schema::activity(roll.id), 300, {{QStringLiteral("type"), QStringLiteral("PHOTOS_ADDED")}});
        // The objects must be seen served beforehand, or finding them missing at the end would
        // prove nothing.
        for (const QString &url : std::as_const(urls))
            QVERIFY(objectServed(url));

        GroupSettingsViewModel vm(testing::swapped(c.services(), groups));
        vm.setGroupId(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().isAdmin, kWait);
        // Clears what has been counted so far, so that failingBatch is counted from the deletion.
        // With 2, the first batch goes in and the second fails.
        db.reset();
        db.failCommitNumber = failingBatch;
        vm.deleteGroup();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError() && !vm.state().isSaving, kWait);
        QCOMPARE(vm.state().error, std::optional(AppError::offline()));
        QVERIFY(!vm.state().finished);
        // The count equals the number of the failing batch, so the deletion stopped there and did
        // not go on to later ones.
        QCOMPARE(db.commits.load(), failingBatch);

        // Still where both find it, and still the admin's to delete.
        QVERIFY(homeRolls(m_maya).contains(roll.id));
        // This must hold even when the third batch fails and two have already gone in. So whatever
        // the home screens and the admin check read has to be removed in the last batch; moving it
        // earlier would strand a half-deleted roll that nobody could find.
        QVERIFY(homeRolls(m_ben).contains(roll.id));
        QVERIFY(vm.state().hasGroup() && vm.state().isAdmin);

        // Zero makes no commit fail. The second deletion starts from what the first left, so it
        // has to cope with documents that are already gone.
        db.failCommitNumber = 0;
        vm.deleteGroup();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().finished, kWait);
        QVERIFY(!vm.state().hasError());

        // The checks read past the faulty wrapper, and cover each place where a roll leaves data:
        // its document, invite, photos, entries, member records and the users' own membership
        // records.
        docdb::DocumentDatabase &real = c.firestore();
        QVERIFY(!exists(roll.id));
        QVERIFY(!sync(real.get(schema::invite(roll.inviteCode))).exists);
        QVERIFY(sync(real.get(schema::photos(roll.id))).isEmpty());
        QVERIFY(sync(real.get(schema::activity(roll.id))).isEmpty());
        QVERIFY(sync(real.get(schema::members(roll.id))).isEmpty());
        for (const QString &uid : {m_maya.uid, m_ben.uid})
            QVERIFY(!sync(real.get(schema::membership(uid, roll.id))).exists);
        QVERIFY(!homeRolls(m_maya).contains(roll.id));
        QVERIFY(!homeRolls(m_ben).contains(roll.id));
        // The URLs obtained before the deletion are asked again, which checks the stored files
        // themselves and not just the documents naming them.
        for (const QString &url : std::as_const(urls))
            QVERIFY2(!objectServed(url), qPrintable(url));
    }

    void cover()
    {
        const Group roll = sharedRoll(QStringLiteral("Cover"));
        auto vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin, kWait);
        const QString captures = m_maya.container->capturesDir();

        // A failed upload still removes the staged file.
        QString staged = imageIn(captures);
        m_maya.groups->failWith = AppError::uploadFailed();
        // Takes a file that is already staged in the captures folder, so the view model is
        // responsible for removing it whatever the outcome.
        vm->updateCover(QUrl::fromLocalFile(staged));
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().error, std::optional(AppError::uploadFailed()), kWait);
        // Checked without waiting, so the file has to be removed before the error is published.
        QVERIFY(!QFile::exists(staged));
        m_maya.groups->failWith.reset();
        QVERIFY(!stored(roll.id).contains(QStringLiteral("coverPhotoUrl"))
                || stored(roll.id).value(QStringLiteral("coverPhotoUrl")).isNull());

        // A pick: staged into the captures folder, uploaded, and the copy removed;
        // the picked file itself stays.
        const QString picked = imageIn(m_files.path());
        // The folder is compared with this list and not with an empty one, since other files may
        // be in it.
        const QStringList before = filesIn(captures);
        vm->onCoverPicked({QUrl::fromLocalFile(picked)});
        QTRY_VERIFY_WITH_TIMEOUT(!stored(roll.id).value(QStringLiteral("coverPhotoUrl")).toString().isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
        QVERIFY(!vm->state().hasError());
        // Polled, because the end of saving does not have to be the moment the staged copy goes.
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(captures), before, kWait);
        QVERIFY(QFile::exists(picked));

        // A pick that cannot be read is dropped without a word.
        vm->onCoverPicked({QUrl::fromLocalFile(m_files.filePath(QStringLiteral("gone.jpg")))});
        // An unreadable pick gives no signal to wait for, so the test lets the thread pool's work
        // run out before checking that nothing happened.
        QVERIFY(testing::poolSettled());
        QVERIFY(!vm->state().hasError() && !vm->state().isSaving);
        QCOMPARE(filesIn(captures), before);

        // A pick while another command is saving: nothing uploaded, nothing left behind.
        m_maya.groups->gate.held = true;
        vm->revokeInvite();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isSaving, kWait);
        // Staging and saving are separate steps: the pick may be copied although the view model is
        // busy, so the refused cover must also take its copy away.
        vm->onCoverPicked({QUrl::fromLocalFile(picked)});
        QVERIFY(testing::poolSettled());
        QCOMPARE(filesIn(captures), before);
        m_maya.groups->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isSaving, kWait);
    }

    void screenGoneMidCommand()
    {
        const Group roll = sharedRoll(QStringLiteral("Short lived"));
        // Asked for and dropped in one turn: the command still reaches the roll.
        auto vm = m_maya.viewModel(roll.id);
        // Sent without waiting for the roll or the admin right to arrive. The command must not
        // depend on the view model's loaded state, nor on the object surviving the turn.
        vm->rename(QStringLiteral("Renamed after all"));
        vm.reset();
        QTRY_COMPARE_WITH_TIMEOUT(stored(roll.id).value(QStringLiteral("name")).toString(),
                                  QStringLiteral("Renamed after all"), kWait);

        // Gone while the command waits: it completes, and nothing touches the old object.
        vm = m_maya.viewModel(roll.id);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isAdmin, kWait);
        m_maya.groups->gate.held = true;
        vm->revokeInvite();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().isSaving, kWait);
        // The revoke is suspended at the gate, in a decorator that outlives the view model.
        // Opening the gate resumes it, and its result then has no screen to report to.
        vm.reset();
        m_maya.groups->gate.open();
        // A missing, null or empty code all read as an empty string here, so this waits for the
        // revoke to reach the database in whichever form it is stored.
        QTRY_COMPARE_WITH_TIMEOUT(stored(roll.id).value(QStringLiteral("inviteCode")).toString(), QString(), kWait);
    }
};

QTEST_MAIN(TestGroupSettingsViewModel)
#include "tst_groupsettingsviewmodel.moc"
