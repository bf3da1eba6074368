/*
 * Checks how ID tokens are issued and verified, and how the secret that signs them is kept on
 * disk. The token tests pass fixed secrets and a fixed clock into issueIdToken() and
 * verifyIdToken(), so their results do not depend on the real time. Slots ending in _data fill a
 * table, and the slot of the same name runs once per row. The secret tests each work in a
 * temporary directory of their own and look at the key file through its bytes and its POSIX
 * permission bits.
 */
#include "Backend/Auth/IdToken.h"
#include "Core/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <sys/stat.h>

using namespace brelic;
using namespace brelic::auth;

namespace {

const QByteArray kSecret = QByteArray(32, 'k');
const QByteArray kOtherSecret = QByteArray(32, 'z');
constexpr qint64 kIat = 1'700'000'000;
constexpr qint64 kExp = kIat + kIdTokenLifetimeSeconds;

// Signs the given bytes with kSecret without going through issueIdToken(), so a row can carry a
// correct signature over a payload that is wrong in itself. Such a row can only be refused by the
// checks on the payload.
QString signJson(const QByteArray &json)
{
    return QString::fromLatin1(detail::signPayload(kSecret, json));
}

// Returns the permission bits alone, without the file type. A failing stat() gives 0, which equals
// none of the modes expected below, so a missing file fails the comparison.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

} // namespace

class TestIdToken : public QObject {
    Q_OBJECT

private slots:
    void issuedTokenVerifies()
    {
        const QString token = issueIdToken(kSecret, QStringLiteral("uid-1"), kIat, kExp);
        const auto claims = verifyIdToken(kSecret, token, kIat + 10, 0);
        QVERIFY(claims);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(*claims, (IdTokenClaims{QStringLiteral("uid-1"), kIat, kExp}));
        // Payload is readable JSON with exactly the agreed keys.
        const QByteArray head = token.section(QLatin1Char('.'), 0, 0).toLatin1();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
        // the payload was written in. An additional key would fail the comparison too.
        const QJsonObject obj = QJsonDocument::fromJson(QByteArray::fromBase64(head, QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(obj.keys(), (QStringList{"exp", "iat", "uid"}));
    }

    void validityWindow_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("skew");
        QTest::addColumn<bool>("valid");
        QTest::newRow("at issue") << kIat << qint64(0) << true;
        // The end of the window is exclusive: kExp - 1 passes and kExp does not. Skew moves that
        // end, so with 30 seconds kExp + 29 passes and kExp + 30 fails. At the start, skew admits
        // a token from 29 seconds ahead but not from 31.
        QTest::newRow("last second") << kExp - 1 << qint64(0) << true;
        QTest::newRow("at expiry") << kExp << qint64(0) << false;
        QTest::newRow("expired within skew") << kExp + 29 << qint64(30) << true;
        QTest::newRow("expired beyond skew") << kExp + 30 << qint64(30) << false;
        QTest::newRow("issued in the future") << kIat - 31 << qint64(30) << false;
        QTest::newRow("issued slightly ahead") << kIat - 29 << qint64(30) << true;
        QTest::newRow("negative skew counts as none") << kExp << qint64(-100) << false;
    }
    void validityWindow()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, skew);
        QFETCH(bool, valid);
        const QString token = issueIdToken(kSecret, QStringLiteral("u"), kIat, kExp);
        QCOMPARE(verifyIdToken(kSecret, token, now, skew).has_value(), valid);
    }

    void rejectsForgedAndMalformed_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("secret");
        const QString good = issueIdToken(kSecret, QStringLiteral("alice"), kIat, kExp);
        const QString mallory = issueIdToken(kSecret, QStringLiteral("mallory"), kIat, kExp);
        const QString head = good.section(QLatin1Char('.'), 0, 0);
        const QString mac = good.section(QLatin1Char('.'), 1, 1);
        QString flipped = mac;
        // Swaps in a character that is sure to differ. The fourth Base64 character lies inside a
        // full group of three bytes, so the decoded signature really changes; the last character
        // of an unpadded text may hold unused bits.
        flipped[3] = flipped[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

        QTest::newRow("wrong secret") << good << kOtherSecret;
        QTest::newRow("empty secret") << good << QByteArray();
        // Both halves are genuine, but they come from different tokens. This row passes
        // verification only if the signature is not tied to the payload.
        QTest::newRow("signature of another payload") << (mallory.section(QLatin1Char('.'), 0, 0) + '.' + mac) << kSecret;
        QTest::newRow("flipped signature") << (head + '.' + flipped) << kSecret;
        QTest::newRow("truncated signature") << (head + '.' + mac.left(20)) << kSecret;
        QTest::newRow("padded signature") << (good + "=") << kSecret;
        QTest::newRow("no signature") << head << kSecret;
        QTest::newRow("third part") << (good + ".x") << kSecret;
        QTest::newRow("empty") << QString() << kSecret;
        QTest::newRow("dot only") << QStringLiteral(".") << kSecret;
        QTest::newRow("not base64") << QStringLiteral("@@@.###") << kSecret;
        QTest::newRow("non-latin text") << (QStringLiteral("é") + good) << kSecret;
        QTest::newRow("huge") << QString(100000, QLatin1Char('A')) + '.' + mac << kSecret;
        // Correctly signed, but not a token of ours.
        QTest::newRow("not json") << signJson("uid=alice") << kSecret;
        QTest::newRow("json array") << signJson("[1,2]") << kSecret;
        // The times in this payload span the moment used for verification, so the missing uid is
        // what has to cause the refusal.
        QTest::newRow("no uid") << signJson(R"({"iat":1700000000,"exp":1700003600})") << kSecret;
        QTest::newRow("empty uid") << signJson(R"({"uid":"","iat":1700000000,"exp":1700003600})") << kSecret;
        QTest::newRow("uid not text") << signJson(R"({"uid":7,"iat":1700000000,"exp":1700003600})") << kSecret;
        QTest::newRow("iat as text") << signJson(R"({"uid":"a","iat":"1700000000","exp":1700003600})") << kSecret;
        QTest::newRow("fractional exp") << signJson(R"({"uid":"a","iat":1700000000,"exp":1700003600.5})") << kSecret;
        QTest::newRow("exp before iat") << signJson(R"({"uid":"a","iat":1700003600,"exp":1700000000})") << kSecret;
        QTest::newRow("exp far out of range") << signJson(R"({"uid":"a","iat":1700000000,"exp":1e300})") << kSecret;
    }
    void rejectsForgedAndMalformed()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, secret);
        // One second after issue with a minute of skew lies well inside the lifetime of the two
        // issued tokens, so their rows cannot be refused for being expired or early.
        QVERIFY(!verifyIdToken(secret, token, kIat + 1, 60));
    }

    void secretIsCreatedOnceOwnerOnly()
    {
        QTemporaryDir dir;
        // This folder does not exist yet, so the first call has to make it as well as the auth
        // folder and the key. The second call must read the same 32 bytes back.
        const QString backend = dir.filePath(QStringLiteral("backend"));
        const QByteArray first = loadOrCreateSigningSecret(backend);
        QCOMPARE(first.size(), 32);
        QVERIFY(first != QByteArray(32, '\0'));
        const QString keyFile = backend + QStringLiteral("/auth/signing.key");
        QCOMPARE(modeOf(keyFile), mode_t(0600));
        QCOMPARE(modeOf(backend + QStringLiteral("/auth")), mode_t(0700));
        QCOMPARE(loadOrCreateSigningSecret(backend), first);
        // No temporary files left beside the key.
        QCOMPARE(QDir(backend + QStringLiteral("/auth")).entryList(QDir::Files), QStringList{"signing.key"});
    }

    void looseKeyPermissionsAreTightened()
    {
        QTemporaryDir dir;
        const QByteArray secret = loadOrCreateSigningSecret(dir.path());
        const QString keyFile = dir.filePath(QStringLiteral("auth/signing.key"));
        // Opens the key to group and others. The next load must keep the secret, so that issued
        // tokens stay valid, and put the mode back to 0600.
        QVERIFY(::chmod(QFile::encodeName(keyFile).constData(), 0644) == 0);
        QCOMPARE(loadOrCreateSigningSecret(dir.path()), secret);
        QCOMPARE(modeOf(keyFile), mode_t(0600));
    }

    void racingProcessesAgreeOnOneSecret()
    {
        QTemporaryDir dir;
        QList<QFuture<QByteArray>> futures;
        // A pool of its own gives eight threads even where the global pool would have fewer. It is
        // declared last and so destroyed first, and its destructor waits for the running calls
        // before the directory under them is removed.
        QThreadPool pool;
        pool.setMaxThreadCount(8);
        for (int i = 0; i < 8; ++i)
            futures << QtConcurrent::run(&pool, [path = dir.path()] { return loadOrCreateSigningSecret(path); });
        const QByteArray first = futures.first().result();
        for (auto &f : futures)
            QCOMPARE(f.result(), first);
        QCOMPARE(loadOrCreateSigningSecret(dir.path()), first);
    }

    void unusableKeyFails_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The key has to be exactly 32 bytes. An empty file counts as a broken key and not as a
        // missing one, so it must not lead to a new secret.
        QTest::newRow("short") << QByteArray(16, 'x');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("long") << QByteArray(64, 'x');
    }
    void unusableKeyFails()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("auth")));
        QFile file(dir.filePath(QStringLiteral("auth/signing.key")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Replacing it silently would invalidate every token the server trusts.
        QVERIFY_THROWS_EXCEPTION(PlatformError, loadOrCreateSigningSecret(dir.path()));
        QFile check(file.fileName());
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), content);
    }

    // A regular file stands where the backend folder should be, so no auth folder can be made
    // beneath it and the call has to throw.
    void backendThatIsAFileFails()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("backend")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY_THROWS_EXCEPTION(PlatformError, loadOrCreateSigningSecret(file.fileName()));
    }
};

QTEST_GUILESS_MAIN(TestIdToken)
#include "tst_idtoken.moc"
