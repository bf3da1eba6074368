// The home view model over the real account, roll and upload-queue
// repositories of a temporary backend, and the home texts and rules.
#include "UI/Screens/Home/HomeTexts.h"
#include "UI/Screens/Home/HomeViewModel.h"

#include "Data/Repository/Schema.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Seed.h"
#include "Support/StateLog.h"
#include "Support/TestBackend.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;
using brelic::testing::StateLog;
using brelic::testing::TestBackend;
using brelic::testing::signUp;
using brelic::testing::createRoll;

namespace {

// Upper limit in milliseconds for one wait; the QTRY macros go on as soon as their condition
// holds.
constexpr int kWait = 20000;

// Each call makes a fresh id, so two rows never stand for the same upload. The owner and the state
// decide whether the view model counts the row, and as what.
UploadRow row(const QString &owner, UploadState state, qint64 createdAt)
{
    UploadRow r;
    r.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    r.groupId = QStringLiteral("g1");
    r.ownerUid = owner;
    // Names no staged file: a worker that picks it up fails it for good.
    r.localUri = QStringLiteral("file:///nonexistent/%1.jpg").arg(r.id);
    r.createdAt = createdAt;
    r.state = state;
    return r;
}

// Reads through the model's role and not from the view model's state, so a comparison covers the
// rows as a view would get them, in row order.
QStringList rollIds(const RollListModel &model)
{
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids.append(model.data(model.index(i), RollListModel::RollIdRole).toString());
    return ids;
}

// Turns a compact list into rolls: "a c*" gives roll a named "roll a" and roll c named "renamed".
// An id is one character long. Empty parts are skipped, so an empty string gives an empty list,
// while repeated ids are kept for the model to deal with.
QList<Group> groupsWithIds(const QString &ids)
{
    QList<Group> groups;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Group g;
        // "a*" stands for roll a with a changed name.
        g.id = id.left(1);
        g.name = id.endsWith(QLatin1Char('*')) ? QStringLiteral("renamed") : QStringLiteral("roll ") + g.id;
        groups.append(g);
    }
    return groups;
}

} // namespace

// Some tests check texts, rules and the list model on plain values. The others run a HomeViewModel
// over a TestBackend of their own, so no account or queue row carries over from one test to the
// next. Their values arrive through the event loop, which is why they wait with the QTRY macros
// before comparing.
class TestHomeViewModel : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate locations, away from the user's own data. It has
    // to be on before a container asks for a path, hence here, ahead of the first test.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Texts and counted nouns of the header, the upload slot and the cards.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using namespace homeTexts;
        // Zero takes the plural; the singular is for exactly 1.
        QTest::newRow("readout 0") << headerReadout(QStringLiteral("Monday"), 0) << QStringLiteral("Monday · 0 rolls");
        QTest::newRow("readout 1") << headerReadout(QStringLiteral("Monday"), 1) << QStringLiteral("Monday · 1 roll");
        QTest::newRow("readout 3") << headerReadout(QStringLiteral("Monday"), 3) << QStringLiteral("Monday · 3 rolls");
        QTest::newRow("failed 1") << failedUploads(1) << QStringLiteral("1 photo couldn't upload");
        QTest::newRow("failed 2") << failedUploads(2) << QStringLiteral("2 photos couldn't upload");
        QTest::newRow("pending 1") << pendingUploads(1) << QStringLiteral("1 photo waiting to upload");
        QTest::newRow("pending 12") << pendingUploads(12) << QStringLiteral("12 photos waiting to upload");
        QTest::newRow("counts 0 0") << rollCounts(0, 0) << QStringLiteral("0 photos · 0 friends");
        QTest::newRow("counts 1 1") << rollCounts(1, 1) << QStringLiteral("1 photo · 1 friend");
        QTest::newRow("counts 12 3") << rollCounts(12, 3) << QStringLiteral("12 photos · 3 friends");
        // Large counts are printed as plain digits, 12345 and not 12,345.
        QTest::newRow("no grouping") << rollCounts(12345, 2) << QStringLiteral("12345 photos · 2 friends");
        // A fixed present in milliseconds keeps the rows independent of the clock: 3 * 3'600'000
        // before it is three hours ago.
        const qint64 now = 1'800'000'000'000;
        // Zero and negative times count as no activity and give an empty text. A time one minute
        // ahead, as from a clock that runs fast, reads "just now" and not as a negative age.
        QTest::newRow("no activity time") << lastActivity(0, now) << QString();
        QTest::newRow("negative time") << lastActivity(-5, now) << QString();
        QTest::newRow("future time") << lastActivity(now + 60'000, now) << QStringLiteral("just now");
        QTest::newRow("three hours") << lastActivity(now - 3 * 3'600'000, now) << QStringLiteral("3h ago");
    }
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Failures win over the waiting count; the list shows while loading or with rolls.
    void rules_data()
    {
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("slot");
        QTest::newRow("none") << 0 << 0 << int(homeTexts::TopSlot::none);
        QTest::newRow("pending only") << 0 << 1 << int(homeTexts::TopSlot::pending);
        QTest::newRow("failed only") << 1 << 0 << int(homeTexts::TopSlot::failed);
        QTest::newRow("failed before pending") << 1 << 3 << int(homeTexts::TopSlot::failed);
    }
    void rules()
    {
        QFETCH(int, failed);
        QFETCH(int, pending);
        QFETCH(int, slot);
        QCOMPARE(int(homeTexts::topSlot(failed, pending)), slot);
        // The object QML uses has an enum of its own. The expected value is therefore mapped name
        // by name, so the test does not depend on the two enums having equal numbers.
        HomeTexts qml;
        QCOMPARE(qml.topSlot(failed, pending),
                 slot == int(homeTexts::TopSlot::failed)    ? int(HomeTexts::Failed)
                 : slot == int(homeTexts::TopSlot::pending) ? int(HomeTexts::Pending)
                                                             : int(HomeTexts::None));
    }

    void layoutRules()
    {
        QVERIFY(homeTexts::showsList(true, 0));
        QVERIFY(homeTexts::showsList(false, 1));
        QVERIFY(!homeTexts::showsList(false, 0));

        // The delay grows by 0.12 a row from 0.24 and stops at 0.72: row 4 gets 0.24 + 4 * 0.12 =
        // 0.72, and rows 5 and 6 get the same. The comparison is fuzzy because such sums are not
        // exact in binary.
        const QList<double> delays{0.24, 0.36, 0.48, 0.60, 0.72, 0.72, 0.72};
        for (int i = 0; i < delays.size(); ++i)
            QVERIFY2(qFuzzyCompare(homeTexts::entranceDelay(i), delays[i]), qPrintable(QString::number(i)));

        // The first position is 8 and has to lie below the given length, so 8 yields nothing and 9
        // yields one entry. For 214 the 13 entries from 8 to 200 fit a step of 16, as 8 + 12 * 16
        // = 200; another step would reach 216, past the end.
        QVERIFY(homeTexts::sprocketRows(8).isEmpty());
        QCOMPARE(homeTexts::sprocketRows(9), QList<qreal>{8});
        const auto card = homeTexts::sprocketRows(214);
        QCOMPARE(card.size(), 13);
        QCOMPARE(card.first(), 8.0);
        QCOMPARE(card.last(), 200.0);
    }

    // The counts split the queue's rows into failed and everything else.
    void stateFromValues_data()
    {
        QTest::addColumn<QList<UploadState>>("states");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("failed");
        using S = UploadState;
        QTest::newRow("empty") << QList<S>{} << 0 << 0;
        // Queued and uploading both count as pending, so these three rows give 2 pending and 1
        // failed.
        QTest::newRow("queued uploading failed") << QList<S>{S::queued, S::uploading, S::failed} << 2 << 1;
        QTest::newRow("failed only") << QList<S>{S::failed, S::failed} << 0 << 2;
    }
    void stateFromValues()
    {
        QFETCH(QList<UploadState>, states);
        QFETCH(int, pending);
        QFETCH(int, failed);
        QList<PendingUpload> uploads;
        for (UploadState s : states) {
            PendingUpload p;
            p.state = s;
            uploads.append(p);
        }
        // No profile and no rolls are passed, as the counts depend on the uploads alone. A record
        // built from delivered values is no longer loading, even when all of them are empty.
        const HomeUiState state = HomeUiState::from(std::nullopt, {}, uploads);
        QCOMPARE(state.pendingCount, pending);
        QCOMPARE(state.failedCount, failed);
        QCOMPARE(state.isLoading, false);
    }

    // The whole pipeline: profile, rolls newest first and the signed-in
    // person's own uploads, live, with the roll list as a model.
    void combinesProfileRollsAndUploads()
    {
        TestBackend backend;
        auto phone = backend.container(QStringLiteral("phone"));
        const QString uid = signUp(*phone, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        const Group goa = createRoll(*phone, QStringLiteral("Goa"));

        HomeViewModel vm(phone->services());
        // The tester checks the model's signals against its rows at each change, and the spy
        // counts resets. Both are attached before the event loop runs, so the first delivery is
        // covered too.
        QAbstractItemModelTester tester(vm.rolls(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(vm.rolls(), &QAbstractItemModel::modelReset);
        // Nothing arrives in the constructor's turn: the initial record stands.
        QCOMPARE(vm.state(), HomeUiState());
        QVERIFY(vm.state().isLoading);

        // Profile and rolls get a wait each, so the test does not rely on the order in which they
        // arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().userName(), QStringLiteral("Maya"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(rollIds(*vm.rolls()), QStringList{goa.id}, kWait);
        QCOMPARE(vm.state().pendingCount, 0);
        QCOMPARE(vm.state().failedCount, 0);

        // The rows follow the repository's order (newest activity first), never through a reset.
        const Group porto = createRoll(*phone, QStringLiteral("Porto"));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().rollCount(), 2, kWait);
        // The expected order comes from the state and not from a fixed list: two rolls created in
        // quick succession may carry the same activity time, so the test asks for >= and does not
        // say which comes first.
        QStringList delivered;
        for (const Group &g : vm.state().groups)
            delivered.append(g.id);
        QCOMPARE(rollIds(*vm.rolls()), delivered);
        QVERIFY(delivered.contains(porto.id) && delivered.contains(goa.id));
        QVERIFY(vm.state().groups.first().lastActivityAt >= vm.state().groups.last().lastActivityAt);
        // Reads the record the way QML does, through the property and a QVariant.
        QCOMPARE(vm.property("state").value<HomeUiState>().rollCount(), 2);

        // Another person's rows, and finished ones, are not counted.
        UploadQueueStore &queue = phone->queueStore();
        queue.upsert(row(uid, UploadState::queued, 1));
        queue.upsert(row(uid, UploadState::uploading, 2));
        queue.upsert(row(uid, UploadState::failed, 3));
        queue.upsert(row(uid, UploadState::completed, 4));
        queue.upsert(row(uid, UploadState::cancelled, 5));
        queue.upsert(row(QStringLiteral("someone-else"), UploadState::failed, 6));
        // Of the six rows, the queued and the uploading one make 2 pending and the third makes 1
        // failed. Had the other person's failed row been counted, the second wait would look for 1
        // and find 2.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().pendingCount, 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().failedCount, 1, kWait);
        QCOMPARE(homeTexts::topSlot(vm.state().failedCount, vm.state().pendingCount), homeTexts::TopSlot::failed);
        // Covers the whole test: the first load, the second roll and the queue changes.
        QCOMPARE(resets.count(), 0);
    }

    // Signed out: no profile and empty lists at once, and the user's change
    // is followed without a reset of isLoading.
    void followsSignOutAndSignIn()
    {
        TestBackend backend;
        auto phone = backend.container(QStringLiteral("phone"));
        HomeViewModel vm(phone->services());
        // Loading has to end without an account as well, or a signed-out home screen would go on
        // showing its list area.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);
        QVERIFY(!vm.state().hasUser());
        QCOMPARE(vm.state().rollCount(), 0);
        QVERIFY(!vm.state().showsList());

        // The log starts after the first load has ended, because the loop at the end demands that
        // no record in it is loading.
        StateLog log(vm);
        signUp(*phone, QStringLiteral("Ana"), QStringLiteral("ana@example.com"));
        createRoll(*phone, QStringLiteral("Lisbon"));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().userName(), QStringLiteral("Ana"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().rollCount(), 1, kWait);

        QVERIFY(sync(phone->authRepository().signOut()).isOk());
        // Profile and rolls are tested in one condition, since they may empty in separate records.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().hasUser() && vm.state().rollCount() == 0, kWait);
        for (const HomeUiState &s : std::as_const(log.states))
            QVERIFY(!s.isLoading);
    }

    // A signed-in person whose profile document is gone still sees their rolls.
    void missingProfileKeepsRolls()
    {
        TestBackend backend;
        auto phone = backend.container(QStringLiteral("phone"));
        const QString uid = signUp(*phone, QStringLiteral("Ana"), QStringLiteral("ana@example.com"));
        createRoll(*phone, QStringLiteral("Lisbon"));
        // Removes the document but leaves the account signed in, and does so before the view model
        // exists, so the rolls have to arrive without a profile beside them.
        sync(phone->firestore().remove(schema::user(uid)));

        HomeViewModel vm(phone->services());
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().rollCount(), 1, kWait);
        // Checked after the roll has arrived; before that, a missing user could simply be the
        // initial record.
        QVERIFY(!vm.state().hasUser());
        QCOMPARE(vm.state().userName(), QString());
    }

    // Equal values delivered again are assigned again: observers hear each one.
    void equalEmissionsAreAnnounced()
    {
        TestBackend backend;
        auto phone = backend.container(QStringLiteral("phone"));
        signUp(*phone, QStringLiteral("Ana"), QStringLiteral("ana@example.com"));
        HomeViewModel vm(phone->services());
        // Both waits come before the log, to let the first load settle and keep its records out of
        // the comparison.
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasUser(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);

        StateLog log(vm);
        // Taken right after the log is attached, with no turn of the event loop between, so log
        // and revision count the same deliveries: two records must raise the revision by 2.
        const int revisionBefore = vm.rolls()->revision();
        // Rows of another account change the queue but not this person's list.
        phone->queueStore().upsert(row(QStringLiteral("someone-else"), UploadState::queued, 1));
        // The second row is needed to get two deliveries with equal content, which are then
        // compared with each other and with the present state.
        phone->queueStore().upsert(row(QStringLiteral("someone-else"), UploadState::queued, 2));
        QTRY_VERIFY_WITH_TIMEOUT(log.states.size() >= 2, kWait);
        QCOMPARE(log.states.at(0), log.states.at(1));
        QCOMPARE(log.states.at(0), vm.state());
        // Each delivery, equal or not, counts for the cards' times.
        QCOMPARE(vm.rolls()->revision(), revisionBefore + int(log.states.size()));
    }

    // Retry puts failed rows back in the queue; signed out it changes nothing.
    void retryFailedUploads()
    {
        TestBackend backend;
        auto phone = backend.container(QStringLiteral("phone"));
        {
            // This scope ends the signed-out view model before the sign-up below, so the second
            // half is observed through a fresh one.
            HomeViewModel vm(phone->services());
            QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);
            phone->queueStore().upsert(row(QStringLiteral("someone-else"), UploadState::failed, 1));
            const HomeUiState before = vm.state();
            StateLog log(vm);
            // Signed out, the repository refuses before its first suspension.
            vm.retryFailedUploads();
            // Gives queued work a turn, so that a change made by mistake would show in the checks
            // that follow.
            QCoreApplication::processEvents();
            // The queue holds just this one row, so first() is the other person's upload.
            QCOMPARE(phone->queueStore().rows().first().state, UploadState::failed);
            QVERIFY(log.states.isEmpty());
            QCOMPARE(vm.state(), before);
        }

        const QString uid = signUp(*phone, QStringLiteral("Ana"), QStringLiteral("ana@example.com"));
        phone->queueStore().upsert(row(uid, UploadState::failed, 3));
        HomeViewModel vm(phone->services());
        // The other person's failed row is still in the queue; a count of 1 and not 2 shows that
        // it is left out.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().failedCount, 1, kWait);
        StateLog log(vm);
        vm.retryFailedUploads();
        // The log is searched instead of the present state because the retried row may be pending
        // only briefly: its staged file does not exist, so a worker that takes it up fails it
        // again, and polling could miss the moment.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(log.states.cbegin(), log.states.cend(),
                                             [](const HomeUiState &s) {
                                                 return s.failedCount == 0 && s.pendingCount == 1;
                                             }),
                                 kWait);
    }

    // A view model destroyed while values are on their way drops them.
    void destroyedWhileDelivering()
    {
        TestBackend backend;
        auto phone = backend.container(QStringLiteral("phone"));
        const QString uid = signUp(*phone, QStringLiteral("Ana"), QStringLiteral("ana@example.com"));
        auto vm = std::make_unique<HomeViewModel>(phone->services());
        phone->queueStore().upsert(row(uid, UploadState::queued, 1));
        // No event loop has run since the constructor, so the first values are still on their way
        // when the view model goes.
        vm.reset();
        // Its count proves that the queue's values were delivered after the other view model had
        // gone, so a delivery to the destroyed one would have had its chance to do harm.
        HomeViewModel survivor(phone->services());
        QTRY_COMPARE_WITH_TIMEOUT(survivor.state().pendingCount, 1, kWait);
    }

    // Whole lists applied as keyed diffs: rows insert, leave, move and change
    // in place, never through a reset, and kept rows keep their persistent index.
    void keyedDiffs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Differs from "after" where a star is dropped or a repeated id is left out.
        QTest::addColumn<QString>("shown");
        QTest::newRow("first list") << "" << "a b c" << "a b c";
        QTest::newRow("insert middle") << "a c" << "a b c" << "a b c";
        QTest::newRow("remove runs") << "a b c d e" << "a d" << "a d";
        QTest::newRow("move to top") << "a b c" << "c a b" << "c a b";
        QTest::newRow("reverse") << "a b c d" << "d c b a" << "d c b a";
        QTest::newRow("change in place") << "a b" << "a* b" << "a b";
        // All kinds of change at once: b and d leave, e and f come in, and c moves ahead of a and
        // is renamed.
        QTest::newRow("mixed") << "a b c d" << "e c* a f" << "e c a f";
        // The first b takes row 0 and the second is dropped, which leaves "b a".
        QTest::newRow("duplicate key keeps first") << "a" << "b a b" << "b a";
        QTest::newRow("to empty") << "a b" << "" << "";
    }
    void keyedDiffs()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, shown);
        RollListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Fills the model before the spies exist, so they count the second apply alone.
        model.apply(groupsWithIds(before));
        // Persistent indexes tell a real move from a removal followed by an insertion: the first
        // keeps them valid, the second does not.
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.append(QPersistentModelIndex(model.index(i)));
        QStringList keptIds = rollIds(model);

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.apply(groupsWithIds(after));

        QCOMPARE(rollIds(model).join(QLatin1Char(' ')), shown);
        QCOMPARE(resets.count(), 0);
        // An index that is still valid must show its old id wherever its row now is; in "move to
        // top" the index of c goes from row 2 to row 0. An invalid one is accepted if its roll is
        // absent from the shown list.
        for (int i = 0; i < kept.size(); ++i) {
            if (kept[i].isValid())
                QCOMPARE(kept[i].data(RollListModel::RollIdRole).toString(), keptIds[i]);
            else
                QVERIFY(!shown.split(QLatin1Char(' ')).contains(keptIds[i]));
        }
        const bool renamed = after.contains(QLatin1Char('*'));
        // dataChanged has to come exactly when a name changed; rows that merely move, enter or
        // leave must not cause it.
        QCOMPARE(changed.count() > 0, renamed);
        if (renamed) {
            // The id is the character before the star. In "e c* a f" the star is at 3, so mid(2,
            // 1) gives "c", which is found at row 1.
            const int row = int(rollIds(model).indexOf(after.mid(after.indexOf(QLatin1Char('*')) - 1, 1)));
            QCOMPARE(model.data(model.index(row), RollListModel::NameRole).toString(), QStringLiteral("renamed"));
        }
    }

    // Rows given as maps (previews and pictures) read as rolls.
    void showMaps()
    {
        RollListModel model;
        model.show({QVariantMap{{QStringLiteral("rollId"), QStringLiteral("r1")},
                                {QStringLiteral("name"), QStringLiteral("Goa")},
                                {QStringLiteral("photoCount"), 12},
                                {QStringLiteral("memberCount"), 3},
                                {QStringLiteral("lastActivityAt"), 1000},
                                {QStringLiteral("recentMemberPhotos"), QStringList{QStringLiteral("https://a")}}}});
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex i = model.index(0);
        QCOMPARE(i.data(RollListModel::NameRole).toString(), QStringLiteral("Goa"));
        // The map gives no cover, and the role then reads as an empty string.
        QCOMPARE(i.data(RollListModel::CoverPhotoUrlRole).toString(), QString());
        QCOMPARE(i.data(RollListModel::PhotoCountRole).toLongLong(), 12);
        QCOMPARE(i.data(RollListModel::RecentMemberPhotosRole).toStringList(), QStringList{QStringLiteral("https://a")});
    }
};

// Creates the application object whose event loop the deliveries and the waits run on.
QTEST_MAIN(TestHomeViewModel)
#include "tst_homeviewmodel.moc"
