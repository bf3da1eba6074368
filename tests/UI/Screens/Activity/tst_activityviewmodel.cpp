// The activity feed's sentences and times, and its view model over the real
// roll repository of a temporary backend with two phones.
#include "UI/Screens/Activity/ActivityViewModel.h"
#include "UI/Screens/Activity/ActivityTexts.h"

#include "Core/Clock.h"
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Seed.h"
#include "Support/TestBackend.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;
using brelic::testing::TestBackend;
using brelic::testing::signUp;

namespace {

// An upper limit in milliseconds; the waits return as soon as their condition holds.
constexpr int kWait = 20000;

// Every entry is Maya in Goa, so data rows differ only in the type, the count and the key that
// they are about.
ActivityEvent entry(ActivityType type, qint64 photoCount = 0, std::optional<QString> reactionKey = std::nullopt)
{
    ActivityEvent e;
    e.id = QStringLiteral("e1");
    e.groupId = QStringLiteral("g1");
    e.groupName = QStringLiteral("Goa");
    e.type = type;
    e.actorName = QStringLiteral("Maya");
    e.photoCount = photoCount;
    e.reactionKey = std::move(reactionKey);
    return e;
}

// Reads the rows through data() and the sentence role, as a view does, so the tests cover the
// model and not just the text function.
QStringList sentences(const ActivityListModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.data(model.index(i), ActivityListModel::SentenceRole).toString());
    return out;
}

} // namespace

class TestActivityViewModel : public QObject {
    Q_OBJECT

private slots:
    // Sends the standard paths to Qt's test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void describe_data()
    {
        QTest::addColumn<ActivityEvent>("event");
        QTest::addColumn<QString>("sentence");
        using T = ActivityType;
        QTest::newRow("photos 3") << entry(T::photosAdded, 3) << QStringLiteral("Maya added 3 photos to Goa");
        QTest::newRow("photos 2") << entry(T::photosAdded, 2) << QStringLiteral("Maya added 2 photos to Goa");
        // The singular is used for one photo and also for zero and negative counts: only 2 and up
        // print the number.
        QTest::newRow("photos 1") << entry(T::photosAdded, 1) << QStringLiteral("Maya added a photo to Goa");
        QTest::newRow("photos 0") << entry(T::photosAdded, 0) << QStringLiteral("Maya added a photo to Goa");
        QTest::newRow("photos negative") << entry(T::photosAdded, -4) << QStringLiteral("Maya added a photo to Goa");
        // The number is written without group separators, whatever its size.
        QTest::newRow("photos many") << entry(T::photosAdded, 12345)
                                     << QStringLiteral("Maya added 12345 photos to Goa");
        QTest::newRow("joined") << entry(T::memberJoined) << QStringLiteral("Maya joined Goa");
        QTest::newRow("left") << entry(T::memberLeft) << QStringLiteral("Maya left Goa");
        QTest::newRow("reaction") << entry(T::reaction, 0, QStringLiteral("fire"))
                                  << QStringLiteral("Maya reacted fire to your photo");
        // A missing key becomes empty text between two fixed spaces, hence the double space in the
        // expected sentence.
        QTest::newRow("reaction without key") << entry(T::reaction) << QStringLiteral("Maya reacted  to your photo");
        QTest::newRow("created") << entry(T::groupCreated) << QStringLiteral("Maya created Goa");
        QTest::newRow("unknown") << entry(T::unknown) << QStringLiteral("Maya did something in Goa");
        ActivityEvent plain = entry(T::memberJoined);
        plain.actorName = QStringLiteral("<b>Sam</b>");
        plain.groupName = QStringLiteral("50% & more");
        // Markup and percent signs in names come through unchanged. Whatever shows the sentence
        // must treat it as plain text, or the tags would take effect.
        QTest::newRow("names as written") << plain << QStringLiteral("<b>Sam</b> joined 50% & more");
    }
    void describe()
    {
        QFETCH(ActivityEvent, event);
        QFETCH(QString, sentence);
        QCOMPARE(describeActivity(event), sentence);
        // The same event goes through the model too, so its row and describeActivity() can't drift
        // apart.
        ActivityListModel model;
        model.apply({event});
        QCOMPARE(sentences(model), QStringList{sentence});
    }

    // The row's time against the clock at the moment it is asked.
    void relativeTime_data()
    {
        QTest::addColumn<qint64>("offset"); // from now; 0 stands for a missing time
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << qint64(0) << QString();
        // A time ahead of the device clock, as from a phone whose clock runs fast, reads like the
        // present and not as a negative age.
        QTest::newRow("future") << qint64(3'600'000) << QStringLiteral("just now");
        QTest::newRow("seconds ago") << qint64(-20'000) << QStringLiteral("just now");
        // The extra second makes the age 301 s, clear of the five-minute edge; whole minutes are
        // counted, so it stays 5. The hours row does the same with 3 h and 1 s.
        QTest::newRow("minutes ago") << qint64(-5 * 60'000 - 1000) << QStringLiteral("5m ago");
        QTest::newRow("hours ago") << qint64(-3 * 3'600'000 - 1000) << QStringLiteral("3h ago");
        // Thirty hours is between one and two full days of elapsed time.
        QTest::newRow("yesterday") << qint64(-30 * 3'600'000) << QStringLiteral("yesterday");
    }
    void relativeTime()
    {
        QFETCH(qint64, offset);
        QFETCH(QString, text);
        // Computed here and not in the data function, so the time spent on earlier rows doesn't
        // add to the age. Zero is passed on as it is, since it means no time at all.
        const qint64 createdAt = offset == 0 ? 0 : deviceNowMillis() + offset;
        QCOMPARE(ActivityTexts().relativeTime(createdAt), text);
    }

    // Entries given as maps read the type as the repository does.
    void showMaps()
    {
        ActivityListModel model;
        // Watches the model's signals and indexes on every change and turns an inconsistency into
        // a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The second map leaves out the group, count and picture and has a type nobody knows. It
        // must still give a row, with empty texts and the fallback sentence.
        model.show({QVariantMap{{QStringLiteral("eventId"), QStringLiteral("a")},
                                {QStringLiteral("groupId"), QStringLiteral("g1")},
                                {QStringLiteral("groupName"), QStringLiteral("Goa")},
                                {QStringLiteral("type"), QStringLiteral("photos_added")},
                                {QStringLiteral("actorName"), QStringLiteral("Maya")},
                                {QStringLiteral("photoCount"), 2},
                                {QStringLiteral("previewPhotoUrl"), QStringLiteral("https://p/1")}},
                    QVariantMap{{QStringLiteral("eventId"), QStringLiteral("b")},
                                {QStringLiteral("type"), QStringLiteral("bogus")},
                                {QStringLiteral("actorName"), QStringLiteral("Sam")}}});
        QCOMPARE(sentences(model),
                 (QStringList{QStringLiteral("Maya added 2 photos to Goa"), QStringLiteral("Sam did something in ")}));
        QCOMPARE(model.data(model.index(0), ActivityListModel::PreviewPhotoUrlRole).toString(),
                 QStringLiteral("https://p/1"));
        QCOMPARE(model.data(model.index(1), ActivityListModel::PreviewPhotoUrlRole).toString(), QString());
        QCOMPARE(model.count(), 2);
        // Every delivery counts, also an unchanged one, so rows retake their times.
        const int revision = model.revision();
        QSignalSpy revisions(&model, &ActivityListModel::revisionChanged);
        // Hands the model its own rows again: nothing differs, yet the revision goes up by one and
        // is signalled once.
        model.deliver(model.items());
        QCOMPARE(model.revision(), revision + 1);
        QCOMPARE(revisions.count(), 1);
    }

    // Two phones on one backend: what B does in A's roll reaches A's feed
    // without a refresh, newest first, each row keyed so others stay put.
    void feedFollowsTheRollsLive()
    {
        // Declared before the containers, so it outlives both of them.
        TestBackend backend;
        auto a = backend.container(QStringLiteral("a"));
        auto b = backend.container(QStringLiteral("b"));
        signUp(*a, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        signUp(*b, QStringLiteral("Sam"), QStringLiteral("sam@example.com"));

        ActivityViewModel vm(a->services());
        QAbstractItemModelTester tester(vm.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts full rebuilds; the test ends by requiring none, so every change must have come as
        // single row operations.
        QSignalSpy resets(vm.model(), &QAbstractItemModel::modelReset);
        QVERIFY(vm.isEmpty());
        // Read once more by name, the way QML binds to it.
        QVERIFY(vm.property("isEmpty").toBool());

        const auto roll = sync(a->groupRepository().createGroup(QStringLiteral("Goa"), std::nullopt, std::nullopt));
        QVERIFY(roll.isOk());
        QTRY_COMPARE_WITH_TIMEOUT(sentences(*vm.model()), QStringList{QStringLiteral("Maya created Goa")}, kWait);
        QVERIFY(!vm.isEmpty());
        // A persistent index follows its row when others are inserted above. It would become
        // invalid if the model were reset or the row removed and added again.
        const QPersistentModelIndex created(vm.model()->index(0));

        QVERIFY(sync(b->groupRepository().joinByInviteCode(roll.value().inviteCode)).isOk());
        QTRY_COMPARE_WITH_TIMEOUT(vm.model()->rowCount(), 2, kWait);
        QCOMPARE(sentences(*vm.model()).first(), QStringLiteral("Sam joined Goa"));
        // Sam's entry went in at the top, so the row for the creation moved from 0 to 1 and is
        // still the same row.
        QCOMPARE(created.row(), 1);

        // Leaving adds a third entry and doesn't remove the one for joining.
        QVERIFY(sync(b->groupRepository().leaveGroup(roll.value().id)).isOk());
        QTRY_COMPARE_WITH_TIMEOUT(vm.model()->rowCount(), 3, kWait);
        QCOMPARE(sentences(*vm.model()).first(), QStringLiteral("Sam left Goa"));
        QCOMPARE(vm.events().first().groupId, roll.value().id);
        QCOMPARE(vm.model()->data(vm.model()->index(0), ActivityListModel::GroupIdRole).toString(), roll.value().id);
        QCOMPARE(resets.count(), 0);

        // Signing out empties the feed.
        QVERIFY(sync(a->authRepository().signOut()).isOk());
        // The view model is still alive and gets no call here; it follows the session by itself.
        QTRY_VERIFY_WITH_TIMEOUT(vm.isEmpty(), kWait);
    }

    // The feed asks for the newest 60 entries and shows them as delivered.
    void feedIsCappedAtSixty()
    {
        TestBackend backend;
        auto a = backend.container(QStringLiteral("a"));
        signUp(*a, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        const auto roll = sync(a->groupRepository().createGroup(QStringLiteral("Goa"), std::nullopt, std::nullopt));
        QVERIFY(roll.isOk());
        // 100 seconds ahead of now, so the entries written below all sort above the one that
        // createGroup() made.
        const qint64 base = deviceNowMillis() + 100'000; // after the roll's own entry
        docdb::WriteList writes;
        // With the roll's own entry there are 65. Newest first, the cap keeps p63 down to p4,
        // which is 63 - 4 + 1 = 60; p0 to p3 and the creation entry fall off.
        for (int i = 0; i < 64; ++i) {
            writes.append({docdb::Write::Kind::Set, schema::activity(roll.value().id).document(QStringLiteral("p%1").arg(i)),
                           {{QStringLiteral("type"), QStringLiteral("PHOTOS_ADDED")},
                            {QStringLiteral("createdAt"), docdb::Timestamp::fromMillis(base + i)},
                            {QStringLiteral("photoCount"), i},
                            {QStringLiteral("actorName"), QStringLiteral("Maya")},
                            {QStringLiteral("groupName"), QStringLiteral("Goa")}}});
        }
        // All entries are committed before the view model exists, so its feed starts from the full
        // set.
        sync(a->firestore().commit(writes));

        ActivityViewModel vm(a->services());
        QTRY_COMPARE_WITH_TIMEOUT(vm.model()->rowCount(), ActivityViewModel::kLimit, kWait);
        QCOMPARE(vm.events().first().id, QStringLiteral("p63"));
        QCOMPARE(vm.events().last().id, QStringLiteral("p4"));
        // photoCount equals the index, so the sentence also proves that the top row is p63.
        QCOMPARE(sentences(*vm.model()).first(), QStringLiteral("Maya added 63 photos to Goa"));
    }
};

QTEST_MAIN(TestActivityViewModel)
#include "tst_activityviewmodel.moc"
