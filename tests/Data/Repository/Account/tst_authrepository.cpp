// The account repository and profile provisioning against the real
// authentication client, document database and object store of one backend.
#include "AccountTestSupport.h"

#include "Data/Repository/Account/FirebaseAuthRepository.h"
#include "Data/Repository/Group/FirestoreGroupRepository.h"
#include "Data/Repository/GroupAdmin/GroupAdministration.h"
#include "Data/Repository/Schema.h"
#include "Images/ImageProcessor.h"
#include "Backend/Auth/IdToken.h"
#include "Backend/GoogleSignIn/GoogleToken.h"
#include "Support/Recorder.h"

#include <QDateTime>

using namespace brelic;
using namespace accounttest;
using brelic::testing::sync;

namespace {

// The roll repository's leaving, as the app wires it into account deletion.
struct Repo {
    // The object store has to be on: without it backend.images stays null, and the next members
    // dereference it. Declared first, the backend is also destroyed last, after the objects that
    // are built on it.
    Backend backend{true};
    ImageProcessor processor;
    // Works on the fault-injecting database, so failGet and failCommit reach the leaving of rolls
    // as well as the repository's own reads and writes.
    GroupAdministration groups{*backend.db, *backend.auth, *backend.images, processor};
    // The callback captures this, so a Repo must stay where it was built. Backend holds unique
    // pointers and declares a destructor, which leaves Repo neither copyable nor movable.
    FirebaseAuthRepository repo{*backend.auth, *backend.db,
                                [this](QString gid) { return groups.leaveGroup(std::move(gid)); }};

    // Reads through the plain store behind the fault-injecting database, so a test can look at a
    // profile while failGet is set, and without setting off afterGet.
    docdb::DocumentSnapshot profile(const QString &uid) { return backend.read(schema::user(uid)); }
    // The value alone does not tell a field stored as null from one that is absent. Tests that
    // depend on the difference check contains() as well.
    Value field(const QString &uid, const QString &name) { return profile(uid).fields.value(name); }
};

// An ID token and an access token made for the same subject, audience and lifetime, as one Google
// sign-in hands them over.
struct GoogleTokens {
    QString idToken;
    QString accessToken;
};

// Signs a pair of tokens for an address without any Google service. Leaving out the name or the
// picture gives an account that lacks it, which is how the fallback name is tested.
GoogleTokens googleTokens(const QString &backendDir, const QString &email, std::optional<QString> name,
                          std::optional<QString> picture = std::nullopt)
{
    // The secret belongs to the backend folder. The folder must therefore be the one the
    // authentication client under test works on, or the client would have no reason to accept the
    // signature.
    const QByteArray secret = auth::loadOrCreateSigningSecret(backendDir);
    // Read once and used for both tokens, so they agree on issue and expiry time even when the
    // clock moves on to the next second in between.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    google::GoogleIdTokenClaims claims;
    claims.identity.subject = google::googleSubjectFor(secret, email);
    claims.identity.email = email;
    claims.identity.name = std::move(name);
    claims.identity.pictureUrl = std::move(picture);
    claims.audience = QStringLiteral("123-abc.apps.googleusercontent.com");
    claims.issuedAt = now;
    claims.expiresAt = now + google::kGoogleTokenLifetimeSeconds;
    return {google::issueGoogleIdToken(secret, claims),
            google::issueGoogleAccessToken(secret, claims.identity.subject, claims.audience, now, claims.expiresAt)};
}

// A map with the name field only. It is meant for merging writes: used without merge it would
// replace the whole profile.
ValueMap nameField(const QString &name)
{
    ValueMap map;
    map.insert(QStringLiteral("name"), name);
    return map;
}

// The strings are taken by value because a coroutine keeps its parameters in its own frame, while
// references could dangle once it suspends. The database is a plain pointer and has to outlive the
// task.
QCoro::Task<void> writeProfileName(docdb::DocumentDatabase *db, QString uid, QString name)
{
    // Merging keeps the other fields of an existing profile. When there is no profile yet, this
    // creates one that holds nothing but the name.
    co_await db->set(schema::user(uid), nameField(name), true);
}

// A roll as creation and joining leave it, written straight into the database.
void seedRoll(Backend &backend, const QString &gid, const QList<std::pair<QString, QString>> &membersAndRoles)
{
    // The first member in the list counts as the creator, so the list must not be empty. The
    // member count is taken from the list's size and therefore agrees with the documents written
    // below.
    backend.write(schema::group(gid), ValueMap{
                                          {QStringLiteral("name"), QStringLiteral("Roll ") + gid},
                                          {QStringLiteral("createdBy"), membersAndRoles.first().first},
                                          {QStringLiteral("memberCount"), qint64(membersAndRoles.size())},
                                          {QStringLiteral("photoCount"), qint64(0)},
                                          {QStringLiteral("inviteCode"), QString()},
                                          {QStringLiteral("inviteExpiresAt"), nullptr},
                                          {QStringLiteral("createdAt"), Value::serverTimestamp()},
                                          {QStringLiteral("lastActivityAt"), Value::serverTimestamp()},
                                      });
    // Milliseconds since the epoch. The step of 1000 comes before each write, so the first member
    // joined at 1'700'000'001'000 and the second at 1'700'000'002'000: list order is joining
    // order, without ties.
    qint64 joined = 1'700'000'000'000;
    for (const auto &[uid, role] : membersAndRoles) {
        joined += 1000;
        backend.write(schema::member(gid, uid), ValueMap{
                                                    {QStringLiteral("name"), QStringLiteral("Name of ") + uid},
                                                    {QStringLiteral("photoUrl"), nullptr},
                                                    {QStringLiteral("role"), role},
                                                    {QStringLiteral("joinedAt"), docdb::Timestamp::fromMillis(joined)},
                                                    {QStringLiteral("photoCount"), qint64(0)},
                                                });
        // Membership is stored twice, once under the roll and once under the user, with the same
        // role and time. Both sides are needed, since the deletion test checks that both are gone
        // afterwards.
        backend.write(schema::membership(uid, gid), ValueMap{
                                                        {QStringLiteral("groupId"), gid},
                                                        {QStringLiteral("role"), role},
                                                        {QStringLiteral("joinedAt"), docdb::Timestamp::fromMillis(joined)},
                                                    });
    }
}

} // namespace

// Drives FirebaseAuthRepository through its public calls and checks the outcome in the account,
// the profile document and the rolls. Every test function builds its own Repo on a fresh temporary
// folder, so no account or document carries over and the order of the tests does not matter.
// Results are mostly compared as text from describe(), which is "ok" or the error's kind and
// message, so a mismatch prints the reason.
class TestAuthRepository : public QObject {
    Q_OBJECT

private slots:
    // The rows fix not only what is refused but also which complaint wins when several inputs are
    // wrong, because the user is shown a single message.
    void localValidation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");

        const QString badEmail = QStringLiteral("validation: Enter a valid email");
        const QString weak = QStringLiteral("weakPassword: Password must be at least 6 characters");
        QTest::newRow("sign-in without @") << "signIn" << "" << "maya.example.com" << "secret1" << badEmail;
        QTest::newRow("sign-in spaces only") << "signIn" << "" << " \t " << "secret1" << badEmail;
        // Both inputs are bad here: "maya" has no @ and "abc" has three characters. The e-mail is
        // reported, so it has to be checked before the password.
        QTest::newRow("sign-in e-mail before password") << "signIn" << "" << "maya" << "abc" << badEmail;
        QTest::newRow("sign-in five characters") << "signIn" << "" << "maya@example.com" << "abcde" << weak;
        // Five user-perceived characters, though more UTF-16 units.
        QTest::newRow("sign-in five accented letters") << "signIn" << "" << "maya@example.com"
                                                       << QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301") << weak;
        // Five characters as a reader sees them: a thumb with a skin tone, a flag, a, b and a
        // joined family. In UTF-16 they take 4 + 4 + 1 + 1 + 5 = 15 units, so a check on
        // QString::size() would let this password pass.
        QTest::newRow("sign-in five emoji") << "signIn" << "" << "maya@example.com"
                                            << QStringLiteral("\U0001F44D\U0001F3FD\U0001F1E9\U0001F1EAab\U0001F469\u200D\U0001F467")
                                            << weak;
        // Name, e-mail and password are all bad, and the name is the one reported. Sign-up
        // therefore checks in the order name, e-mail, password.
        QTest::newRow("sign-up blank name first") << "signUp" << " \t " << "bad" << "abc"
                                                  << "validation: What should we call you?";
        QTest::newRow("sign-up bad e-mail") << "signUp" << "Maya" << "" << "secret1" << badEmail;
        QTest::newRow("sign-up short password") << "signUp" << "Maya" << "maya@example.com" << "12345" << weak;
        QTest::newRow("reset spaces only") << "reset" << "" << "   " << "" << badEmail;
        // The e-mail and the password are bad as well, yet the missing user is what gets reported,
        // so that check precedes the validation of the input.
        QTest::newRow("link nobody signed in") << "link" << "Maya" << "bad" << "abc" << "notAuthenticated: ";
    }

    void localValidation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        Repo r;
        QString outcome;
        if (operation == QLatin1String("signIn"))
            outcome = describe(sync(r.repo.signInWithEmail(email, password)));
        else if (operation == QLatin1String("signUp"))
            outcome = describe(sync(r.repo.signUpWithEmail(name, email, password)));
        else if (operation == QLatin1String("reset"))
            outcome = describe(sync(r.repo.sendPasswordReset(email)));
        else
            outcome = describe(sync(r.repo.linkAnonymousToEmail(name, email, password)));
        // For this kind only the beginning is compared. The row says which kind is expected and
        // leaves the wording of the message open.
        if (expected.startsWith(QLatin1String("notAuthenticated")))
            QVERIFY2(outcome.startsWith(QLatin1String("notAuthenticated")), qPrintable(outcome));
        else
            QCOMPARE(outcome, expected);
        // Nothing reached the services.
        QCOMPARE(r.repo.currentUid(), std::nullopt);
        // Asks the authentication client directly, past the repository. The sign-up row with the
        // short password uses this very address, so a sign-in that worked would show that an
        // account was created in spite of the refusal.
        QVERIFY(testing::failureOf<PlatformError>(r.backend.auth->signIn(QStringLiteral("maya@example.com"),
                                                                          QStringLiteral("secret1"))));
    }

    void signUpAndSignInWriteTheProfile()
    {
        Repo r;
        // Name and e-mail come with spaces and a tab around them and must be trimmed. The password
        // is six spaces: it satisfies the minimum of 6 only if it is taken as typed, and trimming
        // would leave nothing of it.
        const auto created = sync(r.repo.signUpWithEmail(QStringLiteral("  Maya Lin\t"), QStringLiteral(" ") + kEmail + QStringLiteral(" "),
                                                          QStringLiteral("      ")));
        QCOMPARE(describe(created), QStringLiteral("ok"));
        const User user = created.value();
        QCOMPARE(user.name, QStringLiteral("Maya Lin"));
        QCOMPARE(user.email, kEmail);
        QCOMPARE(user.photoUrl, std::nullopt);
        QCOMPARE(user.isAnonymous, false);
        QCOMPARE(r.repo.currentUid(), std::optional<QString>(user.uid));
        // The trimmed name has to reach the account as well as the profile, because a later
        // sign-in rewrites the profile's name from the account.
        QCOMPARE(r.backend.auth->currentUser()->displayName, std::optional<QString>(QStringLiteral("Maya Lin")));

        auto doc = r.profile(user.uid);
        QVERIFY(doc.exists);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Maya Lin")));
        QCOMPARE(doc.fields.value(QStringLiteral("email")), Value(kEmail));
        // The key must be present and its value null. The null check alone could also pass for a
        // field that was never written.
        QVERIFY(doc.fields.contains(QStringLiteral("photoUrl")));
        QVERIFY(doc.fields.value(QStringLiteral("photoUrl")).isNull());
        QCOMPARE(doc.fields.value(QStringLiteral("isAnonymous")), Value(false));
        // The exact time is not known to the test, so only the type is compared. It shows that a
        // real timestamp ended up in the document.
        QCOMPARE(doc.fields.value(QStringLiteral("createdAt")).type(), Value::Type::Timestamp);
        QCOMPARE(doc.fields.value(QStringLiteral("updatedAt")).type(), Value::Type::Timestamp);
        QVERIFY(!doc.fields.contains(QStringLiteral("notificationPrefs")));
        // Kept for comparison after the next sign-in, which rewrites the name but must not touch
        // the creation time.
        const Value createdAt = doc.fields.value(QStringLiteral("createdAt"));

        // A stored name is replaced by the account's at the next sign-in; createdAt stays.
        r.backend.write(schema::user(user.uid), ValueMap{{QStringLiteral("name"), QStringLiteral("Other")}}, true);
        QCOMPARE(describe(sync(r.repo.signOut())), QStringLiteral("ok"));
        QCOMPARE(r.repo.currentUid(), std::nullopt);
        // The e-mail is padded differently than at sign-up and still finds the account, while the
        // six spaces have to match exactly. Both calls must therefore treat the password alike.
        const auto again = sync(r.repo.signInWithEmail(QStringLiteral("\t") + kEmail + QStringLiteral(" "),
                                                       QStringLiteral("      ")));
        QCOMPARE(describe(again), QStringLiteral("ok"));
        QCOMPARE(again.value().uid, user.uid);
        QCOMPARE(again.value().name, QStringLiteral("Maya Lin"));
        doc = r.profile(user.uid);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Maya Lin")));
        QCOMPARE(doc.fields.value(QStringLiteral("createdAt")), createdAt);

        // The service's own refusals arrive mapped.
        QCOMPARE(describe(sync(r.repo.signUpWithEmail(QStringLiteral("Again"), kEmail, QStringLiteral("secret1")))),
                 QStringLiteral("emailInUse: That email is already registered"));
        QCOMPARE(describe(sync(r.repo.signInWithEmail(kEmail, QStringLiteral("wrong-password")))),
                 QStringLiteral("invalidCredentials: Wrong email or password"));
    }

    void guestsAndTheirUpgrade()
    {
        Repo r;
        const auto first = sync(r.repo.signInAnonymously());
        QCOMPARE(describe(first), QStringLiteral("ok"));
        QCOMPARE(first.value().name, QStringLiteral("Guest"));
        QCOMPARE(first.value().email, QString());
        QCOMPARE(first.value().isAnonymous, true);
        auto doc = r.profile(first.value().uid);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Guest")));
        QCOMPARE(doc.fields.value(QStringLiteral("email")), Value(QString()));
        QVERIFY(doc.fields.value(QStringLiteral("photoUrl")).isNull());
        QCOMPARE(doc.fields.value(QStringLiteral("isAnonymous")), Value(true));

        QVERIFY(sync(r.repo.signOut()).isOk());
        const auto second = sync(r.repo.signInAnonymously());
        QCOMPARE(second.value().name, QStringLiteral("Guest"));
        // Signing out gives a guest account up: the next anonymous sign-in creates a new one with
        // another uid instead of returning to the first.
        QVERIFY(second.value().uid != first.value().uid);

        // The guest keeps its uid and becomes permanent, in the account and the profile.
        const auto upgraded = sync(r.repo.linkAnonymousToEmail(QStringLiteral(" Ana "), QStringLiteral(" ana@example.com"),
                                                               QStringLiteral("secret1")));
        QCOMPARE(describe(upgraded), QStringLiteral("ok"));
        // An unchanged uid is what keeps the guest's data attached, since profiles, members and
        // memberships are all addressed by uid.
        QCOMPARE(upgraded.value().uid, second.value().uid);
        QCOMPARE(upgraded.value().name, QStringLiteral("Ana"));
        QCOMPARE(upgraded.value().email, QStringLiteral("ana@example.com"));
        QCOMPARE(upgraded.value().isAnonymous, false);
        doc = r.profile(second.value().uid);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Ana")));
        QCOMPARE(doc.fields.value(QStringLiteral("email")), Value(QStringLiteral("ana@example.com")));
        QCOMPARE(doc.fields.value(QStringLiteral("isAnonymous")), Value(false));
        // The account is checked separately from the profile above. An upgrade that wrote just one
        // of the two would leave them disagreeing about whether this is still a guest.
        QCOMPARE(r.backend.auth->currentUser()->isAnonymous, false);

        // Already permanent wins over an invalid e-mail.
        QCOMPARE(describe(sync(r.repo.linkAnonymousToEmail(QStringLiteral("Ana"), QStringLiteral("bad"), QString()))),
                 QStringLiteral("validation: This account is already permanent"));
    }

    // Friends see the name a guest keeps the account under, in every roll
    // the guest joined or made, as they would after a rename; a refused
    // upgrade changes no roll.
    void upgradeNameReachesTheRolls()
    {
        Repo r;
        // A second client on the same backend folder but with its own profile folder. The session
        // lives in the profile, so the friend and the guest can be signed in side by side.
        auth::AuthClient friendAuth(r.backend.backendDir(), r.backend.root.filePath(QStringLiteral("profiles/friend")),
                                    testing::cheapHashing());
        sync(friendAuth.createUser(QStringLiteral("ben@example.com"), kPassword));
        // The friend works on the plain store and the guest on the wrapper around it. Both see the
        // same documents, so the guest's changes reach the friend's listener.
        FirestoreGroupRepository friendRolls(*r.backend.store, friendAuth, *r.backend.images, r.processor);
        const auto created = sync(friendRolls.createGroup(QStringLiteral("Ski Trip"), std::nullopt, std::nullopt));
        QCOMPARE(describe(created), QStringLiteral("ok"));
        const Group trip = created.value();

        const QString uid = sync(r.repo.signInAnonymously()).value().uid;
        FirestoreGroupRepository guestRolls(*r.backend.db, *r.backend.auth, *r.backend.images, r.processor);
        QCOMPARE(describe(sync(guestRolls.joinByInviteCode(trip.inviteCode))), QStringLiteral("ok"));
        // A roll the guest made, next to the one the guest joined. The new name has to arrive in
        // both, whatever the guest's role is there.
        const auto own = sync(guestRolls.createGroup(QStringLiteral("Beach"), std::nullopt, std::nullopt));
        QCOMPARE(describe(own), QStringLiteral("ok"));

        testing::Recorder<QList<Member>> seen;
        // The subscription is kept in a variable for the rest of the test, so that the friend's
        // member list goes on following the roll.
        const auto subscription = seen.subscribe(friendRolls.observeMembers(trip.id));
        // The guest as the friend's member list shows it.
        const auto guestSeen = [&seen, uid]() -> Member {
            // Before the first delivery the index is -1, and QList::value() answers that with an
            // empty list instead of failing. The helper then returns a default Member, which lets
            // the waiting checks below call it from the start.
            for (const Member &m : seen.values.value(seen.values.size() - 1)) {
                if (m.uid == uid)
                    return m;
            }
            return {};
        };
        QTRY_COMPARE_WITH_TIMEOUT(guestSeen().name, QStringLiteral("Guest"), 20000);
        // The whole member is remembered, so that the later comparison can cover every field and
        // not just the name.
        const Member before = guestSeen();

        // The address belongs to the friend, so the upgrade is refused. The name in the roll must
        // still be Guest afterwards, which means the rolls may be renamed only once the account
        // has accepted the upgrade.
        QCOMPARE(describe(sync(r.repo.linkAnonymousToEmail(QStringLiteral("Ana"), QStringLiteral("ben@example.com"),
                                                           kPassword))),
                 QStringLiteral("emailInUse: That email is already registered"));
        // Read straight from the database, not from the listener: an unchanged list could simply
        // mean that a change has not been delivered yet.
        QCOMPARE(r.backend.read(schema::member(trip.id, uid)).fields.value(QStringLiteral("name")),
                 Value(QStringLiteral("Guest")));

        QCOMPARE(describe(sync(r.repo.linkAnonymousToEmail(QStringLiteral(" Ana\t"), QStringLiteral("ana@example.com"),
                                                           kPassword))),
                 QStringLiteral("ok"));
        // The rename reaches the friend through a listener, some time after the upgrade has
        // returned, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(guestSeen().name, QStringLiteral("Ana"), 20000);
        Member renamed = before;
        renamed.name = QStringLiteral("Ana");
        QCOMPARE(guestSeen(), renamed); // nothing else of the member changes
        // Nobody observes this roll in the test, so its member document is read directly.
        QCOMPARE(r.backend.read(schema::member(own.value().id, uid)).fields.value(QStringLiteral("name")),
                 Value(QStringLiteral("Ana")));
    }

    void upgradeWithEmptyNameWritesIt()
    {
        Repo r;
        QVERIFY(sync(r.repo.signInAnonymously()).isOk());
        // Unlike sign-up, the upgrade does not insist on a name. Two spaces are trimmed to
        // nothing, and that result is stored as it is: neither Guest nor the first part of the
        // address takes its place.
        const auto upgraded = sync(r.repo.linkAnonymousToEmail(QStringLiteral("  "), QStringLiteral("x@example.com"),
                                                               QStringLiteral("secret1")));
        QCOMPARE(describe(upgraded), QStringLiteral("ok"));
        QCOMPARE(upgraded.value().name, QString());
        QCOMPARE(r.field(upgraded.value().uid, QStringLiteral("name")), Value(QString()));
    }

    void googleSignIn()
    {
        Repo r;
        auto tokens = googleTokens(r.backend.backendDir(), QStringLiteral("g@example.com"), QStringLiteral("Gus"),
                                   QStringLiteral("https://photos.example.com/gus.jpg"));
        const auto named = sync(r.repo.signInWithGoogle(tokens.idToken, tokens.accessToken));
        QCOMPARE(describe(named), QStringLiteral("ok"));
        QCOMPARE(named.value().name, QStringLiteral("Gus"));
        QCOMPARE(named.value().photoUrl, std::optional<QString>(QStringLiteral("https://photos.example.com/gus.jpg")));
        // The picture from the token has to be stored in the profile too, not merely returned to
        // the caller.
        QCOMPARE(r.field(named.value().uid, QStringLiteral("photoUrl")),
                 Value(QStringLiteral("https://photos.example.com/gus.jpg")));

        // The tokens are the service's to check.
        QCOMPARE(describe(sync(r.repo.signInWithGoogle(tokens.idToken + QStringLiteral("x"), tokens.accessToken))),
                 QStringLiteral("invalidCredentials: Wrong email or password"));

        // No name and an address whose first piece is blank: the account gets
        // "Someone", the profile and the returned user keep the blank name.
        QVERIFY(sync(r.repo.signOut()).isOk());
        tokens = googleTokens(r.backend.backendDir(), QStringLiteral(" @example.com"), std::nullopt);
        const auto blank = sync(r.repo.signInWithGoogle(tokens.idToken, tokens.accessToken));
        QCOMPARE(describe(blank), QStringLiteral("ok"));
        QCOMPARE(blank.value().name, QStringLiteral(" "));
        QCOMPARE(r.field(blank.value().uid, QStringLiteral("name")), Value(QStringLiteral(" ")));
        QCOMPARE(r.backend.auth->currentUser()->displayName, std::optional<QString>(QStringLiteral("Someone")));
    }

    // Each row gives the photo stored in the profile, the account's own photo, and what the next
    // sign-in should leave behind. Empty text in the accountPhoto column means that the account
    // has no photo, and in the last column that the returned user has none.
    void storedPhotoRules_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<QString>("accountPhoto");
        QTest::addColumn<Value>("expectedStored");
        QTest::addColumn<QString>("expectedUserPhoto");

        const QString kept = QStringLiteral("https://cdn.example.com/kept.jpg");
        const QString mine = QStringLiteral("https://cdn.example.com/account.jpg");
        QTest::newRow("stored photo stays") << Value(kept) << QString() << Value(kept) << kept;
        QTest::newRow("blank stored photo cleared") << Value(QStringLiteral(" \t ")) << QString() << Value(nullptr)
                                                    << QString();
        // A number where text belongs. It counts as no photo and is overwritten with null, not
        // carried along in the document.
        QTest::newRow("non-text stored photo cleared") << Value(qint64(7)) << QString() << Value(nullptr) << QString();
        // With both present the account's photo wins, so the stored one survives only while the
        // account has none.
        QTest::newRow("account photo replaces") << Value(kept) << mine << Value(mine) << mine;
    }

    void storedPhotoRules()
    {
        QFETCH(Value, stored);
        QFETCH(QString, accountPhoto);
        QFETCH(Value, expectedStored);
        QFETCH(QString, expectedUserPhoto);
        Repo r;
        // Signing up writes a complete profile first. The row's photo is then put into that
        // document, so the sign-in below meets an existing profile and not a missing one.
        const auto created = sync(r.repo.signUpWithEmail(QStringLiteral("Maya"), kEmail, kPassword));
        QVERIFY(created.isOk());
        const QString uid = created.value().uid;
        if (!accountPhoto.isEmpty())
            sync(r.backend.auth->updateProfile(std::nullopt, accountPhoto));
        // Written after the account's photo was set and merged into the document, so nothing but
        // photoUrl differs from what sign-up left.
        r.backend.write(schema::user(uid), ValueMap{{QStringLiteral("photoUrl"), stored}}, true);

        // The photo rules are applied at sign-in. Signing out makes it possible to run that step
        // again for the same account.
        QVERIFY(sync(r.repo.signOut()).isOk());
        const auto signedIn = sync(r.repo.signInWithEmail(kEmail, kPassword));
        QCOMPARE(describe(signedIn), QStringLiteral("ok"));
        QCOMPARE(r.field(uid, QStringLiteral("photoUrl")), expectedStored);
        QCOMPARE(signedIn.value().photoUrl,
                 expectedUserPhoto.isEmpty() ? std::nullopt : std::optional<QString>(expectedUserPhoto));
    }

    void fallbackNames()
    {
        Repo r;
        // An account without a display name is named after its address.
        sync(r.backend.auth->createUser(QStringLiteral("first.last@example.com"), kPassword));
        // Creating the account through the client leaves it signed in and without a profile.
        // Signing out and in again sends it through the repository, which then has to find a name.
        QVERIFY(sync(r.repo.signOut()).isOk());
        QCOMPARE(sync(r.repo.signInWithEmail(QStringLiteral("first.last@example.com"), kPassword)).value().name,
                 QStringLiteral("first.last"));
        // A display name keeps its surrounding spaces.
        sync(r.backend.auth->updateProfile(QStringLiteral("  Padded  "), std::nullopt));
        // The changed display name is picked up at a new sign-in, so the session is ended first.
        QVERIFY(sync(r.repo.signOut()).isOk());
        QCOMPARE(sync(r.repo.signInWithEmail(QStringLiteral("first.last@example.com"), kPassword)).value().name,
                 QStringLiteral("  Padded  "));
    }

    void failedProvisioningLeavesTheSignInStanding()
    {
        Repo r;
        // Goes past the repository, so the account exists but has no profile. The sign-in below
        // has to create one, and that is the step made to fail.
        sync(r.backend.auth->createUser(kEmail, kPassword));
        const QString uid = *r.repo.currentUid();
        r.backend.auth->signOut();

        // Fails reads of documents under users/, while the authentication client does not use this
        // database at all. The password check thus succeeds and only the profile step breaks.
        r.backend.db->failGet = [](const QString &path) { return path.startsWith(QLatin1String("users/")); };
        // The database's Unavailable error arrives as the app's offline error. The expected text
        // is built from AppError::offline(), so a reworded message does not break the test.
        QCOMPARE(describe(sync(r.repo.signInWithEmail(kEmail, kPassword))), QStringLiteral("offline: ") +
                 AppError::offline().message().value_or(QString()));
        // The caller got an error, yet the user stays signed in. Code that handles a failed
        // sign-in must not take it to mean that nobody is signed in.
        QCOMPARE(r.repo.currentUid(), std::optional<QString>(uid));
        QVERIFY(!r.profile(uid).exists);

        // An empty std::function tests as false, which switches the injected failure off.
        r.backend.db->failGet = {};
        QCOMPARE(describe(sync(r.repo.ensureProfile())), QStringLiteral("ok"));
        QCOMPARE(r.field(uid, QStringLiteral("name")), Value(QStringLiteral("maya")));
    }

    void ensureProfile()
    {
        Repo r;
        // Without a signed-in user there is no uid to make a profile for, and the call reports
        // that instead of doing nothing.
        QCOMPARE(sync(r.repo.ensureProfile()).error().kind(), AppError::Kind::notAuthenticated);

        const auto guest = sync(r.repo.signInAnonymously());
        const QString uid = guest.value().uid;
        // An existing profile is left exactly as it is.
        r.backend.write(schema::user(uid), ValueMap{{QStringLiteral("name"), QStringLiteral("Kept")}}, true);
        const auto before = r.profile(uid);
        QCOMPARE(describe(sync(r.repo.ensureProfile())), QStringLiteral("ok"));
        // The whole snapshot is compared, including updatedAt, so even a write that put the same
        // values back would be noticed.
        QCOMPARE(r.profile(uid), before);

        // A missing one is made again; a guest is "Guest".
        testing::sync(r.backend.store->remove(schema::user(uid)));
        QCOMPARE(describe(sync(r.repo.ensureProfile())), QStringLiteral("ok"));
        const auto doc = r.profile(uid);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Guest")));
        QCOMPARE(doc.fields.value(QStringLiteral("isAnonymous")), Value(true));
        // A profile made again gets a creation time of its own, as one made at sign-up does.
        QCOMPARE(doc.fields.value(QStringLiteral("createdAt")).type(), Value::Type::Timestamp);
    }

    void ensureProfileNeverReplacesAProfileWrittenMeanwhile()
    {
        Repo r;
        sync(r.backend.auth->createUser(kEmail, kPassword));
        const QString uid = *r.repo.currentUid();
        // Between ensureProfile's look and its write, sign-up writes the chosen name.
        docdb::DocumentDatabase *store = r.backend.store.get();
        // Lets the hook act once. Later reads of the same profile go through undisturbed, so the
        // other write happens exactly between the first look and what follows it.
        bool raced = false;
        // The hook is a plain function that returns a task. The coroutine for the idle case
        // captures nothing, because its closure is gone when the statement ends, and the other
        // task holds its own copies of the strings.
        r.backend.db->afterGet = [store, uid, &raced](const QString &path) -> QCoro::Task<void> {
            if (path != schema::user(uid).path() || raced)
                return []() -> QCoro::Task<void> { co_return; }();
            raced = true;
            // Writes through the plain store, so neither the failure switches nor this hook are
            // involved again.
            return writeProfileName(store, uid, QStringLiteral("Maya Lin"));
        };
        // Finding that someone else was faster is not an error: a profile exists, which is all the
        // caller asked for.
        QCOMPARE(describe(sync(r.repo.ensureProfile())), QStringLiteral("ok"));
        // Guards the test itself. If the hook had not run, there would have been no race and the
        // checks below would prove nothing about one.
        QVERIFY(raced);
        const auto doc = r.profile(uid);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Maya Lin")));
        // The racing write stored only a name. An e-mail in the document would mean that
        // ensureProfile() had added its own fields to a profile it did not create.
        QVERIFY(!doc.fields.contains(QStringLiteral("email")));
    }

    void currentUserFollowsTheAccount()
    {
        Repo r;
        // Declared before the subscriptions, so the lists outlive the callbacks that append to
        // them by reference.
        QList<std::optional<User>> first, second;
        auto a = r.repo.currentUser().subscribe([&](std::optional<User> u) { first.append(u); });
        auto b = r.repo.currentUser().subscribe([&](std::optional<User> u) { second.append(u); });
        QTRY_COMPARE_WITH_TIMEOUT(first.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.size(), 1, 10000);
        // A new subscriber is told the present state at once, also when that state is nobody
        // signed in.
        QCOMPARE(first.first(), std::nullopt);

        const auto created = sync(r.repo.signUpWithEmail(QStringLiteral("Maya"), kEmail, kPassword));
        // Waits for a user to appear, not for a certain number of values, because a sign-up may
        // change the account more than once: it is created and it is given a name.
        QTRY_VERIFY_WITH_TIMEOUT(!first.isEmpty() && first.last().has_value(), 10000);
        // From the account alone: its creation time, not the profile's.
        const User seen = *first.last();
        QCOMPARE(seen.uid, created.value().uid);
        QCOMPARE(seen.createdAt, r.backend.auth->currentUser()->creationTimeMillis);
        QVERIFY(seen.createdAt > 0);
        // The second subscriber must have caught up before it is cancelled. Otherwise its
        // unchanged count at the end could come from a value that was merely late.
        QTRY_VERIFY_WITH_TIMEOUT(second.last().has_value(), 10000);

        b.cancel();
        // Counted after the cancel and compared only once the first subscriber has seen the
        // sign-out, so the event has demonstrably gone out by then.
        const qsizetype secondCount = second.size();
        QVERIFY(sync(r.repo.signOut()).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(!first.last().has_value(), 10000);
        QCOMPARE(second.size(), secondCount);
    }

    void passwordReset()
    {
        Repo r;
        // Creates the account without the repository. A reset needs an address that is registered,
        // and a profile plays no part in it.
        sync(r.backend.auth->createUser(kEmail, kPassword));
        // Only "@" is asked about once the spaces are gone; the service refuses it.
        QCOMPARE(describe(sync(r.repo.sendPasswordReset(QStringLiteral(" @ ")))),
                 QStringLiteral("invalidCredentials: Wrong email or password"));
        QCOMPARE(describe(sync(r.repo.sendPasswordReset(QStringLiteral("  ") + kEmail))), QStringLiteral("ok"));
        // The recorded request names the trimmed address.
        QCOMPARE(r.backend.accountsNumber("SELECT count(*) FROM password_resets WHERE email = 'maya@example.com'"), 1);
    }

    void signOutFailureIsReported()
    {
        Repo r;
        QVERIFY(sync(r.repo.signInAnonymously()).isOk());
        // The session cannot be cleared from the device profile.
        const QString session = r.backend.profileDir() + QStringLiteral("/auth/session.json");
        // Also shows that the sign-in did write a session file. If the path were wrong, the
        // removal would fail here and not leave the test passing for another reason.
        QVERIFY(QFile::remove(session));
        // Puts a folder where the session file was, with a folder inside it. Removing a file fails
        // on a directory, and a directory that is not empty cannot be removed simply either.
        QVERIFY(QDir().mkpath(session + QStringLiteral("/held")));
        const auto outcome = sync(r.repo.signOut());
        QVERIFY(!outcome.isOk());
        QCOMPARE(outcome.error().kind(), AppError::Kind::unknown);
        // A failed sign-out leaves the user signed in, in line with the session that could not be
        // cleared. Reporting success here would let the app show a signed-out state that is not
        // true.
        QVERIFY(r.repo.currentUid().has_value());
    }

    void deletionLeavesEveryRollFirst()
    {
        Repo r;
        const auto me = sync(r.repo.signUpWithEmail(QStringLiteral("Maya"), kEmail, kPassword));
        const QString uid = me.value().uid;
        // The person leaving is the only admin here, so somebody else has to take the role over.
        // In the next roll there is nobody left to do so.
        seedRoll(r.backend, QStringLiteral("shared"), {{uid, QStringLiteral("ADMIN")}, {QStringLiteral("bob"), QStringLiteral("MEMBER")}});
        seedRoll(r.backend, QStringLiteral("alone"), {{uid, QStringLiteral("ADMIN")}});
        // Someone whose member document lacks a joining time is still in the roll.
        seedRoll(r.backend, QStringLiteral("quiet"), {{uid, QStringLiteral("ADMIN")}, {QStringLiteral("cy"), QStringLiteral("MEMBER")}});
        // Written without merge, so it replaces the seeded member document and drops its joinedAt.
        // A search for a successor that sorts by that field in a query would miss this member and
        // take the roll for empty.
        r.backend.write(schema::member(QStringLiteral("quiet"), QStringLiteral("cy")),
                        ValueMap{{QStringLiteral("name"), QStringLiteral("Cy")}, {QStringLiteral("role"), QStringLiteral("MEMBER")}});

        QCOMPARE(describe(sync(r.repo.deleteAccount())), QStringLiteral("ok"));
        QCOMPARE(r.repo.currentUid(), std::nullopt);
        QVERIFY(!r.profile(uid).exists);
        // Signing in again with the right password must fail, which shows that the account itself
        // is gone and not just the session.
        QVERIFY(testing::failureOf<PlatformError>(r.backend.auth->signIn(kEmail, kPassword)));

        // The roll others are in stays, handed over; the one only this person was in is gone.
        QVERIFY(!r.backend.read(schema::member(QStringLiteral("shared"), uid)).exists);
        QCOMPARE(r.backend.read(schema::member(QStringLiteral("shared"), QStringLiteral("bob"))).fields.value(QStringLiteral("role")),
                 Value(QStringLiteral("ADMIN")));
        // Seeded with two members, the roll must count 2 - 1 = 1 after the leaving. The count is a
        // stored number, so it has to be changed together with the member documents.
        QCOMPARE(r.backend.read(schema::group(QStringLiteral("shared"))).fields.value(QStringLiteral("memberCount")),
                 Value(qint64(1)));
        QVERIFY(!r.backend.read(schema::group(QStringLiteral("alone"))).exists);
        QCOMPARE(r.backend.read(schema::group(QStringLiteral("quiet"))).fields.value(QStringLiteral("memberCount")),
                 Value(qint64(1)));
        QCOMPARE(r.backend.read(schema::member(QStringLiteral("quiet"), QStringLiteral("cy"))).fields.value(QStringLiteral("role")),
                 Value(QStringLiteral("ADMIN")));
        // The three memberships under the deleted user are gone as well. Removing the profile
        // document would not do that, since documents below it are stored on their own.
        QVERIFY(testing::sync(r.backend.store->get(docdb::Query(schema::memberships(uid)))).isEmpty());
    }

    void deletionStopsWhenLeavingFails()
    {
        Repo r;
        const auto me = sync(r.repo.signUpWithEmail(QStringLiteral("Maya"), kEmail, kPassword));
        const QString uid = me.value().uid;
        // Here the person is an ordinary member and bob is the admin, so leaving needs no handover
        // and the injected failure is the only obstacle.
        seedRoll(r.backend, QStringLiteral("shared"), {{uid, QStringLiteral("MEMBER")}, {QStringLiteral("bob"), QStringLiteral("ADMIN")}});
        // Matches the roll's document and everything below it. One matching write fails the whole
        // commit, so no part of the leaving is stored.
        r.backend.db->failCommit = [](const QString &path) { return path.startsWith(QLatin1String("groups/shared")); };

        // Leaving comes first, and its error is passed on as the result. The checks below show
        // that the profile, the membership and the account have not been touched, so the deletion
        // can be tried again later.
        QCOMPARE(sync(r.repo.deleteAccount()).error().kind(), AppError::Kind::offline);
        QCOMPARE(r.repo.currentUid(), std::optional<QString>(uid));
        QVERIFY(r.profile(uid).exists);
        QVERIFY(r.backend.read(schema::member(QStringLiteral("shared"), uid)).exists);
        QVERIFY(r.backend.auth->currentUser().has_value());
    }

    void failedAccountDeletionGivesTheProfileBack()
    {
        Repo r;
        const auto me = sync(r.repo.signUpWithEmail(QStringLiteral("Maya"), kEmail, kPassword));
        const QString uid = me.value().uid;
        // The trigger aborts any deletion from the accounts table. It is stored in the database
        // file, so it also applies to the client's own connection, and the last step of the
        // deletion fails inside the real service.
        QVERIFY(r.backend.accountsSql("CREATE TRIGGER keep BEFORE DELETE ON accounts BEGIN SELECT RAISE(ABORT, 'kept'); END;"));

        const auto outcome = sync(r.repo.deleteAccount());
        QVERIFY(!outcome.isOk());
        QCOMPARE(outcome.error().kind(), AppError::Kind::unknown);
        // The account still exists, so its user stays signed in, and the profile has to be there
        // with its name: an account without one would be left half deleted.
        QCOMPARE(r.repo.currentUid(), std::optional<QString>(uid));
        const auto doc = r.profile(uid);
        QVERIFY(doc.exists);
        QCOMPARE(doc.fields.value(QStringLiteral("name")), Value(QStringLiteral("Maya")));

        QVERIFY(sync(r.repo.signOut()).isOk());
        // After the sign-out there is no account to delete. The call is refused as
        // notAuthenticated, before it gets to the trigger that is still in place.
        QCOMPARE(sync(r.repo.deleteAccount()).error().kind(), AppError::Kind::notAuthenticated);
    }
};

QTEST_MAIN(TestAuthRepository)
#include "tst_authrepository.moc"
