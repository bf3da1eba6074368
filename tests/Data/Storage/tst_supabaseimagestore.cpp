// The HTTPS client against a scripted server: every answer rule, the limits,
// time-outs told apart from being offline, and what is never sent.
#include "Data/Storage/StorageProtocol.h"
#include "Data/Storage/SupabaseImageStore.h"

#include "FakeHttpServer.h"
#include "StorageTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

using namespace brelic;
using namespace brelic::testing;
using Mode = FakeHttpServer::Mode;

// Each test scripts a FakeHttpServer, builds a store on its address, drives one operation to its
// end with run(), and then checks the outcome text from describe(), the typed error or the
// requests the server recorded. A function ending in _data fills the table for the slot of the
// same name. QFETCH looks columns up by name and type, so a renamed or retyped column must change
// in both places.
class TestSupabaseImageStore : public QObject {
    Q_OBJECT

    std::shared_ptr<TestTokenSource> signedIn()
    {
        // Both fields are needed for a request to leave: signedOutSendsNothing shows that a
        // missing user or an empty token stops an operation before it sends. The token comes back
        // on the wire as "Bearer tok-1".
        auto auth = std::make_shared<TestTokenSource>();
        auth->uid = QStringLiteral("u1");
        auth->token = QStringLiteral("tok-1");
        return auth;
    }

    // An empty auth pointer means the signed-in default, so a test passes its own source only when
    // the credentials are the subject. The time-outs are given shorter one first, and these
    // defaults are generous so that a slow machine does not turn an ordinary answer into a
    // time-out.
    std::unique_ptr<SupabaseImageStore> storeFor(const FakeHttpServer &fake,
                                                 std::shared_ptr<TestTokenSource> auth = {},
                                                 ImageStoreTimeouts timeouts = {std::chrono::seconds(10),
                                                                                std::chrono::seconds(20)})
    {
        // The two slashes added here make each test that uses this helper rely on the trimming of
        // the base address as well. Expected URLs are written as baseUrl() plus "/storage/v1/...",
        // which matches only if both extra slashes are dropped.
        return std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{fake.baseUrl() + QStringLiteral("//"), QStringLiteral("anon-key"), QStringLiteral("quor")},
            auth ? auth : signedIn(), timeouts);
    }

    // Builds the body that answers the second request of an upload. The value is a path relative
    // to the storage root, not a full URL, and the store has to put the root in front of it.
    static QByteArray signAnswer(const QByteArray &url = "/object/sign/quor/a.jpg?token=t")
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("signedURL"), QString::fromLatin1(url)}}).toJson();
    }

private slots:
    void configuration_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("root"); // empty: refused
        QTest::newRow("https") << "https://x.supabase.co" << "https://x.supabase.co/storage/v1";
        QTest::newRow("trailing slashes") << "https://x.supabase.co///" << "https://x.supabase.co/storage/v1";
        QTest::newRow("with path") << "https://x.co/base/" << "https://x.co/base/storage/v1";
        QTest::newRow("http loopback") << "http://127.0.0.1:5000" << "http://127.0.0.1:5000/storage/v1";
        QTest::newRow("http localhost") << "http://localhost:5000/" << "http://localhost:5000/storage/v1";
        QTest::newRow("http ipv6 loopback") << "http://[::1]:5000" << "http://[::1]:5000/storage/v1";
        QTest::newRow("http other host") << "http://example.com" << "";
        QTest::newRow("http lan address") << "http://192.168.1.2:5000" << "";
        QTest::newRow("no scheme") << "x.supabase.co" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("other scheme") << "ftp://example.com" << "";
    }
    void configuration()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, root);
        // Both mistakes are caught. An address that should be refused but is accepted fails the
        // comparison with the empty root, and a good address that throws fails the isEmpty() check
        // in the handler.
        try {
            SupabaseImageStore store({baseUrl, QStringLiteral("k"), QStringLiteral("quor")},
                                     std::make_shared<TestTokenSource>());
            QCOMPARE(store.storageRoot().toString(), root);
        } catch (const ImageStoreConfigError &e) {
            QVERIFY2(root.isEmpty(), e.what());
            const QString text = QString::fromUtf8(e.what());
            QVERIFY(text.contains(QLatin1String("SUPABASE_URL")));
            // Every string contains the empty string, so without this condition the row with no
            // address would fail although nothing leaked.
            if (!baseUrl.isEmpty())
                QVERIFY2(!text.contains(baseUrl), "the diagnostic must not carry the value");
        }
    }

    void requestsCarryTheProtocol()
    {
        FakeHttpServer fake;
        // Answers are used up in order. An upload takes two requests, first the POST of the bytes
        // and then the request for a signed URL, so it needs two entries here.
        fake.script = {FakeHttpServer::reply(200, "{}"), FakeHttpServer::reply(200, signAnswer())};
        auto store = storeFor(fake);
        // The path is untidy on purpose: the leading slash and the empty segment must vanish and
        // the space must be percent-encoded, giving "groups/g1/full/p%201.jpg" in both requests.
        const auto url = run(store->upload(QStringLiteral("/groups//g1/full/p 1.jpg"), QByteArray("JPEGDATA")));
        QCOMPARE(describe(url), QStringLiteral("ok"));
        QCOMPARE(*url.value, fake.baseUrl() + QStringLiteral("/storage/v1/object/sign/quor/a.jpg?token=t"));

        // A failed QCOMPARE returns from the test, so this check also protects the two index
        // accesses below from running past the end of the list.
        QCOMPARE(fake.requests.size(), 2);
        const auto &put = fake.requests[0];
        QCOMPARE(put.method, QByteArray("POST"));
        QCOMPARE(put.target, QByteArray("/storage/v1/object/quor/groups/g1/full/p%201.jpg"));
        QCOMPARE(put.headers.value("apikey"), QByteArray("anon-key"));
        QCOMPARE(put.headers.value("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(put.headers.value("x-upsert"), QByteArray("true"));
        QCOMPARE(put.headers.value("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(put.body, QByteArray("JPEGDATA"));
        // The sign request must name the same encoded object as the upload did, otherwise the
        // caller would get a link to a different object.
        const auto &sign = fake.requests[1];
        QCOMPARE(sign.target, QByteArray("/storage/v1/object/sign/quor/groups/g1/full/p%201.jpg"));
        QCOMPARE(sign.headers.value("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sign.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        // toInteger() falls back to 0 for a missing member or for a number sent as text, so this
        // comparison also proves that the member is present and is a JSON number.
        QCOMPARE(QJsonDocument::fromJson(sign.body).object().value(QStringLiteral("expiresIn")).toInteger(),
                 qint64(315360000));

        // The same server and store go on with a new script. The two upload requests stay in the
        // recorded list, which is why the checks from here on look at last().
        fake.script = {FakeHttpServer::reply(200, "bytes")};
        QCOMPARE(describe(run(store->download(QStringLiteral("a/b.jpg"), 100))), QStringLiteral("ok"));
        QCOMPARE(fake.requests.last().method, QByteArray("GET"));
        // Reading goes through "object/authenticated", while upload and delete address
        // "object/quor" directly.
        QCOMPARE(fake.requests.last().target, QByteArray("/storage/v1/object/authenticated/quor/a/b.jpg"));
        fake.script = {FakeHttpServer::reply(200, "{}")};
        QCOMPARE(describe(run(store->remove(QStringLiteral("a/b.jpg")))), QStringLiteral("ok"));
        QCOMPARE(fake.requests.last().method, QByteArray("DELETE"));
        QCOMPARE(fake.requests.last().target, QByteArray("/storage/v1/object/quor/a/b.jpg"));
        QCOMPARE(fake.requests.last().headers.value("apikey"), QByteArray("anon-key"));
    }

    // Each failed answer: which operation, HTTP status, body; then the kind
    // (or "ok") and, when given, the exact message.
    void answerRules_data()
    {
        // "sign" is not an operation of the store: it stands for an upload whose first request
        // succeeds and whose second gets the answer in the row. A blank message leaves the text
        // unchecked.
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        // The body repeats a status of its own. When it is usable it replaces the HTTP status,
        // both for choosing the kind and in the message.
        const QByteArray notFound = R"({"statusCode":"404","error":"not_found","message":"Object not found"})";
        QTest::newRow("401") << "download" << 401 << QByteArray("no") << "notAuthenticated" << "Supabase download failed: HTTP 401 no";
        QTest::newRow("403") << "upload" << 403 << QByteArray() << "notAuthorized" << "Supabase upload failed: HTTP 403 ";
        QTest::newRow("404 download") << "download" << 404 << QByteArray() << "notFound" << "";
        // Deleting an object that is already gone counts as success, so a delete can be repeated
        // without an error.
        QTest::newRow("404 delete is done") << "delete" << 404 << QByteArray() << "ok" << "";
        QTest::newRow("413") << "upload" << 413 << QByteArray() << "tooLarge" << "";
        // A 400 is ambiguous, so its body decides: text containing "exceeded" in any letter case
        // means too large, and other text, such as "bad" in the next row, stays a plain failure.
        QTest::newRow("400 exceeded, any case") << "upload" << 400 << QByteArray("Max size ExCeEdEd") << "tooLarge" << "Supabase upload failed: HTTP 400 Max size ExCeEdEd";
        QTest::newRow("400 plain") << "upload" << 400 << QByteArray("bad") << "other" << "Supabase upload failed: HTTP 400 bad";
        QTest::newRow("507") << "upload" << 507 << QByteArray() << "quota" << "";
        QTest::newRow("500") << "delete" << 500 << QByteArray("boom") << "other" << "Supabase delete failed: HTTP 500 boom";
        QTest::newRow("sign 403") << "sign" << 403 << QByteArray("x") << "notAuthorized" << "Supabase sign failed: HTTP 403 x";
        // HTTP says 400 and the body says "404", so the outcome is notFound and the message reads
        // "HTTP 404". The message still ends with the whole body, not just its "message" member.
        QTest::newRow("statusCode text 404, download") << "download" << 400 << notFound << "notFound"
                                                     << "Supabase download failed: HTTP 404 " + QString::fromLatin1(notFound);
        QTest::newRow("statusCode text 404, delete") << "delete" << 400 << notFound << "ok" << "";
        QTest::newRow("statusCode number") << "upload" << 400 << QByteArray(R"({"statusCode":403})") << "notAuthorized" << "";
        // The fraction is cut off, not rounded: 401.9 gives 401 and so notAuthenticated, where
        // rounding would give 402.
        QTest::newRow("statusCode fraction") << "upload" << 400 << QByteArray(R"({"statusCode":401.9})") << "notAuthenticated" << "";
        QTest::newRow("statusCode signed text") << "upload" << 400 << QByteArray(R"({"statusCode":"+413"})") << "tooLarge" << "";
        // A text that is not wholly a number is ignored and the HTTP status 403 stands. Taking
        // only the leading digit would give a status of 4.
        QTest::newRow("statusCode junk text") << "download" << 403 << QByteArray(R"({"statusCode":"4o4"})") << "notAuthorized" << "";
        // A leading space makes the text unusable, although the leading plus sign two rows above
        // is accepted. A parser that skips blanks would turn this 403 into notFound.
        QTest::newRow("statusCode spaces") << "download" << 403 << QByteArray(R"({"statusCode":" 404"})") << "notAuthorized" << "";
        QTest::newRow("statusCode bool") << "download" << 403 << QByteArray(R"({"statusCode":true})") << "notAuthorized" << "";
        // The value fits no integer type, and converting such a double unchecked is undefined in
        // C++. It has to be range-checked first and then passed over in favour of the HTTP status.
        QTest::newRow("statusCode huge") << "download" << 403 << QByteArray(R"({"statusCode":1e300})") << "notAuthorized" << "";
        QTest::newRow("json array") << "download" << 403 << QByteArray(R"([404])") << "notAuthorized" << "";
        // A body that is not valid UTF-8 is left out altogether, so the message ends after the
        // status and its space, just as it does for an empty body.
        QTest::newRow("not utf-8") << "download" << 500 << QByteArray("\xff\xfe\xfa") << "other" << "Supabase download failed: HTTP 500 ";
        QTest::newRow("redirect not followed") << "download" << 302 << QByteArray() << "other" << "Supabase download failed: HTTP 302 ";
    }
    void answerRules()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        FakeHttpServer target; // a redirect would lead here
        FakeHttpServer fake;
        // Only the 302 row gets this header. It points at a second server, so a client that
        // followed the redirect would show up as a connection there.
        const QByteArray location = "Location: " + target.baseUrl().toLatin1() + "/elsewhere\r\n";
        fake.script = {FakeHttpServer::reply(status, body, status == 302 ? location : QByteArray())};
        auto store = storeFor(fake);
        QString got;
        // The outcomes of the operations have different types and live only inside their branches,
        // so the text and the error are copied out for the shared checks below.
        std::exception_ptr error;
        if (op == QLatin1String("download")) {
            auto o = run(store->download(QStringLiteral("a.jpg"), 1000));
            got = describe(o), error = o.error;
        } else if (op == QLatin1String("delete")) {
            auto o = run(store->remove(QStringLiteral("a.jpg")));
            got = describe(o), error = o.error;
        } else if (op == QLatin1String("upload")) {
            auto o = run(store->upload(QStringLiteral("a.jpg"), "x"));
            got = describe(o), error = o.error;
        } else {
            // The added 200 answers the upload itself, which moves the answer from the table to
            // the sign request.
            fake.script.prepend(FakeHttpServer::reply(200, "{}"));
            auto o = run(store->upload(QStringLiteral("a.jpg"), "x"));
            got = describe(o), error = o.error;
        }
        QCOMPARE(got, expected);
        // Rows that expect "ok" have a blank message, so the error is dereferenced only where one
        // must exist. An error without a message becomes an empty text and fails the comparison.
        if (!message.isEmpty())
            QCOMPARE(storeErrorOf(error)->message.value_or(QString()), message);
        QCOMPARE(target.connections, 0);
        // The exact count shows that a failed answer is not retried and that an upload refused at
        // its first request does not go on to ask for a signed URL.
        QCOMPARE(fake.requests.size(), op == QLatin1String("sign") ? 2 : 1);
    }

    void bodyTextIsCutAt300Characters()
    {
        FakeHttpServer fake;
        // Multi-unit characters count as one each; the cut falls after the 300th.
        const QString long1000 = QString(QStringLiteral("é👍🏽")).repeated(500);
        // The text has 500 pairs, so 1000 characters, and 300 of them are 150 pairs. The emoji
        // with its skin tone alone takes four UTF-16 units, so a cut counted in units would come
        // much earlier and could split a character.
        fake.script = {FakeHttpServer::reply(500, long1000.toUtf8())};
        auto store = storeFor(fake);
        // The limit of 10 bytes is far below the size of this error body. It applies to downloaded
        // content only, so the explanation still arrives.
        const auto error = storeErrorOf(run(store->download(QStringLiteral("a.jpg"), 10)).error);
        QVERIFY(error);
        QCOMPARE(*error->message, QStringLiteral("Supabase download failed: HTTP 500 ") + QString(QStringLiteral("é👍🏽")).repeated(150));
    }

    void signAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // suffix after the root, or the error message
        QTest::newRow("leading slash") << signAnswer("/object/sign/quor/a.jpg?token=t") << "/storage/v1/object/sign/quor/a.jpg?token=t";
        // All leading slashes are removed and exactly one is put back, so this row and the next
        // one, which has none, give the same result.
        QTest::newRow("several slashes") << signAnswer("///object/x") << "/storage/v1/object/x";
        QTest::newRow("no slash") << signAnswer("object/x") << "/storage/v1/object/x";
        QTest::newRow("empty") << signAnswer("") << "No signedURL in response";
        QTest::newRow("not a text") << QByteArray(R"({"signedURL":5})") << "No signedURL in response";
        // Member names are matched with their case: "signedUrl" is not "signedURL", and the answer
        // counts as having no link.
        QTest::newRow("other member") << QByteArray(R"({"signedUrl":"/x"})") << "No signedURL in response";
        QTest::newRow("not json") << QByteArray("<html>") << "No signedURL in response";
    }
    void signAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeHttpServer fake;
        // The plain 200 lets the upload itself succeed, so the body from the table is read as the
        // sign answer.
        fake.script = {FakeHttpServer::reply(200, "{}"), FakeHttpServer::reply(200, body)};
        auto store = storeFor(fake);
        const auto outcome = run(store->upload(QStringLiteral("a.jpg"), "x"));
        // The outcome picks the comparison, yet a wrong one cannot pass: a URL returned for a bad
        // body is compared with the server address followed by the error text, and an error for a
        // good body is compared with a path.
        if (outcome.value)
            QCOMPARE(*outcome.value, fake.baseUrl() + expected);
        else
            QCOMPARE(storeErrorOf(outcome.error)->message, std::optional<QString>(expected));
    }

    void downloadLimit_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        // Ten bytes are exactly the limit that downloadLimit() passes, so adding a single "b"
        // makes the smallest answer that is too large.
        const QByteArray ten(10, 'a');
        QTest::newRow("exactly the limit") << FakeHttpServer::http(200, ten) << int(Mode::respond) << "ok";
        QTest::newRow("announced over") << FakeHttpServer::http(200, ten + "b") << int(Mode::respond) << "tooLarge";
        // With the last argument false the answer announces no length, so the client learns the
        // size only by counting what arrives.
        QTest::newRow("unannounced, exactly") << FakeHttpServer::http(200, ten, {}, false) << int(Mode::respond) << "ok";
        QTest::newRow("unannounced, one over") << FakeHttpServer::http(200, ten + "b", {}, false) << int(Mode::respond) << "tooLarge";
        // The client must stop at once, not wait for the rest or a time-out.
        QTest::newRow("announced huge, then stalls")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\nab") << int(Mode::trickle) << "tooLarge";
        // The ten bytes sent at first are still allowed. Only what trickles in afterwards crosses
        // the limit, so the client has to keep counting while it reads.
        QTest::newRow("streamed past the limit, never ends")
            << FakeHttpServer::http(200, ten, {}, false) << int(Mode::trickle) << "tooLarge";
        // Fifty bytes of error text exceed the limit of ten, but the outcome must stay notFound.
        // Reporting tooLarge would hide the real cause.
        QTest::newRow("error answers are not cut by the limit")
            << FakeHttpServer::http(404, QByteArray(50, 'e')) << int(Mode::respond) << "notFound";
    }
    void downloadLimit()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        FakeHttpServer fake;
        fake.script = {{answer, Mode(mode)}};
        // Time-outs far beyond any wait here: a client that waited for one
        // instead of stopping at the limit reports a time-out, not tooLarge.
        auto store = storeFor(fake, {}, {std::chrono::seconds(30), std::chrono::seconds(60)});
        const auto outcome = run(store->download(QStringLiteral("a.jpg"), 10));
        QCOMPARE(describe(outcome), expected);
        // A download at the limit must be complete, with no byte lost at the edge. When the client
        // itself stops at the limit there is no answer text to quote, so that error has no
        // message.
        if (outcome.value)
            QCOMPARE(*outcome.value, QByteArray(10, 'a'));
        else if (expected == QLatin1String("tooLarge"))
            QVERIFY(!storeErrorOf(outcome.error)->message);
    }

    // Transport failures: a time-out must read as a time-out, everything
    // else as a network failure, never as an answer of the store.
    void transportFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        // The expected texts carry the error code: -1001 for a time-out and -1005 for a connection
        // lost on the way.
        QTest::newRow("stall: idle time-out") << QByteArray() << int(Mode::stall) << "url:-1001";
        // Status 200 and two bytes have already arrived here. A known good status must not turn an
        // unfinished body into a success.
        QTest::newRow("headers then silence: idle time-out")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nab") << int(Mode::stall) << "url:-1001";
        // Bytes keep coming, so the connection is not idle for long and only the limit on the
        // whole request can end it.
        QTest::newRow("keeps trickling: total time-out")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n") << int(Mode::trickle) << "url:-1001";
        // Three of a hundred announced bytes arrive before the connection closes. The short body
        // must be an error, or a damaged image would pass as a download.
        QTest::newRow("dropped mid-body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc") << int(Mode::drop) << "url:-1005";
        QTest::newRow("dropped before answering") << QByteArray() << int(Mode::drop) << "url:-1005";
    }
    void transportFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        FakeHttpServer fake;
        fake.script = {{answer, Mode(mode)}};
        // The total is three times the idle limit, so the trickling row reaches it only while the
        // gaps between its bytes stay under 400 ms. Keep that relation when changing these values
        // or the pace of the server.
        auto store = storeFor(fake, {}, {std::chrono::milliseconds(400), std::chrono::milliseconds(1200)});
        // 1 << 20 is 1,048,576 bytes, well above the largest announced length of 100,000, so the
        // size limit cannot end a transfer before the fault under test does.
        const auto outcome = run(store->download(QStringLiteral("a.jpg"), 1 << 20));
        QCOMPARE(describe(outcome), expected);
    }

    void refusedConnectionIsOffline()
    {
        quint16 port = 0;
        {
            // Port 0 lets the system choose a free port. The inner braces close the probe before
            // the store is used, so that nothing listens there any more and the connection is
            // refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        // Signed-in credentials are needed even though no server answers, because without them the
        // call would end as notAuthenticated before it tried to connect.
        SupabaseImageStore store({QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("k"), QStringLiteral("quor")},
                                 signedIn());
        const auto outcome = run(store.remove(QStringLiteral("a.jpg")));
        QCOMPARE(describe(outcome), QStringLiteral("url:-1004"));
    }

    void notAnHttpAnswer()
    {
        FakeHttpServer fake;
        // The script entry is written by hand because the helpers build proper HTTP answers, while
        // these bytes have no HTTP status line.
        fake.script = {{QByteArray("SSH-2.0-OpenSSH\r\n\r\n"), Mode::respond}};
        auto store = storeFor(fake);
        const auto outcome = run(store->remove(QStringLiteral("a.jpg")));
        // Either Qt sees no HTTP status ("No response") or a broken exchange;
        // never a success and never a time-out.
        QVERIFY2(describe(outcome) != QLatin1String("ok") && describe(outcome) != QLatin1String("url:-1001"),
                 qPrintable(describe(outcome)));
        if (auto e = storeErrorOf(outcome.error))
            QCOMPARE(*e, ImageStoreError(ImageStoreError::Kind::other, QStringLiteral("No response")));
    }

    void signedOutSendsNothing_data()
    {
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("token");
        // Each row takes away one half of the credentials and keeps the other, so neither a token
        // without a user nor a user without a token is enough.
        QTest::newRow("no user") << false << "tok";
        QTest::newRow("empty token") << true << "";
    }
    void signedOutSendsNothing()
    {
        QFETCH(bool, hasUser);
        QFETCH(QString, token);
        FakeHttpServer fake;
        auto auth = std::make_shared<TestTokenSource>();
        if (hasUser)
            auth->uid = QStringLiteral("u1");
        auth->token = token;
        auto store = storeFor(fake, auth);
        // The expected error has no message, because it is raised before any answer exists. The
        // same value must come from all three operations, and its description falls back to the
        // name of the kind.
        const ImageStoreError expected(ImageStoreError::Kind::notAuthenticated);
        QCOMPARE(*storeErrorOf(run(store->upload(QStringLiteral("a.jpg"), "x")).error), expected);
        QCOMPARE(*storeErrorOf(run(store->download(QStringLiteral("a.jpg"), 10)).error), expected);
        QCOMPARE(*storeErrorOf(run(store->remove(QStringLiteral("a.jpg"))).error), expected);
        QCOMPARE(expected.description(), QStringLiteral("notAuthenticated"));
        // A request that is sent arrives after anything the refused ones had sent.
        fake.script = {FakeHttpServer::reply(200, "{}")};
        // This is a second store on the same server with the signed-in default, since the first
        // one still lacks credentials.
        QCOMPARE(describe(run(storeFor(fake)->remove(QStringLiteral("b.jpg")))), QStringLiteral("ok"));
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests.last().target, QByteArray("/storage/v1/object/quor/b.jpg"));
    }

    // An HTTP client resolves "." and ".." itself, so such a path would reach
    // another object, bucket or endpoint with the user's credentials.
    void dotSegmentsAreNeverSent()
    {
        FakeHttpServer fake;
        // One answer is enough, because the three refused calls must not use it up. It is left for
        // the valid request at the end.
        fake.script = {FakeHttpServer::reply(200, "{}")};
        auto store = storeFor(fake);
        const ImageStoreError expected(ImageStoreError::Kind::other, QStringLiteral("Invalid object path"));
        // Resolved by a client, "/storage/v1/object/quor/groups/../../x.jpg" becomes
        // "/storage/v1/object/x.jpg": the bucket is gone and "x.jpg" stands in its place.
        QCOMPARE(*storeErrorOf(run(store->upload(QStringLiteral("groups/../../x.jpg"), "x")).error), expected);
        QCOMPARE(*storeErrorOf(run(store->download(QStringLiteral("groups/./x.jpg"), 10)).error), expected);
        QCOMPARE(*storeErrorOf(run(store->remove(QStringLiteral(".."))).error), expected);
        // Dots inside a name are ordinary characters. This request, sent
        // after the refused ones, is the only one that arrives.
        QCOMPARE(describe(run(store->remove(QStringLiteral("groups/..x/.jpg")))), QStringLiteral("ok"));
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests.last().target, QByteArray("/storage/v1/object/quor/groups/..x/.jpg"));
    }

    void tokenFailurePassesThrough()
    {
        FakeHttpServer fake;
        auto auth = signedIn();
        // An error raised while getting the token must reach the caller with its own domain and
        // code. Turned into notAuthenticated, a network fault would look like being signed out.
        auth->failure = PlatformError(ErrorDomain::Auth, AuthCode::NetworkError, QStringLiteral("network"));
        auto store = storeFor(fake, auth);
        const auto error = platformErrorOf(run(store->download(QStringLiteral("a.jpg"), 10)).error);
        QVERIFY(error);
        QCOMPARE(error->domain(), ErrorDomain::Auth);
        QCOMPARE(error->code(), qint64(AuthCode::NetworkError));
        // Counting connections is stricter than counting requests: the store must not even open
        // one before it has a token.
        QCOMPARE(fake.connections, 0);
    }

    void progressReachesOneOffTheCallersThread()
    {
        FakeHttpServer fake;
        fake.script = {FakeHttpServer::reply(200, "{}"), FakeHttpServer::reply(200, signAnswer())};
        auto store = storeFor(fake);
        // The callback runs on another thread than the checks, so the list and the flag it writes
        // are guarded by this lock on both sides. The lambda may capture them by reference because
        // run() returns only after the upload has ended.
        std::mutex lock;
        QList<double> seen;
        bool onCallerThread = false;
        QThread *caller = QThread::currentThread();
        const auto outcome = run(store->upload(QStringLiteral("a.jpg"), QByteArray(3 << 20, 'j'), [&](double f) {
            std::lock_guard guard(lock);
            seen.append(f);
            // Once set, the flag stays set, so a single report on the calling thread is enough to
            // fail the test.
            onCallerThread = onCallerThread || QThread::currentThread() == caller;
        }));
        QCOMPARE(describe(outcome), QStringLiteral("ok"));
        std::lock_guard guard(lock);
        QVERIFY(!seen.isEmpty());
        // The final report must be exactly 1.0. The order check beside it allows equal neighbours
        // but no step backwards.
        QCOMPARE(seen.last(), 1.0);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(!onCallerThread);
    }

    void progressFraction_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("expected"); // negative: no report
        QTest::newRow("half") << qint64(50) << qint64(100) << 0.5;
        // Without a positive total there is no meaningful fraction, so no value is returned
        // instead of a division by zero or a negative progress.
        QTest::newRow("unknown total") << qint64(5) << qint64(0) << -1.0;
        QTest::newRow("negative total") << qint64(5) << qint64(-1) << -1.0;
        // 150 of 100 would be 1.5; the result is capped at 1.0 so that a progress bar cannot
        // overrun.
        QTest::newRow("over total") << qint64(150) << qint64(100) << 1.0;
    }
    void progressFraction()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(double, expected);
        // The result is optional, so it is tested for presence before it is read. The expected
        // values 0.5 and 1.0 are exact in binary, which makes the comparison reliable after the
        // cast to double.
        const auto fraction = storage::progressFraction(sent, total);
        if (expected < 0)
            QVERIFY(!fraction);
        else
            QCOMPARE(double(*fraction), expected);
    }

    void errorDescription()
    {
        // Without a message the name of the kind is the description, and what() gives such a text
        // as UTF-8. A message, when present, replaces the name.
        QCOMPARE(ImageStoreError(ImageStoreError::Kind::tooLarge).description(), QStringLiteral("tooLarge"));
        QCOMPARE(QString::fromUtf8(ImageStoreError(ImageStoreError::Kind::quota).what()), QStringLiteral("quota"));
        QCOMPARE(ImageStoreError(ImageStoreError::Kind::tooLarge, QStringLiteral("too big")).description(),
                 QStringLiteral("too big"));
    }

    // Calls from a worker thread with its own event loop while the GUI thread
    // also calls: each resumes on its own thread.
    void callsFromAnotherThread()
    {
        FakeHttpServer fake;
        // Two calls on each thread make four requests. Their order is not fixed, so all the
        // answers are alike and it does not matter which call gets which.
        for (int i = 0; i < 4; ++i)
            fake.script.append(FakeHttpServer::reply(200, "data"));
        auto store = storeFor(fake);
        QThread worker;
        worker.start();
        // The worker uses the store; it must be gone before the store is,
        // even when a check below fails.
        // The fake server answers on this thread, so keep serving meanwhile.
        const auto stopWorker = qScopeGuard([&worker] {
            worker.quit();
            while (!worker.wait(10))
                QCoreApplication::processEvents();
        });
        QAtomicInt workerOk = 0;
        QObject context;
        // The object has to live on the worker before invokeMethod() is called: the call is then
        // queued to that thread's event loop instead of running here at once.
        context.moveToThread(&worker);
        QMetaObject::invokeMethod(&context, [&] {
            for (int i = 0; i < 2; ++i) {
                const auto o = run(store->download(QStringLiteral("w.jpg"), 100));
                // A failed QCOMPARE would only leave the lambda, so the worker counts its good
                // results in an atomic and the test thread checks the count.
                if (o.value && *o.value == "data")
                    workerOk.fetchAndAddOrdered(1);
            }
        });
        for (int i = 0; i < 2; ++i)
            QCOMPARE(describe(run(store->download(QStringLiteral("m.jpg"), 100))), QStringLiteral("ok"));
        // The macro runs the event loop while it waits, which lets the fake server on this thread
        // answer the worker. A plain blocking wait would hold up the downloads it is waiting for.
        QTRY_COMPARE_WITH_TIMEOUT(workerOk.loadAcquire(), 2, 30000);
    }
};

QTEST_GUILESS_MAIN(TestSupabaseImageStore)
#include "tst_supabaseimagestore.moc"
