// The profile repository against the real database, authentication client
// and object store, with real image files.
#include "AccountTestSupport.h"

#include "Data/Repository/Account/FirestoreUserRepository.h"
#include "Data/Repository/Schema.h"
#include "Images/TestImages.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace brelic;
using namespace accounttest;
using brelic::testing::sync;

namespace {

// Keeps what a stream emits, in order, and counts completions, so a test can check the latest
// value and also whether the stream is still open. The callbacks hold a pointer to this object, so
// it must stay alive and in place while the subscription runs. The tests declare the recorder
// before the handle, so the handle is destroyed first.
template <typename T>
struct Recorder {
    QList<T> values;
    int finishes = 0;
    rx::Cancellable subscribe(const rx::Stream<T> &stream)
    {
        return stream.subscribe([this](T value) { values.append(std::move(value)); }, {}, [this] { ++finishes; });
    }
};

// What an image view does with a stored URL: a plain GET without credentials.
QByteArray plainGet(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    // Waiting on the spy runs the event loop, which the transfer needs to make progress. The
    // isFinished check covers a reply that is already done, for which no further signal would
    // come. After 20 seconds without an answer the result is empty, and the reply goes away with
    // its parent, the manager.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(20000))
        return {};
    // Any status other than 200 yields an empty body. Callers decode that to a null image, so a
    // failed GET shows up as a wrong size.
    const QByteArray body = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
        ? reply->readAll()
        : QByteArray();
    delete reply;
    return body;
}

// The repository is built from objects inside backend and from processor. Members are constructed
// in declaration order and destroyed in reverse, so repo has to stay last.
struct Repo {
    Backend backend{true};
    ImageProcessor processor;
    FirestoreUserRepository repo{*backend.db, *backend.auth, *backend.images, processor};

    // Creates the account and writes its profile straight to the database, without going through
    // the repository under test. Later checks rely on this start: the name is Maya, photoUrl is
    // null, and the new account is the signed-in one.
    QString signUp()
    {
        const auth::AuthUser account = sync(backend.auth->createUser(kEmail, kPassword));
        backend.write(schema::user(account.uid), ValueMap{
                                                     {QStringLiteral("name"), QStringLiteral("Maya")},
                                                     {QStringLiteral("email"), kEmail},
                                                     {QStringLiteral("photoUrl"), nullptr},
                                                     {QStringLiteral("isAnonymous"), false},
                                                 });
        return account.uid;
    }
    Value field(const docdb::DocumentReference &ref, const QString &name) { return backend.read(ref).fields.value(name); }
    // The document id and the groupId field are separate arguments, so a test can make them
    // disagree or store an unusable groupId.
    void membership(const QString &uid, const QString &docId, const Value &groupId)
    {
        backend.write(schema::membership(uid, docId), ValueMap{{QStringLiteral("groupId"), groupId},
                                                                {QStringLiteral("role"), QStringLiteral("MEMBER")}});
    }
    // The name Old differs from the profile's Maya, so a check can tell whether a change reached
    // this document. The photoCount of 3 shows whether an update left the other fields alone.
    void member(const QString &gid, const QString &uid)
    {
        backend.write(schema::member(gid, uid), ValueMap{{QStringLiteral("name"), QStringLiteral("Old")},
                                                          {QStringLiteral("photoUrl"), nullptr},
                                                          {QStringLiteral("role"), QStringLiteral("MEMBER")},
                                                          {QStringLiteral("photoCount"), qint64(3)}});
    }
};

} // namespace

// Each test that runs the repository builds its own Repo, so no accounts or documents carry over.
// Only the temporary directory is shared, and the tests use different file names in it.
class TestUserRepository : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

    QUrl imageFile(const QString &name, QSize size)
    {
        const QString path = m_files.filePath(name);
        // QVERIFY returns without a value and so cannot be used in a function that returns a QUrl.
        // A failed write ends the whole run instead.
        if (!testimages::writeImage(testimages::quadrants(size), path, "jpeg", 90))
            qFatal("could not write a test image");
        return QUrl::fromLocalFile(path);
    }

private slots:
    void observeUserMapsTheDocument()
    {
        Repo r;
        Recorder<std::optional<User>> seen;
        auto subscription = seen.subscribe(r.repo.observeUser(QStringLiteral("u1")));
        // A missing document is reported as an empty value, not as silence. Waiting for the first
        // entry also makes last() valid, since it must not be called on an empty list.
        QTRY_COMPARE_WITH_TIMEOUT(seen.values.size(), 1, 10000);
        QCOMPARE(seen.values.last(), std::nullopt);

        // Nearly every field tests a fallback: the blank name becomes Someone, the absent email an
        // empty string, and the text "yes" counts as false for isAnonymous. The timestamp keeps
        // its milliseconds, ending in 123.
        r.backend.write(schema::user(QStringLiteral("u1")), ValueMap{
                                                               {QStringLiteral("name"), QStringLiteral(" \t")},
                                                               {QStringLiteral("photoUrl"), QStringLiteral("https://x/p.jpg")},
                                                               {QStringLiteral("createdAt"), docdb::Timestamp::fromMillis(1'700'000'000'123)},
                                                               {QStringLiteral("isAnonymous"), QStringLiteral("yes")},
                                                           });
        QTRY_VERIFY_WITH_TIMEOUT(seen.values.last().has_value(), 10000);
        User expected;
        expected.uid = QStringLiteral("u1");
        expected.name = QStringLiteral("Someone");
        expected.email = QString();
        expected.photoUrl = QStringLiteral("https://x/p.jpg");
        expected.createdAt = 1'700'000'000'123;
        expected.isAnonymous = false;
        QCOMPARE(*seen.values.last(), expected);

        // Removing the document brings back the empty value but does not end the stream, so a
        // profile created later could still be seen.
        sync(r.backend.store->remove(schema::user(QStringLiteral("u1"))));
        QTRY_VERIFY_WITH_TIMEOUT(!seen.values.last().has_value(), 10000);
        QCOMPARE(seen.finishes, 0);
    }

    void observeUserListenerFailureEndsWithNone()
    {
        Repo r;
        Recorder<std::optional<User>> seen;
        // The database refuses an id that is a path: the listener fails.
        auto subscription = seen.subscribe(r.repo.observeUser(QStringLiteral("a/b")));
        // The failure arrives as one empty value followed by completion. Waiting for the
        // completion first means the list is final when it is compared.
        QTRY_COMPARE_WITH_TIMEOUT(seen.finishes, 1, 10000);
        QCOMPARE(seen.values, QList<std::optional<User>>{std::nullopt});
    }

    // The rule behind the rows is that only a stored boolean false turns a switch off. An absent
    // key, a wrong type or a field that is no map leaves it on.
    void notificationSwitches_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<NotificationPrefs>("expected");
        const NotificationPrefs allOn;
        NotificationPrefs reactionsOff;
        reactionsOff.reactions = false;
        NotificationPrefs allOff{false, false, false, false};
        QTest::newRow("absent") << Value() << allOn;
        QTest::newRow("not a map") << Value(QStringLiteral("off")) << allOn;
        // Here reactions is a real false and goes off. The text "no" for invites is not a boolean,
        // so it stays on, as do the two keys that are missing.
        QTest::newRow("only reactions false, text for a switch")
            << Value(ValueMap{{QStringLiteral("reactions"), false}, {QStringLiteral("invites"), QStringLiteral("no")}})
            << reactionsOff;
        QTest::newRow("all off") << Value(ValueMap{{QStringLiteral("newPhotos"), false},
                                                   {QStringLiteral("reactions"), false},
                                                   {QStringLiteral("memberJoined"), false},
                                                   {QStringLiteral("invites"), false}})
                                 << allOff;
    }

    void notificationSwitches()
    {
        QFETCH(Value, stored);
        QFETCH(NotificationPrefs, expected);
        Repo r;
        const QString uid = r.signUp();
        // The absent row carries a null Value and writes nothing, so the profile has no
        // notificationPrefs field at all. The write comes before the subscription, so the very
        // first value must already reflect it.
        if (!stored.isNull())
            r.backend.write(schema::user(uid), ValueMap{{QStringLiteral("notificationPrefs"), stored}}, true);
        Recorder<NotificationPrefs> seen;
        auto subscription = seen.subscribe(r.repo.observeNotificationPrefs());
        QTRY_COMPARE_WITH_TIMEOUT(seen.values.size(), 1, 10000);
        QCOMPARE(seen.values.last(), expected);
    }

    // One subscription lives through signed out, signed in and signed out again. It must follow
    // the current account instead of fixing on whoever was there when it began.
    void notificationSwitchesFollowTheSignedInPerson()
    {
        Repo r;
        Recorder<NotificationPrefs> seen;
        auto subscription = seen.subscribe(r.repo.observeNotificationPrefs());
        QTRY_COMPARE_WITH_TIMEOUT(seen.values.size(), 1, 10000);
        QCOMPARE(seen.values.last(), NotificationPrefs{});
        // With nobody signed in, the stream gives the defaults but an update is refused. The
        // expected message is taken from AppError, so a change of wording there does not break
        // this test.
        QCOMPARE(describe(sync(r.repo.updateNotificationPrefs(NotificationPrefs{false, true, true, true}))),
                 QStringLiteral("notAuthenticated: ") + AppError::notAuthenticated().message().value_or(QString()));

        const QString uid = r.signUp();
        NotificationPrefs changed;
        changed.memberJoined = false;
        QCOMPARE(describe(sync(r.repo.updateNotificationPrefs(changed))), QStringLiteral("ok"));
        // Signing in may emit the defaults before the change arrives, so this waits for the last
        // value and does not count emissions.
        QTRY_COMPARE_WITH_TIMEOUT(seen.values.last(), changed, 10000);
        // All four keys are written, also those that stayed on.
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("notificationPrefs")),
                 Value(ValueMap{{QStringLiteral("newPhotos"), true},
                                {QStringLiteral("reactions"), true},
                                {QStringLiteral("memberJoined"), false},
                                {QStringLiteral("invites"), true}}));
        // Saving the switches must leave the rest of the profile document in place.
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("name")), Value(QStringLiteral("Maya")));

        r.backend.auth->signOut();
        QTRY_COMPARE_WITH_TIMEOUT(seen.values.last(), NotificationPrefs{}, 10000);
    }

    void renameReachesAccountProfileAndRolls()
    {
        Repo r;
        QCOMPARE(sync(r.repo.updateDisplayName(QStringLiteral("Maya"))).error().kind(),
                 AppError::Kind::notAuthenticated);
        const QString uid = r.signUp();
        r.membership(uid, QStringLiteral("g1"), QStringLiteral("g1"));
        // No member document any more: the update fails quietly and creates nothing.
        r.membership(uid, QStringLiteral("g2"), QStringLiteral("g2"));
        // Without a usable groupId the document id names the roll.
        r.membership(uid, QStringLiteral("g3"), QStringLiteral("  "));
        r.member(QStringLiteral("g1"), uid);
        r.member(QStringLiteral("g3"), uid);

        // The name is trimmed before it is checked, so a space, a tab and a space count as empty.
        // It is refused before the profile is written.
        QCOMPARE(describe(sync(r.repo.updateDisplayName(QStringLiteral(" \t ")))), QStringLiteral("validation: Names can't be empty"));
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("name")), Value(QStringLiteral("Maya")));

        // Only the ends are trimmed: the inner space stays, and the account, the profile and the
        // rolls all receive "Maya Lin".
        QCOMPARE(describe(sync(r.repo.updateDisplayName(QStringLiteral("  Maya Lin\t")))), QStringLiteral("ok"));
        QCOMPARE(r.backend.auth->currentUser()->displayName, std::optional<QString>(QStringLiteral("Maya Lin")));
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("name")), Value(QStringLiteral("Maya Lin")));
        for (const QString &gid : {QStringLiteral("g1"), QStringLiteral("g3")}) {
            const auto member = r.backend.read(schema::member(gid, uid));
            QCOMPARE(member.fields.value(QStringLiteral("name")), Value(QStringLiteral("Maya Lin")));
            // Nothing else of the member document changes.
            QVERIFY(member.fields.value(QStringLiteral("photoUrl")).isNull());
            QCOMPARE(member.fields.value(QStringLiteral("photoCount")), Value(qint64(3)));
        }
        QVERIFY(!r.backend.read(schema::member(QStringLiteral("g2"), uid)).exists);
    }

    // A rename changes the account first, then the profile, then the rolls. Each case breaks one
    // of these steps and checks how far the change got; the cases share one Repo, so their order
    // matters.
    void renameFailures()
    {
        Repo r;
        const QString uid = r.signUp();
        r.membership(uid, QStringLiteral("g1"), QStringLiteral("g1"));
        r.member(QStringLiteral("g1"), uid);

        // The account refuses the change: nothing else is touched.
        QVERIFY(r.backend.accountsSql("CREATE TRIGGER hold BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT, 'held'); END;"));
        QCOMPARE(sync(r.repo.updateDisplayName(QStringLiteral("Ann"))).error().kind(), AppError::Kind::unknown);
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("name")), Value(QStringLiteral("Maya")));
        // The trigger aborts every update of the accounts table, so it has to go before the next
        // case, which needs the account step to succeed.
        QVERIFY(r.backend.accountsSql("DROP TRIGGER hold;"));

        // The profile write fails: the account has changed, the rolls have not.
        r.backend.db->failCommit = [uid](const QString &path) { return path == schema::user(uid).path(); };
        // The hook matches only the profile's path, so a write to the roll would have gone
        // through. That it still says Old shows the rename stopped at the profile, and the account
        // keeps Ann without being rolled back.
        QCOMPARE(sync(r.repo.updateDisplayName(QStringLiteral("Ann"))).error().kind(), AppError::Kind::offline);
        QCOMPARE(r.backend.auth->currentUser()->displayName, std::optional<QString>(QStringLiteral("Ann")));
        QCOMPARE(r.field(schema::member(QStringLiteral("g1"), uid), QStringLiteral("name")), Value(QStringLiteral("Old")));

        // The memberships cannot be read: the rename still succeeds.
        r.backend.db->failCommit = {};
        r.backend.db->failGet = [](const QString &path) { return path.endsWith(QLatin1String("/memberships")); };
        QCOMPARE(describe(sync(r.repo.updateDisplayName(QStringLiteral("Bea")))), QStringLiteral("ok"));
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("name")), Value(QStringLiteral("Bea")));
        QCOMPARE(r.field(schema::member(QStringLiteral("g1"), uid), QStringLiteral("name")), Value(QStringLiteral("Old")));
    }

    void newProfilePhoto()
    {
        Repo r;
        QCOMPARE(sync(r.repo.updateProfilePhoto(imageFile(QStringLiteral("none.jpg"), {40, 30}))).error().kind(),
                 AppError::Kind::notAuthenticated);
        const QString uid = r.signUp();
        r.membership(uid, QStringLiteral("g1"), QStringLiteral("g1"));
        r.member(QStringLiteral("g1"), uid);

        const auto first = sync(r.repo.updateProfilePhoto(imageFile(QStringLiteral("wide.jpg"), {1600, 1000})));
        QCOMPARE(describe(first), QStringLiteral("ok"));
        const QString url = first.value();
        QVERIFY2(url.startsWith(r.backend.server->baseUrl()), qPrintable(url));
        // The same URL is stored in the account, the profile and the roll, while the roll's name
        // stays as it was.
        QCOMPARE(r.backend.auth->currentUser()->photoUrl, std::optional<QString>(url));
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("photoUrl")), Value(url));
        QCOMPARE(r.field(schema::member(QStringLiteral("g1"), uid), QStringLiteral("photoUrl")), Value(url));
        QCOMPARE(r.field(schema::member(QStringLiteral("g1"), uid), QStringLiteral("name")), Value(QStringLiteral("Old")));

        // The stored object is the avatar preset: a JPEG of at most 512 pixels.
        QByteArray bytes = plainGet(url);
        QImage stored = QImage::fromData(bytes, "JPEG");
        // The longer side is scaled to 512 and the ratio is kept: 1600 x 1000 times 0.32 gives 512
        // x 320.
        QCOMPARE(stored.size(), QSize(512, 320));
        QVERIFY(QFile::exists(r.backend.objectFile(schema::avatarObject(uid))));

        // A second photo replaces the object at the same path; the profile holds the latest URL.
        const auto second = sync(r.repo.updateProfilePhoto(imageFile(QStringLiteral("tall.jpg"), {300, 600})));
        QCOMPARE(describe(second), QStringLiteral("ok"));
        QCOMPARE(r.field(schema::user(uid), QStringLiteral("photoUrl")), Value(second.value()));
        stored = QImage::fromData(plainGet(second.value()), "JPEG");
        // For a tall image the height is the limit: 600 becomes 512, and 300 x 512 / 600 gives
        // 256.
        QCOMPARE(stored.size(), QSize(256, 512));
        // The first URL still works but now delivers the second picture, because both uploads went
        // to one path.
        QCOMPARE(QImage::fromData(plainGet(url), "JPEG").size(), QSize(256, 512));
    }

    void unreadablePhotoChangesNothing()
    {
        Repo r;
        const QString uid = r.signUp();
        const QString path = m_files.filePath(QStringLiteral("notes.jpg"));
        // The name ends in .jpg but the content is text, so the refusal has to come from decoding
        // and not from the file name.
        QVERIFY(testimages::writeFile(path, "just some text, not an image"));

        const auto outcome = sync(r.repo.updateProfilePhoto(QUrl::fromLocalFile(path)));
        QVERIFY(!outcome.isOk());
        QCOMPARE(outcome.error(), AppError::validation(QStringLiteral("Could not read that image")));
        // No object was stored, so the image is decoded before anything is uploaded.
        QVERIFY(!QFile::exists(r.backend.objectFile(schema::avatarObject(uid))));
        QVERIFY(r.field(schema::user(uid), QStringLiteral("photoUrl")).isNull());
        QCOMPARE(r.backend.auth->currentUser()->photoUrl, std::nullopt);
    }

    void failedUploadChangesNothing()
    {
        Repo r;
        const QString uid = r.signUp();
        // The image itself is valid, so decoding succeeds and the upload is the step that fails.
        // Profile and account are changed only once there is a URL to store.
        r.backend.server->stop();
        const auto outcome = sync(r.repo.updateProfilePhoto(imageFile(QStringLiteral("x.jpg"), {64, 64})));
        QCOMPARE(outcome.isOk(), false);
        QCOMPARE(outcome.error().kind(), AppError::Kind::offline);
        QVERIFY(r.field(schema::user(uid), QStringLiteral("photoUrl")).isNull());
        QCOMPARE(r.backend.auth->currentUser()->photoUrl, std::nullopt);
    }
};

// The macro supplies main with an application object, which the event loop waits need. The test
// class is declared in this source file, so its generated moc code must be included here as well.
QTEST_MAIN(TestUserRepository)
#include "tst_userrepository.moc"
