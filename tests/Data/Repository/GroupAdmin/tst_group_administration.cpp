// Renaming, the cover, member removal and invites, against the real database,
// authentication client and object store.
#include "GroupAdminFixture.h"

#include "Core/InviteCodes.h"

#include <QImage>
#include <QPainter>

using namespace brelic;
using namespace brelic::testing;

// Test tables carry their cells by meta type, so a type named in addColumn and QFETCH is declared
// for that. Value serves descriptionEdits, and the optional serves newInviteCode. The macro has to
// stand outside the namespaces.
Q_DECLARE_METATYPE(brelic::docdb::Value)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// Exactly the longest name that updateGroup takes. The refusal table appends one more letter to it
// to get 51.
const QString kLong50 = QString(50, QLatin1Char('a'));
// A flag is one user-perceived character made of two code points (four UTF-16 units).
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB9");
} // namespace

// A test seeds a roll, runs a command of f.admin, then reads the stored documents back through the
// fixture. Changes made through f.realDb do not show in the counters of f.db, so a test can
// prepare or remove documents directly and still count just the command's own commits.
class TestGroupAdministration : public QObject {
    Q_OBJECT
    GroupAdminFixture f;
    // Holds the generated pictures and is removed from disk together with the test object.
    QTemporaryDir m_files;

    // A roll administered by the admin account, with the member account in it.
    QString adminRoll(const QString &code, qint64 memberCount = -1, qint64 photoCount = 0)
    {
        const QString gid = f.newId(QStringLiteral("adm"));
        // With memberCount left at -1 the stored count comes out as 2, the number of members
        // listed here; the failed removal test relies on that. An empty code seeds a roll whose
        // invites are off.
        f.seedRoll(gid, {{f.adminUid, "ADMIN", "Ann", 10}, {f.memberUid, "MEMBER", "Ben", 20}}, code, memberCount,
                   photoCount);
        f.signInAs(f.adminUid);
        // The counters start at zero for the command under test. The reset also clears a planned
        // commit failure, so a test has to set failCommitNumber after calling this helper.
        f.db->reset();
        return gid;
    }

    // Writes a PNG of the given size and returns its file URL, the form the cover commands take.
    // The covers are stored as JPEG, so a passing upload includes a conversion.
    QUrl picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The painter is a temporary that ends with this statement, so it has let go of the image
        // before the image is saved.
        QPainter(&image).fillRect(0, 0, width / 3, height / 3, Qt::yellow);
        const QString path = m_files.filePath(f.newId(QStringLiteral("pic")) + QStringLiteral(".png"));
        // QVERIFY returns without a value when it fails, which does not fit a function returning a
        // QUrl, so a failed save aborts the run instead.
        if (!image.save(path, "PNG"))
            qFatal("cannot write a test picture");
        return QUrl::fromLocalFile(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        f.setUp();
    }
    void cleanupTestCase() { f.tearDown(); }
    // Qt Test calls this before each test function and again before each row of its table, so a
    // failure switched on by one row does not reach the next.
    void init()
    {
        f.db->reset();
        f.store->failRemove = false;
        f.store->failUpload = false;
        f.store->removals = 0;
    }

    void renameTrimsAndCopiesIntoTheInvite_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");

        // The no-break space at the end is trimmed like the plain spaces and the tab, while the
        // space inside the name stays.
        QTest::newRow("spaces and tab around") << " \tLisbon 2024\u00A0 " << "Lisbon 2024";
        QTest::newRow("50 characters") << kLong50 << kLong50;
        // Fifty flags are 100 code points and 200 UTF-16 units, yet they pass. A limit checked
        // with QString::size() would refuse them.
        QTest::newRow("50 flags count as 50") << kFlag.repeated(50) << kFlag.repeated(50);
        // QString::trimmed() would strip the line break and leave an empty name, which is refused.
        // The trimming of names therefore has to spare line breaks.
        QTest::newRow("a line break is text") << "\n" << "\n";
    }
    void renameTrimsAndCopiesIntoTheInvite()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        const QString code = f.newId(QStringLiteral("R"));
        const QString gid = adminRoll(code);
        // Gives the feed an entry with the old name, so the last check can tell that the rename
        // did not rewrite it.
        sync(f.realDb->set(schema::activity(gid).document(), {{QStringLiteral("groupName"), QStringLiteral("Lisbon")}}));

        // An absent description means "leave it as it is", not "clear it", which is why "Spring
        // trip" is still expected below.
        QVERIFY(sync(f.admin->updateGroup(gid, input, std::nullopt)).isOk());
        const DocumentSnapshot roll = f.read(schema::group(gid));
        QCOMPARE(roll.fields.value(QStringLiteral("name")), Value(stored));
        QCOMPARE(roll.fields.value(QStringLiteral("description")), Value("Spring trip"));
        // The invite holds its own copy of the name, and a rename has to bring it up to date.
        QCOMPARE(f.field(schema::invite(code), QStringLiteral("groupName")), Value(stored));
        // Older feed entries keep the name they were written with.
        QCOMPARE(f.read(schema::activity(gid)).documents.first().fields.value(QStringLiteral("groupName")),
                 Value("Lisbon"));
    }

    void refusedInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The ideographic space U+3000 counts as blank too, so nothing is left after trimming and
        // the name is handled like an empty one.
        QTest::newRow("only spaces") << " \t\u3000 " << "Give your group a name";
        QTest::newRow("empty") << "" << "Give your group a name";
        QTest::newRow("51 characters") << kLong50 + QLatin1Char('b') << "That name is a bit long";
        // One flag over the limit, 204 UTF-16 units in all, gets the same message as 51 plain
        // letters.
        QTest::newRow("51 flags") << kFlag.repeated(51) << "That name is a bit long";
    }
    void refusedInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString gid = adminRoll(QString());
        // The description is acceptable and the name is not. The whole update is refused, and the
        // good half is not written on its own.
        const auto result = sync(f.admin->updateGroup(gid, name, QStringLiteral("new description")));
        QCOMPARE(result.error().kind(), AppError::Kind::validation);
        QCOMPARE(result.error().text(), std::optional<QString>(message));
        // No read either: the name is judged before the database is asked anything, including
        // whether the caller is an admin.
        QCOMPARE(f.db->reads.load(), 0);
        QCOMPARE(f.db->commits.load(), 0);
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("description")), Value("Spring trip"));
    }

    void descriptionEdits_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Value>("stored");
        // A blank description is a valid way to clear it and reads back as an empty Value, not as
        // an empty string. A blank name, by contrast, is refused.
        QTest::newRow("only spaces clears") << "  \t " << Value();
        QTest::newRow("trimmed, line breaks kept") << "  Sun\nand sea  " << Value("Sun\nand sea");
    }
    void descriptionEdits()
    {
        QFETCH(QString, input);
        QFETCH(Value, stored);
        const QString code = f.newId(QStringLiteral("D"));
        const QString gid = adminRoll(code);
        QVERIFY(sync(f.admin->updateGroup(gid, std::nullopt, input)).isOk());
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("description")), stored);
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("name")), Value("Lisbon"));
        // Only a rename touches the invite.
        QCOMPARE(f.db->commits.load(), 1);
    }

    // With both values absent there is nothing to write, and the call succeeds without reading the
    // roll or the caller's role.
    void updateWithNothingMakesNoRequest()
    {
        const QString gid = adminRoll(QString());
        QVERIFY(sync(f.admin->updateGroup(gid, std::nullopt, std::nullopt)).isOk());
        QCOMPARE(f.db->reads.load(), 0);
        QCOMPARE(f.db->commits.load(), 0);
    }

    void renameSurvivesAMissingInvite()
    {
        const QString code = f.newId(QStringLiteral("M"));
        const QString gid = adminRoll(code);
        // The roll still names the code, but the invite document behind it is gone.
        sync(f.realDb->remove(schema::invite(code)));
        QVERIFY(sync(f.admin->updateGroup(gid, QStringLiteral("Porto"), std::nullopt)).isOk());
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("name")), Value("Porto"));
        // The rename must not bring the invite back. A write that creates missing documents would
        // leave an invite holding just a name.
        QVERIFY(!f.exists(schema::invite(code)));
    }

    void renameOfAMissingRollFails()
    {
        const QString gid = adminRoll(QString());
        // Removes the roll document alone. The caller gets groupNotFound rather than
        // permissionDenied, and the rename must not create a new roll document holding little more
        // than a name.
        sync(f.realDb->remove(schema::group(gid)));
        const auto result = sync(f.admin->updateGroup(gid, QStringLiteral("Porto"), std::nullopt));
        QCOMPARE(result.error().kind(), AppError::Kind::groupNotFound);
        QVERIFY(!f.exists(schema::group(gid)));
    }

    // Each admin command refuses a plain member and changes nothing.
    void adminCommandsRefuseMembers()
    {
        const QString code = f.newId(QStringLiteral("P"));
        const QString gid = adminRoll(code);
        // Whole snapshots are kept, so a change to a field that no check names would still be
        // noticed at the end.
        const DocumentSnapshot before = f.read(schema::group(gid));
        const QuerySnapshot membersBefore = f.read(schema::members(gid));
        f.signInAs(f.memberUid);
        f.db->reset();

        // The plain member tries to remove the admin, not himself, so the refusal comes from the
        // missing role and not from the rule against removing yourself.
        const QList<Result<void>> results{
            sync(f.admin->updateGroup(gid, QStringLiteral("Mine now"), std::nullopt)),
            sync(f.admin->removeMember(gid, f.adminUid)), sync(f.admin->revokeInvite(gid)),
            sync(f.admin->deleteGroup(gid))};
        for (const auto &result : results)
            QCOMPARE(result.error().kind(), AppError::Kind::permissionDenied);
        // This command yields a code and the next one a URL, so their results do not fit the list
        // of Result<void> and are checked apart.
        QCOMPARE(sync(f.admin->regenerateInviteCode(gid, std::nullopt)).error().kind(),
                 AppError::Kind::permissionDenied);
        QCOMPARE(sync(f.admin->updateCoverPhoto(gid, picture(40, 30))).error().kind(),
                 AppError::Kind::permissionDenied);

        QCOMPARE(f.db->committed().size(), 0);
        QCOMPARE(f.read(schema::group(gid)), before);
        QCOMPARE(f.read(schema::members(gid)), membersBefore);
        QCOMPARE(f.field(schema::invite(code), QStringLiteral("revoked")), Value(false));
        // Objects are not part of a database commit, so an upload made before the role check would
        // leave a cover behind even though no document changed.
        QVERIFY(!f.objectExists(schema::coverObject(gid)));
    }

    void coverIsPreparedStoredAndCopied()
    {
        const QString code = f.newId(QStringLiteral("V"));
        const QString gid = adminRoll(code);

        const auto result = sync(f.admin->updateCoverPhoto(gid, picture(3000, 2000)));
        // The error is asked for only when there is one, because the macro may build its message
        // for a passing check too.
        QVERIFY2(result.isOk(), result.isOk() ? "" : qPrintable(AppError::kindName(result.error().kind())));
        const QString url = result.value();
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("coverPhotoUrl")), Value(url));
        QCOMPARE(f.field(schema::invite(code), QStringLiteral("coverPhotoUrl")), Value(url));

        const QByteArray stored = sync(f.realStore->download(schema::coverObject(gid), 8 << 20));
        const QImage cover = QImage::fromData(stored, "JPEG");
        // The longer side is brought down to 1280 and the other follows in proportion: 2000 * 1280
        // / 3000 = 853.3, stored as 853.
        QCOMPARE(cover.size(), QSize(1280, 853));

        // A new cover replaces the object in place.
        const auto again = sync(f.admin->updateCoverPhoto(gid, picture(200, 400)));
        QVERIFY(again.isOk());
        // 200 by 400 is below the limit and is not enlarged. The object path depends on the roll
        // alone, so the second upload lands where the first one was.
        QCOMPARE(QImage::fromData(sync(f.realStore->download(schema::coverObject(gid), 8 << 20))).size(),
                 QSize(200, 400));
    }

    void coverWithoutInviteLeavesInvitesAlone()
    {
        // The empty code means there is no invite to carry a copy of the URL.
        const QString gid = adminRoll(QString());
        const auto result = sync(f.admin->uploadCover(gid, picture(64, 64)));
        QVERIFY(result.isOk());
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("coverPhotoUrl")), Value(result.value()));
        // The cover update is the only write.
        QCOMPARE(f.db->committed().size(), 1);
    }

    // Each row switches on one cause of failure, so the expected kind can be traced to that cause.
    void coverFailuresAreReported_data()
    {
        QTest::addColumn<bool>("notAnImage");
        QTest::addColumn<bool>("storeDown");
        QTest::addColumn<bool>("rollGone");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // empty: whatever the mapping says
        QTest::newRow("not an image") << true << false << false << int(AppError::Kind::validation)
                                      << QStringLiteral("Could not read that image");
        QTest::newRow("store unreachable") << false << true << false << int(AppError::Kind::offline) << QString();
        QTest::newRow("roll deleted") << false << false << true << int(AppError::Kind::groupNotFound) << QString();
    }
    void coverFailuresAreReported()
    {
        QFETCH(bool, notAnImage);
        QFETCH(bool, storeDown);
        QFETCH(bool, rollGone);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString gid = adminRoll(QString());
        // A good picture is the default, so the other two rows get past decoding and fail for
        // their own reason.
        QUrl url = picture(50, 50);
        if (notAnImage) {
            url = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("notes.png")));
            // The file object closes at the end of this block, so the text is on disk before the
            // upload reads it. The name ends in .png, but the content decides.
            QFile file(url.toLocalFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some text, not pixels");
        }
        f.store->failUpload = storeDown;
        if (rollGone)
            sync(f.realDb->remove(schema::group(gid)));

        const auto result = sync(f.admin->uploadCover(gid, url));
        QVERIFY(!result.isOk());
        QCOMPARE(int(result.error().kind()), kind);
        if (!message.isEmpty())
            QCOMPARE(result.error().message(), std::optional<QString>(message));
        // When the roll is gone there is no document to read the field from, and the test leaves
        // open whether an object was stored.
        if (!rollGone) {
            QCOMPARE(f.field(schema::group(gid), QStringLiteral("coverPhotoUrl")), Value());
            QVERIFY(!f.objectExists(schema::coverObject(gid)));
        }
    }

    void removeMemberDropsCountOnly()
    {
        const QString gid = adminRoll(QString(), 2, 7);
        // Makes Ben a second admin before he is removed.
        sync(f.realDb->set(schema::member(gid, f.memberUid), {{QStringLiteral("role"), QStringLiteral("ADMIN")}}));

        // An admin can be removed like anyone else.
        QVERIFY(sync(f.admin->removeMember(gid, f.memberUid)).isOk());
        QVERIFY(!f.exists(schema::member(gid, f.memberUid)));
        // Membership is stored twice, under the roll and under the user, and both records have to
        // go.
        QVERIFY(!f.exists(schema::membership(f.memberUid, gid)));
        const DocumentSnapshot roll = f.read(schema::group(gid));
        QCOMPARE(roll.fields.value(QStringLiteral("memberCount")), Value(qint64(1)));
        // The photos of a removed member stay in the roll, so their count stays at 7 while the
        // member count goes from 2 to 1.
        QCOMPARE(roll.fields.value(QStringLiteral("photoCount")), Value(qint64(7)));
        QCOMPARE(roll.fields.value(QStringLiteral("recentMemberPhotos")).toList().size(), 1);
        QVERIFY(roll.fields.value(QStringLiteral("lastActivityAt")).toTimestamp() > kOldActivity);
        // Being removed leaves no feed entry, unlike leaving, which writes MEMBER_LEFT.
        QVERIFY(f.read(schema::activity(gid)).isEmpty());

        // Removing again (or someone never in the roll) does not count them twice.
        QVERIFY(sync(f.admin->removeMember(gid, f.memberUid)).isOk());
        QVERIFY(sync(f.admin->removeMember(gid, QStringLiteral("stranger"))).isOk());
        // The count may drop only when a member document was really there. A blind decrement would
        // have gone from 1 to -1 after these two calls.
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("memberCount")), Value(qint64(1)));
    }

    void removingYourselfIsRefused()
    {
        const QString gid = adminRoll(QString());
        const auto result = sync(f.admin->removeMember(gid, f.adminUid));
        QCOMPARE(result.error(), AppError::validation(QStringLiteral("Use Leave group instead")));
        // The refusal comes before any write, so the count and the admin's own records stay as
        // they were.
        QCOMPARE(f.db->commits.load(), 0);
        QVERIFY(f.exists(schema::member(gid, f.adminUid)));
    }

    void removeMemberWithFailedCommitChangesNothing()
    {
        const QString gid = adminRoll(QString());
        // Makes the removal's commit fail. A positive value instead picks a commit by its number,
        // counted from the last reset.
        f.db->failCommitNumber = -1;
        QCOMPARE(sync(f.admin->removeMember(gid, f.memberUid)).error().kind(), AppError::Kind::offline);
        QVERIFY(f.exists(schema::member(gid, f.memberUid)));
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("memberCount")), Value(qint64(2)));
    }

    void newInviteCode_data()
    {
        QTest::addColumn<bool>("hadCode");
        QTest::addColumn<std::optional<qint64>>("expiresAt");
        QTest::newRow("replaces a code, no expiry") << true << std::optional<qint64>();
        // The milliseconds at the end, 123 here and 999 in the next row, show that the expiry is
        // not cut to whole seconds.
        QTest::newRow("replaces a code, expiry") << true << std::optional<qint64>(1'893'456'000'123);
        // This moment is already past and is accepted all the same: the command does not judge the
        // expiry it is given.
        QTest::newRow("invites were off") << false << std::optional<qint64>(1'700'000'000'999);
    }
    void newInviteCode()
    {
        QFETCH(bool, hadCode);
        QFETCH(std::optional<qint64>, expiresAt);
        const QString oldCode = hadCode ? f.newId(QStringLiteral("OLD")) : QString();
        // The roll has two members, but its document says 5 members and 12 photos. Finding 5 in
        // the new invite shows that the count is copied from the roll document, not taken from the
        // member list.
        const QString gid = adminRoll(oldCode, 5, 12);
        sync(f.realDb->update(schema::group(gid), {{QStringLiteral("coverPhotoUrl"), QStringLiteral("https://img/c.jpg")}}));

        const auto result = sync(f.admin->regenerateInviteCode(gid, expiresAt));
        QVERIFY(result.isOk());
        const QString code = result.value();
        QCOMPARE(code.size(), 6);
        for (QChar c : code)
            QVERIFY(InviteCodes::alphabet().contains(c));

        const Value expiry = expiresAt ? Value(Timestamp::fromMillis(*expiresAt)) : Value();
        const DocumentSnapshot invite = f.read(schema::invite(code));
        ValueMap fields = invite.fields;
        // The creation time cannot be known beforehand, so it is taken out of the map and checked
        // by itself. What remains is compared as a whole, and an extra or missing field fails the
        // test.
        QVERIFY(fields.take(QStringLiteral("createdAt")).toTimestamp() > kOldActivity);
        const ValueMap expected{{QStringLiteral("groupId"), gid},
                                {QStringLiteral("groupName"), QStringLiteral("Lisbon")},
                                {QStringLiteral("description"), QStringLiteral("Spring trip")},
                                {QStringLiteral("coverPhotoUrl"), QStringLiteral("https://img/c.jpg")},
                                {QStringLiteral("memberCount"), 5},
                                {QStringLiteral("photoCount"), 12},
                                {QStringLiteral("createdBy"), f.adminUid},
                                {QStringLiteral("expiresAt"), expiry},
                                {QStringLiteral("revoked"), false}};
        QCOMPARE(fields, expected);

        const DocumentSnapshot roll = f.read(schema::group(gid));
        QCOMPARE(roll.fields.value(QStringLiteral("inviteCode")), Value(code));
        QCOMPARE(roll.fields.value(QStringLiteral("inviteExpiresAt")), expiry);
        if (hadCode)
            QCOMPARE(f.field(schema::invite(oldCode), QStringLiteral("revoked")), Value(true));
        QCOMPARE(f.db->committed().size(), 1);
        // One commit holds the new invite, the roll and, if there was one, the old invite being
        // revoked: three writes, or two when invites were off.
        QCOMPARE(f.db->committed().first().size(), hadCode ? 3 : 2);
    }

    void newInviteCodeWithFailedCommitKeepsTheOldOne()
    {
        const QString oldCode = f.newId(QStringLiteral("OLD"));
        const QString gid = adminRoll(oldCode);
        f.db->failCommitNumber = -1;
        QCOMPARE(sync(f.admin->regenerateInviteCode(gid, std::nullopt)).error().kind(), AppError::Kind::offline);
        // New invite, roll and old invite share one commit, so a failure cannot leave the roll
        // pointing at a revoked code.
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("inviteCode")), Value(oldCode));
        QCOMPARE(f.field(schema::invite(oldCode), QStringLiteral("revoked")), Value(false));
    }

    void revokeTwice()
    {
        const QString code = f.newId(QStringLiteral("OFF"));
        const QString gid = adminRoll(code);
        // An expiry is set first so that the check for its clearing below proves something.
        sync(f.realDb->update(schema::group(gid), {{QStringLiteral("inviteExpiresAt"), Timestamp::fromMillis(5000)}}));

        QVERIFY(sync(f.admin->revokeInvite(gid)).isOk());
        QCOMPARE(f.field(schema::invite(code), QStringLiteral("revoked")), Value(true));
        // The code is cleared to an empty string, whereas the expiry becomes an empty Value.
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("inviteCode")), Value(""));
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("inviteExpiresAt")), Value());
        QCOMPARE(f.db->commits.load(), 1);

        QVERIFY(sync(f.admin->revokeInvite(gid)).isOk());
        // With no code left the second call succeeds without a write, so the commit count stays at
        // 1.
        QCOMPARE(f.db->commits.load(), 1);
    }

    void revokeOfAMissingInviteFailsAndKeepsTheCode()
    {
        const QString code = f.newId(QStringLiteral("GONE"));
        const QString gid = adminRoll(code);
        sync(f.realDb->remove(schema::invite(code)));
        // A rename passes over a missing invite, but a revocation fails on it, and the roll keeps
        // its code because neither change is stored alone.
        QCOMPARE(sync(f.admin->revokeInvite(gid)).error().kind(), AppError::Kind::groupNotFound);
        QCOMPARE(f.field(schema::group(gid), QStringLiteral("inviteCode")), Value(code));
    }
};

// No GUI application is needed: QImage, and a QPainter that just fills a rectangle on it, work
// without one.
QTEST_GUILESS_MAIN(TestGroupAdministration)
#include "tst_group_administration.moc"
