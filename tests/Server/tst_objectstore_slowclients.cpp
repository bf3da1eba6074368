// The object store under clients that hold connections without finishing
// their requests, from many loopback addresses, while the app's own client
// uploads and its instances keep their connections alive. Real sockets, the
// real server and the app's real object-store client.
#include "Data/Storage/StorageTestSupport.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "LoopbackClient.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/IdToken.h"
#include "Backend/DocumentDb/Store.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace brelic;
using namespace brelic::testing;
using brelic::objectstore::ObjectStoreOptions;
using brelic::objectstore::ObjectStoreServer;

namespace {

const QByteArray kApiKey = "slow-clients-key";
// Fifteen loopback addresses other than 127.0.0.1, as a local process can bind.
constexpr int kAddresses = 15;

QHostAddress loopback(int n) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + n % kAddresses)); }

int stillConnected(const std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    int count = 0;
    for (const auto &socket : sockets)
        count += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}

} // namespace

class TestObjectStoreSlowClients : public QObject {
    Q_OBJECT

    QTemporaryDir m_backend;
    QByteArray m_secret;
    std::unique_ptr<ObjectStoreServer> m_server;

    QString token(const QString &uid) const
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return auth::issueIdToken(m_secret, uid, now, now + 3600);
    }

    // The app's client, with time-outs short enough that a store held up by
    // slow clients fails the test rather than hanging it.
    std::unique_ptr<SupabaseImageStore> appClient(const QString &uid = QStringLiteral("u1")) const
    {
        auto auth = std::make_shared<TestTokenSource>();
        auth->uid = uid;
        auth->token = token(uid);
        return std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{m_server->baseUrl(), QString::fromLatin1(kApiKey), QStringLiteral("quor")}, auth,
            ImageStoreTimeouts{std::chrono::seconds(20), std::chrono::seconds(30)});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.isValid());
        m_secret = auth::loadOrCreateSigningSecret(m_backend.path());
        docdb::Store documents(m_backend.path(), docdb::StoreOptions{});
        documents.commit({{docdb::Write::Kind::Set, docdb::document(QStringLiteral("groups/g1/members/u1")),
                           {{QStringLiteral("role"), "ADMIN"}}}});
    }

    void init()
    {
        // The shipped limits, except that slow clients are never cut off
        // while a test runs: what they hold, they hold throughout.
        ObjectStoreOptions options;
        options.backendDir = m_backend.path();
        options.apiKey = kApiKey;
        options.headTimeout = std::chrono::seconds(600);
        options.bodyTimeout = std::chrono::seconds(600);
        m_server = std::make_unique<ObjectStoreServer>(options);
        m_server->start();
    }

    void cleanup() { m_server.reset(); }

    void uploadSucceedsWhileSlowClientsHoldConnections_data()
    {
        QTest::addColumn<int>("clients");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("refused"); // the store refuses their requests
        const QByteArray body = "POST /storage/v1/object/quor/groups/g1/slow.jpg HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: image/jpeg\r\nx-upsert: true\r\nContent-Length: 1000000\r\n";
        QTest::newRow("slow heads") << 300 << QByteArray("GET /health HTTP/1.1\r\nHost: x\r\nX-Slow: 1") << false;
        QTest::newRow("slow bodies, wrong key")
            << 40 << body + "apikey: wrong\r\nAuthorization: Bearer " + token(QStringLiteral("u1")).toLatin1()
                   + "\r\n\r\nfirst bytes"
            << true;
        QTest::newRow("slow bodies, member's upload")
            << 40 << body + "apikey: " + kApiKey + "\r\nAuthorization: Bearer " + token(QStringLiteral("u1")).toLatin1()
                   + "\r\n\r\nfirst bytes"
            << false;
    }
    void uploadSucceedsWhileSlowClientsHoldConnections()
    {
        QFETCH(int, clients);
        QFETCH(QByteArray, sent);
        QFETCH(bool, refused);
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int i = 0; i < clients; ++i) {
            slow.push_back(connectFrom(loopback(i), m_server->port()));
            slow.back()->write(sent);
            QVERIFY(slow.back()->waitForBytesWritten(10000));
        }

        auto app = appClient();
        const QByteArray bytes(200 * 1024, 'j');
        const QString path = QStringLiteral("groups/g1/full/real.jpg");
        const auto uploaded = run(app->upload(path, bytes), 60000);
        QCOMPARE(describe(uploaded), QStringLiteral("ok"));
        const auto downloaded = run(app->download(path, 1 << 20), 60000);
        QCOMPARE(describe(downloaded), QStringLiteral("ok"));
        QCOMPARE(*downloaded.value, bytes);

        if (refused) {
            // Answered and closed without their bodies being waited for.
            QTRY_COMPARE_WITH_TIMEOUT(stillConnected(slow), 0, 30000);
            for (const auto &socket : slow)
                QVERIFY(socket->readAll().startsWith("HTTP/1.1 401"));
        } else {
            // The upload did not wait them out: they still hold connections.
            QVERIFY(stillConnected(slow) > 0);
        }
    }

    // Several app instances on one machine, each at the most connections
    // its two network managers open (the object-store client's and the
    // image loader's, six each), are all served: none is refused as busy.
    void appInstancesStayUnderTheCap()
    {
        constexpr int kInstances = 5;
        constexpr int kRequestsEach = 12;
        auto owner = appClient();
        const QString path = QStringLiteral("groups/g1/full/shared.jpg");
        const QByteArray bytes(64 * 1024, 's');
        const auto uploaded = run(owner->upload(path, bytes));
        QCOMPARE(describe(uploaded), QStringLiteral("ok"));
        const QUrl signedUrl(*uploaded.value);

        struct Instance {
            std::unique_ptr<SupabaseImageStore> store;
            std::unique_ptr<QNetworkAccessManager> images;
        };
        std::vector<Instance> instances;
        for (int i = 0; i < kInstances; ++i)
            instances.push_back({appClient(), std::make_unique<QNetworkAccessManager>()});

        // All requests in flight at once, so that every manager opens all
        // the connections it may.
        QList<QNetworkReply *> replies;
        std::vector<QCoro::Task<QByteArray>> downloads;
        for (Instance &instance : instances) {
            for (int r = 0; r < kRequestsEach; ++r) {
                replies.append(instance.images->get(QNetworkRequest(signedUrl)));
                downloads.push_back(instance.store->download(path, 1 << 20));
            }
        }
        for (auto &download : downloads) {
            const auto outcome = run(std::move(download), 60000);
            QCOMPARE(describe(outcome), QStringLiteral("ok"));
            QCOMPARE(*outcome.value, bytes);
        }
        for (QNetworkReply *reply : std::as_const(replies)) {
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 60000);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(reply->readAll(), bytes);
            reply->deleteLater();
        }
    }
};

QTEST_GUILESS_MAIN(TestObjectStoreSlowClients)
#include "tst_objectstore_slowclients.moc"
