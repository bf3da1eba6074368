// The roll repository's live streams over the real database and the real
// authentication client: who is signed in, the membership index and each
// roll's own listeners.
#include "Data/Repository/Group/FirestoreGroupRepository.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "Images/ImageProcessor.h"
#include "Backend/DocumentDb/DocumentDb.h"

#include "GroupTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brelic;
using namespace brelic::docdb;
using namespace brelic::testing;

namespace {

// The tests use tiny times such as 1000 or 400, so the expected order can be read straight from
// the numbers.
Value at(qint64 millis) { return Timestamp::fromMillis(millis); }

// Keeps the list order, so one comparison checks both which rolls arrived and how they were
// sorted.
QStringList idsOf(const QList<Group> &groups)
{
    QStringList ids;
    for (const auto &g : groups)
        ids.append(g.id);
    return ids;
}

// The entry ids within a test differ across rolls, so the ids alone also show which roll each
// entry came from.
QStringList idsOf(const QList<ActivityEvent> &events)
{
    QStringList ids;
    for (const auto &e : events)
        ids.append(e.id);
    return ids;
}

} // namespace

// QTest runs init and cleanup around every test slot on this one object. The pointers are
// therefore rebuilt per test, while m_root, m_processor and m_accounts live on from one test to
// the next.
class TestGroupStreams : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Tests write through m_db directly, while the repository sees only m_probe built on top of
    // it. The probe's listener counts and injected failures thus concern the repository alone.
    std::unique_ptr<DocumentDb> m_db;
    std::unique_ptr<ProbeDatabase> m_probe;
    std::unique_ptr<auth::AuthClient> m_auth;
    std::unique_ptr<SupabaseImageStore> m_store;
    ImageProcessor m_processor;
    std::unique_ptr<FirestoreGroupRepository> m_repo;
    // The account init signs up. Index documents are written under this uid, so the streams of the
    // signed-in user find them.
    QString m_uid;
    // Not reset between tests: the first test gets user1, the next user2.
    // streamsFollowTheSignedInUser signs in as user1 by name, so it has to stay the first test
    // slot that runs.
    int m_accounts = 0;

    // Waits for the write to finish, so whatever a test subscribes to next starts from stored
    // data.
    void put(const DocumentReference &ref, const ValueMap &fields) { sync(m_db->set(ref, fields)); }

    // A fresh signed-in account; its memberships are the test's to write.
    QString signUp()
    {
        // The numbered address keeps a second sign-up in the same test from clashing with the
        // first.
        const auto user = sync(m_auth->createUser(QStringLiteral("user%1@example.com").arg(++m_accounts),
                                                  QStringLiteral("secret-1")));
        return user.uid;
    }

private slots:
    // A failed check here makes QTest skip the test function itself.
    void init()
    {
        QVERIFY(m_root.isValid());
        // A folder per test function keeps documents and accounts of earlier tests out of sight,
        // although all tests share one temporary root.
        const QString dir = m_root.path() + QLatin1Char('/') + QTest::currentTestFunction();
        // The database and the authentication client below are given the same backend folder. The
        // client's own state goes to a separate phone folder.
        m_db = std::make_unique<DocumentDb>(dir + QStringLiteral("/backend"));
        m_probe = std::make_unique<ProbeDatabase>(*m_db);
        m_auth = std::make_unique<auth::AuthClient>(dir + QStringLiteral("/backend"), dir + QStringLiteral("/phone"),
                                                    cheapHashing());
        // Never reached by the streams; the repository needs one to exist.
        m_store = std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("key")},
            std::make_shared<AuthClientTokens>(*m_auth));
        // The repository is handed the other objects by dereferencing them, so they have to exist
        // before it and stay alive until it is gone.
        m_repo = std::make_unique<FirestoreGroupRepository>(*m_probe, *m_auth, *m_store, m_processor);
        // Comes after the repository is built, so each test starts with a signed-in user unless it
        // signs out itself.
        m_uid = signUp();
    }

    void cleanup()
    {
        // Reverse order of construction: the repository goes before the store, client and probe it
        // was built on, and the database goes last.
        m_repo.reset();
        m_store.reset();
        m_auth.reset();
        m_probe.reset();
        m_db.reset();
    }

    // Signed out: empty lists and no membership; signing in builds the
    // chains for that uid, signing out tears them down again.
    void streamsFollowTheSignedInUser()
    {
        // Three streams need three kinds of document: the index entry leads to the roll, the roll
        // document fills the list, and the member document answers for the own membership. The
        // activity entry feeds the third stream.
        put(schema::group(QStringLiteral("g1")), {{QStringLiteral("name"), QStringLiteral("Porto")},
                                                  {QStringLiteral("lastActivityAt"), at(1000)}});
        put(schema::membership(m_uid, QStringLiteral("g1")), {{QStringLiteral("groupId"), QStringLiteral("g1")}});
        put(schema::member(QStringLiteral("g1"), m_uid), {{QStringLiteral("name"), QStringLiteral("Ana")},
                                                          {QStringLiteral("role"), QStringLiteral("ADMIN")}});
        put(schema::activity(QStringLiteral("g1")).document(QStringLiteral("e1")),
            {{QStringLiteral("type"), QStringLiteral("GROUP_CREATED")}, {QStringLiteral("createdAt"), at(1000)}});
        // Signing up left the user signed in. Without this the first values would already come
        // from the signed-in chains.
        m_auth->signOut();

        Recorder<QList<Group>> groups;
        Recorder<QList<ActivityEvent>> activity;
        Recorder<std::optional<Member>> membership;
        auto a = groups.subscribe(m_repo->observeMyGroups());
        auto b = activity.subscribe(m_repo->observeActivity(60));
        auto c = membership.subscribe(m_repo->observeMembership(QStringLiteral("g1")));
        // Subscribing alone delivers nothing the test can rely on yet; QTRY_COMPARE runs the event
        // loop until the value arrives or the time is up.
        QTRY_COMPARE(groups.values.size(), 1);
        QTRY_COMPARE(activity.values.size(), 1);
        QTRY_COMPARE(membership.values.size(), 1);
        QVERIFY(groups.last().isEmpty());
        QVERIFY(activity.last().isEmpty());
        QCOMPARE(membership.last(), std::nullopt);
        // Being signed out has to be answered without touching the database at all, so not even an
        // index listener may have been opened.
        QCOMPARE(m_probe->listenersAdded.load(), 0);

        // This is the account init created, so its uid equals m_uid and the documents written
        // above belong to it.
        sync(m_auth->signIn(QStringLiteral("user1@example.com"), QStringLiteral("secret-1")));
        // From here on the last value is awaited instead of a count, since a chain may pass
        // through other values before it settles.
        QTRY_COMPARE(idsOf(groups.last()), QStringList{QStringLiteral("g1")});
        QTRY_COMPARE(idsOf(activity.last()), QStringList{QStringLiteral("e1")});
        QTRY_VERIFY(membership.last().has_value());
        QCOMPARE(membership.last()->name, QStringLiteral("Ana"));
        QCOMPARE(membership.last()->role, MemberRole::admin);
        // The stored entry has no groupId field, so the id can only come from the roll whose
        // collection was read.
        QCOMPARE(activity.last().first().groupId, QStringLiteral("g1"));
        QCOMPARE(activity.last().first().type, ActivityType::groupCreated);

        m_auth->signOut();
        QTRY_VERIFY(groups.last().isEmpty());
        QTRY_VERIFY(activity.last().isEmpty());
        QTRY_COMPARE(membership.last(), std::nullopt);
        // Every listener of the signed-in chains is gone.
        QTRY_COMPARE(m_probe->listenersRemoved.load(), m_probe->listenersAdded.load());
        // A change of user has to show up as new values, not as an error on the open
        // subscriptions.
        QCOMPARE(groups.failures + activity.failures + membership.failures, 0);
    }

    // Roll ids come from "groupId" or the document id; missing and unreadable
    // rolls drop out alone; newest activity first, ties in index order.
    void myGroupsOrderAndGaps()
    {
        // The id doubles as the name, which keeps the roll from falling back to a default name.
        const auto roll = [this](const QString &id, qint64 last) {
            put(schema::group(id), {{QStringLiteral("name"), id}, {QStringLiteral("lastActivityAt"), at(last)}});
        };
        // gA and gB tie at 1000 on purpose, and m3 is newer at 5000.
        roll(QStringLiteral("gA"), 1000);
        roll(QStringLiteral("gB"), 1000);
        roll(QStringLiteral("m3"), 5000);
        // Passing nullopt leaves the groupId field out, which makes the reader fall back to the id
        // of the index document.
        const auto index = [this](const QString &docId, const std::optional<QString> &groupId) {
            ValueMap fields{{QStringLiteral("role"), QStringLiteral("MEMBER")}};
            if (groupId)
                fields.insert(QStringLiteral("groupId"), *groupId);
            put(schema::membership(m_uid, docId), fields);
        };
        // The index lists gB before gA, against the alphabetical order. A tie broken by roll id
        // instead of index position would thus show up as gA, gB.
        index(QStringLiteral("m1"), QStringLiteral("gB"));
        index(QStringLiteral("m2"), QStringLiteral("gA"));
        // Without a groupId the document id m3 is taken as the roll id, and a roll of that name
        // was written above.
        index(QStringLiteral("m3"), std::nullopt);
        // No roll document gGone exists, so this entry has to vanish from the list without holding
        // it back.
        index(QStringLiteral("m4"), QStringLiteral("gGone"));
        // An id that is no valid segment: its listener fails, the rest stays.
        index(QStringLiteral("m5"), QStringLiteral(".."));

        Recorder<QList<Group>> groups;
        auto subscription = groups.subscribe(m_repo->observeMyGroups());
        // m3 leads with 5000. gB and gA share 1000 and follow their index documents m1 and m2.
        // gGone and the invalid id add nothing.
        const QStringList first{QStringLiteral("m3"), QStringLiteral("gB"), QStringLiteral("gA")};
        // The first value must already be complete: the list is held until all five rolls have
        // answered, be it with a document, an absence or a failure.
        QTRY_COMPARE(groups.values.size(), 1);
        QCOMPARE(idsOf(groups.last()), first);

        // A roll's own change reorders the list.
        sync(m_db->update(schema::group(QStringLiteral("gA")), {{QStringLiteral("lastActivityAt"), at(9000)}}));
        // gA rises from 1000 to 9000 and passes m3 at 5000, while gB stays at 1000.
        const QStringList second{QStringLiteral("gA"), QStringLiteral("m3"), QStringLiteral("gB")};
        QTRY_COMPARE(idsOf(groups.last()), second);

        // Leaving the index drops the roll; a deleted roll drops out too.
        sync(m_db->remove(schema::membership(m_uid, QStringLiteral("m3"))));
        // The opposite case to the removal before it: the index entry m1 still names gB, but the
        // roll document is gone. For m3 the document stays and the entry goes.
        sync(m_db->remove(schema::group(QStringLiteral("gB"))));
        QTRY_COMPARE(idsOf(groups.last()), QStringList{QStringLiteral("gA")});
        sync(m_db->remove(schema::group(QStringLiteral("gA"))));
        // Index entries are still there, yet none leads to a roll, so the result is an empty list
        // from a stream that stays open.
        QTRY_VERIFY(groups.last().isEmpty());
        QCOMPARE(groups.failures, 0);
        QCOMPARE(groups.finishes, 0);
    }

    // A user in no roll holds only the index listener; each index snapshot
    // replaces the per-roll listeners; cancelling removes every one.
    void listenersPerRollAndCancel()
    {
        Recorder<QList<Group>> groups;
        auto subscription = groups.subscribe(m_repo->observeMyGroups());
        QTRY_COMPARE(groups.values.size(), 1);
        QVERIFY(groups.last().isEmpty());
        // The one listener is the one on the index; with no entries there is nothing else to
        // watch.
        QCOMPARE(m_probe->listenersAdded.load(), 1);

        // The roll is written before its index entry, so it already exists when the index snapshot
        // makes the repository look for it.
        put(schema::group(QStringLiteral("g1")), {{QStringLiteral("lastActivityAt"), at(1)}});
        put(schema::membership(m_uid, QStringLiteral("g1")), {{QStringLiteral("groupId"), QStringLiteral("g1")}});
        QTRY_COMPARE(idsOf(groups.last()), QStringList{QStringLiteral("g1")});
        // One for the index plus one for g1.
        QCOMPARE(m_probe->listenersAdded.load(), 2);

        put(schema::group(QStringLiteral("g2")), {{QStringLiteral("lastActivityAt"), at(2)}});
        put(schema::membership(m_uid, QStringLiteral("g2")), {{QStringLiteral("groupId"), QStringLiteral("g2")}});
        const QStringList both{QStringLiteral("g2"), QStringLiteral("g1")};
        QTRY_COMPARE(idsOf(groups.last()), both);
        // The second snapshot opens listeners for g1 and g2 anew, 2 + 2 = 4, and drops the earlier
        // one of g1. Reusing that one would give 3 added and 0 removed.
        QCOMPARE(m_probe->listenersAdded.load(), 4);
        QCOMPARE(m_probe->listenersRemoved.load(), 1);

        subscription.cancel();
        // A plain compare, not a waiting one: the index listener and both roll listeners have to
        // be gone when cancel returns, 1 + 3 = 4.
        QCOMPARE(m_probe->listenersRemoved.load(), 4);
    }

    // The feed merges every roll's newest entries, newest first, ties in roll
    // order, and keeps the first `limit`; each entry reads with its defaults.
    void activityMergesAndCuts()
    {
        // No roll documents are written in this test; the feed needs only the index entries and
        // the activity collections.
        const QStringList rolls{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
        for (const QString &r : rolls)
            put(schema::membership(m_uid, r), {{QStringLiteral("groupId"), r}});
        const auto entry = [this](const QString &roll, const QString &id, ValueMap fields) {
            put(schema::activity(roll).document(id), fields);
        };
        // Type names are read regardless of case. The stray groupId field is there to show that it
        // does not override the roll the entry lies in.
        entry(QStringLiteral("r1"), QStringLiteral("a1"),
              {{QStringLiteral("type"), QStringLiteral("photos_added")}, {QStringLiteral("createdAt"), at(100)},
               {QStringLiteral("photoCount"), 3}, {QStringLiteral("previewPhotoUrl"), QStringLiteral("https://p/1")},
               {QStringLiteral("groupName"), QStringLiteral("Porto")}, {QStringLiteral("actorName"), QStringLiteral("Ana")},
               {QStringLiteral("groupId"), QStringLiteral("elsewhere")}});
        // Ties with b2 at 400, and has no type or names at all.
        entry(QStringLiteral("r1"), QStringLiteral("a2"), {{QStringLiteral("createdAt"), at(400)}});
        // The blank actor name has to count as missing, just like an absent one.
        entry(QStringLiteral("r2"), QStringLiteral("b1"),
              {{QStringLiteral("type"), QStringLiteral("MEMBER_LEFT")}, {QStringLiteral("createdAt"), at(300)},
               {QStringLiteral("actorName"), QStringLiteral("  ")}});
        entry(QStringLiteral("r2"), QStringLiteral("b2"), {{QStringLiteral("createdAt"), at(400)}});
        entry(QStringLiteral("r3"), QStringLiteral("c1"),
              {{QStringLiteral("type"), QStringLiteral("bogus")}, {QStringLiteral("createdAt"), at(200)}});
        // A null time is ordered last by the query and reads as 0.
        entry(QStringLiteral("r3"), QStringLiteral("c2"),
              {{QStringLiteral("actorId"), QStringLiteral("u9")}, {QStringLiteral("createdAt"), nullptr}});

        // Two subscriptions with different limits over the same entries, so the cut can be held
        // against the full order.
        Recorder<QList<ActivityEvent>> all, three;
        auto a = all.subscribe(m_repo->observeActivity(60));
        auto b = three.subscribe(m_repo->observeActivity(3));
        // By time: a2 and b2 at 400 with r1 before r2, then b1 at 300, c1 at 200, a1 at 100 and c2
        // at 0.
        const QStringList order{QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("b1"),
                                QStringLiteral("c1"), QStringLiteral("a1"), QStringLiteral("c2")};
        QTRY_COMPARE(all.values.size(), 1);
        QCOMPARE(idsOf(all.last()), order);
        QTRY_COMPARE(three.values.size(), 1);
        QCOMPARE(idsOf(three.last()), order.mid(0, 3));

        const auto &events = all.last();
        const ActivityEvent &a1 = events.at(4);
        // The stored field said elsewhere, but the roll's own id wins.
        QCOMPARE(a1.groupId, QStringLiteral("r1"));
        QCOMPARE(a1.type, ActivityType::photosAdded);
        QCOMPARE(a1.groupName, QStringLiteral("Porto"));
        QCOMPARE(a1.actorName, QStringLiteral("Ana"));
        QCOMPARE(a1.photoCount, 3);
        QCOMPARE(a1.previewPhotoUrl, std::optional<QString>(QStringLiteral("https://p/1")));
        QCOMPARE(a1.createdAt, 100);
        const ActivityEvent &b1 = events.at(2);
        QCOMPARE(b1.type, ActivityType::memberLeft);
        // Defaults differ by field: a missing roll name reads as an empty string, the blank actor
        // name as Someone, and a missing photo as absent.
        QCOMPARE(b1.groupName, QString());
        QCOMPARE(b1.actorName, QStringLiteral("Someone"));
        QCOMPARE(b1.actorPhotoUrl, std::nullopt);
        QCOMPARE(events.at(3).type, ActivityType::unknown);
        const ActivityEvent &c2 = events.at(5);
        QCOMPARE(c2.type, ActivityType::unknown);
        QCOMPARE(c2.createdAt, 0);
        QCOMPARE(c2.actorId, QStringLiteral("u9"));

        // A new entry in one roll reaches the merged feed.
        entry(QStringLiteral("r3"), QStringLiteral("c3"), {{QStringLiteral("createdAt"), at(900)}});
        // c3 at 900 takes the first place and pushes b1 out, as the limit of three applies again
        // after each merge.
        QTRY_COMPARE(idsOf(three.last()),
                     (QStringList{QStringLiteral("c3"), QStringLiteral("a2"), QStringLiteral("b2")}));
    }

    // A roll whose activity listener fails adds nothing; the feed neither
    // fails nor stops, and the other rolls keep updating it.
    void activityFeedOutlivesAFailingRoll()
    {
        const QStringList rolls{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
        for (const QString &r : rolls) {
            put(schema::membership(m_uid, r), {{QStringLiteral("groupId"), r}});
            put(schema::activity(r).document(r + QStringLiteral("-old")), {{QStringLiteral("createdAt"), at(100)}});
        }
        // Set before subscribing, so the listener on r2 fails when it is opened. The entry r2-old
        // is stored all the same, which makes its absence from the feed meaningful.
        m_probe->failListenersOf = schema::activity(QStringLiteral("r2")).path();

        Recorder<QList<ActivityEvent>> feed;
        auto subscription = feed.subscribe(m_repo->observeActivity(60));
        QTRY_VERIFY(!feed.values.isEmpty());
        // Checked on the value just received, so the failed roll must count as answered at once.
        // r1-old and r3-old tie at 100 and keep the roll order.
        QCOMPARE(idsOf(feed.last()), (QStringList{QStringLiteral("r1-old"), QStringLiteral("r3-old")}));

        // Shows that the listeners next to the failed one are still alive: 900 puts the new entry
        // ahead of both old ones.
        put(schema::activity(QStringLiteral("r3")).document(QStringLiteral("r3-new")), {{QStringLiteral("createdAt"), at(900)}});
        QTRY_COMPARE(idsOf(feed.last()),
                     (QStringList{QStringLiteral("r3-new"), QStringLiteral("r1-old"), QStringLiteral("r3-old")}));
        QCOMPARE(feed.failures, 0);
        QCOMPARE(feed.finishes, 0);
    }

    // Members in joining order with their readers' defaults; the caller's own
    // membership goes absent once the member document is gone.
    void membersAndOwnMembership()
    {
        const QString g = QStringLiteral("g1");
        // Written first but joined last, so write order cannot pass for joining order. The
        // trailing space in the role matters: it is not trimmed, so this is no admin.
        put(schema::member(g, QStringLiteral("u3")), {{QStringLiteral("name"), QStringLiteral("Cy")},
                                                      {QStringLiteral("joinedAt"), at(300)},
                                                      {QStringLiteral("role"), QStringLiteral("ADMIN ")}});
        // No name, and the role in lower case, which still counts as admin.
        put(schema::member(g, QStringLiteral("u1")), {{QStringLiteral("joinedAt"), at(100)},
                                                      {QStringLiteral("role"), QStringLiteral("admin")},
                                                      {QStringLiteral("photoCount"), 4}});
        // No role field. The joining time of 200 places the caller between u1 and u3.
        put(schema::member(g, m_uid), {{QStringLiteral("name"), QStringLiteral("Me")},
                                       {QStringLiteral("joinedAt"), at(200)}});

        Recorder<QList<Member>> members;
        Recorder<std::optional<Member>> mine;
        auto a = members.subscribe(m_repo->observeMembers(g));
        auto b = mine.subscribe(m_repo->observeMembership(g));
        QTRY_COMPARE(members.values.size(), 1);
        const auto &list = members.last();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).uid, QStringLiteral("u1"));
        QCOMPARE(list.at(0).name, QStringLiteral("Someone"));
        QCOMPARE(list.at(0).role, MemberRole::admin);
        QCOMPARE(list.at(0).photoCount, 4);
        QCOMPARE(list.at(1).uid, m_uid);
        QCOMPARE(list.at(2).uid, QStringLiteral("u3"));
        // Anything but an exact admin, upper or lower case aside, falls back to the weaker role.
        QCOMPARE(list.at(2).role, MemberRole::member);
        // Waits for a present membership instead of the first value, which leaves room for an
        // absent one before it.
        QTRY_VERIFY(!mine.values.isEmpty() && mine.last().has_value());
        QCOMPARE(mine.last()->name, QStringLiteral("Me"));

        // A single removal has to reach both streams: the own membership becomes absent and the
        // list shrinks from 3 to 2.
        sync(m_db->remove(schema::member(g, m_uid)));
        QTRY_COMPARE(mine.last(), std::nullopt);
        QTRY_COMPARE(members.last().size(), 2);
    }

    // One roll: absent while missing, present once written; a failing
    // listener gives absent (or no members) once and ends.
    void oneRollAndListenerErrors()
    {
        // The user has no index entry for g1; watching one roll by id does not depend on the
        // membership index.
        Recorder<std::optional<Group>> roll;
        auto a = roll.subscribe(m_repo->observeGroup(QStringLiteral("g1")));
        // A missing roll is reported as a value, so a subscriber is not left waiting.
        QTRY_COMPARE(roll.values.size(), 1);
        QCOMPARE(roll.last(), std::nullopt);
        // The blank name is treated like a missing one and replaced by the default, while the
        // count is taken as stored.
        put(schema::group(QStringLiteral("g1")), {{QStringLiteral("name"), QStringLiteral("  ")},
                                                  {QStringLiteral("memberCount"), 2}});
        QTRY_COMPARE(roll.values.size(), 2);
        QCOMPARE(roll.last()->name, QStringLiteral("Untitled group"));
        QCOMPARE(roll.last()->memberCount, 2);

        Recorder<std::optional<Group>> badRoll;
        Recorder<QList<Member>> badMembers;
        // Neither id can be a single path segment: one is a parent reference, the other holds a
        // slash.
        auto b = badRoll.subscribe(m_repo->observeGroup(QStringLiteral("..")));
        auto c = badMembers.subscribe(m_repo->observeMembers(QStringLiteral("a/b")));
        QTRY_COMPARE(badRoll.finishes, 1);
        QTRY_COMPARE(badMembers.finishes, 1);
        // Exactly one empty value before the finish. The error itself is swallowed, which is why
        // the failure counts below stay at 0.
        QCOMPARE(badRoll.values, QList<std::optional<Group>>{std::nullopt});
        QCOMPARE(badMembers.values, QList<QList<Member>>{QList<Member>()});
        QCOMPARE(badRoll.failures + badMembers.failures, 0);
    }
};

// The waiting checks need an application object and its event loop, but no display.
QTEST_GUILESS_MAIN(TestGroupStreams)
#include "tst_group_streams.moc"
