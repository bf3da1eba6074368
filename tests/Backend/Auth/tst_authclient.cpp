/*
 * Runs AuthClient against real files: a test makes a temporary folder with one shared backend and
 * a profile folder per simulated phone, then opens clients on it. Several clients on one backend
 * stand for several phones, and a second client on the same profile stands for an app restart.
 * Account rows are read straight from SQLite, file modes from the file system, and tokens are
 * verified with the backend's signing secret. Other tests start auth_peer as a second process on
 * the same backend. Listener calls arrive through the event loop, so tests wait for them with QTRY
 * macros before going on.
 */
#include "Core/FirebaseErrorMapper.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/Auth/IdToken.h"
#include "Core/PlatformError.h"
#include "Backend/GoogleSignIn/GoogleToken.h"
#include "Support/TaskSync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>

using namespace brelic;
using namespace brelic::auth;

namespace {

// Seven characters, above the six-character minimum, and with letters in it, so that the row
// trying SECRET1 really differs by case.
const QString kPassword = QStringLiteral("secret1");

// Options for a client with the lowest hashing cost, so that tests creating many accounts stay
// quick. With no argument the clock function stays empty; token tests pass a lambda over an atomic
// to move time themselves.
AuthClientOptions cheap(std::function<qint64()> clock = {})
{
    AuthClientOptions options;
    options.passwordOpsLimit = 1;
    // 8 MiB, or 8388608 bytes, the same limit auth_peer sets for its own client.
    options.passwordMemLimit = 8u * 1024u * 1024u;
    options.clockMillis = std::move(clock);
    return options;
}

// A backend folder and any number of device profiles beside it.
struct Env {
    // Deleted with everything in it when Env goes. Tests declare Env before their clients, so the
    // clients are destroyed first and never outlive their folder.
    QTemporaryDir root;
    // Builds the path without creating anything; the folder appears when a client or
    // loadOrCreateSigningSecret first needs it.
    QString backend() const { return root.filePath(QStringLiteral("backend")); }
    // The same name gives the same folder, as when one phone restarts, and another name gives
    // another phone. The default is profiles/phone under the root.
    QString profile(const QString &name = QStringLiteral("phone")) const
    {
        return root.filePath(QStringLiteral("profiles/") + name);
    }
    // Where the client keeps the signed-in account of a profile. Tests check its mode and its
    // removal, and one writes damaged content here before any client opens.
    QString sessionFile(const QString &name = QStringLiteral("phone")) const
    {
        return profile(name) + QStringLiteral("/auth/session.json");
    }
};

using brelic::testing::sync;

// Fixes the expected error type, so a call names just the task. The result is empty when the task
// succeeded. The task is moved because a coroutine task can't be copied.
template <typename T>
std::optional<PlatformError> failureOf(QCoro::Task<T> task)
{
    return brelic::testing::failureOf<PlatformError>(std::move(task));
}


// Gives 0 when nothing failed, so comparing with an expected code also reports an operation that
// wrongly succeeded, without reading an empty optional.
qint64 codeOf(const std::optional<PlatformError> &error)
{
    return error ? error->code() : 0;
}

// Permission bits of a path, or 0 if it can't be read, which no expected mode equals. The mask
// drops the file type: a regular file with mode 0100600 gives 0600.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// Reads the shared account file directly, as another tool on the machine would.
QList<QStringList> queryAccounts(const QString &backend, const char *sql)
{
    // Stays empty when the file can't be opened or the statement doesn't compile, so callers that
    // index into the rows check the size first or use value().
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(backend + QStringLiteral("/auth/accounts.sqlite3"));
    // Read-only, so a query never creates a missing account file or changes what the clients see.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    // SQLite returns a null pointer for SQL NULL, written here as <null> to tell
                    // it from empty text. Numbers come back as text too, so is_anonymous reads as
                    // "1". The pointer lasts only until the next step, and fromUtf8 copies the
                    // text before that.
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                    row << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
                }
                rows << row;
            }
        }
        // Does nothing on the null statement left by a failed prepare. It has to come before the
        // close, because sqlite3_close refuses a connection that still has open statements.
        sqlite3_finalize(st);
    }
    // Also runs after a failed open, since SQLite usually hands out a connection object even then.
    sqlite3_close(db);
    return rows;
}

// The value(0) calls turn a missing row into empty text, and toInt makes that 0, so an absent
// account file counts as no accounts.
int accountCount(const QString &backend)
{
    return queryAccounts(backend, "SELECT count(*) FROM accounts").value(0).value(0).toInt();
}

// The two tokens that signInWithGoogle takes together. They are separate fields so that a refusal
// case can replace one and leave the other valid.
struct GoogleTokens {
    QString idToken;
    QString accessToken;
};

// Issues a matching pair for one address: both tokens carry the same subject, audience, issue time
// and expiry. The time is in seconds, unlike the client's clock, which is in milliseconds. A name
// or picture left out stays absent from the claims.
GoogleTokens googleTokens(const QByteArray &secret, const QString &email, qint64 now,
                          std::optional<QString> name = std::nullopt, std::optional<QString> picture = std::nullopt)
{
    google::GoogleIdTokenClaims claims;
    // The subject comes from the secret and the address, so two calls with the same arguments
    // speak of the same Google account.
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

// Result of one auth_peer run. The peer returns 0 to 3 itself, so -1 is free to mean that it
// crashed, didn't start or ran out of time.
struct PeerRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Starts the peer and blocks until it ends, so its work on the backend is finished when this
// returns. The arguments follow the peer's usage: mode, backend, profile, then address and
// password for the modes that need them.
PeerRun runPeer(const QStringList &args)
{
    QProcess process;
    // AUTH_PEER is a string literal supplied by the build, the path of the peer program.
    process.start(QStringLiteral(AUTH_PEER), args);
    PeerRun run;
    // Also false when the program never started. After the kill, the second wait collects the
    // process before the QProcess object is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // The exit code means nothing after a crash, so a crash is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Skipping empty parts drops the piece after the last newline, so a peer that prints one uid
    // gives exactly one entry.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return run;
}

// Guards g_log, since Qt may call a message handler from whichever thread logs.
QMutex g_logMutex;
QStringList g_log;

// Collects messages instead of printing them. The category is put in front so that it is searched
// along with the text, and a null category becomes empty.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log << (QString::fromUtf8(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

} // namespace

// Each test makes its own temporary folder, so no account, session or secret passes from one to
// the next and they can run in any order or alone. A method ending in _data supplies the rows for
// the method of the same name, which runs once per row with a new folder.
class TestAuthClient : public QObject {
    Q_OBJECT

private slots:
    // An account made on one phone can be used on another that shares only the backend. The
    // address keeps the spelling given at sign-up, while lookup ignores case.
    void signUpThenSignInFromAnotherPhone()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(QStringLiteral("a")), cheap());
        const AuthUser created = sync(phone.createUser(QStringLiteral("Maya@Example.com"), kPassword));
        QCOMPARE(created.uid.size(), 28);
        QCOMPARE(created.email, QStringLiteral("Maya@Example.com"));
        QVERIFY(!created.isAnonymous);
        QCOMPARE(created.providers, QStringList{kPasswordProviderId});
        QVERIFY(created.creationTimeMillis > 0);
        QCOMPARE(phone.currentUser(), created);

        // The address is the same account whatever its case.
        AuthClient other(env.backend(), env.profile(QStringLiteral("b")), cheap());
        QCOMPARE(sync(other.signIn(QStringLiteral("maya@example.COM"), kPassword)), created);

        // Only an argon2id hash is kept.
        const auto rows = queryAccounts(env.backend(), "SELECT password_hash FROM accounts");
        QCOMPARE(rows.size(), 1);
        // The prefix names the algorithm in the encoded hash, so plain text or another scheme
        // fails here.
        QVERIFY(rows[0][0].startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!rows[0][0].contains(kPassword));
    }

    // Each row gives the code the client must throw and the AppError the mapper must make of it. A
    // wrong password, an unknown address and a malformed one have different codes but the same
    // shown error, so the message doesn't reveal whether an address is registered.
    void credentialErrors_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<AppError>("shown");

        const AppError wrong = AppError::invalidCredentials(QStringLiteral("Wrong email or password"));
        const AppError inUse = AppError::emailInUse(QStringLiteral("That email is already registered"));
        const AppError weak = AppError::weakPassword(QStringLiteral("Password must be at least 6 characters"));
        const QString fresh = QStringLiteral("new@example.com");
        const QString taken = QStringLiteral("taken@example.com");

        QTest::newRow("sign-up, five characters") << true << fresh << QStringLiteral("12345") << qint64(AuthCode::WeakPassword) << weak;
        // Length counts characters, not UTF-16 units. Each of these five takes two units, so a
        // check on QString::size() would see 10 and let the password through.
        QTest::newRow("sign-up, five characters beyond the BMP")
            << true << fresh << QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600")
            << qint64(AuthCode::WeakPassword) << weak;
        QTest::newRow("sign-up, no @") << true << QStringLiteral("new.example.com") << kPassword << qint64(AuthCode::InvalidEmail) << wrong;
        QTest::newRow("sign-up, nothing after @") << true << QStringLiteral("new@") << kPassword << qint64(AuthCode::InvalidEmail) << wrong;
        QTest::newRow("sign-up, space inside") << true << QStringLiteral("new user@example.com") << kPassword << qint64(AuthCode::InvalidEmail) << wrong;
        QTest::newRow("sign-up, two @") << true << QStringLiteral("a@b@example.com") << kPassword << qint64(AuthCode::InvalidEmail) << wrong;
        // Sign-up must compare addresses without regard to case, or one address could hold two
        // accounts.
        QTest::newRow("sign-up, taken in another case") << true << QStringLiteral("TAKEN@example.COM") << kPassword << qint64(AuthCode::EmailAlreadyInUse) << inUse;
        QTest::newRow("sign-in, wrong password") << false << taken << QStringLiteral("wrong12") << qint64(AuthCode::WrongPassword) << wrong;
        QTest::newRow("sign-in, password in another case") << false << taken << QStringLiteral("SECRET1") << qint64(AuthCode::WrongPassword) << wrong;
        QTest::newRow("sign-in, unknown address") << false << QStringLiteral("nobody@example.com") << kPassword << qint64(AuthCode::UserNotFound) << wrong;
        QTest::newRow("sign-in, malformed address") << false << QStringLiteral("taken.example.com") << kPassword << qint64(AuthCode::InvalidEmail) << wrong;
    }
    void credentialErrors()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(qint64, code);
        QFETCH(AppError, shown);

        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        // Gives the rows about a taken address something to meet. The sign-out that follows lets
        // the later check on currentUser show that the failed attempt signed nobody in.
        sync(phone.createUser(QStringLiteral("taken@example.com"), kPassword));
        phone.signOut();

        // Only the chosen branch calls the client, so a row runs either a sign-up or a sign-in,
        // never both.
        const auto error = signUp ? failureOf(phone.createUser(email, password)) : failureOf(phone.signIn(email, password));
        QVERIFY(error);
        QCOMPARE(error->domain(), ErrorDomain::Auth);
        QCOMPARE(error->code(), code);
        QCOMPARE(FirebaseErrorMapper::map(*error), shown);
        QVERIFY(!phone.currentUser());
        // Still the one account from the set-up, so a refused sign-up has left no row behind.
        QCOMPARE(accountCount(env.backend()), 1);
    }

    // A backend folder that can't be used must look like a lost network to the user, not like
    // wrong credentials.
    void unreachableBackendReadsAsOffline()
    {
        QTemporaryDir root;
        QFile blocker(root.filePath(QStringLiteral("backend")));
        // Opening for writing creates an empty plain file where the backend folder should be, so
        // no folder or database can be made beneath it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Construction still works; each operation fails on its own.
        AuthClient phone(blocker.fileName(), root.filePath(QStringLiteral("profile")), cheap());
        QVERIFY(!phone.currentUser());
        const auto error = failureOf(phone.createUser(QStringLiteral("a@example.com"), kPassword));
        // Comes before the error is dereferenced: a failed QCOMPARE leaves the test, so an empty
        // optional never reaches the next line.
        QCOMPARE(codeOf(error), qint64(AuthCode::NetworkError));
        QCOMPARE(FirebaseErrorMapper::map(*error), AppError::offline());
    }

    // Linking turns the guest row into a password account in place. The uid and creation time must
    // survive, because data stored under the guest's uid would otherwise lose its owner.
    void guestLinkedToEmailKeepsItsUid()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        const AuthUser guest = sync(phone.signInAnonymously());
        QVERIFY(guest.isAnonymous);
        QVERIFY(!guest.email);
        QVERIFY(guest.providers.isEmpty());
        QCOMPARE(phone.currentUser(), guest);

        const AuthUser linked = sync(phone.linkWithEmail(QStringLiteral("guest@example.com"), kPassword));
        QCOMPARE(linked.uid, guest.uid);
        QVERIFY(!linked.isAnonymous);
        QCOMPARE(linked.email, QStringLiteral("guest@example.com"));
        QCOMPARE(linked.providers, QStringList{kPasswordProviderId});
        QCOMPARE(linked.creationTimeMillis, guest.creationTimeMillis);
        QCOMPARE(phone.currentUser(), linked);

        AuthClient other(env.backend(), env.profile(QStringLiteral("other")), cheap());
        QCOMPARE(sync(other.signIn(QStringLiteral("GUEST@example.com"), kPassword)).uid, guest.uid);
        // The new address is free, so the refusal comes from the account already having a
        // password.
        QCOMPARE(codeOf(failureOf(phone.linkWithEmail(QStringLiteral("again@example.com"), kPassword))),
                 qint64(AuthCode::ProviderAlreadyLinked));
    }

    // With signedIn false no guest is made, and linking must fail with UserNotFound though the
    // address and password are good.
    void linkFailuresLeaveTheGuest_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("code");
        QTest::newRow("address of another account") << true << QStringLiteral("Taken@example.com") << kPassword << qint64(AuthCode::EmailAlreadyInUse);
        QTest::newRow("weak password") << true << QStringLiteral("g@example.com") << QStringLiteral("12345") << qint64(AuthCode::WeakPassword);
        QTest::newRow("malformed address") << true << QStringLiteral("g@") << kPassword << qint64(AuthCode::InvalidEmail);
        QTest::newRow("nobody signed in") << false << QStringLiteral("g@example.com") << kPassword << qint64(AuthCode::UserNotFound);
    }
    void linkFailuresLeaveTheGuest()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(qint64, code);
        Env env;
        {
            AuthClient owner(env.backend(), env.profile(QStringLiteral("owner")), cheap());
            // The other account lives in its own profile, so the phone under test starts signed
            // out.
            sync(owner.createUser(QStringLiteral("taken@example.com"), kPassword));
        }
        AuthClient phone(env.backend(), env.profile(), cheap());
        std::optional<AuthUser> guest;
        if (signedIn)
            guest = sync(phone.signInAnonymously());
        QCOMPARE(codeOf(failureOf(phone.linkWithEmail(email, password))), code);
        // Covers both kinds of row: guest is empty when nobody signed in, and otherwise the
        // unchanged guest must still be current.
        QCOMPARE(phone.currentUser(), guest);
        if (guest) {
            // SQLite sorts NULL first in ascending order, so the guest, who has no address, is row
            // 0 and the owner row 1.
            const auto rows = queryAccounts(env.backend(), "SELECT uid, is_anonymous, email FROM accounts ORDER BY email");
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[0], (QStringList{guest->uid, QStringLiteral("1"), QStringLiteral("<null>")}));
        }
    }

    // The first Google sign-in creates the account from the token's claims; a later one for the
    // same address finds it again, whatever the case.
    void googleCredentialCreatesTheAccountOnFirstUse()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        // The secret of this backend, so tokens signed with it here are ones the client can
        // verify.
        const QByteArray secret = loadOrCreateSigningSecret(env.backend());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto first = googleTokens(secret, QStringLiteral("ana@example.com"), now, QStringLiteral("Ana Lima"),
                                        QStringLiteral("https://example.com/ana.jpg"));
        const AuthUser created = sync(phone.signInWithGoogle(first.idToken, first.accessToken));
        QCOMPARE(created.email, QStringLiteral("ana@example.com"));
        QCOMPARE(created.displayName, QStringLiteral("Ana Lima"));
        QCOMPARE(created.photoUrl, QStringLiteral("https://example.com/ana.jpg"));
        QVERIFY(!created.isAnonymous);
        QCOMPARE(created.providers, QStringList{kGoogleProviderId});
        QCOMPARE(phone.currentUser(), created);

        phone.signOut();
        // New tokens with a later issue time, the address in another case and no name or picture.
        // They must lead to the same uid, so the account isn't tied to one particular token.
        const auto again = googleTokens(secret, QStringLiteral("Ana@Example.com"), now + 1);
        QCOMPARE(sync(phone.signInWithGoogle(again.idToken, again.accessToken)).uid, created.uid);
        QCOMPARE(accountCount(env.backend()), 1);
        // The Google account's address is taken for e-mail sign-up.
        phone.signOut();
        QCOMPARE(codeOf(failureOf(phone.createUser(QStringLiteral("ana@example.com"), kPassword))),
                 qint64(AuthCode::EmailAlreadyInUse));
    }

    // The kind column selects which change the test body makes to a valid token pair. All but the
    // last row must give InvalidCredential; there the tokens are good, but the address belongs to
    // a password account.
    void googleCredentialRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("code");
        const qint64 invalid = AuthCode::InvalidCredential;
        QTest::newRow("signed with another secret") << QStringLiteral("foreign") << invalid;
        QTest::newRow("payload altered") << QStringLiteral("altered") << invalid;
        QTest::newRow("expired") << QStringLiteral("expired") << invalid;
        QTest::newRow("an ID token of ours instead") << QStringLiteral("auth token") << invalid;
        QTest::newRow("access token of another account") << QStringLiteral("other access") << invalid;
        QTest::newRow("garbage") << QStringLiteral("garbage") << invalid;
        QTest::newRow("address of a password account") << QStringLiteral("taken") << qint64(AuthCode::AccountExistsWithDifferentCredential);
    }
    void googleCredentialRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, code);
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        // The one account in the backend. Every row ends with a count of 1, so no refused
        // credential may create another.
        sync(phone.createUser(QStringLiteral("taken@example.com"), kPassword));
        phone.signOut();
        const QByteArray secret = loadOrCreateSigningSecret(env.backend());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString email = QStringLiteral("mallory@example.com");

        // Starts from a pair that would be accepted, so each branch below shows the effect of its
        // own change.
        GoogleTokens tokens = googleTokens(secret, email, now);
        if (kind == QLatin1String("foreign")) {
            // Both tokens are signed with the same foreign key and agree with each other, so it
            // takes a check against the backend's own secret to refuse them.
            tokens = googleTokens(QByteArray(32, 'f'), email, now);
        } else if (kind == QLatin1String("altered")) {
            // Someone else's address in a payload that keeps the old signature.
            const GoogleTokens victim = googleTokens(secret, QStringLiteral("victim@example.com"), now);
            // A token here is a payload, a dot and a signature. This joins the victim's payload to
            // the signature made for mallory's, which no longer fits.
            tokens.idToken = victim.idToken.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.')
                             + tokens.idToken.section(QLatin1Char('.'), 1, 1);
        } else if (kind == QLatin1String("expired")) {
            // Issued two lifetimes ago and valid for one, so it ran out a full lifetime ago, too
            // far back for a small clock tolerance to matter.
            tokens = googleTokens(secret, email, now - 2 * google::kGoogleTokenLifetimeSeconds);
        } else if (kind == QLatin1String("auth token")) {
            // Signed with the right secret but issued as the app's own ID token, so a valid
            // signature alone mustn't be enough.
            tokens.idToken = issueIdToken(secret, QStringLiteral("someone"), now, now + 3600);
        } else if (kind == QLatin1String("other access")) {
            // Each token is valid by itself; the pair must be refused because the two subjects
            // differ.
            tokens.accessToken = googleTokens(secret, QStringLiteral("other@example.com"), now).accessToken;
        } else if (kind == QLatin1String("garbage")) {
            // Has the two parts of a token but nothing in them that can be verified.
            tokens.idToken = QStringLiteral("not.a-token");
        } else if (kind == QLatin1String("taken")) {
            // Differs from the password account's address in case only, so the match must ignore
            // case here too.
            tokens = googleTokens(secret, QStringLiteral("Taken@example.com"), now);
        }
        QCOMPARE(codeOf(failureOf(phone.signInWithGoogle(tokens.idToken, tokens.accessToken))), code);
        QVERIFY(!phone.currentUser());
        QCOMPARE(accountCount(env.backend()), 1);
    }

    // An absent argument leaves that field as it was: setting the picture must keep the name set
    // one call earlier.
    void profileChangesAreStoredForTheAccount()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        const AuthUser user = sync(phone.createUser(QStringLiteral("maya@example.com"), kPassword));
        const AuthUser named = sync(phone.updateProfile(QStringLiteral("Maya"), std::nullopt));
        QCOMPARE(named.displayName, QStringLiteral("Maya"));
        QVERIFY(!named.photoUrl);
        const AuthUser pictured = sync(phone.updateProfile(std::nullopt, QStringLiteral("https://example.com/m.jpg")));
        QCOMPARE(pictured.displayName, QStringLiteral("Maya"));
        QCOMPARE(pictured.photoUrl, QStringLiteral("https://example.com/m.jpg"));
        QCOMPARE(pictured.uid, user.uid);
        QCOMPARE(phone.currentUser(), pictured);

        AuthClient other(env.backend(), env.profile(QStringLiteral("other")), cheap());
        // Another profile sees both changes, so they are kept with the account in the backend and
        // not just in this phone's session.
        QCOMPARE(sync(other.signIn(QStringLiteral("maya@example.com"), kPassword)), pictured);

        phone.signOut();
        QCOMPARE(codeOf(failureOf(phone.updateProfile(QStringLiteral("X"), std::nullopt))), qint64(AuthCode::UserNotFound));
    }

    // A reset request is written to a table with the address as typed and the uid it matched, if
    // there was one. The password stays as it was, and the old one still signs in.
    void passwordResetsAreRecorded()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        const AuthUser user = sync(phone.createUser(QStringLiteral("known@example.com"), kPassword));
        phone.signOut();
        sync(phone.sendPasswordReset(QStringLiteral("Known@Example.com")));
        // An unknown address succeeds all the same, so nobody can probe for accounts.
        sync(phone.sendPasswordReset(QStringLiteral("nobody@example.com")));
        // Ordering by id gives the rows in the order of the requests. The unknown address is
        // stored with a NULL uid.
        QCOMPARE(queryAccounts(env.backend(), "SELECT email, uid FROM password_resets ORDER BY id"),
                 (QList<QStringList>{{QStringLiteral("Known@Example.com"), user.uid},
                                     {QStringLiteral("nobody@example.com"), QStringLiteral("<null>")}}));
        // A malformed address does fail, which reveals nothing about who has an account.
        QCOMPARE(codeOf(failureOf(phone.sendPasswordReset(QStringLiteral("@")))), qint64(AuthCode::InvalidEmail));
        // Nothing about the account changed.
        QCOMPARE(sync(phone.signIn(QStringLiteral("known@example.com"), kPassword)).uid, user.uid);
    }

    // A listener hears the state at registration and then one call per sign-in, sign-out or
    // deletion. Waiting for the count after each step pins the call to the change that caused it.
    void signOutAndDeletionReachListeners()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        QList<std::optional<AuthUser>> calls;
        phone.addStateListener([&](const std::optional<AuthUser> &user) { calls << user; });
        QTRY_COMPARE(calls.size(), 1);

        const AuthUser user = sync(phone.createUser(QStringLiteral("maya@example.com"), kPassword));
        QTRY_COMPARE(calls.size(), 2);
        phone.signOut();
        QVERIFY(!phone.currentUser());
        QTRY_COMPARE(calls.size(), 3);
        sync(phone.signIn(QStringLiteral("maya@example.com"), kPassword));
        QTRY_COMPARE(calls.size(), 4);
        sync(phone.deleteCurrentUser());
        QVERIFY(!phone.currentUser());
        QTRY_COMPARE(calls.size(), 5);
        // Nobody at first, then sign-up, sign-out, sign-in and deletion. Deletion looks the same
        // to a listener as signing out.
        QCOMPARE(calls, (QList<std::optional<AuthUser>>{std::nullopt, user, std::nullopt, user, std::nullopt}));

        QCOMPARE(codeOf(failureOf(phone.signIn(QStringLiteral("maya@example.com"), kPassword))), qint64(AuthCode::UserNotFound));
        QCOMPARE(codeOf(failureOf(phone.deleteCurrentUser())), qint64(AuthCode::UserNotFound));
        // Deletion must take the session file with it, or the next start would find a uid that has
        // no account.
        QVERIFY(!QFile::exists(env.sessionFile()));
        // The address is free again, for a new account.
        QVERIFY(sync(phone.createUser(QStringLiteral("maya@example.com"), kPassword)).uid != user.uid);
    }

    // Each block is one run of the app, ended when its client is destroyed. The blocks build on
    // one another: sign-up, restore and sign-out, sign-in again, deletion from another phone, and
    // a last start that must find nobody.
    void sessionIsRestoredFromTheDeviceProfile()
    {
        Env env;
        AuthUser user;
        {
            AuthClient phone(env.backend(), env.profile(), cheap());
            user = sync(phone.createUser(QStringLiteral("maya@example.com"), kPassword));
        }
        // The session and the signing key may be read by their owner alone, and the folders
        // entered by the owner alone. The modes are exact, so a wider umask result fails.
        QCOMPARE(modeOf(env.sessionFile()), mode_t(0600));
        QCOMPARE(modeOf(env.profile() + QStringLiteral("/auth")), mode_t(0700));
        QCOMPARE(modeOf(env.backend() + QStringLiteral("/auth/signing.key")), mode_t(0600));
        QCOMPARE(modeOf(env.backend() + QStringLiteral("/auth")), mode_t(0700));
        {
            AuthClient phone(env.backend(), env.profile(), cheap());
            // Already there before the event loop runs.
            QCOMPARE(phone.currentUser(), user);
            // The outer optional tells whether the listener has been called, the inner one whether
            // somebody was signed in. A single optional couldn't tell no call from a call with
            // nobody.
            std::optional<std::optional<AuthUser>> first;
            phone.addStateListener([&](const std::optional<AuthUser> &u) { if (!first) first = u; });
            QTRY_VERIFY(first.has_value());
            QCOMPARE(*first, user);
            // Another profile on the same backend is another phone.
            AuthClient stranger(env.backend(), env.profile(QStringLiteral("stranger")), cheap());
            QVERIFY(!stranger.currentUser());
            phone.signOut();
        }
        {
            AuthClient phone(env.backend(), env.profile(), cheap());
            QVERIFY(!phone.currentUser());
            // Leaves a session file behind, so that the last block starts from a stored uid whose
            // account is gone.
            sync(phone.signIn(QStringLiteral("maya@example.com"), kPassword));
        }
        {
            // Deleted from another phone: the next start is signed out.
            AuthClient other(env.backend(), env.profile(QStringLiteral("other")), cheap());
            sync(other.signIn(QStringLiteral("maya@example.com"), kPassword));
            sync(other.deleteCurrentUser());
        }
        {
            // The stored uid no longer has a row, so the client must start signed out and remove
            // the file, not restore a user that doesn't exist.
            AuthClient phone(env.backend(), env.profile(), cheap());
            QVERIFY(!phone.currentUser());
            QVERIFY(!QFile::exists(env.sessionFile()));
        }
    }

    // Content that doesn't parse, lacks a usable uid, or names a uid the backend doesn't know.
    // Each must read as no session, not as an error.
    void damagedSessionStartsSignedOut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{{{");
        QTest::newRow("no uid") << QByteArray(R"({"user":"x"})");
        QTest::newRow("uid not text") << QByteArray(R"({"uid":42})");
        QTest::newRow("unknown uid") << QByteArray(R"({"uid":"nobody"})");
        QTest::newRow("empty") << QByteArray();
    }
    void damagedSessionStartsSignedOut()
    {
        QFETCH(QByteArray, content);
        Env env;
        // The folder has to exist before the client does, because the damaged file must be there
        // when the constructor looks for a session.
        QVERIFY(QDir().mkpath(env.profile() + QStringLiteral("/auth")));
        QFile file(env.sessionFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        AuthClient phone(env.backend(), env.profile(), cheap());
        QVERIFY(!phone.currentUser());
        // The client must still work afterwards, so damaged content can't lock a phone out.
        QVERIFY(sync(phone.signInAnonymously()).isAnonymous);
    }

    void listenerIsCalledOnceAtOnceThenAtEachChange()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        QList<std::optional<AuthUser>> calls;
        QList<bool> currentMatched;
        phone.addStateListener([&](const std::optional<AuthUser> &user) {
            calls << user;
            // Notes whether the client already reported the same user during the call, so the
            // state must change before listeners hear of it.
            currentMatched << (phone.currentUser() == user);
        });
        QTRY_COMPARE(calls.size(), 1);
        QVERIFY(!calls[0]);

        const AuthUser guest = sync(phone.signInAnonymously());
        QTRY_COMPARE(calls.size(), 2);
        QCOMPARE(calls[1], guest);
        // A profile change and a token are no sign-in.
        sync(phone.updateProfile(QStringLiteral("Guest"), std::nullopt));
        sync(phone.getIdToken());

        // A listener added later starts with the account signed in now.
        QList<std::optional<AuthUser>> late;
        phone.addStateListener([&](const std::optional<AuthUser> &user) { late << user; });
        QTRY_COMPARE(late.size(), 1);
        // Compares just the uid, because the name was changed after guest was returned and the
        // full records differ.
        QCOMPARE(late[0]->uid, guest.uid);
        // The wait for the late listener ran the event loop, so a call caused by the profile
        // change or the token would have had its chance to arrive.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(currentMatched, (QList<bool>{true, true}));
    }

    // Listeners may query the client and remove themselves or others while they are being called.
    void listenerMayCallTheClientFromInside()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        // Calling back into the client would deadlock if the client's lock were held.
        StateListenerHandle self = 0;
        int selfCalls = 0;
        bool sawCurrent = false;
        // Removes itself in its first call, so selfCalls must stay 1 through the sign-in and
        // sign-out below. The lambda reads self when it runs, so the handle must be assigned
        // before that first call.
        self = phone.addStateListener([&](const std::optional<AuthUser> &user) {
            ++selfCalls;
            sawCurrent = phone.currentUser() == user;
            phone.removeStateListener(self);
        });
        // One listener removes another from inside its call.
        int victimCalls = 0;
        StateListenerHandle victim = 0;
        int removerCalls = 0;
        // Acts only when somebody is signed in, so its first call, with nobody, leaves the victim
        // registered.
        phone.addStateListener([&](const std::optional<AuthUser> &user) {
            ++removerCalls;
            if (user)
                phone.removeStateListener(victim);
        });
        // Registered after the remover. It gets its first call and must miss the sign-in, because
        // it is removed during that same round; victimCalls therefore ends at 1.
        victim = phone.addStateListener([&](const std::optional<AuthUser> &) { ++victimCalls; });
        QTRY_COMPARE(victimCalls, 1);
        QCOMPARE(selfCalls, 1);
        QVERIFY(sawCurrent);

        sync(phone.signInAnonymously());
        QTRY_COMPARE(removerCalls, 2);
        phone.signOut();
        // First call, sign-in and sign-out make three. By then both removed listeners would have
        // been called again if they were still registered.
        QTRY_COMPARE(removerCalls, 3);
        QCOMPARE(selfCalls, 1);
        QCOMPARE(victimCalls, 1);
    }

    // A listener given a context object is called on that object's thread, and no more once the
    // object is destroyed.
    void listenerWithContextRunsOnItsThreadUntilDestroyed()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        QThread thread;
        thread.start();
        auto *context = new QObject;
        context->moveToThread(&thread);
        // A second object on the thread, since nothing can be posted through the context once it
        // is deleted.
        auto *helper = new QObject;
        helper->moveToThread(&thread);
        // Atomic because the listener writes these on the other thread while the test reads them
        // here.
        std::atomic<int> calls{0};
        std::atomic<QThread *> seenOn{nullptr};
        phone.addStateListener([&](const std::optional<AuthUser> &) {
            seenOn = QThread::currentThread();
            ++calls;
        }, context);
        QTRY_COMPARE(calls.load(), 1);
        QCOMPARE(seenOn.load(), &thread);

        // Deletes the context on its own thread and waits until that is done, so the sign-in that
        // follows happens with the context already gone.
        QMetaObject::invokeMethod(helper, [context] { delete context; }, Qt::BlockingQueuedConnection);
        sync(phone.signInAnonymously());
        // Whatever was posted to the thread before this point has run.
        QMetaObject::invokeMethod(helper, [] {}, Qt::BlockingQueuedConnection);
        // The blocking call above went through the same thread's queue, so a call posted for the
        // sign-in would already have raised this count.
        QCOMPARE(calls.load(), 1);
        thread.quit();
        // The thread must have ended before helper is deleted from this one.
        QVERIFY(thread.wait(30000));
        delete helper;
    }

    // A token lives 3600 seconds. At 3300 elapsed exactly 300 are left and it is kept; at 3301
    // there are 299 and it is renewed, so the limit is strictly less than 300.
    void idTokenIsRefreshedWithUnderFiveMinutesLeft_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("fresh") << qint64(0) << false;
        QTest::newRow("six minutes left") << qint64(3600 - 360) << false;
        QTest::newRow("exactly five minutes left") << qint64(3600 - 300) << false;
        QTest::newRow("just under five minutes left") << qint64(3600 - 299) << true;
        QTest::newRow("expired") << qint64(3700) << true;
    }
    void idTokenIsRefreshedWithUnderFiveMinutesLeft()
    {
        QFETCH(qint64, elapsed);
        QFETCH(bool, renewed);
        Env env;
        const qint64 start = 1'700'000'000;
        // The client's clock counts milliseconds while token claims count seconds, hence the
        // factor of 1000 here and below.
        std::atomic<qint64> clock{start * 1000};
        AuthClient phone(env.backend(), env.profile(), cheap([&] { return clock.load(); }));
        const AuthUser user = sync(phone.createUser(QStringLiteral("maya@example.com"), kPassword));
        const QByteArray secret = loadOrCreateSigningSecret(env.backend());

        const QString first = sync(phone.getIdToken());
        // The claims must be exact: issued at start, expiring 3600 seconds later.
        QCOMPARE(verifyIdToken(secret, first, start, 0), (IdTokenClaims{user.uid, start, start + 3600}));
        clock += elapsed * 1000;
        const QString second = sync(phone.getIdToken());
        // Equal text means the kept token was handed out again, different text that a new one was
        // issued.
        QCOMPARE(second != first, renewed);
        const qint64 now = start + elapsed;
        const auto claims = verifyIdToken(secret, second, now, 0);
        QVERIFY(claims);
        QCOMPARE(claims->uid, user.uid);
        // A renewed token runs a full 3600 seconds from the renewal, not from the old expiry.
        if (renewed)
            QCOMPARE(claims->expiresAt, now + 3600);
        // Forced, a new one comes whatever is left.
        clock += 1000;
        // The clock moved on by a whole second just before, so the forced token has a later issue
        // time than the last one; claims can't show less than a second.
        QVERIFY(sync(phone.getIdToken(true)) != second);
    }

    // Asking for a token with nobody signed in gives UserNotFound. Losing the account while signed
    // in gives UserTokenExpired and signs the phone out.
    void idTokenNeedsAnExistingAccount()
    {
        Env env;
        std::atomic<qint64> clock{1'700'000'000'000};
        AuthClient phone(env.backend(), env.profile(), cheap([&] { return clock.load(); }));
        QCOMPARE(codeOf(failureOf(phone.getIdToken())), qint64(AuthCode::UserNotFound));
        sync(phone.createUser(QStringLiteral("maya@example.com"), kPassword));
        // Gets a token while the account exists, so the later failure happens at renewal and not
        // at the first issue.
        sync(phone.getIdToken());
        {
            // A second phone deletes the account in the shared backend; the first one still
            // believes it is signed in.
            AuthClient other(env.backend(), env.profile(QStringLiteral("other")), cheap());
            sync(other.signIn(QStringLiteral("maya@example.com"), kPassword));
            sync(other.deleteCurrentUser());
        }
        QList<std::optional<AuthUser>> calls;
        phone.addStateListener([&](const std::optional<AuthUser> &user) { calls << user; });
        QTRY_COMPARE(calls.size(), 1);
        // The renewal finds the account gone and ends the session.
        clock += 3600'000;
        const auto error = failureOf(phone.getIdToken());
        QCOMPARE(codeOf(error), qint64(AuthCode::UserTokenExpired));
        QCOMPARE(FirebaseErrorMapper::map(*error), AppError::invalidCredentials(QStringLiteral("Wrong email or password")));
        QVERIFY(!phone.currentUser());
        QTRY_COMPARE(calls.size(), 2);
        // The ended session reaches listeners as a sign-out, so an app waiting on them needs no
        // special case.
        QVERIFY(!calls[1]);
    }

    // Takes the client through successes and failures with every log level on, then searches the
    // captured lines for passwords, tokens, the signing secret and the stored hash.
    void noSecretReachesTheLog()
    {
        Env env;
        // Long, unusual texts, so a match in the log can hardly be chance.
        const QString password = QStringLiteral("hunter2-correct-horse");
        const QString wrongPassword = QStringLiteral("battery-staple-wrong");
        // Switches on debug and info for all categories, so messages normally hidden are searched
        // as well.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
        {
            QMutexLocker lock(&g_logMutex);
            g_log.clear();
        }
        // No checking macro stands between this and the restore below, because a failed one would
        // leave the function with the capturing handler still installed.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        QStringList secrets{password, wrongPassword};
        {
            AuthClient phone(env.backend(), env.profile(), cheap());
            sync(phone.createUser(QStringLiteral("maya@example.com"), password));
            phone.signOut();
            failureOf(phone.signIn(QStringLiteral("maya@example.com"), wrongPassword));
            sync(phone.signIn(QStringLiteral("maya@example.com"), password));
            const QString token = sync(phone.getIdToken());
            // Also looks for the part after the first dot, in case a message left out the start of
            // the token.
            secrets << token << token.section(QLatin1Char('.'), 1);
            failureOf(phone.linkWithEmail(QStringLiteral("x@example.com"), password));
            const QByteArray secret = loadOrCreateSigningSecret(env.backend());
            const auto google = googleTokens(secret, QStringLiteral("ana@example.com"), QDateTime::currentSecsSinceEpoch());
            secrets << google.idToken << google.accessToken;
            sync(phone.signInWithGoogle(google.idToken, google.accessToken));
            // One extra character spoils the token and takes the client down its refusal path. A
            // log of the altered text would still contain the original and be found.
            failureOf(phone.signInWithGoogle(google.idToken + QLatin1Char('x'), google.accessToken));
            phone.signOut();
            failureOf(phone.getIdToken());
            // The secret is raw bytes, so it is searched for in the text forms a log would likely
            // use: hex, base64 and URL-safe base64 without padding.
            secrets << QString::fromLatin1(secret.toHex()) << QString::fromLatin1(secret.toBase64())
                    << QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Must run after the sign-up, which stores the hash. If the query found nothing, empty
        // text would be added here and caught by the check below.
        secrets << queryAccounts(env.backend(), "SELECT password_hash FROM accounts WHERE password_hash IS NOT NULL")
                       .value(0).value(0);
        // The hash without its parameter prefix, in case a log cut it.
        secrets << secrets.last().section(QLatin1Char('$'), -1);

        QMutexLocker lock(&g_logMutex);
        // The client does log; what it logs must carry none of the above.
        QVERIFY(!g_log.isEmpty());
        for (const QString &line : std::as_const(g_log)) {
            for (const QString &secret : std::as_const(secrets)) {
                // Every line contains the empty string, so an empty entry would report a leak that
                // isn't there.
                QVERIFY(!secret.isEmpty());
                if (line.contains(secret))
                    QFAIL(qPrintable(QStringLiteral("a secret reached the log")));
            }
        }
    }

    // Accounts made in one process are usable in the other, in both directions, and an address
    // taken in one is taken in both.
    void twoProcessesShareOneBackend()
    {
        Env env;
        // The peer exits before this returns, so the next sign-in reads what another process left
        // on disk, not shared memory.
        const PeerRun signedUp = runPeer({QStringLiteral("signup"), env.backend(), env.profile(QStringLiteral("peer")),
                                          QStringLiteral("Peer@Example.com"), kPassword});
        QCOMPARE(signedUp.exitCode, 0);
        QCOMPARE(signedUp.out.size(), 1);

        AuthClient phone(env.backend(), env.profile(), cheap());
        QCOMPARE(sync(phone.signIn(QStringLiteral("peer@example.com"), kPassword)).uid, signedUp.out[0]);

        const AuthUser mine = sync(phone.createUser(QStringLiteral("me@example.com"), kPassword));
        const PeerRun signedIn = runPeer({QStringLiteral("signin"), env.backend(), env.profile(QStringLiteral("peer")),
                                          QStringLiteral("ME@example.com"), kPassword});
        QCOMPARE(signedIn.exitCode, 0);
        QCOMPARE(signedIn.out.value(0), mine.uid);

        const PeerRun taken = runPeer({QStringLiteral("signup"), env.backend(), env.profile(QStringLiteral("third")),
                                       QStringLiteral("me@EXAMPLE.com"), kPassword});
        QCOMPARE(taken.exitCode, 1);
        // The peer prints the error code as text, so the reason for the refusal can be checked and
        // not just the failing exit.
        QCOMPARE(taken.out, QStringList{QStringLiteral("error %1").arg(qint64(AuthCode::EmailAlreadyInUse))});

        // The peer's session survived its exit, and its token verifies with the shared secret.
        const PeerRun token = runPeer({QStringLiteral("token"), env.backend(), env.profile(QStringLiteral("peer"))});
        QCOMPARE(token.exitCode, 0);
        // In token mode the peer prints the uid first and the token second.
        QCOMPARE(token.out.size(), 2);
        const auto claims = verifyIdToken(loadOrCreateSigningSecret(env.backend()), token.out[1],
                                          QDateTime::currentSecsSinceEpoch(), 60);
        QVERIFY(claims);
        QCOMPARE(claims->uid, mine.uid);
    }

    // Four sign-ups for one address run against each other, three in peers and one here. Exactly
    // one may win, and each loser must get EmailAlreadyInUse, not some database error.
    void concurrentSignUpsOfOneAddressMakeOneAccount()
    {
        Env env;
        AuthClient phone(env.backend(), env.profile(), cheap());
        sync(phone.signInAnonymously()); // backend folder and secret exist before the race
        phone.signOut();
        QList<QProcess *> peers;
        for (int i = 0; i < 3; ++i) {
            // The test object is the parent, so the processes are cleaned up even if a failed
            // check leaves the loop before the delete below.
            auto *peer = new QProcess(this);
            // Returns without waiting for the peer, so all three run while this process tries its
            // own sign-up.
            peer->start(QStringLiteral(AUTH_PEER),
                        {QStringLiteral("signup"), env.backend(), env.profile(QStringLiteral("peer%1").arg(i)),
                         QStringLiteral("Race@example.com"), kPassword});
            peers << peer;
        }
        int successes = 0;
        // Differs from the peers' spelling in case only, so the race is also one between spellings
        // of the same address.
        const auto mine = failureOf(phone.createUser(QStringLiteral("race@EXAMPLE.com"), kPassword));
        if (!mine)
            ++successes;
        else
            QCOMPARE(mine->code(), qint64(AuthCode::EmailAlreadyInUse));
        for (QProcess *peer : std::as_const(peers)) {
            // It may have ended while this thread ran an event loop.
            QVERIFY(peer->state() == QProcess::NotRunning || peer->waitForFinished(60000));
            // A crashed peer must fail the test and not pass for one that was refused.
            QCOMPARE(peer->exitStatus(), QProcess::NormalExit);
            if (peer->exitCode() == 0)
                ++successes;
            else
                QCOMPARE(peer->readAllStandardOutput().trimmed(), "error " + QByteArray::number(qint64(AuthCode::EmailAlreadyInUse)));
            delete peer;
        }
        // Zero would mean the contenders blocked each other, more than one that the address was
        // given out twice.
        QCOMPARE(successes, 1);
        // The key column holds the address in lower case whichever spelling won. Filtering on it
        // leaves out the guest created before the race.
        QCOMPARE(queryAccounts(env.backend(), "SELECT count(*) FROM accounts WHERE email_key = 'race@example.com'"),
                 (QList<QStringList>{{QStringLiteral("1")}}));
    }
};

// Supplies a main with a QCoreApplication and no GUI, enough for the event loop that the waits
// depend on. The moc file is included after it because the class is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestAuthClient)
#include "tst_authclient.moc"
