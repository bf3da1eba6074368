// The local object store as its clients meet it on the wire: exact request
// targets (including encodings the app's client never sends), signed URLs,
// the saved port and the start script.
#include "ObjectKeys.h"
#include "Support/FileTree.h"
#include "ObjectStoreServer.h"
#include "Platform/Auth/IdToken.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>

using namespace brelic;
using namespace brelic::objectstore;

namespace {

const QByteArray kApiKey = "server-test-key";

struct Raw {
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    QString statusCode() const
    {
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("statusCode")).toString();
    }
};

// One request with exactly this target, read until the server closes.
Raw rawRequest(int port, const QByteArray &method, const QByteArray &target,
               const QList<QByteArray> &headers, const QByteArray &body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(10000))
        qFatal("cannot connect to the object store");
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const QByteArray &header : headers)
        request += header + "\r\n";
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket.write(request);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    answer += socket.readAll();

    Raw raw;
    const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = answer.left(headerEnd).split('\n');
    raw.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            raw.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    raw.body = answer.mid(headerEnd + 4);
    return raw;
}

} // namespace

class TestObjectStoreServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_backend;
    QByteArray m_secret;
    std::atomic<qint64> m_now{0};
    std::unique_ptr<ObjectStoreServer> m_server;

    QList<QByteArray> authorised(const QString &uid = QStringLiteral("u1")) const
    {
        const QString token = auth::issueIdToken(m_secret, uid, m_now, m_now + 3600);
        return {"apikey: " + kApiKey, "Authorization: Bearer " + token.toLatin1()};
    }

    Raw put(const QByteArray &target, const QByteArray &bytes, bool upsert = true)
    {
        QList<QByteArray> headers = authorised();
        headers << "Content-Type: image/jpeg";
        if (upsert)
            headers << "x-upsert: true";
        return rawRequest(m_server->port(), "POST", "/storage/v1/object/quor/" + target, headers, bytes);
    }

    // The signed path and query the server hands out for an object.
    QByteArray sign(const QByteArray &key, qint64 seconds)
    {
        const Raw raw = rawRequest(m_server->port(), "POST", "/storage/v1/object/sign/quor/" + key,
                                   authorised() << "Content-Type: application/json",
                                   "{\"expiresIn\":" + QByteArray::number(seconds) + "}");
        if (raw.status != 200)
            return {};
        return "/storage/v1" + QJsonDocument::fromJson(raw.body).object().value(QStringLiteral("signedURL")).toString().toLatin1();
    }

    QStringList backendFiles() const { return testing::filesUnder(m_backend.path()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.isValid());
        m_now = QDateTime::currentSecsSinceEpoch();
        m_secret = auth::loadOrCreateSigningSecret(m_backend.path());
        ObjectStoreOptions options;
        options.backendDir = m_backend.path();
        options.apiKey = kApiKey;
        options.nowSeconds = [this] { return m_now.load(); };
        m_server = std::make_unique<ObjectStoreServer>(options);
        m_server->start();
    }

    void cleanupTestCase() { m_server.reset(); }

    void parseAddress_data()
    {
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<QString>("bucket"); // empty: refused
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << QByteArray("quor/groups/g/full/p.jpg") << "quor" << "groups/g/full/p.jpg";
        QTest::newRow("empty segments") << QByteArray("/quor//avatars///u.jpg") << "quor" << "avatars/u.jpg";
        QTest::newRow("unicode and spaces") << QByteArray("quor/a b/é.jpg") << "quor" << "a b/é.jpg";
        QTest::newRow("dots inside a name") << QByteArray("quor/a..b/...jpg") << "quor" << "a..b/...jpg";
        QTest::newRow("no key") << QByteArray("quor/") << "" << "";
        QTest::newRow("dot-dot") << QByteArray("quor/a/../../x") << "" << "";
        QTest::newRow("dot") << QByteArray("quor/./x") << "" << "";
        QTest::newRow("dot-dot bucket") << QByteArray("../x") << "" << "";
        QTest::newRow("backslash") << QByteArray("quor/..\\x") << "" << "";
        QTest::newRow("NUL") << QByteArray("quor/a\0b", 8) << "" << "";
        QTest::newRow("DEL") << QByteArray("quor/a\x7f") << "" << "";
        QTest::newRow("C1 control") << QByteArray("quor/a\xc2\x85") << "" << "";
        QTest::newRow("bad UTF-8") << QByteArray("quor/a\xff.jpg") << "" << "";
        QTest::newRow("long segment") << "quor/" + QByteArray(256, 'a') << "" << "";
        QTest::newRow("long key") << "quor/" + QByteArray("aaaaaaaaa/").repeated(103) << "" << "";
        QTest::newRow("longest key") << "quor/" + QByteArray("aaaaaaaaa/").repeated(102) + "aaaa" << "quor"
                                     << QString::fromLatin1(QByteArray("aaaaaaaaa/").repeated(102) + "aaaa");
    }
    void parseAddress()
    {
        QFETCH(QByteArray, decoded);
        QFETCH(QString, bucket);
        QFETCH(QString, key);
        const auto address = objectstore::parseAddress(decoded.toStdString());
        if (bucket.isEmpty()) {
            QVERIFY(!address);
        } else {
            QVERIFY(address);
            QCOMPARE(address->bucket, bucket);
            QCOMPARE(address->key, key);
        }
    }

    // Targets as they arrive on the wire, encodings included. Nothing may be
    // read or written outside the bucket's folder.
    void traversalOnTheWire_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusCode");
        const QByteArray a = "/storage/v1/object/authenticated/quor/";
        QTest::newRow("GET dot-dot") << QByteArray("GET") << a + "../../auth/signing.key" << 400 << "400";
        QTest::newRow("GET encoded dot-dot") << QByteArray("GET") << a + "%2e%2e/%2E%2E/auth/signing.key" << 400 << "400";
        QTest::newRow("GET encoded slashes") << QByteArray("GET") << a + "..%2f..%2fauth%2fsigning.key" << 400 << "400";
        QTest::newRow("GET encoded backslashes") << QByteArray("GET") << a + "..%5c..%5cauth%5csigning.key" << 400 << "400";
        QTest::newRow("GET encoded NUL") << QByteArray("GET") << a + "a%00.jpg" << 400 << "400";
        QTest::newRow("GET encoded line break") << QByteArray("GET") << a + "a%0a.jpg" << 400 << "400";
        QTest::newRow("GET other bucket via dot-dot") << QByteArray("GET") << QByteArray("/storage/v1/object/authenticated/quor/../x/y.jpg") << 400 << "400";
        QTest::newRow("POST encoded dot-dot") << QByteArray("POST") << QByteArray("/storage/v1/object/quor/%2e%2e/%2e%2e/evil.jpg") << 400 << "400";
        QTest::newRow("POST absolute-looking") << QByteArray("POST") << QByteArray("/storage/v1/object/quor/%2ftmp%2fevil.jpg") << 200 << "";
        QTest::newRow("DELETE encoded dot-dot") << QByteArray("DELETE") << QByteArray("/storage/v1/object/quor/%2e%2e/%2e%2e/auth/signing.key") << 400 << "400";
        QTest::newRow("unknown bucket") << QByteArray("GET") << QByteArray("/storage/v1/object/authenticated/nope/a.jpg") << 400 << "404";
    }
    void traversalOnTheWire()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QString, statusCode);
        const QStringList before = backendFiles();
        const Raw raw = rawRequest(m_server->port(), method, target, authorised(), method == "POST" ? "JPEG" : "");
        QCOMPARE(raw.status, status);
        QCOMPARE(raw.statusCode(), statusCode);
        QVERIFY(!raw.body.contains(m_secret));
        QStringList after = backendFiles();
        if (status == 200) {
            // Stored inside the bucket under the decoded key, nowhere else.
            QVERIFY(after.removeOne(QStringLiteral("objectstore/buckets/quor/tmp/evil.jpg")));
            QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.jpg")));
        }
        QCOMPARE(after, before);
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusCode");
        const QByteArray good = "/storage/v1/object/authenticated/quor/a.jpg";
        const QByteArray bearer = "Authorization: Bearer " + auth::issueIdToken(m_secret, QStringLiteral("u1"), m_now, m_now + 60).toLatin1();
        QTest::newRow("no key, bad path") << QList<QByteArray>{bearer} << QByteArray("/storage/v1/object/authenticated/quor/..") << 401 << "401";
        QTest::newRow("wrong key") << QList<QByteArray>{"apikey: x", bearer} << good << 401 << "401";
        QTest::newRow("no bearer") << QList<QByteArray>{"apikey: " + kApiKey} << good << 401 << "401";
        QTest::newRow("not bearer scheme") << QList<QByteArray>{"apikey: " + kApiKey, "Authorization: Basic dTE6cA=="} << good << 401 << "401";
        QTest::newRow("bad bucket before bad key") << QList<QByteArray>{"apikey: " + kApiKey, bearer} << QByteArray("/storage/v1/object/authenticated/nope/..") << 400 << "404";
        QTest::newRow("missing object") << QList<QByteArray>{"apikey: " + kApiKey, bearer} << good << 400 << "404";
    }
    void checksInOrder()
    {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QString, statusCode);
        const Raw raw = rawRequest(m_server->port(), "GET", target, headers);
        QCOMPARE(raw.status, status);
        QCOMPARE(raw.statusCode(), statusCode);
    }

    void uploadWithoutUpsertKeepsTheFirst()
    {
        QCOMPARE(put("dup/a.jpg", "first", false).status, 200);
        const Raw again = put("dup/a.jpg", "second", false);
        QCOMPARE(again.status, 400);
        QCOMPARE(again.statusCode(), QStringLiteral("409"));
        QCOMPARE(put("dup/a.jpg", "third").status, 200);
        const Raw got = rawRequest(m_server->port(), "GET", "/storage/v1/object/authenticated/quor/dup/a.jpg", authorised());
        QCOMPARE(got.body, QByteArray("third"));
        QCOMPARE(got.headers.value("cache-control"), QByteArray("no-store"));
    }

    void signedUrls()
    {
        const QByteArray jpegBytes = "\xFF\xD8\xFF\xE0 pretend jpeg";
        QCOMPARE(put("signed/a.jpg", jpegBytes).status, 200);
        QCOMPARE(put("signed/b.jpg", "other").status, 200);
        const QByteArray url = sign("signed/a.jpg", 100);
        QVERIFY(url.startsWith("/storage/v1/object/sign/quor/signed/a.jpg?token="));

        const Raw ok = rawRequest(m_server->port(), "GET", url, {});
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.body, jpegBytes);
        QCOMPARE(ok.headers.value("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(ok.headers.value("content-length"), QByteArray::number(jpegBytes.size()));
        QVERIFY(!ok.headers.value("cache-control").isEmpty());

        const QByteArray token = url.mid(url.indexOf("token=") + 6);
        QByteArray flipped = token;
        flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
        const QList<QByteArray> refused = {
            "/storage/v1/object/sign/quor/signed/b.jpg?token=" + token, // another object
            "/storage/v1/object/sign/quor/signed/a.jpg?token=" + flipped,
            "/storage/v1/object/sign/quor/signed/a.jpg?token=" + token.left(token.size() - 1),
            "/storage/v1/object/sign/quor/signed/a.jpg",
        };
        for (const QByteArray &target : refused) {
            const Raw raw = rawRequest(m_server->port(), "GET", target, {});
            QCOMPARE(raw.status, 400);
            QVERIFY2(!raw.body.contains("pretend"), target.constData());
        }

        // Valid through its last second, refused after it.
        const qint64 start = m_now;
        m_now = start + 100;
        QCOMPARE(rawRequest(m_server->port(), "GET", url, {}).status, 200);
        m_now = start + 101;
        QCOMPARE(rawRequest(m_server->port(), "GET", url, {}).status, 400);
        m_now = start;

        // The ten-year lifetime the app asks for.
        QVERIFY(!sign("signed/a.jpg", 315360000).isEmpty());
        QVERIFY(sign("signed/a.jpg", 0).isEmpty());
        QVERIFY(sign("signed/missing.jpg", 100).isEmpty());
    }

    void portIsKeptPerBackendFolder()
    {
        QTemporaryDir folder;
        ObjectStoreOptions options;
        options.backendDir = folder.path();
        options.apiKey = kApiKey;
        int first = 0;
        {
            ObjectStoreServer server(options);
            server.start();
            first = server.port();
        }
        QFile saved(ObjectStoreServer::portFilePath(folder.path()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().trimmed().toInt(), first);
        ObjectStoreServer again(options);
        again.start();
        QCOMPARE(again.port(), first);
        // The port is in use now: a second server of the folder refuses to
        // start rather than move the signed URLs to another port.
        ObjectStoreServer third(options);
        QVERIFY_THROWS_EXCEPTION(ObjectStoreError, third.start());
    }

    // The start script starts one server per backend folder and reuses it.
    void startScriptIsIdempotent()
    {
        QTemporaryDir folder;
        auto runScript = [&] {
            QProcess script;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("BRELIC_OBJECTSTORE_BIN"), QStringLiteral(BRELIC_OBJECTSTORE_BIN));
            script.setProcessEnvironment(env);
            script.start(QStringLiteral(BRELIC_OBJECTSTORE_SCRIPT), {folder.path()});
            if (!script.waitForFinished(30000))
                qFatal("scripts/objectstore did not finish");
            return std::make_pair(script.exitCode(), QString::fromLatin1(script.readAllStandardOutput()).trimmed());
        };
        const auto first = runScript();
        const QString pidFile = ObjectStoreServer::objectRoot(folder.path()) + QStringLiteral("/pid");
        QFile pid(pidFile);
        const auto stop = qScopeGuard([&pid] {
            if (pid.open(QIODevice::ReadOnly)) {
                const qint64 id = pid.readAll().trimmed().toLongLong();
                if (id > 1)
                    ::kill(pid_t(id), SIGTERM);
            }
        });
        QCOMPARE(first.first, 0);
        QVERIFY2(first.second.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(first.second));
        const auto second = runScript();
        QCOMPARE(second.first, 0);
        QCOMPARE(second.second, first.second);
        QFile key(ObjectStoreServer::objectRoot(folder.path()) + QStringLiteral("/anon-key"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        QVERIFY(key.permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(key.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
        const int port = first.second.section(QLatin1Char(':'), -1).toInt();
        const Raw raw = rawRequest(port, "GET", "/storage/v1/object/authenticated/quor/a.jpg",
                                   {"apikey: " + key.readAll().trimmed()});
        QCOMPARE(raw.status, 401); // the key was accepted; the token is what is missing
    }
};

QTEST_GUILESS_MAIN(TestObjectStoreServer)
#include "tst_objectstoreserver.moc"
