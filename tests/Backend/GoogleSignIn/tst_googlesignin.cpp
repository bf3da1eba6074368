/*
 * Drives the Google sign-in flow with a scripted account chooser in place of a user and checks
 * what comes out of it. The tests cover reading the client id from a property list, trading the
 * flow's tokens for an account through an AuthClient, the errors of flows that fail, and which
 * redirect URLs the client claims. GoogleSignInClient and AuthClient are tied together by the
 * backend directory both are built on, so the paths a test picks decide whether the tokens are
 * accepted. Asynchronous calls are run to their end with sync or failureOf, which lets the tests
 * read as straight-line code.
 */
#include "Backend/Auth/AuthClient.h"
#include "Support/CheapHashing.h"
#include "Core/PlatformError.h"
#include "Backend/GoogleSignIn/GoogleSignInClient.h"
#include "Support/TaskSync.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <plist/plist.h>

#include <cstdlib>

using namespace brelic;
using namespace brelic::google;

namespace {

const QString kClientId = QStringLiteral("123-abc.apps.googleusercontent.com");

// Stands in for the person in front of the account sheet.
class ScriptedChooser : public AccountChooser {
public:
    // Left unset, this makes choose report that no account was picked, which the flow must turn
    // into the Canceled error.
    std::optional<GoogleAccountChoice> answer;
    // Lets a test tell a flow refused before the chooser was asked (0) from one that failed after
    // it had answered (1).
    int calls = 0;
    QString clientIdSeen;

    // The id is taken by value, so the coroutine frame owns its own copy. Nothing is awaited, so
    // the answer comes without a trip through an event loop.
    QCoro::Task<std::optional<GoogleAccountChoice>> choose(QString clientID) override
    {
        ++calls;
        clientIdSeen = clientID;
        co_return answer;
    }
};

using brelic::testing::sync;

// Fixes the error type so that callers need not spell out T. The task is moved on, so the helper
// is its sole owner.
template <typename T>
std::optional<PlatformError> failureOf(QCoro::Task<T> task)
{
    return brelic::testing::failureOf<PlatformError>(std::move(task));
}


GoogleAccountChoice choice(const QString &email)
{
    return {email, QStringLiteral("Ana Lima"), QStringLiteral("https://example.com/ana.jpg")};
}

enum class PlistForm { Xml, Binary };

// Takes ownership of root and frees it with everything inside, so the caller must not touch the
// tree afterwards.
QByteArray plistBytes(plist_t root, PlistForm form)
{
    char *data = nullptr;
    uint32_t length = 0;
    if (form == PlistForm::Xml)
        plist_to_xml(root, &data, &length);
    else
        plist_to_bin(root, &data, &length);
    // This constructor makes a deep copy, which is what allows the library's buffer to be freed on
    // the next line.
    const QByteArray bytes(data, qsizetype(length));
    std::free(data);
    plist_free(root);
    return bytes;
}

// The dictionary takes over value, which is then freed with it in plistBytes. The second entry
// keeps the dictionary from being empty even when the id is stored under another key.
QByteArray configWith(plist_t value, PlistForm form = PlistForm::Xml, const char *key = "CLIENT_ID")
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "API_KEY", plist_new_string("AIza-not-a-real-key"));
    plist_dict_set_item(dict, key, value);
    return plistBytes(dict, form);
}

} // namespace

class TestGoogleSignIn : public QObject {
    Q_OBJECT

private slots:
    void clientIdIsReadFromTheConfigurationFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("clientId");
        const QByteArray id = kClientId.toUtf8();
        QTest::newRow("xml") << configWith(plist_new_string(id.constData())) << true << kClientId;
        QTest::newRow("binary") << configWith(plist_new_string(id.constData()), PlistForm::Binary) << true << kClientId;
        // An empty id counts as present: the reader must return an empty string here, not an unset
        // optional.
        QTest::newRow("empty id") << configWith(plist_new_string("")) << true << QString();
        // The value itself is good, so this row can fail to yield an id only because of its key.
        QTest::newRow("no id") << configWith(plist_new_string(id.constData()), PlistForm::Xml, "REVERSED_CLIENT_ID") << false << QString();
        QTest::newRow("id not text") << configWith(plist_new_uint(123)) << false << QString();
        plist_t array = plist_new_array();
        plist_array_append_item(array, plist_new_string(id.constData()));
        QTest::newRow("not a dictionary") << plistBytes(array, PlistForm::Xml) << false << QString();
        QTest::newRow("not a plist") << QByteArray("CLIENT_ID=123") << false << QString();
        QTest::newRow("empty file") << QByteArray() << false << QString();
    }
    void clientIdIsReadFromTheConfigurationFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(QString, clientId);
        QTemporaryDir dir;
        QFile file(dir.filePath(GoogleSignInConfiguration::kConfigFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes. Without it, the reader, which opens the file by
        // path, could find it still empty.
        file.close();
        const auto read = GoogleSignInConfiguration::readClientId(file.fileName());
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, clientId);
        // The directory is new for each row and holds just the file written above, so this path
        // cannot exist and must give no id.
        QVERIFY(!GoogleSignInConfiguration::readClientId(dir.filePath(QStringLiteral("missing.plist"))));
    }

    void completedFlowYieldsTokensTheAuthClientAccepts()
    {
        QTemporaryDir dir;
        // Shared by both clients below, which is what makes the tokens of one acceptable to the
        // other.
        const QString backend = dir.filePath(QStringLiteral("backend"));
        GoogleSignInClient google(backend);
        google.setConfiguration(GoogleSignInConfiguration(kClientId));
        ScriptedChooser chooser;
        chooser.answer = choice(QStringLiteral("Ana.Lima@example.com"));

        const GoogleSignInResult result = sync(google.signIn(&chooser));
        QCOMPARE(chooser.calls, 1);
        QCOMPARE(chooser.clientIdSeen, kClientId);
        QVERIFY(result.idToken && !result.idToken->isEmpty());
        QVERIFY(!result.accessToken.isEmpty());
        QCOMPARE(result.user.email, QStringLiteral("Ana.Lima@example.com"));

        auth::AuthClient accounts(backend, dir.filePath(QStringLiteral("profile")), brelic::testing::cheapHashing());
        const auth::AuthUser user = sync(accounts.signInWithGoogle(*result.idToken, result.accessToken));
        QCOMPARE(user.email, QStringLiteral("Ana.Lima@example.com"));
        QCOMPARE(user.displayName, QStringLiteral("Ana Lima"));
        QCOMPARE(user.photoUrl, QStringLiteral("https://example.com/ana.jpg"));
        QCOMPARE(user.providers, QStringList{auth::kGoogleProviderId});

        // The same Google account, typed in another case, is the same account.
        accounts.signOut();
        // Differs from the first address in letter case alone, so the uid must come out equal to
        // the earlier one.
        chooser.answer = choice(QStringLiteral("ana.lima@EXAMPLE.com"));
        const GoogleSignInResult again = sync(google.signIn(&chooser));
        QCOMPARE(sync(accounts.signInWithGoogle(*again.idToken, again.accessToken)).uid, user.uid);
    }

    void tokensOfAnotherBackendAreRefused()
    {
        QTemporaryDir dir;
        GoogleSignInClient google(dir.filePath(QStringLiteral("elsewhere")));
        google.setConfiguration(GoogleSignInConfiguration(kClientId));
        ScriptedChooser chooser;
        chooser.answer = choice(QStringLiteral("ana@example.com"));
        const GoogleSignInResult result = sync(google.signIn(&chooser));

        auth::AuthClient accounts(dir.filePath(QStringLiteral("backend")), dir.filePath(QStringLiteral("profile")), brelic::testing::cheapHashing());
        // The tokens were issued under "elsewhere" while this client works on "backend". The
        // refusal must also leave nobody signed in.
        const auto error = failureOf(accounts.signInWithGoogle(*result.idToken, result.accessToken));
        QVERIFY(error);
        QCOMPARE(error->code(), qint64(AuthCode::InvalidCredential));
        QVERIFY(!accounts.currentUser());
    }

    void flowFailures_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("email");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("presented");
        QTest::newRow("cancelled") << kClientId << true << QString() << qint64(GoogleSignInCode::Canceled) << 1;
        // A null string means that setConfiguration is not called at all, while the non-null empty
        // string in the next row does configure the client, with an id it cannot use. Both must
        // fail before the chooser is asked.
        QTest::newRow("no configuration") << QString() << false << QStringLiteral("a@example.com") << qint64(GoogleSignInCode::Unknown) << 0;
        QTest::newRow("empty client id") << QStringLiteral("") << false << QStringLiteral("a@example.com") << qint64(GoogleSignInCode::Unknown) << 0;
        // The address is judged after the choice, so the chooser has been asked once by the time
        // the flow fails.
        QTest::newRow("unusable account") << kClientId << false << QStringLiteral("not an address") << qint64(GoogleSignInCode::Unknown) << 1;
    }
    void flowFailures()
    {
        QFETCH(QString, clientId);
        QFETCH(bool, cancel);
        QFETCH(QString, email);
        QFETCH(qint64, code);
        QFETCH(int, presented);
        QTemporaryDir dir;
        GoogleSignInClient google(dir.path());
        if (!clientId.isNull())
            google.setConfiguration(GoogleSignInConfiguration(clientId));
        ScriptedChooser chooser;
        if (!cancel)
            chooser.answer = choice(email);
        const auto error = failureOf(google.signIn(&chooser));
        QVERIFY(error);
        QCOMPARE(error->domain(), ErrorDomain::GoogleSignIn);
        QCOMPARE(error->code(), code);
        QCOMPARE(chooser.calls, presented);
    }

    void urlHandlerClaimsOnlyItsOwnRedirects_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("claimed");
        // The scheme is the client id with its dotted parts reversed:
        // 123-abc.apps.googleusercontent.com becomes com.googleusercontent.apps.123-abc.
        QTest::newRow("own redirect") << QStringLiteral("com.googleusercontent.apps.123-abc:/oauth2redirect/google?code=1") << true;
        QTest::newRow("own redirect, upper-case scheme") << QStringLiteral("COM.googleusercontent.APPS.123-abc:/oauth2redirect") << true;
        QTest::newRow("roll link") << QStringLiteral("quor://roll/abc123") << false;
        QTest::newRow("google web page") << QStringLiteral("https://accounts.google.com/o/oauth2/auth") << false;
        QTest::newRow("another client's redirect") << QStringLiteral("com.googleusercontent.apps.999-zzz:/oauth2redirect") << false;
        // This scheme starts with the client's own one and adds a "d", so a match on the prefix
        // alone would wrongly claim it.
        QTest::newRow("own scheme as a prefix") << QStringLiteral("com.googleusercontent.apps.123-abcd:/oauth2redirect") << false;
        QTest::newRow("file") << QStringLiteral("file:///tmp/x") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void urlHandlerClaimsOnlyItsOwnRedirects()
    {
        QFETCH(QString, url);
        QFETCH(bool, claimed);
        GoogleSignInClient google(QStringLiteral("/nonexistent"));
        // Before a configuration is set there is no scheme to compare with, so even the URLs
        // expected to be claimed below are turned down.
        QVERIFY(!google.handle(QUrl(url)));
        google.setConfiguration(GoogleSignInConfiguration(kClientId));
        QCOMPARE(google.handle(QUrl(url)), claimed);
    }
};

QTEST_GUILESS_MAIN(TestGoogleSignIn)
#include "tst_googlesignin.moc"
