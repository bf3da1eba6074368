// The local object store as its clients meet it on the wire: exact request
// targets (including encodings the app's client never sends), access rules,
// keys nested in keys, message framing, ranges, slow clients, signed URLs,
// the saved port and the start script.
#include "AccessRules.h"
#include "LoopbackClient.h"
#include "ObjectKeys.h"
#include "PeerAddress.h"
#include "Support/FileTree.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/IdToken.h"
#include "Backend/DocumentDb/Store.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <QElapsedTimer>

#include <atomic>
#include <csignal>

using namespace brelic;
using namespace brelic::objectstore;
using brelic::testing::connectFrom;

namespace {

// Sends hand-written HTTP bytes over plain sockets to an object store running in this process,
// then checks the answer, the files on disk and sometimes both. Requests pass from the class
// helpers through rawRequest and exactRequest to exchange, and parseAnswer turns the reply into a
// Raw. Most tests share one server, backend folder, signing secret and adjustable clock, with u1
// in g1 and u2 in g2, so keys and memberships left by one test are there for the next. Tests that
// need other limits, a locked database or a restart build their own server on a temporary folder.
const QByteArray kApiKey = "server-test-key";

// One parsed answer. A status of 0 means that no complete head arrived, so it never equals an
// expected code. A header sent twice keeps its last value, because insert replaces.
struct Raw {
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    // Reads the code inside the JSON error body, which can differ from the status line: a missing
    // object is 400 on the wire and "404" here. A body that is not a JSON object, such as image
    // bytes, gives an empty string, so tables use "" for success.
    QString statusCode() const
    {
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("statusCode")).toString();
    }
};

// Declared ahead because exchange needs it before its definition.
Raw parseAnswer(const QByteArray &answer);

// Sends these bytes and reads until the server closes.
Raw exchange(int port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(10000))
        qFatal("cannot connect to the object store");
    // The whole request goes out in one write, then the loop below reads until the connection
    // ends. A request must therefore ask for the close or provoke one; otherwise this waits 20
    // seconds after the last bytes and returns what it has.
    socket.write(bytes);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    // Bytes that arrive together with the close stay buffered while the state already reads as
    // disconnected, so the loop can end before taking them.
    answer += socket.readAll();
    return parseAnswer(answer);
}

// One request with exactly this target and headers, no length added.
Raw exactRequest(int port, const QByteArray &method, const QByteArray &target,
                 const QList<QByteArray> &headers, const QByteArray &body = {})
{
    // The close header is what lets exchange finish without running into its time-out. Headers are
    // joined as given, so an entry that contains a line break becomes two header lines; the range
    // tests use this to send a second Range header.
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const QByteArray &header : headers)
        request += header + "\r\n";
    return exchange(port, request + "\r\n" + body);
}

// One request with exactly this target, its length added where it has a body.
Raw rawRequest(int port, const QByteArray &method, const QByteArray &target,
               QList<QByteArray> headers, const QByteArray &body = {})
{
    // A POST gets a length even when it is empty, as "Content-Length: 0", while a GET without a
    // body gets none. The body "JPEG" gives "Content-Length: 4". Callers that supply their own
    // framing headers must use exactRequest, or the length would appear twice.
    if (!body.isEmpty() || method == "POST")
        headers << "Content-Length: " + QByteArray::number(body.size());
    return exactRequest(port, method, target, headers, body);
}

// Splits an answer at its first blank line into head and body. The body is kept as received, with
// no decoding of chunks and no check against the announced length, so tests that care about the
// length compare that header themselves.
Raw parseAnswer(const QByteArray &answer)
{
    Raw raw;
    // Without a blank line this is -1 and left() returns nothing, which leaves status 0, no
    // headers and an empty body instead of a half-read head.
    const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = answer.left(headerEnd).split('\n');
    // "HTTP/1.1 206 Partial Content" split at spaces has "206" in second place. The value() calls
    // give empty defaults for a malformed first line, and those convert to 0.
    raw.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped. The split was at line feeds alone, so
        // trimming also removes the carriage return: "Content-Range: bytes 0-3/10\r" is stored as
        // "content-range" with the value "bytes 0-3/10".
        if (colon > 0)
            raw.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    raw.body = headerEnd < 0 ? QByteArray() : answer.mid(headerEnd + 4);
    return raw;
}

// Writes one byte at a time until the server closes the connection or
// limitMs pass; true when the server closed it. What it answered is
// appended to `answer`.
bool trickleUntilClosed(QTcpSocket &socket, const QByteArray &bytes, int limitMs, QByteArray *answer = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // Once this reaches the end of the bytes nothing more is written, but the loop keeps waiting.
    // A client that has sent everything it has is thus still watched until the server closes or
    // the limit passes.
    qsizetype next = 0;
    while (timer.elapsed() < limitMs) {
        if (next < bytes.size())
            socket.write(bytes.mid(next++, 1));
        // No event loop runs here, so these two waits are what moves data and notices a close.
        // With a silent server the second one takes its full 200 ms, which makes the pace about
        // five bytes a second: 100 bytes need some 20 seconds.
        socket.waitForBytesWritten(100);
        socket.waitForReadyRead(200);
        if (answer)
            *answer += socket.readAll();
        // Checked after reading, so that an answer sent just before the close is still handed
        // back.
        if (socket.state() != QAbstractSocket::ConnectedState)
            return true;
    }
    return false;
}

} // namespace

// The server reads membership from the same database that m_documents writes to, which is how join
// and leave change what a request may do without restarting anything. Tests keep apart by using
// their own key folders, and any test that moves the clock has to put it back.
class TestObjectStoreServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_backend;
    // Read from the backend folder, where the server finds it too. Tokens signed with it here are
    // therefore accepted there.
    QByteArray m_secret;
    // Stands in for the server's clock and also dates the tokens issued here, so both sides agree
    // on the time. It is atomic because server threads read it while the test thread changes it.
    std::atomic<qint64> m_now{0};
    // Declared after the temporary folder, so the server and the database are destroyed before the
    // folder is removed.
    std::unique_ptr<ObjectStoreServer> m_server;
    std::unique_ptr<docdb::Store> m_documents;

    // Gives the two headers a normal request needs. The token is new on each call and lasts an
    // hour from m_now. Any uid can be named, with or without an account, which is how the tests
    // act as strangers and guests.
    QList<QByteArray> authorised(const QString &uid = QStringLiteral("u1")) const
    {
        const QString token = auth::issueIdToken(m_secret, uid, m_now, m_now + 3600);
        return {"apikey: " + kApiKey, "Authorization: Bearer " + token.toLatin1()};
    }

    // Replaces an existing object by default, which lets tests reset a key by storing it again.
    // Passing upsert as false makes an occupied key a conflict. The target is put on the request
    // line unchanged, so whatever encoding it has reaches the server.
    Raw put(const QByteArray &target, const QByteArray &bytes, bool upsert = true,
            const QString &uid = QStringLiteral("u1"))
    {
        QList<QByteArray> headers = authorised(uid);
        headers << "Content-Type: image/jpeg";
        if (upsert)
            headers << "x-upsert: true";
        return rawRequest(m_server->port(), "POST", "/storage/v1/object/quor/" + target, headers, bytes);
    }

    // The extra headers come after the credentials; the range tests pass theirs this way.
    Raw get(const QByteArray &key, const QString &uid = QStringLiteral("u1"), QList<QByteArray> headers = {})
    {
        return rawRequest(m_server->port(), "GET", "/storage/v1/object/authenticated/quor/" + key,
                          authorised(uid) + headers);
    }

    // Looks at the disk rather than asking the server, so a wrong answer cannot hide a wrong file.
    // The marker for a file that cannot be opened keeps "no object" apart from an object of zero
    // bytes.
    QByteArray stored(const QByteArray &key) const
    {
        QFile file(ObjectStoreServer::objectRoot(m_backend.path()) + QStringLiteral("/buckets/quor/")
                   + QString::fromUtf8(key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // An object as the store kept it before keys could nest, written
    // straight into the bucket's folder.
    static void putOnDisk(const QString &backendDir, const QByteArray &key, const QByteArray &bytes)
    {
        // The backend folder is a parameter because some tests use their own. A failed check in
        // here returns from this helper alone: the test is marked as failed, but its caller goes
        // on with the next statement.
        const QString path = ObjectStoreServer::objectRoot(backendDir) + QStringLiteral("/buckets/quor/")
            + QString::fromUtf8(key);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // For g1 and u1 this is groups/g1/members/u1, the document whose presence makes u1 a member in
    // the access check.
    docdb::DocumentReference memberDocument(const QString &gid, const QString &uid) const
    {
        return docdb::document(QStringLiteral("groups/%1/members/%2").arg(gid, uid));
    }
    // Commits before it returns, so the next request already sees the new member.
    void join(const QString &gid, const QString &uid)
    {
        m_documents->commit({{docdb::Write::Kind::Set, memberDocument(gid, uid), {{QStringLiteral("role"), "MEMBER"}}}});
    }
    void leave(const QString &gid, const QString &uid)
    {
        m_documents->commit({{docdb::Write::Kind::Delete, memberDocument(gid, uid), {}}});
    }

    // The signed path and query the server hands out for an object.
    QByteArray sign(const QByteArray &key, qint64 seconds, const QString &uid = QStringLiteral("u1"))
    {
        // The lifetime travels as JSON, for example {"expiresIn":60}. Any refusal comes back as an
        // empty array, so a test that expects one checks isEmpty() and a test that expects success
        // must check for content before using the result.
        const Raw raw = rawRequest(m_server->port(), "POST", "/storage/v1/object/sign/quor/" + key,
                                   authorised(uid) << "Content-Type: application/json",
                                   "{\"expiresIn\":" + QByteArray::number(seconds) + "}");
        if (raw.status != 200)
            return {};
        // The server's signedURL leaves out the /storage/v1 prefix. Adding it here gives a target
        // that can be passed straight to rawRequest.
        return "/storage/v1" + QJsonDocument::fromJson(raw.body).object().value(QStringLiteral("signedURL")).toString().toLatin1();
    }

    // A listing taken before and after a request shows files created or removed anywhere in the
    // backend folder, not just in the bucket.
    QStringList backendFiles() const { return testing::filesUnder(m_backend.path()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.isValid());
        // Set before the server starts and before any token is issued. With the initial 0, tokens
        // would be dated to the start of the epoch.
        m_now = QDateTime::currentSecsSinceEpoch();
        m_secret = auth::loadOrCreateSigningSecret(m_backend.path());
        ObjectStoreOptions options;
        options.backendDir = m_backend.path();
        options.apiKey = kApiKey;
        // Reads the member at each call, so a test can move the server's time forward without
        // sleeping.
        options.nowSeconds = [this] { return m_now.load(); };
        m_server = std::make_unique<ObjectStoreServer>(options);
        m_server->start();
        // A second handle on the database, opened while the server is running. Later membership
        // changes go through it.
        m_documents = std::make_unique<docdb::Store>(m_backend.path(), docdb::StoreOptions{});
        // The access tests build on exactly these memberships: u1 is a stranger to g2, and u2 is a
        // stranger to g1.
        join(QStringLiteral("g1"), QStringLiteral("u1"));
        join(QStringLiteral("g2"), QStringLiteral("u2"));
    }

    void cleanupTestCase()
    {
        // The server is stopped first, while the database and its folder still exist.
        m_server.reset();
        m_documents.reset();
    }

    void parseAddress_data()
    {
        // The input is what remains after percent-decoding, so these rows need no server. Encoded
        // forms are covered by the wire test further down.
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<QString>("bucket"); // empty: refused
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << QByteArray("quor/groups/g/full/p.jpg") << "quor" << "groups/g/full/p.jpg";
        // Repeated and leading slashes produce empty segments, which are dropped: the path becomes
        // bucket "quor" and key "avatars/u.jpg". Two spellings of a path therefore name one
        // object.
        QTest::newRow("empty segments") << QByteArray("/quor//avatars///u.jpg") << "quor" << "avatars/u.jpg";
        QTest::newRow("unicode and spaces") << QByteArray("quor/a b/é.jpg") << "quor" << "a b/é.jpg";
        // Dots are refused only when a segment is exactly "." or "..", so names that merely
        // contain or begin with dots stay usable.
        QTest::newRow("dots inside a name") << QByteArray("quor/a..b/...jpg") << "quor" << "a..b/...jpg";
        QTest::newRow("no key") << QByteArray("quor/") << "" << "";
        QTest::newRow("dot-dot") << QByteArray("quor/a/../../x") << "" << "";
        QTest::newRow("dot") << QByteArray("quor/./x") << "" << "";
        QTest::newRow("dot-dot bucket") << QByteArray("../x") << "" << "";
        QTest::newRow("backslash") << QByteArray("quor/..\\x") << "" << "";
        // The explicit length of 8 keeps the zero byte and the b after it. Built from the literal
        // alone, the array would end at the zero and become "quor/a", which is a valid address.
        QTest::newRow("NUL") << QByteArray("quor/a\0b", 8) << "" << "";
        QTest::newRow("DEL") << QByteArray("quor/a\x7f") << "" << "";
        // These two bytes are well-formed UTF-8 for U+0085, so the row fails on the control
        // character rather than on the encoding, which the next row covers.
        QTest::newRow("C1 control") << QByteArray("quor/a\xc2\x85") << "" << "";
        QTest::newRow("bad UTF-8") << QByteArray("quor/a\xff.jpg") << "" << "";
        QTest::newRow("long segment") << "quor/" + QByteArray(256, 'a') << "" << "";
        // 103 repeats of ten bytes come to 1030, or 1029 once the trailing slash is dropped. The
        // next row holds 102 x 10 + 4 = 1024 bytes and is accepted, so the two enclose the limit
        // on a key.
        QTest::newRow("long key") << "quor/" + QByteArray("aaaaaaaaa/").repeated(103) << "" << "";
        QTest::newRow("longest key") << "quor/" + QByteArray("aaaaaaaaa/").repeated(102) + "aaaa" << "quor"
                                     << QString::fromLatin1(QByteArray("aaaaaaaaa/").repeated(102) + "aaaa");
    }
    void parseAddress()
    {
        QFETCH(QByteArray, decoded);
        QFETCH(QString, bucket);
        QFETCH(QString, key);
        // The conversion keeps embedded zero bytes, so the NUL row reaches the parser whole.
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
        // Rows with this prefix are authenticated reads by u1. The encoded ones show that the path
        // is judged after decoding: "%2e%2e" and "..%2f" must be refused just like the plain dots.
        const QByteArray a = "/storage/v1/object/authenticated/quor/";
        QTest::newRow("GET dot-dot") << QByteArray("GET") << a + "../../auth/signing.key" << 400 << "400";
        QTest::newRow("GET encoded dot-dot") << QByteArray("GET") << a + "%2e%2e/%2E%2E/auth/signing.key" << 400 << "400";
        QTest::newRow("GET encoded slashes") << QByteArray("GET") << a + "..%2f..%2fauth%2fsigning.key" << 400 << "400";
        QTest::newRow("GET encoded backslashes") << QByteArray("GET") << a + "..%5c..%5cauth%5csigning.key" << 400 << "400";
        QTest::newRow("GET encoded NUL") << QByteArray("GET") << a + "a%00.jpg" << 400 << "400";
        QTest::newRow("GET encoded line break") << QByteArray("GET") << a + "a%0a.jpg" << 400 << "400";
        QTest::newRow("GET other bucket via dot-dot") << QByteArray("GET") << QByteArray("/storage/v1/object/authenticated/quor/../x/y.jpg") << 400 << "400";
        QTest::newRow("POST encoded dot-dot") << QByteArray("POST") << QByteArray("/storage/v1/object/quor/%2e%2e/%2e%2e/evil.jpg") << 400 << "400";
        // The one row that succeeds. "groups/g1/%2ftmp%2fevil.jpg" decodes to
        // "groups/g1//tmp/evil.jpg", the empty segment is dropped, and the object lands at
        // groups/g1/tmp/evil.jpg, where u1 may write.
        QTest::newRow("POST absolute-looking") << QByteArray("POST") << QByteArray("/storage/v1/object/quor/groups/g1/%2ftmp%2fevil.jpg") << 200 << "";
        QTest::newRow("DELETE encoded dot-dot") << QByteArray("DELETE") << QByteArray("/storage/v1/object/quor/%2e%2e/%2e%2e/auth/signing.key") << 400 << "400";
        QTest::newRow("unknown bucket") << QByteArray("GET") << QByteArray("/storage/v1/object/authenticated/nope/a.jpg") << 400 << "404";
    }
    void traversalOnTheWire()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QString, statusCode);
        // Taken anew for each row, since the row that stores an object leaves its file behind for
        // the rows after it.
        const QStringList before = backendFiles();
        const Raw raw = rawRequest(m_server->port(), method, target, authorised(), method == "POST" ? "JPEG" : "");
        QCOMPARE(raw.status, status);
        QCOMPARE(raw.statusCode(), statusCode);
        QVERIFY(!raw.body.contains(m_secret));
        // Not const, because the successful row takes its one expected new file out of the list.
        // After that both listings must match exactly, so a stray file or a deleted one fails the
        // row.
        QStringList after = backendFiles();
        if (status == 200) {
            // Stored inside the bucket under the decoded key, nowhere else.
            QVERIFY(after.removeOne(QStringLiteral("objectstore/buckets/quor/groups/g1/tmp/evil.jpg")));
            QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.jpg")));
        }
        QCOMPARE(after, before);
    }

    void checksInOrder_data()
    {
        // Several rows carry two faults at once. The code that comes back shows which check ran
        // first, so reordering the server's checks changes these results.
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusCode");
        const QByteArray good = "/storage/v1/object/authenticated/quor/groups/g1/a.jpg";
        const QByteArray bearer = "Authorization: Bearer " + auth::issueIdToken(m_secret, QStringLiteral("u1"), m_now, m_now + 60).toLatin1();
        // Both the key header and the path are wrong here. The answer is 401, so a caller without
        // the API key learns nothing about how paths are judged.
        QTest::newRow("no key, bad path") << QList<QByteArray>{bearer} << QByteArray("/storage/v1/object/authenticated/quor/..") << 401 << "401";
        QTest::newRow("wrong key") << QList<QByteArray>{"apikey: x", bearer} << good << 401 << "401";
        QTest::newRow("no bearer") << QList<QByteArray>{"apikey: " + kApiKey} << good << 401 << "401";
        QTest::newRow("not bearer scheme") << QList<QByteArray>{"apikey: " + kApiKey, "Authorization: Basic dTE6cA=="} << good << 401 << "401";
        // The bucket is unknown and the object key is a bare "..". Getting 404 instead of 400 in
        // the body shows that the bucket is looked up before the key is judged.
        QTest::newRow("bad bucket before bad key") << QList<QByteArray>{"apikey: " + kApiKey, bearer} << QByteArray("/storage/v1/object/authenticated/nope/..") << 400 << "404";
        // Credentials, path and membership are fine, so only the lookup can fail. The row depends
        // on no other test storing groups/g1/a.jpg.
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
        QCOMPARE(put("groups/g1/dup/a.jpg", "first", false).status, 200);
        // A conflict comes as 400 on the status line with "409" in the body, so both values are
        // checked.
        const Raw again = put("groups/g1/dup/a.jpg", "second", false);
        QCOMPARE(again.status, 400);
        QCOMPARE(again.statusCode(), QStringLiteral("409"));
        // The same key with upsert on is accepted, so the refusal above came from the missing
        // header and not from the key.
        QCOMPARE(put("groups/g1/dup/a.jpg", "third").status, 200);
        const Raw got = get("groups/g1/dup/a.jpg");
        QCOMPARE(got.body, QByteArray("third"));
        QCOMPARE(got.headers.value("cache-control"), QByteArray("no-store"));
    }

    // A key and the keys below it live side by side, whichever came first,
    // as in a hosted store: no member can block a roll's uploads with an
    // object named like one of its folders. Each keeps its own bytes through
    // reads, signed URLs, refusals without upsert and deletes.
    void nestedKeysLiveSideBySide_data()
    {
        // Each row has a folder of its own, n1 to n5, so objects left by one row cannot take part
        // in the next.
        QTest::addColumn<QByteArrayList>("keys"); // in upload order
        QTest::addColumn<bool>("firstOnDisk");    // the first stored before keys could nest
        QTest::newRow("object, then below it") << QByteArrayList{"groups/g1/n1/full", "groups/g1/n1/full/p.jpg"} << false;
        QTest::newRow("below, then the object") << QByteArrayList{"groups/g1/n2/full/p.jpg", "groups/g1/n2/full"} << false;
        QTest::newRow("outermost first, three deep")
            << QByteArrayList{"groups/g1/n3/a", "groups/g1/n3/a/b", "groups/g1/n3/a/b/c.jpg"} << false;
        QTest::newRow("innermost first, three deep")
            << QByteArrayList{"groups/g1/n4/a/b/c.jpg", "groups/g1/n4/a/b", "groups/g1/n4/a"} << false;
        QTest::newRow("stored before, then below it") << QByteArrayList{"groups/g1/n5/full", "groups/g1/n5/full/p.jpg"} << true;
    }
    void nestedKeysLiveSideBySide()
    {
        QFETCH(QByteArrayList, keys);
        QFETCH(bool, firstOnDisk);
        // The content names its own key, so an answer taken from a neighbouring object is visible
        // in the comparison.
        const auto bytesOf = [](const QByteArray &key) { return "bytes of " + key; };
        for (const QByteArray &key : keys) {
            // Only the first key of such a row is written to disk by hand. The second goes through
            // the server, which then has to fit it below a plain file that already has the
            // folder's name.
            if (firstOnDisk && key == keys.first())
                putOnDisk(m_backend.path(), key, bytesOf(key));
            else
                QCOMPARE(put(key, bytesOf(key)).status, 200);
        }
        // Reads each object twice, once with credentials and once through a fresh signed URL
        // without any, because both routes have to find the same file. Keys left out of the list
        // are not looked at.
        const auto eachReadsItsOwn = [&](const QByteArrayList &present) {
            for (const QByteArray &key : present) {
                QCOMPARE(get(key).body, bytesOf(key));
                const QByteArray url = sign(key, 60);
                QVERIFY2(!url.isEmpty(), key.constData());
                QCOMPARE(rawRequest(m_server->port(), "GET", url, {}).body, bytesOf(key));
            }
        };
        eachReadsItsOwn(keys);
        // The refused uploads carry other bytes, "again". Reading everything once more afterwards
        // shows that no refusal changed what was stored.
        for (const QByteArray &key : keys)
            QCOMPARE(put(key, "again", false).statusCode(), QStringLiteral("409"));
        eachReadsItsOwn(keys);

        // Deleting one leaves the others; it can be stored again.
        const QByteArray gone = keys.first();
        // In the first row this removes groups/g1/n1/full while groups/g1/n1/full/p.jpg stays.
        // Deleting by folder would take the second object along, and the read of keys.mid(1) would
        // fail.
        QCOMPARE(rawRequest(m_server->port(), "DELETE", "/storage/v1/object/quor/" + gone, authorised()).status, 200);
        QCOMPARE(get(gone).statusCode(), QStringLiteral("404"));
        eachReadsItsOwn(keys.mid(1));
        // Sent without upsert, so it succeeds only if the delete really freed the key; a leftover
        // would give 409.
        QCOMPARE(put(gone, bytesOf(gone), false).status, 200);
        eachReadsItsOwn(keys);
    }

    // The rules as a table over the pure decision, the database left out.
    void accessRuleTable_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("allowed");
        // The operations are stored as plain integers, which the table can hold without
        // registering the enum type, and are cast back in the test.
        const int read = int(Access::Read), write = int(Access::Write), remove = int(Access::Delete);
        QTest::newRow("own avatar: write") << "u1" << "avatars/u1.jpg" << write << true;
        QTest::newRow("own avatar: delete") << "u1" << "avatars/u1.jpg" << remove << true;
        QTest::newRow("other avatar: read") << "u2" << "avatars/u1.jpg" << read << true;
        QTest::newRow("other avatar: write") << "u2" << "avatars/u1.jpg" << write << false;
        QTest::newRow("other avatar: delete") << "u2" << "avatars/u1.jpg" << remove << false;
        // Guards against comparing by prefix: "avatars/u1x.jpg" begins with "avatars/u1" but
        // belongs to a different uid.
        QTest::newRow("uid as a prefix") << "u1" << "avatars/u1x.jpg" << write << false;
        QTest::newRow("another extension") << "u1" << "avatars/u1.png" << write << false;
        QTest::newRow("avatar folder") << "u1" << "avatars/u1.jpg/x.jpg" << write << false;
        QTest::newRow("avatar folder: read") << "u1" << "avatars/u2/x.jpg" << read << false;
        QTest::newRow("member: read") << "u1" << "groups/g1/full/p.jpg" << read << true;
        QTest::newRow("member: deep key") << "u1" << "groups/g1/a/b/c.jpg" << write << true;
        QTest::newRow("not a member") << "u2" << "groups/g1/full/p.jpg" << read << false;
        // This key names the roll's folder with nothing below it. Membership alone does not make
        // it writable, and the lookup is not even asked.
        QTest::newRow("roll folder itself") << "u1" << "groups/g1" << write << false;
        QTest::newRow("outside the folders") << "u1" << "misc/a.jpg" << write << false;
        // With an empty uid, the pattern of avatars, uid and .jpg yields exactly this key. The
        // missing uid has to be refused before the names are compared.
        QTest::newRow("no uid") << "" << "avatars/.jpg" << write << false;
    }
    void accessRuleTable()
    {
        QFETCH(QString, uid);
        QFETCH(QString, key);
        QFETCH(int, access);
        QFETCH(bool, allowed);
        // Collects the roll ids for which membership was looked up, so the test sees the cost as
        // well as the verdict. "groups/g1/full/p.jpg" has three slashes and must cause a lookup,
        // while "groups/g1" has one and must not, just like the avatar keys.
        QStringList asked;
        const bool result = mayAccess(uid, key, Access(access), [&](const QString &gid) {
            asked << gid;
            return uid == QLatin1String("u1") && gid == QLatin1String("g1");
        });
        QCOMPARE(result, allowed);
        // Only roll objects cost a database read.
        QCOMPARE(asked.isEmpty(), !key.startsWith(QLatin1String("groups/")) || key.count(QLatin1Char('/')) < 2);
    }

    // The same rules on the wire, with membership read from the database.
    // u1 is a member of g1, u2 of g2 only.
    void accessOnTheWire_data()
    {
        // SIGN is not an HTTP method; it is this table's word for a POST to the signing route.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("statusCode"); // "" for success
        const QByteArray roll = "groups/g1/full/p.jpg";
        QTest::newRow("member reads") << "u1" << QByteArray("GET") << roll << "";
        QTest::newRow("member replaces") << "u1" << QByteArray("POST") << roll << "";
        QTest::newRow("member signs") << "u1" << QByteArray("SIGN") << roll << "";
        QTest::newRow("member deletes") << "u1" << QByteArray("DELETE") << roll << "";
        QTest::newRow("other roll's member reads") << "u2" << QByteArray("GET") << roll << "403";
        QTest::newRow("other roll's member replaces") << "u2" << QByteArray("POST") << roll << "403";
        QTest::newRow("other roll's member signs") << "u2" << QByteArray("SIGN") << roll << "403";
        QTest::newRow("other roll's member deletes") << "u2" << QByteArray("DELETE") << roll << "403";
        QTest::newRow("new guest reads") << "guest" << QByteArray("GET") << roll << "403";
        // Refused before the object is looked up: nothing tells whether it exists.
        QTest::newRow("non-member, missing object") << "u2" << QByteArray("GET") << QByteArray("groups/g1/none.jpg") << "403";
        QTest::newRow("own avatar") << "u1" << QByteArray("POST") << QByteArray("avatars/u1.jpg") << "";
        QTest::newRow("own avatar deleted") << "u1" << QByteArray("DELETE") << QByteArray("avatars/u1.jpg") << "";
        QTest::newRow("other's avatar read") << "u2" << QByteArray("GET") << QByteArray("avatars/u1.jpg") << "";
        QTest::newRow("other's avatar signed") << "u2" << QByteArray("SIGN") << QByteArray("avatars/u1.jpg") << "";
        QTest::newRow("other's avatar replaced") << "u2" << QByteArray("POST") << QByteArray("avatars/u1.jpg") << "403";
        QTest::newRow("other's avatar deleted") << "u2" << QByteArray("DELETE") << QByteArray("avatars/u1.jpg") << "403";
        QTest::newRow("outside the folders") << "u1" << QByteArray("POST") << QByteArray("misc/a.jpg") << "403";
    }
    void accessOnTheWire()
    {
        QFETCH(QString, uid);
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, key);
        QFETCH(QString, statusCode);
        const QByteArray original = "original bytes";
        // Rows replace and delete these two objects, so both are stored again before each one.
        // Without that, the row after "member deletes" would find nothing to protect.
        QCOMPARE(put("groups/g1/full/p.jpg", original).status, 200);
        QCOMPARE(put("avatars/u1.jpg", original).status, 200);

        Raw raw;
        if (operation == "GET")
            raw = get(key, uid);
        else if (operation == "POST")
            raw = put(key, "replacement", true, uid);
        else if (operation == "DELETE")
            raw = rawRequest(m_server->port(), "DELETE", "/storage/v1/object/quor/" + key, authorised(uid));
        else
            raw = rawRequest(m_server->port(), "POST", "/storage/v1/object/sign/quor/" + key,
                             authorised(uid) << "Content-Type: application/json", "{\"expiresIn\":60}");
        if (statusCode.isEmpty()) {
            QVERIFY2(raw.status == 200, raw.body.constData());
            if (operation == "GET")
                QCOMPARE(raw.body, original);
            if (operation == "SIGN")
                QVERIFY(raw.body.contains("signedURL"));
            // Success is checked on disk as well: a replacement shows the new bytes, a delete
            // leaves no file, and reading or signing leaves the original alone.
            QCOMPARE(stored(key), operation == "POST" ? QByteArray("replacement")
                                  : operation == "DELETE" ? QByteArray("<missing>") : original);
        } else {
            // The hosted form the client classifies as not authorised.
            QCOMPARE(raw.status, 400);
            QCOMPARE(raw.statusCode(), statusCode);
            // A refusal must not carry the object's content in its error text.
            QVERIFY(!raw.body.contains(original));
            // Refused rows also use keys that were never stored, such as misc/a.jpg. For those the
            // file must still be absent, while the two stored objects must keep their original
            // bytes.
            const bool fixture = key == "groups/g1/full/p.jpg" || key == "avatars/u1.jpg";
            QCOMPARE(stored(key), fixture ? original : QByteArray("<missing>"));
        }
    }

    // Membership is read for every request: joining grants access at once,
    // leaving takes it away, and signed URLs handed out meanwhile still work.
    void membershipIsReadPerRequest()
    {
        // No other test uses g3 or u3, so the first upload really comes from someone who is not
        // yet a member.
        const QByteArray key = "groups/g3/full/p.jpg";
        QCOMPARE(put(key, "first", true, QStringLiteral("u3")).statusCode(), QStringLiteral("403"));
        join(QStringLiteral("g3"), QStringLiteral("u3"));
        QCOMPARE(put(key, "first", true, QStringLiteral("u3")).status, 200);
        // Signed while u3 still belongs to the roll. After leaving, the same person can neither
        // read the object nor obtain a new URL, yet this one is honoured because it is checked
        // without asking for membership.
        const QByteArray url = sign(key, 600, QStringLiteral("u3"));
        QVERIFY(!url.isEmpty());
        leave(QStringLiteral("g3"), QStringLiteral("u3"));
        QCOMPARE(get(key, QStringLiteral("u3")).statusCode(), QStringLiteral("403"));
        QVERIFY(sign(key, 600, QStringLiteral("u3")).isEmpty());
        const Raw viewed = rawRequest(m_server->port(), "GET", url, {});
        QCOMPARE(viewed.status, 200);
        QCOMPARE(viewed.body, QByteArray("first"));
    }

    // The access check reads membership beside a writer: a freshly started
    // store answers while another connection holds the database's write lock.
    void accessCheckReadsBesideAWriter()
    {
        // A folder of its own, because the write lock taken below would otherwise also block
        // commits made through the shared database.
        QTemporaryDir folder;
        const QByteArray secret = auth::loadOrCreateSigningSecret(folder.path());
        // The temporary store is destroyed at the end of this statement, so no connection of its
        // own is left when the lock is taken.
        docdb::Store(folder.path(), docdb::StoreOptions{})
            .commit({{docdb::Write::Kind::Set, memberDocument(QStringLiteral("g1"), QStringLiteral("u1")),
                      {{QStringLiteral("role"), "MEMBER"}}}});
        putOnDisk(folder.path(), "groups/g1/held.jpg", "held bytes");

        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(folder.filePath(docdb::Store::databaseFileName())).constData(), &writer),
                 SQLITE_OK);
        // Runs on early exits too, when a comparison fails before the rollback. Closing a
        // connection with an open transaction rolls it back. The guard is declared before the
        // server, so the server is gone by then.
        const auto closeWriter = qScopeGuard([writer] { sqlite3_close(writer); });
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write.
        QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Removes the membership without committing it. A server that saw this change would answer
        // the member with 403, so the 200 below proves that it reads the committed state.
        QCOMPARE(sqlite3_exec(writer, "DELETE FROM documents", nullptr, nullptr, nullptr), SQLITE_OK);

        ObjectStoreOptions options;
        options.backendDir = folder.path();
        options.apiKey = kApiKey;
        ObjectStoreServer server(options);
        // Started while the lock is held, so opening the database must not need to write either.
        server.start();
        // Uses the real time because this server was given no clock of its own, and the secret of
        // this folder rather than the shared one.
        const auto as = [&](const char *uid) {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            return QList<QByteArray>{"apikey: " + kApiKey,
                                     "Authorization: Bearer "
                                         + auth::issueIdToken(secret, QString::fromLatin1(uid), now, now + 60).toLatin1()};
        };
        // What is committed counts, not what the writer has yet to commit.
        const Raw member = rawRequest(server.port(), "GET", "/storage/v1/object/authenticated/quor/groups/g1/held.jpg", as("u1"));
        QCOMPARE(member.status, 200);
        QCOMPARE(member.body, QByteArray("held bytes"));
        const Raw stranger = rawRequest(server.port(), "GET", "/storage/v1/object/authenticated/quor/groups/g1/held.jpg", as("u2"));
        QCOMPARE(stranger.statusCode(), QStringLiteral("403"));
        // Succeeds only if the writer's transaction stayed open through both requests, so the lock
        // was held the whole time.
        QCOMPARE(sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // Every body needs one well-formed length; a refused one leaves the
    // stored object as it was.
    void bodyFraming_data()
    {
        // These headers are the request's entire framing; nothing is added to them. Each row is
        // sent over an object that already exists, so damage from a half-accepted body would show.
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusCode");
        using H = QList<QByteArray>;
        QTest::newRow("exact length") << H{"Content-Length: 5"} << QByteArray("fresh") << 200 << "";
        QTest::newRow("no length") << H{} << QByteArray("fresh") << 411 << "411";
        // A chunked body alone counts as having no length and gives 411. The next row adds a
        // length to the same body and gives 400, since the two headers then contradict each other.
        QTest::newRow("chunked") << H{"Transfer-Encoding: chunked"} << QByteArray("5\r\nfresh\r\n0\r\n\r\n") << 411 << "411";
        QTest::newRow("length and chunked") << H{"Content-Length: 5", "Transfer-Encoding: chunked"}
                                            << QByteArray("5\r\nfresh\r\n0\r\n\r\n") << 400 << "400";
        QTest::newRow("repeated, same value") << H{"Content-Length: 5", "Content-Length: 5"} << QByteArray("fresh") << 400 << "400";
        // If one reader took the first value and another the second, "fresh" would be a body to
        // one and the start of a new request to the other. Even two equal values are refused.
        QTest::newRow("repeated, shorter second") << H{"Content-Length: 5", "Content-Length: 0"} << QByteArray("fresh") << 400 << "400";
        QTest::newRow("repeated, other case") << H{"Content-Length: 5", "content-length: 2"} << QByteArray("fresh") << 400 << "400";
        QTest::newRow("list") << H{"Content-Length: 5, 5"} << QByteArray("fresh") << 400 << "400";
        QTest::newRow("trailing junk") << H{"Content-Length: 5x"} << QByteArray("fresh") << 400 << "400";
        QTest::newRow("leading plus") << H{"Content-Length: +5"} << QByteArray("fresh") << 400 << "400";
        QTest::newRow("negative") << H{"Content-Length: -1"} << QByteArray("fresh") << 400 << "400";
        QTest::newRow("hexadecimal") << H{"Content-Length: 0x5"} << QByteArray("fresh") << 400 << "400";
        // This number is ten times 2^64 plus 10. A 64-bit parser that wraps around would read it
        // as 10, so the row catches arithmetic without an overflow check.
        QTest::newRow("overflowing") << H{"Content-Length: 184467440737095516170"} << QByteArray("fresh") << 400 << "400";
        // httplib drops a header without a value: then there is no length.
        QTest::newRow("empty value") << H{"Content-Length: "} << QByteArray("fresh") << 411 << "411";
    }
    void bodyFraming()
    {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, statusCode);
        const QByteArray key = "groups/g1/framing.jpg";
        QCOMPARE(put(key, "original").status, 200);
        // Goes through exactRequest because rawRequest would add a correct Content-Length of its
        // own and spoil the rows about missing or repeated ones.
        const Raw raw = exactRequest(m_server->port(), "POST", "/storage/v1/object/quor/" + key,
                                     authorised() + headers << "x-upsert: true", body);
        QCOMPARE(raw.status, status);
        QCOMPARE(raw.statusCode(), statusCode);
        QCOMPARE(stored(key), status == 200 ? body : QByteArray("original"));
    }

    // The head is read whole before httplib parses it, so its size is bounded.
    void oversizedHeadIsRefused()
    {
        // One filler line is 10 + 1000 + 2 = 1012 bytes. Sixty make 60720 bytes and are accepted,
        // seventy make 70840 and are refused, so the limit lies between the two.
        const QByteArray filler = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
        const Raw small = exchange(m_server->port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                                        + filler.repeated(60) + "\r\n");
        QCOMPARE(small.status, 200);
        // This request does not ask for a close, yet exchange returns promptly because the server
        // ends the connection after refusing the head.
        const Raw large = exchange(m_server->port(), "GET /health HTTP/1.1\r\nHost: x\r\n" + filler.repeated(70) + "\r\n");
        QCOMPARE(large.status, 431);
        QCOMPARE(large.statusCode(), QStringLiteral("431"));
    }

    // An announced length over the limit is answered at once, without
    // waiting for a body that never comes.
    void overLimitIsRefusedFromTheHead_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<qint64>("length");
        // One byte over 50 MiB, or 52428801. The signing row is one byte over 64 KiB, or 65537:
        // the limit depends on what the target is for.
        QTest::newRow("object") << QByteArray("/storage/v1/object/quor/groups/g1/big.jpg") << 50LL * 1024 * 1024 + 1;
        QTest::newRow("sign request") << QByteArray("/storage/v1/object/sign/quor/groups/g1/big.jpg") << 64LL * 1024 + 1;
        QTest::newRow("body on a read") << QByteArray("/storage/v1/object/authenticated/quor/groups/g1/big.jpg") << 64LL * 1024 + 1;
        // httplib reads a body before the handler that would refuse it.
        QTest::newRow("any body on a read") << QByteArray("/storage/v1/object/authenticated/quor/groups/g1/big.jpg") << 1LL;
    }
    void overLimitIsRefusedFromTheHead()
    {
        QFETCH(QByteArray, target);
        QFETCH(qint64, length);
        // The table has no method column; targets under /authenticated/ are reads and the others
        // are posts.
        const bool post = !target.contains("/authenticated/");
        QByteArray head = (post ? "POST " : "GET ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const QByteArray &header : authorised())
            head += header + "\r\n";
        head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        auto socket = connectFrom(QHostAddress::LocalHost, m_server->port());
        // Only the head is sent and the connection stays open. A server that waited for the
        // announced bytes would stay silent here.
        socket->write(head);
        QByteArray answer;
        // The body deadline is two minutes: an answer within this wait
        // came from the head alone.
        QTRY_VERIFY_WITH_TIMEOUT((socket->waitForReadyRead(100), answer += socket->readAll(), answer.contains("\r\n\r\n{")), 30000);
        // The head and the JSON body may come in separate packets, so this goes on until the
        // closing brace. Each retry waits up to 100 ms, adds what came and tests again; the outer
        // parentheses keep the commas from splitting the macro's arguments.
        QTRY_VERIFY_WITH_TIMEOUT((socket->waitForReadyRead(100), answer += socket->readAll(), answer.endsWith("}")), 10000);
        const Raw raw = parseAnswer(answer);
        QCOMPARE(raw.status, 413);
        QCOMPARE(raw.statusCode(), QStringLiteral("413"));
        // The announced body was never read, so the connection cannot carry another request and
        // has to end.
        QCOMPARE(raw.headers.value("connection"), QByteArray("close"));
        QVERIFY(!QFileInfo::exists(ObjectStoreServer::objectRoot(m_backend.path()) + "/buckets/quor/groups/g1/big.jpg"));
    }

    void ranges_data()
    {
        QTest::addColumn<bool>("viaSignedUrl");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        // Ten bytes, each equal to its own offset, so a body shows directly which offsets were
        // sent. The last valid offset is 9.
        const QByteArray whole = "0123456789";
        QTest::newRow("none") << false << QByteArray() << 200 << whole << QByteArray();
        QTest::newRow("first bytes") << false << QByteArray("bytes=0-3") << 206 << QByteArray("0123") << QByteArray("bytes 0-3/10");
        QTest::newRow("open end") << false << QByteArray("bytes=5-") << 206 << QByteArray("56789") << QByteArray("bytes 5-9/10");
        // A suffix counts from the end: 10 - 3 = 7, so offsets 7 to 9 are sent. In the next row 50
        // exceeds the size and the start stops at 0; the answer is still 206, although it holds
        // the whole object.
        QTest::newRow("suffix") << false << QByteArray("bytes=-3") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("suffix longer than object") << false << QByteArray("bytes=-50") << 206 << whole << QByteArray("bytes 0-9/10");
        QTest::newRow("end past the object") << false << QByteArray("bytes=8-100") << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
        QTest::newRow("last byte") << false << QByteArray("bytes=9-9") << 206 << QByteArray("9") << QByteArray("bytes 9-9/10");
        QTest::newRow("start at the end") << false << QByteArray("bytes=10-") << 416 << QByteArray() << QByteArray("bytes */10");
        QTest::newRow("start past the end") << false << QByteArray("bytes=20-30") << 416 << QByteArray() << QByteArray("bytes */10");
        QTest::newRow("empty suffix") << false << QByteArray("bytes=-0") << 416 << QByteArray() << QByteArray("bytes */10");
        QTest::newRow("unit in capitals") << false << QByteArray("BYTES=0-3") << 206 << QByteArray("0123") << QByteArray("bytes 0-3/10");
        QTest::newRow("unit in mixed case") << false << QByteArray("Bytes=2-4") << 206 << QByteArray("234") << QByteArray("bytes 2-4/10");
        // The end does not fit into 64 bits. It has to count as "past the object" and be cut to 9,
        // not wrap around or make the range invalid.
        QTest::newRow("end past any number") << false << QByteArray("bytes=3-99999999999999999999") << 206 << QByteArray("3456789") << QByteArray("bytes 3-9/10");
        // What is not one satisfiable range is ignored: the whole object.
        QTest::newRow("other unit") << false << QByteArray("items=0-3") << 200 << whole << QByteArray();
        QTest::newRow("reversed") << false << QByteArray("bytes=5-2") << 200 << whole << QByteArray();
        QTest::newRow("not numbers") << false << QByteArray("bytes=a-b") << 200 << whole << QByteArray();
        QTest::newRow("several ranges") << false << QByteArray("bytes=0-1,4-5") << 200 << whole << QByteArray();
        // The line break inside the value makes this two Range headers on the wire. The following
        // row slips in an If-Range header in the same way.
        QTest::newRow("two headers") << false << QByteArray("bytes=0-1\r\nRange: bytes=2-3") << 200 << whole << QByteArray();
        QTest::newRow("with If-Range") << false << QByteArray("bytes=0-3\r\nIf-Range: \"x\"") << 200 << whole << QByteArray();
        QTest::newRow("signed: part") << true << QByteArray("bytes=2-4") << 206 << QByteArray("234") << QByteArray("bytes 2-4/10");
        QTest::newRow("signed: unsatisfiable") << true << QByteArray("bytes=10-11") << 416 << QByteArray() << QByteArray("bytes */10");
    }
    void ranges()
    {
        QFETCH(bool, viaSignedUrl);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        const QByteArray key = "groups/g1/range.jpg";
        QCOMPARE(put(key, "0123456789").status, 200);
        // An empty column means that no Range header is sent at all, which is not the same as
        // sending an empty one.
        const QList<QByteArray> headers = range.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{"Range: " + range};
        const Raw raw = viaSignedUrl ? rawRequest(m_server->port(), "GET", sign(key, 60), headers) : get(key, QStringLiteral("u1"), headers);
        QCOMPARE(raw.status, status);
        // value() returns an empty array for a header that is absent, so the rows that expect the
        // whole object also check that no Content-Range was sent.
        QCOMPARE(raw.headers.value("content-range"), contentRange);
        if (status == 416) {
            QCOMPARE(raw.statusCode(), QStringLiteral("416"));
        } else {
            QCOMPARE(raw.body, body);
            // The length must be that of the part: 4 for "bytes=0-3", not 10.
            QCOMPARE(raw.headers.value("content-length"), QByteArray::number(body.size()));
        }
    }

    void peers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("peer");
        // The first five addresses share one name and therefore one allowance of connections. The
        // rows just above and below 127.x.x.x check the edges of that block, and addresses outside
        // it keep their own text, even in mapped form.
        QTest::newRow("loopback") << "127.0.0.1" << "loopback";
        QTest::newRow("another loopback") << "127.0.0.2" << "loopback";
        QTest::newRow("last loopback") << "127.255.255.254" << "loopback";
        QTest::newRow("IPv6 loopback") << "::1" << "loopback";
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.3" << "loopback";
        QTest::newRow("next to loopback") << "128.0.0.1" << "128.0.0.1";
        QTest::newRow("below loopback") << "126.255.255.255" << "126.255.255.255";
        QTest::newRow("private") << "10.0.0.1" << "10.0.0.1";
        QTest::newRow("mapped private") << "::ffff:10.0.0.1" << "::ffff:10.0.0.1";
        QTest::newRow("IPv6") << "fe80::1" << "fe80::1";
    }
    void peers()
    {
        QFETCH(QString, address);
        QFETCH(QString, peer);
        QCOMPARE(QString::fromStdString(peerOf(address.toStdString())), peer);
    }

    // Every loopback address shares one cap. At the cap a connection that
    // only waits (here a stalled head) makes room for a new one, while
    // connections busy with a request are kept and further ones turned away
    // at once; a stop does not wait for stalled clients.
    void connectionCapPerPeer()
    {
        QTemporaryDir folder;
        const QByteArray secret = auth::loadOrCreateSigningSecret(folder.path());
        ObjectStoreOptions options;
        options.backendDir = folder.path();
        options.apiKey = kApiKey;
        // Five minutes is far longer than any wait in this test, so a connection that closes early
        // was closed by the cap or by the stop, not by a deadline.
        options.headTimeout = std::chrono::seconds(300);
        options.bodyTimeout = std::chrono::seconds(300);
        options.workerThreads = 4;
        // Two places are enough: one for a connection that merely waits and one for a busy upload.
        options.maxConnectionsPerClient = 2;
        ObjectStoreServer server(options);
        server.start();
        const int port = server.port();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QByteArray slowUpload = "POST /storage/v1/object/quor/avatars/u1.jpg HTTP/1.1\r\nHost: x\r\napikey: " + kApiKey
            + "\r\nAuthorization: Bearer " + auth::issueIdToken(secret, QStringLiteral("u1"), now, now + 600).toLatin1()
            + "\r\nContent-Length: 10\r\nExpect: 100-continue\r\n\r\n";
        // Busy once the store has read its head, which it tells by asking for the body.
        const auto startSlowUpload = [&](const char *from) {
            // Returns with the upload stuck halfway: the server has asked for the body and
            // received "abc", 3 of the announced 10 bytes. Failures end the program through qFatal
            // because the test macros cannot be used in a function that returns a value.
            auto socket = connectFrom(QHostAddress(QString::fromLatin1(from)), port);
            socket->write(slowUpload);
            QByteArray answer;
            while (!answer.contains("\r\n\r\n") && socket->waitForReadyRead(20000))
                answer += socket->readAll();
            if (!answer.startsWith("HTTP/1.1 100"))
                qFatal("no interim answer: %s", answer.constData());
            socket->write("abc");
            socket->waitForBytesWritten(10000);
            return socket;
        };
        // Opens a new connection for each call, so each one asks for a place under the cap. An
        // empty answer parses to status 0 and simply fails the comparison.
        const auto health = [port](const char *from) {
            auto socket = connectFrom(QHostAddress(QString::fromLatin1(from)), port);
            socket->write("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            QByteArray answer;
            while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(20000))
                answer += socket->readAll();
            return parseAnswer(answer + socket->readAll());
        };

        auto stalled = connectFrom(QHostAddress(QStringLiteral("127.0.0.2")), port);
        // The head breaks off in the middle of a header name, so this connection takes a place
        // without ever becoming a request.
        stalled->write("GET /health HTTP/1.1\r\nHo");
        auto busy = startSlowUpload("127.0.0.3");
        // The stalled and the busy connection fill both places. The health check gets in only if
        // the server drops one, and the second half of the condition requires that to be the
        // stalled one. It is retried because the server handles connections at its own pace.
        QTRY_VERIFY_WITH_TIMEOUT(health("127.0.0.4").status == 200
                                     && (stalled->waitForReadyRead(100), stalled->state() != QAbstractSocket::ConnectedState),
                                 20000);

        // Takes the place that became free. Now both are busy with uploads, so the next health
        // check must be turned away with 503. It comes from yet another address, which shows that
        // the addresses are counted together.
        auto busy2 = startSlowUpload("127.0.0.5");
        QTRY_COMPARE_WITH_TIMEOUT(health("127.0.0.6").statusCode(), QStringLiteral("503"), 20000);
        // Turning others away must not have cost the first upload its connection.
        QCOMPARE(busy->state(), QAbstractSocket::ConnectedState);

        // A busy connection finishes its request as if nothing happened.
        busy->write("defghij");
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT((busy->waitForReadyRead(100), answer += busy->readAll(), answer.contains("}")), 20000);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());

        // The second upload still lacks 7 of its 10 bytes and its body deadline is minutes away.
        // Seeing it close within 20 seconds shows that the stop ends such connections itself.
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT((busy2->waitForReadyRead(100), busy2->state() != QAbstractSocket::ConnectedState), 20000);
    }

    // A request head, its body and the answer each have a deadline of their
    // own, however the client trickles; single reads and writes alone would
    // wait ten minutes here.
    void slowClientsAreCutOff()
    {
        QTemporaryDir folder;
        const QByteArray secret = auth::loadOrCreateSigningSecret(folder.path());
        ObjectStoreOptions options;
        options.backendDir = folder.path();
        options.apiKey = kApiKey;
        options.headTimeout = std::chrono::seconds(1);
        options.bodyTimeout = std::chrono::seconds(1);
        options.responseTimeout = std::chrono::seconds(1);
        // Every byte that trickles in would satisfy a limit on single reads. With this one out of
        // reach, a close during the test has to come from one of the one-second deadlines above.
        options.ioTimeout = std::chrono::seconds(600);
        // Room for three connections, so any slow client still holding a place would leave fewer
        // than the closing health checks may need.
        options.maxConnectionsPerClient = 3;
        ObjectStoreServer server(options);
        server.start();
        const int port = server.port();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QByteArray credentials = "apikey: " + kApiKey + "\r\nAuthorization: Bearer "
            + auth::issueIdToken(secret, QStringLiteral("u1"), now, now + 600).toLatin1() + "\r\n";

        auto head = connectFrom(QHostAddress::LocalHost, port);
        auto body = connectFrom(QHostAddress::LocalHost, port);
        // Sends its complete head at once, so this connection is past the head deadline and is
        // judged by the body deadline. The other one is still missing its head.
        body->write("POST /storage/v1/object/quor/avatars/u1.jpg HTTP/1.1\r\nHost: x\r\n" + credentials
                    + "Content-Length: 100\r\n\r\n");
        // The head is over 11000 bytes long and goes out at about five bytes a second, some 300
        // within the limit. It can never be completed in time, so a true result means that the
        // server gave up.
        QVERIFY(trickleUntilClosed(*head, "GET /health HTTP/1.1\r\n" + QByteArray("X-Slow: 1\r\n").repeated(1000), 60000));
        QByteArray answer;
        QVERIFY(trickleUntilClosed(*body, QByteArray(100, 'd'), 60000, &answer));
        // The answer may be an error or nothing at all, depending on how the connection ended, but
        // it must not be a success, and no part of the body may remain as an object.
        QVERIFY2(!answer.startsWith("HTTP/1.1 200"), answer.constData());
        QVERIFY(!QFileInfo::exists(ObjectStoreServer::objectRoot(folder.path()) + "/buckets/quor/avatars/u1.jpg"));

        // A reader that takes 64 KiB a tenth of a second would need half a
        // minute for this object; it gets what was sent within the deadline.
        const qint64 size = 24LL * 1024 * 1024;
        // Written straight to disk to avoid a slow upload. Avatars can be read by any signed-in
        // user, so u1 needs no membership in this fresh folder.
        putOnDisk(folder.path(), "avatars/big.jpg", QByteArray(size, 'b'));
        // Small receive buffers on the client's side hold the server back. With large ones the
        // system could take in much more of the object, and the reader would not look slow.
        auto reader = connectFrom(QHostAddress::LocalHost, port, 64 * 1024);
        reader->write("GET /storage/v1/object/authenticated/quor/avatars/big.jpg HTTP/1.1\r\nHost: x\r\n" + credentials
                      + "\r\n");
        qint64 received = 0;
        QElapsedTimer timer;
        timer.start();
        // The object is 384 pieces of 64 KiB, and the pause of 100 ms after each makes at least 38
        // seconds. Two minutes would be enough to read it whole, so a server that never cut the
        // reader off would deliver the full size and fail the check below.
        while (reader->state() == QAbstractSocket::ConnectedState && timer.elapsed() < 120000) {
            reader->waitForReadyRead(100);
            received += reader->read(64 * 1024).size();
            QTest::qWait(100);
        }
        // Takes what was still buffered when the connection ended, so the total counts everything
        // that arrived.
        received += reader->readAll().size();
        QCOMPARE(reader->state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(received < size, QByteArray::number(received).constData());

        // Their share is free again for a client that keeps up.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(exchange(port, "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").status, 200);
    }

    void signedUrls()
    {
        // The word "pretend" marks this content: the refusals below are searched for it to show
        // that none of the bytes leaked.
        const QByteArray jpegBytes = "\xFF\xD8\xFF\xE0 pretend jpeg";
        QCOMPARE(put("groups/g1/signed/a.jpg", jpegBytes).status, 200);
        QCOMPARE(put("groups/g1/signed/b.jpg", "other").status, 200);
        const QByteArray url = sign("groups/g1/signed/a.jpg", 100);
        QVERIFY(url.startsWith("/storage/v1/object/sign/quor/groups/g1/signed/a.jpg?token="));

        // Sent without any headers of its own, because the token in the URL is the only
        // credential.
        const Raw ok = rawRequest(m_server->port(), "GET", url, {});
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.body, jpegBytes);
        QCOMPARE(ok.headers.value("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(ok.headers.value("content-length"), QByteArray::number(jpegBytes.size()));
        QVERIFY(!ok.headers.value("cache-control").isEmpty());

        // Skips the six characters of "token=" to get the bare token for the altered URLs.
        const QByteArray token = url.mid(url.indexOf("token=") + 6);
        QByteArray flipped = token;
        // Picks a letter that differs from the one present; writing a fixed 'A' would leave the
        // token unchanged whenever it already had an 'A' there.
        flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
        // A valid token on another object, a changed token, one cut short by a character, and none
        // at all. The first case shows that a token is tied to its object and not just to the
        // bucket.
        const QList<QByteArray> refused = {
            "/storage/v1/object/sign/quor/groups/g1/signed/b.jpg?token=" + token, // another object
            "/storage/v1/object/sign/quor/groups/g1/signed/a.jpg?token=" + flipped,
            "/storage/v1/object/sign/quor/groups/g1/signed/a.jpg?token=" + token.left(token.size() - 1),
            "/storage/v1/object/sign/quor/groups/g1/signed/a.jpg",
        };
        for (const QByteArray &target : refused) {
            const Raw raw = rawRequest(m_server->port(), "GET", target, {});
            QCOMPARE(raw.status, 400);
            QVERIFY2(!raw.body.contains("pretend"), target.constData());
        }

        // Valid through its last second, refused after it.
        const qint64 start = m_now;
        // The URL was signed for 100 seconds. At start + 100 it still works and at start + 101 it
        // does not, so the end of its life is inclusive.
        m_now = start + 100;
        QCOMPARE(rawRequest(m_server->port(), "GET", url, {}).status, 200);
        m_now = start + 101;
        QCOMPARE(rawRequest(m_server->port(), "GET", url, {}).status, 400);
        // Other tests share this clock, so it goes back to where it was.
        m_now = start;

        // The ten-year lifetime the app asks for.
        QVERIFY(!sign("groups/g1/signed/a.jpg", 315360000).isEmpty());
        // A lifetime of zero is refused instead of producing a URL that has already run out.
        // Signing an object that does not exist is refused as well.
        QVERIFY(sign("groups/g1/signed/a.jpg", 0).isEmpty());
        QVERIFY(sign("groups/g1/signed/missing.jpg", 100).isEmpty());
    }

    void portIsKeptPerBackendFolder()
    {
        QTemporaryDir folder;
        ObjectStoreOptions options;
        options.backendDir = folder.path();
        options.apiKey = kApiKey;
        int first = 0;
        {
            // The inner scope destroys the first server and so frees its port before the next one
            // asks for it.
            ObjectStoreServer server(options);
            server.start();
            first = server.port();
        }
        QFile saved(ObjectStoreServer::portFilePath(folder.path()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().trimmed().toInt(), first);
        // Finds the port through the file in the folder. Signed URLs include the port, so a
        // restart on another one would break those already handed out.
        ObjectStoreServer again(options);
        again.start();
        QCOMPARE(again.port(), first);
        // The port is in use now: a second server of the folder refuses to
        // start rather than move the signed URLs to another port.
        ObjectStoreServer third(options);
        // The second server is still running at this point, so the saved port is taken and start()
        // has to throw.
        QVERIFY_THROWS_EXCEPTION(ObjectStoreError, third.start());
    }

    // The start script starts one server per backend folder and reuses it.
    void startScriptIsIdempotent()
    {
        QTemporaryDir folder;
        // Runs the script to its end with the path of the server program in its environment, and
        // returns the exit code together with the printed address.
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
        // The script leaves a server running after it has exited, so this stops it however the
        // test ends. It is set up before the first comparison, and the pid file is read only at
        // that point.
        const auto stop = qScopeGuard([&pid] {
            if (pid.open(QIODevice::ReadOnly)) {
                const qint64 id = pid.readAll().trimmed().toLongLong();
                // An unreadable pid becomes 0, and kill() with 0 or a negative number signals
                // whole groups of processes, this test among them. Process 1 is excluded as well.
                if (id > 1)
                    ::kill(pid_t(id), SIGTERM);
            }
        });
        QCOMPARE(first.first, 0);
        QVERIFY2(first.second.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(first.second));
        const auto second = runScript();
        QCOMPARE(second.first, 0);
        // The same address, port included, means that the second run found the running server
        // instead of starting another.
        QCOMPARE(second.second, first.second);
        QFile key(ObjectStoreServer::objectRoot(folder.path()) + QStringLiteral("/anon-key"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        // The key file has to be readable by its owner and closed to the group and to others.
        QVERIFY(key.permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(key.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
        const int port = first.second.section(QLatin1Char(':'), -1).toInt();
        const Raw raw = rawRequest(port, "GET", "/storage/v1/object/authenticated/quor/a.jpg",
                                   {"apikey: " + key.readAll().trimmed()});
        QCOMPARE(raw.status, 401); // the key was accepted; the token is what is missing
    }
};

// Runs with a core application only, so no display is needed. The class is declared in a source
// file, which is why the generated moc code is included after it.
QTEST_GUILESS_MAIN(TestObjectStoreServer)
#include "tst_objectstoreserver.moc"
