// Leaving a roll (with the admin hand-over) and deleting a roll, against the
// real database, authentication client and object store.
#include "GroupAdminFixture.h"

using namespace brelic;
using namespace brelic::testing;

// Lets the tables below hold joining times and batch sizes as cells of type QList<int>.
Q_DECLARE_METATYPE(QList<int>)

namespace {
// The type is checked first, so a missing or differently typed field counts as "not newer" instead
// of being converted to some time.
bool isAfterOld(const Value &value)
{
    return value.type() == Value::Type::Timestamp && value.toTimestamp() > kOldActivity;
}
} // namespace

// Leaving and deleting are tested together because they meet: when the last member leaves, the
// roll is deleted in the same way as by an admin. The tests read the result back document by
// document, and count batches where the order of deletion matters.
class TestGroupLeaveDelete : public QObject {
    Q_OBJECT
    GroupAdminFixture f;

private slots:
    void initTestCase() { f.setUp(); }
    void cleanupTestCase() { f.tearDown(); }
    // Resets the switches and counters but does not sign anyone in. The first test signs out, so
    // the tests after it call signInAs themselves.
    void init()
    {
        f.db->reset();
        f.store->failRemove = false;
        f.store->failUpload = false;
        f.store->removals = 0;
    }

    void notSignedInTouchesNothing()
    {
        f.auth->signOut();
        const QString gid = QStringLiteral("g-any");
        QList<Result<void>> results{sync(f.admin->leaveGroup(gid)), sync(f.admin->deleteGroup(gid)),
                                    sync(f.admin->updateGroup(gid, QStringLiteral("x"), std::nullopt)),
                                    sync(f.admin->removeMember(gid, QStringLiteral("u"))),
                                    sync(f.admin->revokeInvite(gid))};
        // The file need not exist: being signed in is checked before the picture is opened,
        // otherwise the error would be about the image.
        const auto cover = sync(f.admin->updateCoverPhoto(gid, QUrl::fromLocalFile(QStringLiteral("/nowhere.jpg"))));
        const auto code = sync(f.admin->regenerateInviteCode(gid, std::nullopt));
        for (const auto &result : results) {
            QVERIFY(!result.isOk());
            QCOMPARE(result.error().kind(), AppError::Kind::notAuthenticated);
        }
        QCOMPARE(cover.error().kind(), AppError::Kind::notAuthenticated);
        QCOMPARE(code.error().kind(), AppError::Kind::notAuthenticated);
        // No roll was seeded under this id. With no reads at all, the refusal cannot depend on
        // what the database holds.
        QCOMPARE(f.db->reads.load(), 0);
        QCOMPARE(f.db->commits.load(), 0);
    }

    // Others are listed in the order they joined; their ids sort the other way,
    // so an order by id would pick the wrong heir.
    void leaveHandsOverAdmin_data()
    {
        QTest::addColumn<QString>("callerRole");
        QTest::addColumn<QString>("callerName");
        QTest::addColumn<QStringList>("otherRoles");  // "" = no role field
        QTest::addColumn<QStringList>("rolesAfter");
        QTest::addColumn<QString>("actorName");

        QTest::newRow("admin leaves plain members: earliest joiner promoted")
            << "ADMIN" << "Maya" << QStringList{"MEMBER", "MEMBER"} << QStringList{"ADMIN", "MEMBER"} << "Maya";
        // Roles are compared without regard to case, so "admin" counts as a remaining admin. It is
        // also left in its own spelling, not rewritten to "ADMIN".
        QTest::newRow("another admin in lower case: nobody promoted")
            << "ADMIN" << "Maya" << QStringList{"MEMBER", "admin"} << QStringList{"MEMBER", "admin"} << "Maya";
        // The leaver's lower-case role counts too and triggers the hand-over. The heir had no role
        // field and gains one, and an empty name appears in the feed as "Someone".
        QTest::newRow("lower-case admin leaves, heir without role")
            << "admin" << "" << QStringList{"", "MEMBER"} << QStringList{"ADMIN", "MEMBER"} << "Someone";
        // The hand-over depends on the leaver being an admin. A roll that had no admin before is
        // not given one now.
        QTest::newRow("plain member leaves a roll without admin: no change")
            << "MEMBER" << "Ben" << QStringList{"MEMBER"} << QStringList{"MEMBER"} << "Ben";
    }
    void leaveHandsOverAdmin()
    {
        QFETCH(QString, callerRole);
        QFETCH(QString, callerName);
        QFETCH(QStringList, otherRoles);
        QFETCH(QStringList, rolesAfter);
        QFETCH(QString, actorName);

        const QString gid = f.newId(QStringLiteral("leave"));
        // The caller joined at 50, before the others, so a choice of heir that forgot to leave out
        // the caller would pick the person who is going.
        QList<MemberSeed> members{{f.memberUid, callerRole, callerName, 50}};
        QStringList others;
        for (int i = 0; i < otherRoles.size(); ++i) {
            // For two others this gives z9-joined-0 and z8-joined-1, with joining times 100 and
            // 200. The first to join therefore has the later id.
            others.append(QStringLiteral("z%1-joined-%2").arg(9 - i).arg(i));
            members.append({others.last(), otherRoles.at(i), QStringLiteral("Other"), 100 + i * 100});
        }
        const QString code = f.newId(QStringLiteral("L"));
        f.seedRoll(gid, members, code);
        f.signInAs(f.memberUid);

        const auto result = sync(f.admin->leaveGroup(gid));
        QVERIFY(result.isOk());

        QVERIFY(!f.exists(schema::member(gid, f.memberUid)));
        QVERIFY(!f.exists(schema::membership(f.memberUid, gid)));
        const DocumentSnapshot roll = f.read(schema::group(gid));
        // The count drops by one, to the number of the others: 3 to 2 in the first row, for
        // example.
        QCOMPARE(roll.fields.value(QStringLiteral("memberCount")), Value(qint64(otherRoles.size())));
        QVERIFY(isAfterOld(roll.fields.value(QStringLiteral("lastActivityAt"))));
        // One entry is expected whether one or two members remain, so the length of this list does
        // not follow the member count.
        QCOMPARE(roll.fields.value(QStringLiteral("recentMemberPhotos")).toList().size(), 1);

        for (int i = 0; i < others.size(); ++i) {
            const DocumentSnapshot other = f.read(schema::member(gid, others.at(i)));
            const Value expected = rolesAfter.at(i).isEmpty() ? Value() : Value(rolesAfter.at(i));
            QCOMPARE(other.fields.value(QStringLiteral("role")), expected);
            const QString membershipRole = f.field(schema::membership(others.at(i), gid), QStringLiteral("role")).toString();
            // A promotion has to reach the membership entry as well as the member document. In the
            // first row index 0 goes from MEMBER to ADMIN, so both sides are true; index 1 stays
            // MEMBER, so both are false.
            QCOMPARE(membershipRole == QLatin1String("ADMIN"),
                     rolesAfter.at(i) == QLatin1String("ADMIN") && otherRoles.at(i) != QLatin1String("ADMIN"));
        }

        const QuerySnapshot feed = f.read(schema::activity(gid));
        QCOMPARE(feed.documents.size(), 1);
        const ValueMap entry = feed.documents.first().fields;
        // The list of keys is complete and in sorted order, so a further field in the feed entry
        // would fail here.
        QCOMPARE(QStringList(entry.keys()), (QStringList{"actorId", "actorName", "createdAt", "groupName", "type"}));
        QCOMPARE(entry.value(QStringLiteral("type")), Value("MEMBER_LEFT"));
        QCOMPARE(entry.value(QStringLiteral("actorId")), Value(f.memberUid));
        QCOMPARE(entry.value(QStringLiteral("actorName")), Value(actorName));
        // The feed can say which roll was left.
        QCOMPARE(entry.value(QStringLiteral("groupName")), Value("Lisbon"));
        QVERIFY(isAfterOld(entry.value(QStringLiteral("createdAt"))));
    }

    // A member document may lack "joinedAt"; such a member still counts as
    // being in the roll, and as an admin, but is heir only when nobody else
    // has a joining time.
    void leaveCountsMembersWithoutJoiningTime_data()
    {
        QTest::addColumn<QString>("callerRole");
        QTest::addColumn<QStringList>("otherRoles");
        QTest::addColumn<QList<int>>("otherJoined"); // -1: no "joinedAt"
        QTest::addColumn<int>("heir");               // index into the others; -1: nobody promoted

        // The caller is a plain member, so nobody is promoted. The row is about the roll
        // surviving.
        QTest::newRow("plain member beside one without joining time")
            << "MEMBER" << QStringList{"MEMBER"} << QList<int>{-1} << -1;
        // The other member has no joining time but is the one candidate, and so becomes admin
        // rather than leaving the roll without one.
        QTest::newRow("admin beside one without joining time")
            << "ADMIN" << QStringList{"MEMBER"} << QList<int>{-1} << 0;
        // Index 1 joined at 300 and wins over index 0, although index 0 comes first in the list. A
        // missing time must not be read as zero, the earliest of all.
        QTest::newRow("admin: the one with a joining time is heir")
            << "ADMIN" << QStringList{"MEMBER", "MEMBER"} << QList<int>{-1, 300} << 1;
        // The remaining admin is index 0, without a joining time. Overlooking that member would
        // wrongly promote index 1.
        QTest::newRow("admin: an admin without joining time remains")
            << "ADMIN" << QStringList{"ADMIN", "MEMBER"} << QList<int>{-1, 200} << -1;
    }
    void leaveCountsMembersWithoutJoiningTime()
    {
        QFETCH(QString, callerRole);
        QFETCH(QStringList, otherRoles);
        QFETCH(QList<int>, otherJoined);
        QFETCH(int, heir);

        const QString gid = f.newId(QStringLiteral("nojoin"));
        const QString code = f.newId(QStringLiteral("N"));
        QList<MemberSeed> members{{f.memberUid, callerRole, QStringLiteral("Maya"), 100}};
        QStringList others;
        for (int i = 0; i < otherRoles.size(); ++i) {
            others.append(QStringLiteral("other-%1").arg(i));
            members.append({others.last(), otherRoles.at(i), QStringLiteral("Other"), otherJoined.at(i)});
        }
        f.seedRoll(gid, members, code);
        f.signInAs(f.memberUid);

        // If a member without a joining time were left out of the member list, the caller would
        // look like the last one in the first two rows, and leaving would delete the whole roll.
        QVERIFY(sync(f.admin->leaveGroup(gid)).isOk());

        // The roll stays for those still in it.
        QVERIFY(f.exists(schema::group(gid)));
        QVERIFY(f.exists(schema::invite(code)));
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("memberCount")), Value(qint64(others.size())));
        QVERIFY(!f.exists(schema::member(gid, f.memberUid)));
        QCOMPARE(f.read(schema::activity(gid)).documents.size(), 1);
        for (int i = 0; i < others.size(); ++i) {
            // With heir at -1 no index matches, so the others are expected to keep the role they
            // were seeded with.
            const QString expected = i == heir ? QStringLiteral("ADMIN") : otherRoles.at(i);
            QCOMPARE(f.field(schema::member(gid, others.at(i)), QStringLiteral("role")), Value(expected));
            QCOMPARE(f.field(schema::membership(others.at(i), gid), QStringLiteral("role")), Value(expected));
        }
    }

    void leaveWhenNoLongerMemberWritesNothing()
    {
        const QString gid = f.newId(QStringLiteral("gone"));
        // The caller is not among the members, as happens when an admin has removed them in the
        // meantime.
        f.seedRoll(gid, {{QStringLiteral("someone-else"), "ADMIN", "Ann", 10}}, QString());
        f.signInAs(f.memberUid);
        // Being out of the roll is what the caller wanted, so this is a success. It must not lower
        // the count again or add a feed entry.
        QVERIFY(sync(f.admin->leaveGroup(gid)).isOk());
        QCOMPARE(f.db->commits.load(), 0);
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("memberCount")), Value(qint64(1)));
        QVERIFY(f.read(schema::activity(gid)).isEmpty());
    }

    void leaveWithFailedCommitChangesNothing()
    {
        const QString gid = f.newId(QStringLiteral("fail"));
        f.seedRoll(gid, {{f.memberUid, "ADMIN", "Maya", 10}, {QStringLiteral("other"), "MEMBER", "Ben", 20}},
                   QString());
        f.signInAs(f.memberUid);
        // The caller is an admin with an heir, so this commit would carry the promotion as well as
        // the removal, the count and the feed entry. The checks below show that none of them is
        // stored by itself.
        f.db->failCommitNumber = -1;
        const auto result = sync(f.admin->leaveGroup(gid));
        QCOMPARE(result.error().kind(), AppError::Kind::offline);
        QVERIFY(f.exists(schema::member(gid, f.memberUid)));
        QCOMPARE(f.field(schema::member(gid, QStringLiteral("other")), QStringLiteral("role")), Value("MEMBER"));
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("memberCount")), Value(qint64(2)));
        QVERIFY(f.read(schema::activity(gid)).isEmpty());
    }

    void lastMemberLeavingDeletesTheRoll()
    {
        const QString gid = f.newId(QStringLiteral("last"));
        const QString code = f.newId(QStringLiteral("C"));
        // A plain member: the roll deletion that leaving runs needs no admin.
        f.seedRoll(gid, {{f.memberUid, "MEMBER", "Maya", 10}}, code);
        const QString full = schema::fullObject(gid, QStringLiteral("p1"));
        f.upload(full);
        f.upload(schema::coverObject(gid));
        // The photo record is what leads the deletion to the full-size object; the cover is found
        // from the roll's id.
        sync(f.realDb->set(schema::photo(gid, QStringLiteral("p1")), {{QStringLiteral("storagePath"), full}}));
        sync(f.realDb->set(schema::activity(gid).document(), {{QStringLiteral("type"), QStringLiteral("GROUP_CREATED")}}));
        f.signInAs(f.memberUid);

        QVERIFY(sync(f.admin->leaveGroup(gid)).isOk());

        QVERIFY(!f.exists(schema::group(gid)));
        QVERIFY(!f.exists(schema::member(gid, f.memberUid)));
        QVERIFY(!f.exists(schema::membership(f.memberUid, gid)));
        QVERIFY(!f.exists(schema::invite(code)));
        QVERIFY(f.read(schema::photos(gid)).isEmpty());
        // Empty also means that no MEMBER_LEFT entry was left behind under a roll that no longer
        // exists.
        QVERIFY(f.read(schema::activity(gid)).isEmpty());
        QVERIFY(!f.objectExists(full));
        QVERIFY(!f.objectExists(schema::coverObject(gid)));
    }

    void deleteRemovesTheRollAndLeavesTheRest()
    {
        const QString gid = f.newId(QStringLiteral("del"));
        const QString code = f.newId(QStringLiteral("C"));
        const QString oldCode = f.newId(QStringLiteral("OLD"));
        f.seedRoll(gid, {{f.adminUid, "ADMIN", "Ann", 10}, {QStringLiteral("ben"), "MEMBER", "Ben", 20}}, code);
        // An earlier invite, already revoked. The roll document names just the current code, so
        // the deletion does not reach this one, and it is still there at the end.
        sync(f.realDb->set(schema::invite(oldCode), {{QStringLiteral("groupId"), gid}, {QStringLiteral("revoked"), true}}));

        // The roll owns p1's two objects and the cover. The other two objects belong elsewhere,
        // and the photo records p2 and p3 point at them on purpose.
        const QString full1 = schema::fullObject(gid, QStringLiteral("p1"));
        const QString thumb1 = schema::thumbObject(gid, QStringLiteral("p1"));
        const QString otherRoll = schema::fullObject(QStringLiteral("other-roll"), QStringLiteral("p9"));
        // This avatar is named outright by p3. The thumbnail path of p2 begins like one of this
        // roll's own, but its two ".." steps lead out to avatars/ben.jpg, so comparing the
        // beginning of a path is not enough.
        const QString avatar = schema::avatarObject(QStringLiteral("ben"));
        for (const QString &path : {full1, thumb1, otherRoll, avatar, schema::coverObject(gid)})
            f.upload(path);
        sync(f.realDb->set(schema::photo(gid, QStringLiteral("p1")),
                           {{QStringLiteral("storagePath"), full1}, {QStringLiteral("thumbnailStoragePath"), thumb1}}));
        // Records any member can write: paths outside this roll are not followed.
        sync(f.realDb->set(schema::photo(gid, QStringLiteral("p2")),
                           {{QStringLiteral("storagePath"), otherRoll},
                            {QStringLiteral("thumbnailStoragePath"), QStringLiteral("groups/") + gid + QStringLiteral("/../../avatars/ben.jpg")}}));
        // A path of two spaces names no object and must not spoil the deletion of the rest.
        sync(f.realDb->set(schema::photo(gid, QStringLiteral("p3")),
                           {{QStringLiteral("storagePath"), avatar}, {QStringLiteral("thumbnailStoragePath"), QStringLiteral("  ")}}));
        // The reaction belongs to photo p1 and outlives it: the deletion covers the photo record
        // but not the reactions to it.
        sync(f.realDb->set(schema::reaction(gid, QStringLiteral("p1"), QStringLiteral("ben")),
                           {{QStringLiteral("reaction"), QStringLiteral("heart")}}));
        const DocumentReference report = schema::reports().document();
        sync(f.realDb->set(report, {{QStringLiteral("groupId"), gid}}));
        f.seedMany(schema::activity(gid), 3, {{QStringLiteral("type"), QStringLiteral("MEMBER_JOINED")}});
        f.signInAs(f.adminUid);

        QVERIFY(sync(f.admin->deleteGroup(gid)).isOk());

        QVERIFY(!f.exists(schema::group(gid)));
        QVERIFY(f.read(schema::photos(gid)).isEmpty());
        // Ben's member document and membership entry go as well as the caller's, although Ben is
        // not the one signed in.
        QVERIFY(f.read(schema::members(gid)).isEmpty());
        QVERIFY(f.read(schema::activity(gid)).isEmpty());
        QVERIFY(!f.exists(schema::invite(code)));
        QVERIFY(!f.exists(schema::membership(f.adminUid, gid)));
        QVERIFY(!f.exists(schema::membership(QStringLiteral("ben"), gid)));
        QVERIFY(!f.objectExists(full1));
        QVERIFY(!f.objectExists(thumb1));
        QVERIFY(!f.objectExists(schema::coverObject(gid)));
        // Left in place.
        QVERIFY(f.objectExists(otherRoll));
        QVERIFY(f.objectExists(avatar));
        QVERIFY(f.exists(schema::reaction(gid, QStringLiteral("p1"), QStringLiteral("ben"))));
        QVERIFY(f.exists(report));
        QVERIFY(f.exists(schema::invite(oldCode)));
    }

    // Every document goes in batches of at most 450, the membership entries
    // last: the roll stays on its members' home screens until the end. The
    // caller's entry and member document are never split from the roll document.
    void deleteCommitsInBatches_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("activity");
        QTest::addColumn<bool>("invite");
        // The sizes add up to photos + activity + 1 for an invite + 7. In the first row that is
        // 1000 + 96 + 1 + 7 = 1104, split into 450, 450 and 204.
        QTest::addColumn<QList<int>>("batches");

        // Three members (the admin and two more): six references of theirs, and the roll.
        QTest::newRow("1000 photos, 96 entries, invite") << 1000 << 96 << true << QList<int>{450, 450, 204};
        // 441 + 1 + 1 + 7 = 450 fills one batch exactly, and no empty second batch may follow.
        QTest::newRow("exactly 450 references") << 441 << 1 << true << QList<int>{450};
        // 444 + 7 = 451 would split into 450 and 1, with the roll document alone. The caller's
        // entry and member document move over to join it, which gives 448 and 3.
        QTest::newRow("the roll would go alone") << 444 << 0 << false << QList<int>{448, 3};
        // Just the seven: two for each of the three members, and the roll.
        QTest::newRow("invites off, nothing but members") << 0 << 0 << false << QList<int>{7};
    }
    void deleteCommitsInBatches()
    {
        QFETCH(int, photos);
        QFETCH(int, activity);
        QFETCH(bool, invite);
        QFETCH(QList<int>, batches);

        const QString gid = f.newId(QStringLiteral("batch"));
        const QString code = invite ? f.newId(QStringLiteral("C")) : QString();
        const QStringList uids{f.adminUid, QStringLiteral("b"), QStringLiteral("c")};
        f.seedRoll(gid, {{uids.at(0), "ADMIN", "Ann", 10}, {uids.at(1), "MEMBER", "B", 20}, {uids.at(2), "MEMBER", "C", 30}},
                   code);
        f.seedMany(schema::photos(gid), photos, {{QStringLiteral("caption"), QStringLiteral("no objects")}});
        f.seedMany(schema::activity(gid), activity, {{QStringLiteral("type"), QStringLiteral("PHOTOS_ADDED")}});
        f.signInAs(f.adminUid);
        // From here the recorded commits are those of the deletion.
        f.db->reset();

        QVERIFY(sync(f.admin->deleteGroup(gid)).isOk());

        QList<int> sizes;
        const QList<WriteList> commits = f.db->committed();
        for (const WriteList &commit : commits) {
            for (const Write &write : commit)
                QCOMPARE(write.kind, Write::Kind::Delete);
            sizes.append(int(commit.size()));
        }
        QCOMPARE(sizes, batches);
        // Members' documents and entries come after everything else.
        QList<DocumentReference> order;
        for (const WriteList &commit : commits) {
            for (const Write &write : commit)
                order.append(write.ref);
        }
        // Starts past the end so that the first reference found lowers it. In the first row it
        // ends at 1097, after 1000 photos, 96 entries and the invite.
        qsizetype firstOfMembers = order.size();
        for (const QString &uid : uids) {
            for (const DocumentReference &ref : {schema::membership(uid, gid), schema::member(gid, uid)}) {
                // Checked before indexOf is used, because a missing reference would give -1 there
                // and make the minimum meaningless.
                QVERIFY2(order.contains(ref), qPrintable(ref.path()));
                firstOfMembers = std::min(firstOfMembers, order.indexOf(ref));
            }
        }
        // Once the first record of a member is reached, no photo, feed entry or invite may follow,
        // also not in a later batch.
        for (qsizetype i = firstOfMembers; i < order.size(); ++i)
            QVERIFY2(!order.at(i).path().contains(QStringLiteral("/photos/"))
                         && !order.at(i).path().contains(QStringLiteral("/activity/"))
                         && !order.at(i).path().startsWith(QStringLiteral("invites/")),
                     qPrintable(order.at(i).path()));
        // The caller's own go with the roll document.
        QList<DocumentReference> last;
        for (const Write &write : commits.last())
            last.append(write.ref);
        QVERIFY(last.contains(schema::membership(f.adminUid, gid)));
        QVERIFY(last.contains(schema::member(gid, f.adminUid)));
        // The roll document is the very last write, after the caller's own two records.
        QCOMPARE(last.last(), schema::group(gid));
        QVERIFY(!f.exists(schema::group(gid)));
        QVERIFY(f.read(schema::photos(gid)).isEmpty());
        for (const QString &uid : uids)
            QVERIFY(!f.exists(schema::membership(uid, gid)));
        // Photo records naming no object cost no object request; the cover still goes.
        QCOMPARE(f.store->removals.load(), 1);
    }

    void deleteWithObjectStoreDownStillRemovesDocuments()
    {
        const QString gid = f.newId(QStringLiteral("down"));
        f.seedRoll(gid, {{f.adminUid, "ADMIN", "Ann", 10}}, f.newId(QStringLiteral("C")));
        const QString full = schema::fullObject(gid, QStringLiteral("p1"));
        f.upload(full);
        f.upload(schema::coverObject(gid));
        sync(f.realDb->set(schema::photo(gid, QStringLiteral("p1")), {{QStringLiteral("storagePath"), full}}));
        f.signInAs(f.adminUid);
        // Removing objects fails from here on, while the database keeps working.
        f.store->failRemove = true;

        // Failed object removals do not stop the deletion or show in its result. The price is
        // visible below: both objects stay, although no document names them any more.
        QVERIFY(sync(f.admin->deleteGroup(gid)).isOk());
        QVERIFY(!f.exists(schema::group(gid)));
        QVERIFY(f.read(schema::photos(gid)).isEmpty());
        QVERIFY(f.objectExists(full));
        QVERIFY(f.objectExists(schema::coverObject(gid)));
    }

    void deleteOfAMissingRollDocumentFinishes()
    {
        const QString gid = f.newId(QStringLiteral("missing"));
        f.seedRoll(gid, {{f.adminUid, "ADMIN", "Ann", 10}}, QString());
        // The member document and the membership entry remain without a roll.
        sync(f.realDb->remove(schema::group(gid)));
        f.signInAs(f.adminUid);
        // Whether the caller is an admin must therefore be known without the roll document, and
        // deleting a document that is already gone must not count as an error.
        QVERIFY(sync(f.admin->deleteGroup(gid)).isOk());
        QVERIFY(f.read(schema::members(gid)).isEmpty());
        QVERIFY(!f.exists(schema::membership(f.adminUid, gid)));
    }

    void deleteStopsAtAFailedBatch()
    {
        const QString gid = f.newId(QStringLiteral("half"));
        f.seedRoll(gid, {{f.adminUid, "ADMIN", "Ann", 10}}, QString());
        // The 460 photos come first in the order, so the first batch consists of photos alone.
        f.seedMany(schema::photos(gid), 460);
        f.signInAs(f.adminUid);
        // 463 references: batches of 450 and 13; the second fails.
        f.db->failCommitNumber = 2;

        const auto result = sync(f.admin->deleteGroup(gid));
        QCOMPARE(result.error().kind(), AppError::Kind::offline);
        // 460 - 450 = 10 photos are left. The batch that went through is not undone when the next
        // one fails.
        QCOMPARE(f.read(schema::photos(gid)).documents.size(), 10);
        QVERIFY(f.exists(schema::group(gid)));
        QVERIFY(f.exists(schema::membership(f.adminUid, gid)));

        // Nothing is resumed, but running it again finishes the job.
        f.db->failCommitNumber = 0;
        // The second run gathers what is still there, 10 photos and the last three references, and
        // 13 fit into one batch.
        QVERIFY(sync(f.admin->deleteGroup(gid)).isOk());
        QVERIFY(!f.exists(schema::group(gid)));
        QVERIFY(f.read(schema::photos(gid)).isEmpty());
    }

    // A deletion that stops at any batch leaves the roll where its members
    // find it (their membership entries, the roll document) and the caller's
    // member document, so the same caller can run it again: an admin
    // deleting, or the last member leaving.
    void deletionStoppedAtAnyBatchCanRunAgain_data()
    {
        QTest::addColumn<bool>("byLeaving");
        QTest::addColumn<int>("failingBatch");
        // Two ways of deleting times three failing batches give six rows.
        for (const bool byLeaving : {false, true}) {
            for (int batch = 1; batch <= 3; ++batch) {
                QTest::addRow("%s, batch %d fails", byLeaving ? "last member leaves" : "admin deletes", batch)
                    << byLeaving << batch;
            }
        }
    }
    void deletionStoppedAtAnyBatchCanRunAgain()
    {
        QFETCH(bool, byLeaving);
        QFETCH(int, failingBatch);

        const QString gid = f.newId(QStringLiteral("again"));
        const QString code = f.newId(QStringLiteral("A"));
        const QString caller = byLeaving ? f.memberUid : f.adminUid;
        // When the test goes by leaving, this is the sole member, so leaveGroup takes the path
        // that deletes the roll. An admin gets two more members below, whose entries have to
        // survive the failure too.
        QList<MemberSeed> members{{caller, byLeaving ? "MEMBER" : "ADMIN", "Ann", 10}};
        if (!byLeaving)
            members += QList<MemberSeed>{{QStringLiteral("b"), "MEMBER", "B", 20}, {QStringLiteral("c"), "MEMBER", "C", 30}};
        f.seedRoll(gid, members, code);
        // About 905 references: batches of 450, 450 and a few.
        f.seedMany(schema::photos(gid), 600, {{QStringLiteral("caption"), QStringLiteral("no objects")}});
        // In numbers: 600 + 300 + 1 invite + 6 + 1 = 908 for the admin with three members, and 600
        // + 300 + 1 + 2 + 1 = 904 for the last member. The third batch then holds 8 or 4.
        f.seedMany(schema::activity(gid), 300, {{QStringLiteral("type"), QStringLiteral("PHOTOS_ADDED")}});
        f.signInAs(caller);
        // The first and the second attempt go through the same call, as they would for a user who
        // simply tries again.
        auto run = [&] { return sync(byLeaving ? f.admin->leaveGroup(gid) : f.admin->deleteGroup(gid)); };

        f.db->reset();
        // Has to come after the reset, which clears it.
        f.db->failCommitNumber = failingBatch;
        QCOMPARE(run().error().kind(), AppError::Kind::offline);
        // The failed attempt is counted as well, so this says that no batch was tried after the
        // one that failed.
        QCOMPARE(f.db->commits.load(), failingBatch);
        QVERIFY(f.exists(schema::group(gid)));
        // The second attempt needs this document: without it leaveGroup would take the caller for
        // someone who has already left, and deleteGroup could not tell that they are an admin.
        QVERIFY(f.exists(schema::member(gid, caller)));
        for (const MemberSeed &m : members)
            QVERIFY2(f.exists(schema::membership(m.uid, gid)), qPrintable(m.uid));

        // Sets the commit count back and drops the planned failure, which would otherwise strike
        // the second attempt at the same batch.
        f.db->reset();
        QVERIFY(run().isOk());
        QVERIFY(!f.exists(schema::group(gid)));
        QVERIFY(!f.exists(schema::invite(code)));
        QVERIFY(f.read(schema::photos(gid)).isEmpty());
        QVERIFY(f.read(schema::activity(gid)).isEmpty());
        QVERIFY(f.read(schema::members(gid)).isEmpty());
        for (const MemberSeed &m : members)
            QVERIFY(!f.exists(schema::membership(m.uid, gid)));
    }

    void deleteStopsAtAFailedRead()
    {
        const QString gid = f.newId(QStringLiteral("read"));
        f.seedRoll(gid, {{f.adminUid, "ADMIN", "Ann", 10}}, QString());
        const QString full = schema::fullObject(gid, QStringLiteral("p1"));
        f.upload(full);
        sync(f.realDb->set(schema::photo(gid, QStringLiteral("p1")), {{QStringLiteral("storagePath"), full}}));
        f.signInAs(f.adminUid);
        // Reading the feed fails, while the photos can still be read.
        f.db->failReadsOf = schema::activity(gid).path();

        const auto result = sync(f.admin->deleteGroup(gid));
        QCOMPARE(result.error().kind(), AppError::Kind::offline);
        // The object is already gone, so objects are removed before the feed is read. Its photo
        // record stays behind until a later run.
        QVERIFY(!f.objectExists(full));
        // The references are gathered completely before the first batch is sent, so a failed read
        // leaves the documents as they were and the deletion can be run again.
        QCOMPARE(f.db->commits.load(), 0);
        QVERIFY(f.exists(schema::membership(f.adminUid, gid)));
        QVERIFY(f.exists(schema::photo(gid, QStringLiteral("p1"))));
        QVERIFY(f.exists(schema::group(gid)));
    }
};

QTEST_GUILESS_MAIN(TestGroupLeaveDelete)
#include "tst_group_leave_delete.moc"
