// Deleting, captions, reactions, stars and reports over the real database and
// object store.
#include "PhotoFixture.h"

using namespace brelic;
using namespace brelic::testing;

// Lets the caption test carry optional strings in its data columns, where an empty optional means
// no caption.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

docdb::DocumentReference photoRef(const QString &gid, const QString &pid) { return schema::photo(gid, pid); }

} // namespace

// Qt Test runs the private slots in order on one object, so the tests share one fixture, its
// accounts and its log. Each test makes its own roll and signs in as the person it needs, because
// the previous test may have left someone else signed in. The helpers sit outside the slots
// section so that they are not run as tests.
class TestPhotoCommands : public QObject {
    Q_OBJECT

    PhotoFixture f;
    // Account ids, not names, filled in by initTestCase; signInAs takes the name.
    QString ana, ben, cy;

    // Uploads both objects of a photo so that deletion has something to remove.
    void storeObjects(const QString &gid, const QString &pid)
    {
        // Goes through putObject and not the store, so whoever is signed in need not be a member
        // of the roll. One row of deletePermissions relies on that.
        f.putObject(schema::fullObject(gid, pid), jpegBytes(Qt::red));
        f.putObject(schema::thumbObject(gid, pid), jpegBytes(Qt::blue, 16, 12));
    }
    bool objectExists(const QString &path)
    {
        // Looks in the bucket's folder directly, so the answer depends on neither the store nor
        // the signed-in user. The path must stay in step with the one in putObject.
        return QFileInfo::exists(objectstore::ObjectStoreServer::objectRoot(f.backend.path())
                                 + QStringLiteral("/buckets/quor/") + path);
    }

private slots:
    void initTestCase()
    {
        f.start();
        // Creates the three accounts up front, so later tests can use any of the ids without
        // signing in as that person first. The last one created, cy, is the one left signed in.
        ana = f.signInAs(QStringLiteral("ana"));
        ben = f.signInAs(QStringLiteral("ben"));
        cy = f.signInAs(QStringLiteral("cy"));
    }
    void cleanupTestCase() { f.stop(); }

    void signedOutCommandsDoNothing()
    {
        const QString gid = PhotoFixture::newGroupId();
        f.signInAs(QStringLiteral("ana"));
        f.seedGroup(gid, {{ana, QStringLiteral("ADMIN")}}, 1);
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        // Signed out only after the records are in place, so a refused command has a real photo it
        // could have changed.
        f.signOut();
        const auto before = f.read(photoRef(gid, QStringLiteral("p")));

        QCOMPARE(sync(f.repo->deletePhoto(gid, QStringLiteral("p"))), Result<void>(AppError::notAuthenticated()));
        QCOMPARE(sync(f.repo->deletePhotos(gid, {QStringLiteral("p")})), Result<int>(AppError::notAuthenticated()));
        QCOMPARE(sync(f.repo->setCaption(gid, QStringLiteral("p"), QStringLiteral("hi"))),
                 Result<void>(AppError::notAuthenticated()));
        QCOMPARE(sync(f.repo->setReaction(gid, QStringLiteral("p"), Reaction::heart)),
                 Result<void>(AppError::notAuthenticated()));
        QCOMPARE(sync(f.repo->setFavorite(gid, QStringLiteral("p"), true)), Result<void>(AppError::notAuthenticated()));
        QCOMPARE(sync(f.repo->reportPhoto(gid, QStringLiteral("p"), QStringLiteral("spam"))),
                 Result<void>(AppError::notAuthenticated()));
        // Compares the whole record, which covers deletion, caption, reaction counts and stars at
        // once. Reports and reactions are documents of their own and are checked separately below.
        QCOMPARE(f.read(photoRef(gid, QStringLiteral("p"))), before);
        QVERIFY(sync(f.db->get(schema::reports().whereEqualTo(QStringLiteral("groupId"), gid))).isEmpty());
        QVERIFY(!f.read(schema::reaction(gid, QStringLiteral("p"), ana)).exists);
    }

    // Who may delete whose photo, and which counters go down.
    void deletePermissions_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("callerRole");
        QTest::addColumn<QString>("uploader"); // "" = no uploader recorded
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own photo, plain member") << "ben" << "MEMBER" << "ben" << true;
        QTest::newRow("admin, another's photo") << "ana" << "ADMIN" << "ben" << true;
        // The role is compared without regard to case, but it is not trimmed: the next row's
        // trailing space makes it a different role, and the deletion is refused.
        QTest::newRow("admin in lower case") << "ana" << "admin" << "ben" << true;
        QTest::newRow("admin with a trailing space") << "ana" << "ADMIN " << "ben" << false;
        QTest::newRow("member, another's photo") << "cy" << "MEMBER" << "ben" << false;
        QTest::newRow("not a member") << "cy" << "" << "ben" << false;
        // With no uploader on record nobody can claim the photo as their own, so only an admin may
        // delete it, and no member's counter goes down.
        QTest::newRow("no uploader, admin") << "ana" << "ADMIN" << "" << true;
        QTest::newRow("no uploader, member") << "cy" << "MEMBER" << "" << false;
    }
    void deletePermissions()
    {
        QFETCH(QString, caller);
        QFETCH(QString, callerRole);
        QFETCH(QString, uploader);
        QFETCH(bool, allowed);
        const QString callerUid = f.signInAs(caller);
        const QString uploaderUid = uploader.isEmpty() ? QString() : f.uids.value(uploader);
        const QString gid = PhotoFixture::newGroupId();
        // Ben is a member in every row, so his counter can be read even when he is not the caller.
        // When he is, the insert below just sets the same entry again.
        QMap<QString, QString> members{{f.uids.value(QStringLiteral("ben")), QStringLiteral("MEMBER")}};
        // An empty role means no member document at all, not a member with an empty role.
        if (!callerRole.isEmpty())
            members.insert(callerUid, callerRole);
        f.seedGroup(gid, members, 3);
        auto fields = PhotoFixture::photoFields(gid, QStringLiteral("p"), uploaderUid, 1);
        // The field is taken out altogether; photoFields would otherwise leave an empty string in
        // it.
        if (uploader.isEmpty())
            fields.remove(QStringLiteral("uploadedBy"));
        sync(f.db->set(photoRef(gid, QStringLiteral("p")), fields));
        storeObjects(gid, QStringLiteral("p"));
        // Read before the deletion, to compare with afterwards; seedGroup has set it to 5.
        const qint64 benCount = f.counter(schema::member(gid, f.uids.value(QStringLiteral("ben"))));

        const auto result = sync(f.repo->deletePhoto(gid, QStringLiteral("p")));
        if (!allowed) {
            // A refusal must leave everything as it was: the record, both objects and the roll's
            // counter of 3.
            QCOMPARE(result, Result<void>(AppError::permissionDenied()));
            QVERIFY(f.read(photoRef(gid, QStringLiteral("p"))).exists);
            QVERIFY(objectExists(schema::fullObject(gid, QStringLiteral("p"))));
            QVERIFY(objectExists(schema::thumbObject(gid, QStringLiteral("p"))));
            QCOMPARE(f.counter(schema::group(gid)), 3);
            return;
        }
        QVERIFY(result.isOk());
        QVERIFY(!f.read(photoRef(gid, QStringLiteral("p"))).exists);
        QVERIFY(!objectExists(schema::fullObject(gid, QStringLiteral("p"))));
        QVERIFY(!objectExists(schema::thumbObject(gid, QStringLiteral("p"))));
        // The roll's counter goes from 3 to 2 whoever uploaded the photo. Ben's goes from 5 to 4
        // when he is the uploader, even if an admin deletes it, and stays at 5 when no uploader is
        // recorded.
        QCOMPARE(f.counter(schema::group(gid)), 2);
        QCOMPARE(f.counter(schema::member(gid, f.uids.value(QStringLiteral("ben")))),
                 uploader == QLatin1String("ben") ? benCount - 1 : benCount);
    }

    void deleteMissingAndLeftovers()
    {
        f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        f.seedGroup(gid, {{ana, QStringLiteral("ADMIN")}}, 5);
        // Fails before any counter is touched: the roll still has its 5 afterwards, which the
        // later check for 4 depends on.
        QCOMPARE(sync(f.repo->deletePhoto(gid, QStringLiteral("gone"))), Result<void>(AppError::photoNotFound()));

        // Reactions, reports and the roll's cover stay behind.
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        // Written straight to the database, so nobody has to sign in as ben.
        sync(f.db->set(schema::reaction(gid, QStringLiteral("p"), ben), {{QStringLiteral("key"), QStringLiteral("cry")}}));
        // No objects were stored for this photo, so this also shows that a deletion succeeds when
        // there is nothing to remove from the store.
        QVERIFY(sync(f.repo->deletePhoto(gid, QStringLiteral("p"))).isOk());
        QVERIFY(f.read(schema::reaction(gid, QStringLiteral("p"), ben)).exists);
        QCOMPARE(f.counter(schema::group(gid)), 4);
        QCOMPARE(f.counter(schema::member(gid, ana)), 4);
    }

    void deleteIgnoresObjectFailures()
    {
        f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        f.seedGroup(gid, {{ana, QStringLiteral("ADMIN")}}, 1);
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        // Throws away what earlier tests logged, so that the comparison at the end sees this
        // deletion alone.
        f.log.take();
        f.store->failRemove = true;
        const auto result = sync(f.repo->deletePhoto(gid, QStringLiteral("p")));
        // Set back before the first check, because a failing QVERIFY leaves the function at once
        // and the flag would carry over into the tests that follow.
        f.store->failRemove = false;
        QVERIFY(result.isOk());
        QVERIFY(!f.read(photoRef(gid, QStringLiteral("p"))).exists);
        // Full image first, then the thumbnail.
        QCOMPARE(f.log.take(), QStringList({QStringLiteral("remove ") + schema::fullObject(gid, QStringLiteral("p")),
                                            QStringLiteral("remove ") + schema::thumbObject(gid, QStringLiteral("p"))}));
    }

    // A left member's photo: there is no member document to count down, and the
    // deletion must not fail on it or bring the document back.
    void deletePhotoOfMemberWhoLeft()
    {
        f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        // Only ana is a member; ben uploaded the photo but has no member document in this roll.
        f.seedGroup(gid, {{ana, QStringLiteral("ADMIN")}}, 2);
        f.seedPhoto(gid, QStringLiteral("p"), ben);
        QVERIFY(sync(f.repo->deletePhoto(gid, QStringLiteral("p"))).isOk());
        QVERIFY(!f.read(photoRef(gid, QStringLiteral("p"))).exists);
        // The roll's counter still goes down, from 2 to 1, though there is no member's counter to
        // lower with it.
        QCOMPARE(f.counter(schema::group(gid)), 1);
        QVERIFY(!f.read(schema::member(gid, ben)).exists);
    }

    // Stored object paths are written by members; a deletion removes only the
    // photo's own objects.
    void deleteRemovesOnlyThePhotosOwnObjects()
    {
        f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        f.seedGroup(gid, {{ana, QStringLiteral("ADMIN")}, {ben, QStringLiteral("MEMBER")}}, 1);
        const QString cover = schema::coverObject(gid);
        const QString avatar = schema::avatarObject(ana);
        // Uploaded through the real store while ana is signed in, the roll's admin and the owner
        // of the avatar. Going past the recording store makes no difference here, since uploads
        // are not logged.
        sync(f.realStore->upload(cover, jpegBytes(Qt::green)));
        sync(f.realStore->upload(avatar, jpegBytes(Qt::yellow)));
        auto fields = PhotoFixture::photoFields(gid, QStringLiteral("p"), ben, 1);
        // The record now names the roll's cover and ana's avatar as its two objects. A deletion
        // that followed these fields would remove both.
        fields.insert(QStringLiteral("storagePath"), cover);
        fields.insert(QStringLiteral("thumbnailStoragePath"), avatar);
        sync(f.db->set(photoRef(gid, QStringLiteral("p")), fields));
        QVERIFY(sync(f.repo->deletePhoto(gid, QStringLiteral("p"))).isOk());
        QVERIFY(!f.read(photoRef(gid, QStringLiteral("p"))).exists);
        QVERIFY(objectExists(cover));
        QVERIFY(objectExists(avatar));
    }

    void deleteSeveral()
    {
        f.signInAs(QStringLiteral("ben"));
        const QString gid = PhotoFixture::newGroupId();
        f.seedGroup(gid, {{ben, QStringLiteral("MEMBER")}}, 10);
        f.seedPhoto(gid, QStringLiteral("mine1"), ben);
        f.seedPhoto(gid, QStringLiteral("mine2"), ben);
        f.seedPhoto(gid, QStringLiteral("anas"), ana);

        // An empty list is a success with a count of 0, not an error.
        QCOMPARE(sync(f.repo->deletePhotos(gid, {})), Result<int>(0));
        // The refused photo stands between the two allowed ones, so this shows that a failure does
        // not stop the rest. The result is the number deleted, 2, and the roll's counter falls
        // from 10 to 8.
        QCOMPARE(sync(f.repo->deletePhotos(gid, {QStringLiteral("mine1"), QStringLiteral("anas"), QStringLiteral("mine2")})),
                 Result<int>(2));
        QCOMPARE(f.counter(schema::group(gid)), 8);
        QVERIFY(f.read(photoRef(gid, QStringLiteral("anas"))).exists);
        // None deleted: the failure of the last one.
        QCOMPARE(sync(f.repo->deletePhotos(gid, {QStringLiteral("anas"), QStringLiteral("gone")})),
                 Result<int>(AppError::photoNotFound()));
        // The same two ids the other way round: the refusal now comes last, so it is the one
        // returned.
        QCOMPARE(sync(f.repo->deletePhotos(gid, {QStringLiteral("gone"), QStringLiteral("anas")})),
                 Result<int>(AppError::permissionDenied()));
    }

    void caption_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<std::optional<QString>>("stored"); // none = null
        // The 141st character differs from the rest, so a caption cut at the wrong place is easy
        // to see.
        const QString long141 = QString(140, QLatin1Char('a')) + QLatin1Char('b');
        // A family emoji is one character although it is eleven UTF-16 units.
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        QString emojis;
        for (int i = 0; i < 141; ++i)
            emojis += family;
        QTest::newRow("plain") << std::optional<QString>("Sunset") << std::optional<QString>("Sunset");
        QTest::newRow("trimmed, inner breaks kept") << std::optional<QString>(" \n a\nb \t\n")
                                                   << std::optional<QString>("a\nb");
        // A caption with nothing left after trimming is stored as null, the same as no caption.
        QTest::newRow("only spaces") << std::optional<QString>("   ") << std::optional<QString>();
        QTest::newRow("only breaks") << std::optional<QString>("\n\r\n") << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        // Trimming has to come before the cut to 140. Cut first, the two leading spaces would use
        // up two places and only 138 letters would remain.
        QTest::newRow("141 after trimming") << std::optional<QString>("  " + long141 + "  ")
                                            << std::optional<QString>(QString(140, QLatin1Char('a')));
        // The limit counts whole characters as a reader sees them, so 140 emoji stay, which is 140
        // times family.size() in QString units. Cutting at 140 units would keep far fewer and
        // could split one.
        QTest::newRow("141 emoji") << std::optional<QString>(emojis)
                                   << std::optional<QString>(emojis.left(family.size() * 140));
    }
    void caption()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(std::optional<QString>, stored);
        f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        auto fields = PhotoFixture::photoFields(gid, QStringLiteral("p"), ana, 1);
        // Starts from a caption that is already there, since photoFields leaves it null and a null
        // result would then prove nothing.
        fields.insert(QStringLiteral("caption"), QStringLiteral("old"));
        sync(f.db->set(photoRef(gid, QStringLiteral("p")), fields));

        QVERIFY(sync(f.repo->setCaption(gid, QStringLiteral("p"), given)).isOk());
        const auto value = f.read(photoRef(gid, QStringLiteral("p"))).field(QStringLiteral("caption"));
        QVERIFY(value.has_value()); // the field stays, holding null
        if (stored)
            QCOMPARE(value->toString(), *stored);
        else
            QVERIFY(value->isNull());
    }

    void captionAndStarOnMissingPhotoFail()
    {
        f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        // The database's not-found, mapped like any other.
        const auto notFound = AppError::Kind::groupNotFound;
        QCOMPARE(sync(f.repo->setCaption(gid, QStringLiteral("gone"), QStringLiteral("x"))).error().kind(), notFound);
        QCOMPARE(sync(f.repo->setFavorite(gid, QStringLiteral("gone"), true)).error().kind(), notFound);
        QCOMPARE(sync(f.repo->setReaction(gid, QStringLiteral("gone"), Reaction::heart)).error().kind(), notFound);
        // A failed command must not create the photo, and a reaction must not be left behind for a
        // photo that does not exist.
        QVERIFY(!f.read(photoRef(gid, QStringLiteral("gone"))).exists);
        QVERIFY(!f.read(schema::reaction(gid, QStringLiteral("gone"), ana)).exists);
    }

    void reactions()
    {
        // No roll or member document is seeded: the reactions below succeed with the photo record
        // alone.
        const QString gid = PhotoFixture::newGroupId();
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        const auto photo = photoRef(gid, QStringLiteral("p"));
        // Reads the record again at each call, so a check always sees the state after the last
        // command.
        auto counts = [&] { return f.read(photo).field(QStringLiteral("reactionCounts"))->toMap(); };
        auto myReaction = [&](const QString &uid) { return f.read(schema::reaction(gid, QStringLiteral("p"), uid)); };

        f.signInAs(QStringLiteral("ana"));
        // Clearing what was never set writes nothing.
        QVERIFY(sync(f.repo->setReaction(gid, QStringLiteral("p"), std::nullopt)).isOk());
        QVERIFY(counts().isEmpty());
        QVERIFY(!myReaction(ana).exists);

        QVERIFY(sync(f.repo->setReaction(gid, QStringLiteral("p"), Reaction::heart)).isOk());
        const auto first = myReaction(ana);
        // Comparing the full list of keys also catches a field too many, not just a missing one.
        QCOMPARE(first.fields.keys(), QStringList({"createdAt", "key"}));
        QCOMPARE(first.fields.value(QStringLiteral("key")).toString(), QStringLiteral("heart"));
        QCOMPARE(first.fields.value(QStringLiteral("createdAt")).type(), docdb::Value::Type::Timestamp);
        // The same reaction again changes nothing.
        QVERIFY(sync(f.repo->setReaction(gid, QStringLiteral("p"), Reaction::heart)).isOk());
        QCOMPARE(counts().value(QStringLiteral("heart")).toInteger(), 1);
        // The whole document is compared, creation time included, so the repeated call must not
        // write the reaction anew.
        QCOMPARE(myReaction(ana), first);

        // Another person's reaction counts alongside.
        f.signInAs(QStringLiteral("ben"));
        QVERIFY(sync(f.repo->setReaction(gid, QStringLiteral("p"), Reaction::heart)).isOk());
        QCOMPARE(counts().value(QStringLiteral("heart")).toInteger(), 2);

        f.signInAs(QStringLiteral("ana"));
        // A person has one reaction per photo, so choosing another moves the count over: heart
        // goes from 2 to 1, leaving ben's, and fire goes to 1.
        QVERIFY(sync(f.repo->setReaction(gid, QStringLiteral("p"), Reaction::fire)).isOk());
        QCOMPARE(counts().value(QStringLiteral("heart")).toInteger(), 1);
        QCOMPARE(counts().value(QStringLiteral("fire")).toInteger(), 1);
        QCOMPARE(myReaction(ana).fields.value(QStringLiteral("key")).toString(), QStringLiteral("fire"));

        QVERIFY(sync(f.repo->setReaction(gid, QStringLiteral("p"), std::nullopt)).isOk());
        // Clearing takes back the current reaction, fire, and deletes ana's document; ben's is
        // left alone.
        QCOMPARE(counts().value(QStringLiteral("fire")).toInteger(), 0);
        QVERIFY(!myReaction(ana).exists);
        QVERIFY(myReaction(ben).exists);
    }

    void stars()
    {
        const QString gid = PhotoFixture::newGroupId();
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        const auto photo = photoRef(gid, QStringLiteral("p"));
        // Keeps the stored order, so the comparisons below check the order as well as who is in
        // the list.
        auto starredBy = [&] {
            QStringList out;
            for (const auto &v : f.read(photo).field(QStringLiteral("favoritedBy"))->toList())
                out.append(v.toString());
            return out;
        };
        f.signInAs(QStringLiteral("ana"));
        QVERIFY(sync(f.repo->setFavorite(gid, QStringLiteral("p"), true)).isOk());
        // Starring twice leaves a single entry for ana.
        QVERIFY(sync(f.repo->setFavorite(gid, QStringLiteral("p"), true)).isOk());
        QCOMPARE(starredBy(), QStringList({ana}));
        f.signInAs(QStringLiteral("ben"));
        // Removing a star that was never set succeeds and leaves ana's in place, as the next
        // comparison shows.
        QVERIFY(sync(f.repo->setFavorite(gid, QStringLiteral("p"), false)).isOk()); // never starred
        QVERIFY(sync(f.repo->setFavorite(gid, QStringLiteral("p"), true)).isOk());
        QCOMPARE(starredBy(), QStringList({ana, ben}));
        f.signInAs(QStringLiteral("ana"));
        // Takes out only the caller's own entry, so ben's star remains.
        QVERIFY(sync(f.repo->setFavorite(gid, QStringLiteral("p"), false)).isOk());
        QCOMPARE(starredBy(), QStringList({ben}));
    }

    void report()
    {
        // Cy neither uploaded the photo nor belongs to the roll, which has no member documents
        // here; reporting works all the same.
        f.signInAs(QStringLiteral("cy"));
        const QString gid = PhotoFixture::newGroupId();
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        const auto before = f.read(photoRef(gid, QStringLiteral("p")));
        // Spaces and the line break are there on purpose: unlike a caption, a reason is stored
        // exactly as given.
        const QString reason = QStringLiteral("  not okay\n");
        QVERIFY(sync(f.repo->reportPhoto(gid, QStringLiteral("p"), reason)).isOk());
        const auto reports = sync(f.db->get(schema::reports().whereEqualTo(QStringLiteral("groupId"), gid)));
        // The roll's id is new, so the query can find only the report just made.
        QCOMPARE(reports.documents.size(), 1);
        const auto &fields = reports.documents.first().fields;
        QCOMPARE(fields.keys(), QStringList({"createdAt", "groupId", "photoId", "reason", "reportedBy"}));
        QCOMPARE(fields.value(QStringLiteral("photoId")).toString(), QStringLiteral("p"));
        QCOMPARE(fields.value(QStringLiteral("reportedBy")).toString(), cy);
        QCOMPARE(fields.value(QStringLiteral("reason")).toString(), reason);
        QCOMPARE(fields.value(QStringLiteral("createdAt")).type(), docdb::Value::Type::Timestamp);
        // Reporting adds a document of its own and leaves the photo's record as it was.
        QCOMPARE(f.read(photoRef(gid, QStringLiteral("p"))), before);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QImage can draw and encode
// pictures without one. The include that follows is required because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TestPhotoCommands)
#include "tst_photo_commands.moc"
