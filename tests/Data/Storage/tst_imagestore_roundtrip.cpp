// The HTTPS client against the real local object store on a loopback port:
// the whole life of an object, and the refusals the client must classify.
#include "Data/Storage/SupabaseImageStore.h"
#include "Support/Pictures.h"
#include "Support/FileTree.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/IdToken.h"
#include "Backend/DocumentDb/Store.h"

#include "StorageTestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace brelic;
using namespace brelic::testing;
using brelic::objectstore::ObjectStoreOptions;
using brelic::objectstore::ObjectStoreServer;

namespace {

// Given to the server and, by default, to each client; refusedCredentials passes altered keys to
// the client only.
const QByteArray kApiKey = "roundtrip-anon-key";
// The server's upload limit, 524288 bytes. It is small enough that even the largest sizeLimit row,
// 40 times as much, needs only 20 MiB.
constexpr qint64 kMaxObjectBytes = 512 * 1024;

QByteArray jpeg(QColor colour, int width = 64, int height = 48)
{
    // Callers pass different colours where a check must tell the bytes of one object from those of
    // another.
    return brelic::testing::encoded(brelic::testing::markedPicture({width, height}, colour), "JPEG", 90);
}

struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // Stays -1 when the answer has no Content-Length, so that 0 still means a body declared empty.
    qint64 contentLength = -1;
    QByteArray cacheControl;
};

// What an image view does with a stored signed URL: a plain GET, no headers.
Fetched plainGet(const QString &url)
{
    // A new manager for each call brings no cookies or open connections from earlier requests, so
    // the URL alone has to be enough.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // A redirect would show up as its own 3xx status instead of being followed unnoticed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The reply is asked first because the spy waits only for a new signal and would time out on
    // one already sent. qFatal is used since QVERIFY returns without a value and does not fit a
    // function that returns one.
    if (!reply->isFinished() && !finished.wait(20000))
        qFatal("plain GET did not finish");
    Fetched out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.contentType = reply->rawHeader("Content-Type");
    out.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).isValid()
        ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
        : -1;
    out.cacheControl = reply->rawHeader("Cache-Control");
    delete reply;
    return out;
}

} // namespace

// One server and one backend folder serve all the tests here, so each test removes the objects it
// managed to store. The user u1 is a member of the rolls g1 and g2, while u2 belongs to neither.
class TestImageStoreRoundtrip : public QObject {
    Q_OBJECT

    QTemporaryDir m_backend;
    // The server is never handed this value; it is given only the folder the secret was loaded
    // from, and both sides must end up with the same one.
    QByteArray m_secret;
    // The clock for the server as well as for new tokens. It is set once and then stands still, so
    // token ages are exact however slowly the tests run; it is atomic because the server reads it
    // through a callback.
    std::atomic<qint64> m_now{0};
    std::unique_ptr<ObjectStoreServer> m_server;

    // Expiry counts from the shifted issue time: issuedAgo 3700 with lifetime 3600 gives a token
    // that ran out 100 seconds ago, and a negative issuedAgo puts the issue time in the future. An
    // empty secret selects m_secret, so it cannot be used to sign with an empty key.
    QString token(const QString &uid, qint64 issuedAgo = 0, qint64 lifetime = auth::kIdTokenLifetimeSeconds,
                  const QByteArray &secret = {})
    {
        const qint64 iat = m_now - issuedAgo;
        return auth::issueIdToken(secret.isEmpty() ? m_secret : secret, uid, iat, iat + lifetime);
    }

    // The uid is merely what the token source reports and is not read from idToken, so a test that
    // acts as another user has to pass both.
    std::unique_ptr<SupabaseImageStore> storeFor(const QString &idToken, const QByteArray &key = kApiKey,
                                                 const QString &bucket = QStringLiteral("quor"),
                                                 const QString &uid = QStringLiteral("u1"))
    {
        auto auth = std::make_shared<TestTokenSource>();
        auth->uid = uid;
        auth->token = idToken;
        // The base URL is given a trailing slash on purpose: the prefix check in objectLifecycle
        // has a single slash there, so the client must not double it.
        return std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{m_server->baseUrl() + QLatin1Char('/'), QString::fromLatin1(key), bucket}, auth);
    }

    // Lets a test look for an object on disk under its path, without going through the client
    // under test.
    QString bucketFolder() const { return ObjectStoreServer::objectRoot(m_backend.path()) + QStringLiteral("/buckets/quor"); }

    // Covers the whole backend folder and not just the bucket, so a file written beside the bucket
    // is noticed too.
    QStringList backendFiles() const { return testing::filesUnder(m_backend.path()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.isValid());
        m_now = QDateTime::currentSecsSinceEpoch();
        // Must come before the server is built, so that the secret is already in the folder the
        // server is pointed at.
        m_secret = auth::loadOrCreateSigningSecret(m_backend.path());
        ObjectStoreOptions options;
        options.backendDir = m_backend.path();
        options.apiKey = kApiKey;
        options.maxObjectBytes = kMaxObjectBytes;
        options.nowSeconds = [this] { return m_now.load(); };
        m_server = std::make_unique<ObjectStoreServer>(options);
        m_server->start();
        QVERIFY(m_server->port() > 0);
        // Roll objects are for members only.
        docdb::Store documents(m_backend.path(), docdb::StoreOptions{});
        // Writes groups/g1/members/u1 and groups/g2/members/u1. Without these documents the
        // uploads of u1 to the two rolls would be refused, and u2 is left out so that it can play
        // the outsider.
        for (const char *gid : {"g1", "g2"})
            documents.commit({{docdb::Write::Kind::Set, docdb::document(QStringLiteral("groups/%1/members/u1").arg(QLatin1String(gid))),
                               {{QStringLiteral("role"), "ADMIN"}}}});
    }

    // The server's clock callback captures this, and its files lie in m_backend, so it is stopped
    // while both still exist.
    void cleanupTestCase() { m_server.reset(); }

    void objectLifecycle()
    {
        auto store = storeFor(token(QStringLiteral("u1")));
        const QString path = QStringLiteral("groups/g1/full/p1.jpg");
        const QByteArray first = jpeg(Qt::red);

        QList<double> progress;
        // Guards progress, whichever thread the upload calls back on.
        std::mutex lock;
        const auto uploaded = run(store->upload(path, first, [&](double f) {
            std::lock_guard guard(lock);
            progress.append(f);
        }));
        QCOMPARE(describe(uploaded), QStringLiteral("ok"));
        const QString prefix = m_server->baseUrl() + QStringLiteral("/storage/v1/object/sign/quor/") + path + QStringLiteral("?token=");
        // Only the part up to the token is compared, since the token itself is not known in
        // advance.
        QVERIFY2(uploaded.value->startsWith(prefix), qPrintable(*uploaded.value));
        {
            std::lock_guard guard(lock);
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last(), 1.0);
        }

        // The signed URL serves the bytes to a client without credentials.
        Fetched viewed = plainGet(*uploaded.value);
        QCOMPARE(viewed.status, 200);
        QCOMPARE(viewed.body, first);
        QCOMPARE(viewed.contentType, QByteArray("image/jpeg"));
        QCOMPARE(viewed.contentLength, qint64(first.size()));
        QVERIFY(!viewed.cacheControl.isEmpty());

        // Leading and doubled "/" address the same object.
        const auto downloaded = run(store->download(QStringLiteral("//groups//g1/full/p1.jpg"), first.size()));
        QCOMPARE(describe(downloaded), QStringLiteral("ok"));
        QCOMPARE(*downloaded.value, first);
        // The limit is inclusive: a download allowed exactly first.size() bytes passed above, and
        // one byte less is refused.
        QCOMPARE(describe(run(store->download(path, first.size() - 1))), QStringLiteral("tooLarge"));

        // Upsert replaces the object; the old signed URL shows the new bytes.
        const QByteArray second = jpeg(Qt::blue, 80, 60);
        // The leading slash must not make a second object: the signed URL still has to start with
        // the same prefix, and the old path must return the new bytes.
        const auto replaced = run(store->upload(QStringLiteral("/") + path, second));
        QCOMPARE(describe(replaced), QStringLiteral("ok"));
        QVERIFY(replaced.value->startsWith(prefix));
        // 1 << 20 is 1 MiB, twice what the server accepts for an object, so the download limit
        // plays no part here.
        QCOMPARE(*run(store->download(path, 1 << 20)).value, second);
        QCOMPARE(plainGet(*uploaded.value).body, second);

        QCOMPARE(describe(run(store->remove(path))), QStringLiteral("ok"));
        QCOMPARE(describe(run(store->download(path, 1 << 20))), QStringLiteral("notFound"));
        // Deleting what is already gone counts as done.
        QCOMPARE(describe(run(store->remove(path))), QStringLiteral("ok"));
        QCOMPARE(describe(run(store->remove(QStringLiteral("groups/g1/full/never.jpg")))), QStringLiteral("ok"));
        const Fetched gone = plainGet(*replaced.value);
        // A missing object behind a signed URL comes back as HTTP 400, with the 404 only in the
        // JSON body, so the status alone does not tell what went wrong.
        QCOMPARE(gone.status, 400);
        QVERIFY(gone.body.contains("\"statusCode\":\"404\""));
        QVERIFY(!QFileInfo::exists(bucketFolder() + QLatin1Char('/') + path));
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("at the limit") << kMaxObjectBytes << "ok";
        QTest::newRow("one over") << kMaxObjectBytes + 1 << "tooLarge";
        // The rows come to 524288, 524289, 2097152 and 20971520 bytes; the first two pin the limit
        // down to the byte.
        QTest::newRow("far over") << 4 * kMaxObjectBytes << "tooLarge";
        // The answer must reach a client that is still sending.
        QTest::newRow("far, far over") << 40 * kMaxObjectBytes << "tooLarge";
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        auto store = storeFor(token(QStringLiteral("u1")));
        const QString path = QStringLiteral("groups/g1/full/big.jpg");
        // Filler bytes will do, because the case at the limit shows that the upload does not need
        // a real picture.
        const auto outcome = run(store->upload(path, QByteArray(size, 'j')));
        QCOMPARE(describe(outcome), expected);
        if (expected == QLatin1String("tooLarge")) {
            // describe() returns a kind name only for an ImageStoreError, so the optional is known
            // to hold a value here.
            const auto error = storeErrorOf(outcome.error);
            QVERIFY(error->message->contains(QLatin1String("exceeded")));
            QVERIFY(!QFileInfo::exists(bucketFolder() + QLatin1Char('/') + path));
        } else {
            // Clears the shared folder; in the other rows nothing was stored.
            QCOMPARE(describe(run(store->remove(path))), QStringLiteral("ok"));
        }
    }

    // Credentials the server must refuse, each for every operation.
    void refusedCredentials_data()
    {
        QTest::addColumn<QString>("idToken");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("expected");
        const QString good = token(QStringLiteral("u1"));
        QString tampered = good;
        // Picks B where the character is already A, so the result differs from the good token
        // whatever stood there.
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("valid") << good << kApiKey << "ok";
        QTest::newRow("wrong key") << good << QByteArray("not-the-key") << "notAuthenticated";
        // Catches a key check that compares only the leading characters.
        QTest::newRow("key with a suffix") << good << kApiKey + "x" << "notAuthenticated";
        QTest::newRow("forged: other secret") << token(QStringLiteral("u1"), 0, 3600, QByteArray(32, 'f')) << kApiKey << "notAuthenticated";
        QTest::newRow("forged: tampered signature") << tampered << kApiKey << "notAuthenticated";
        QTest::newRow("not a token") << QStringLiteral("garbage") << kApiKey << "notAuthenticated";
        QTest::newRow("expired long ago") << token(QStringLiteral("u1"), 7200, 3600) << kApiKey << "notAuthenticated";
        // This token ran out 100 seconds ago and the next one 5 seconds ago. The tolerance must
        // therefore lie somewhere between the two; the test does not fix its exact size.
        QTest::newRow("expired beyond the skew") << token(QStringLiteral("u1"), 3700, 3600) << kApiKey << "notAuthenticated";
        QTest::newRow("expired within the skew") << token(QStringLiteral("u1"), 3605, 3600) << kApiKey << "ok";
        QTest::newRow("issued in the future") << token(QStringLiteral("u1"), -600, 3600) << kApiKey << "notAuthenticated";
    }
    void refusedCredentials()
    {
        QFETCH(QString, idToken);
        QFETCH(QByteArray, key);
        QFETCH(QString, expected);
        // The object is stored with good credentials first, so a refused download cannot be
        // confused with a missing object.
        auto owner = storeFor(token(QStringLiteral("u1")));
        const QString path = QStringLiteral("groups/g2/full/keep.jpg");
        const QByteArray bytes = jpeg(Qt::green);
        QCOMPARE(describe(run(owner->upload(path, bytes))), QStringLiteral("ok"));

        auto store = storeFor(idToken, key);
        QCOMPARE(describe(run(store->download(path, 1 << 20))), expected);
        QCOMPARE(describe(run(store->upload(QStringLiteral("groups/g2/full/new.jpg"), bytes))), expected);
        // Removal comes last because in the accepted rows it really deletes the object that the
        // download needs.
        QCOMPARE(describe(run(store->remove(path))), expected);
        // A refused delete leaves the object in place.
        QCOMPARE(QFileInfo::exists(bucketFolder() + QLatin1Char('/') + path), expected != QLatin1String("ok"));
        // Which of the two objects is left depends on the row. Removing a missing object succeeds,
        // so both calls can be made without asking.
        run(owner->remove(QStringLiteral("groups/g2/full/new.jpg")));
        run(owner->remove(path));
    }

    // Paths that would leave the bucket's folder or do not name a file. "."
    // and ".." segments are refused by the client (an HTTP client resolves
    // them, so they would address something else); the server refuses the
    // rest after decoding.
    void refusedPaths_data()
    {
        QTest::addColumn<QString>("path");
        // True where the request must reach the server, in which case the message has to carry its
        // HTTP 400; for the other rows only the error kind is checked.
        QTest::addColumn<bool>("byServer");
        QTest::newRow("dot-dot") << QStringLiteral("../../auth/signing.key") << false;
        QTest::newRow("dot-dot inside") << QStringLiteral("groups/../../../outside.jpg") << false;
        QTest::newRow("dot") << QStringLiteral("groups/./x.jpg") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\..\\outside.jpg") << true;
        QTest::newRow("NUL") << QStringLiteral("groups/a") + QChar(0) + QStringLiteral(".jpg") << true;
        // The dot ends the hex escape; a hex digit in its place would be read as part of the
        // character code.
        QTest::newRow("control character") << QStringLiteral("groups/a\x01.jpg") << true;
        QTest::newRow("line break") << QStringLiteral("groups/a\n.jpg") << true;
        QTest::newRow("over-long segment") << QStringLiteral("groups/") + QString(300, QLatin1Char('a')) << true;
        // 120 times 11 characters plus 5 make 1325, while each segment stays short, so only the
        // length of the whole key can be the reason for the refusal.
        QTest::newRow("over-long key") << QString(QStringLiteral("abcdefghij/")).repeated(120) + QStringLiteral("x.jpg") << true;
    }
    void refusedPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, byServer);
        // Taken before the first request, so the last check can show that none of the three
        // operations added or removed a file.
        const QStringList before = backendFiles();
        auto store = storeFor(token(QStringLiteral("u1")));
        const auto uploaded = run(store->upload(path, jpeg(Qt::yellow)));
        QVERIFY2(uploaded.error, "a path outside the rules was stored");
        const auto error = storeErrorOf(uploaded.error);
        QVERIFY2(error, qPrintable(describe(uploaded)));
        QCOMPARE(error->kind, ImageStoreError::Kind::other);
        if (byServer)
            QVERIFY2(error->message->startsWith(QLatin1String("Supabase upload failed: HTTP 400 ")), qPrintable(*error->message));
        QCOMPARE(describe(run(store->download(path, 1 << 20))), QStringLiteral("other"));
        // A refused path must not pass as already gone, although removing a missing object counts
        // as done.
        QCOMPARE(describe(run(store->remove(path))), QStringLiteral("other"));
        QCOMPARE(backendFiles(), before);
    }

    // The client sees the store's access rules as the kinds the app acts on:
    // outside a roll, its objects are not authorised, found or not.
    void accessFollowsTheRules()
    {
        auto member = storeFor(token(QStringLiteral("u1")));
        // Both the token and the reported uid are u2; the key and the bucket are the valid ones,
        // so only the access rules can cause a refusal.
        auto outsider = storeFor(token(QStringLiteral("u2")), kApiKey, QStringLiteral("quor"), QStringLiteral("u2"));
        const QString photo = QStringLiteral("groups/g1/full/members-only.jpg");
        const QByteArray bytes = jpeg(Qt::darkCyan);
        QCOMPARE(describe(run(member->upload(photo, bytes))), QStringLiteral("ok"));

        QCOMPARE(describe(run(outsider->download(photo, 1 << 20))), QStringLiteral("notAuthorized"));
        QCOMPARE(describe(run(outsider->download(QStringLiteral("groups/g1/full/none.jpg"), 1 << 20))), QStringLiteral("notAuthorized"));
        QCOMPARE(describe(run(outsider->upload(photo, jpeg(Qt::black)))), QStringLiteral("notAuthorized"));
        QCOMPARE(describe(run(outsider->remove(photo))), QStringLiteral("notAuthorized"));
        // After the refused upload and the refused removal the member must still get the original
        // bytes.
        QCOMPARE(*run(member->download(photo, 1 << 20)).value, bytes);

        // Avatars: everyone reads them, only their owner writes them.
        const QString avatar = QStringLiteral("avatars/u1.jpg");
        // The file name decides who the owner is: u1 may write avatars/u1.jpg, while u2 is refused
        // there but may write avatars/u2.jpg.
        const auto signedAvatar = run(member->upload(avatar, bytes));
        QCOMPARE(describe(signedAvatar), QStringLiteral("ok"));
        QCOMPARE(*run(outsider->download(avatar, 1 << 20)).value, bytes);
        QCOMPARE(describe(run(outsider->upload(avatar, jpeg(Qt::black)))), QStringLiteral("notAuthorized"));
        QCOMPARE(describe(run(outsider->remove(avatar))), QStringLiteral("notAuthorized"));
        QCOMPARE(describe(run(outsider->upload(QStringLiteral("avatars/u2.jpg"), bytes))), QStringLiteral("ok"));
        // A signed URL needs no token at all.
        QCOMPARE(plainGet(*signedAvatar.value).body, bytes);

        // Each object is removed by a user who may write it, since the outsider's attempts above
        // were refused.
        run(member->remove(photo));
        run(member->remove(avatar));
        run(outsider->remove(QStringLiteral("avatars/u2.jpg")));
    }

    void unknownBucket()
    {
        // Token and key are valid and only the bucket differs, so notFound comes from the bucket.
        // The upload must report it as well, rather than create the bucket.
        auto store = storeFor(token(QStringLiteral("u1")), kApiKey, QStringLiteral("other-bucket"));
        QCOMPARE(describe(run(store->upload(QStringLiteral("a.jpg"), jpeg(Qt::red)))), QStringLiteral("notFound"));
        QCOMPARE(describe(run(store->download(QStringLiteral("a.jpg"), 100))), QStringLiteral("notFound"));
    }
};

// The nested event loops in run() and plainGet() need an application object, and a
// QCoreApplication is enough for that.
QTEST_GUILESS_MAIN(TestImageStoreRoundtrip)
#include "tst_imagestore_roundtrip.moc"
