// The upload worker against the real queue store, document database,
// authentication client, object-store server and image files. The object
// store's steps are wrapped in a decorator that records calls and injects
// failures; everything else is the real component.
#include "Data/Repository/Schema.h"
#include "Data/Storage/AuthClientTokenSource.h"
#include "Core/ImageStoreError.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "Images/ImageProcessor.h"
#include "Images/TestImages.h"
#include "Data/Upload/Worker/ObjectUploadSteps.h"
#include "Data/Upload/Worker/PhotoDocumentBatch.h"
#include "Data/Upload/Worker/UploadScheduler.h"
#include "Data/Upload/Worker/UploadWorker.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/FileTree.h"
#include "Support/TaskSync.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <mutex>

using namespace brelic;
using namespace brelic::docdb;
using brelic::testing::sync;

namespace {

// Drives whole uploads from a queued row to stored objects and a photo record. queueRow stages a
// JPEG and puts a row in the store; a drain takes it through RecordingSteps to the object-store
// server and then writes to the document database, after which the tests look at rows, files and
// documents. The scheduler tests start those drains through UploadScheduler, with a recorded
// background and mostly with pauses that end at once. The backend folder, server and image
// processor last for the whole run; the rest is rebuilt for each test and taken down in reverse
// order.
const QByteArray kApiKey = "worker-anon-key";
const QString kGid = QStringLiteral("roll1");
// The worker is given this fixed time as its clock. setAge counts file ages back from it, so the
// age limits can be tested to the second without waiting.
constexpr qint64 kNow = 1'800'000'000'000;

using AuthSource = AuthClientTokenSource;

// Wraps a progress callback so that each value is noted and then passed on. The list and the mutex
// are held by pointer and must outlive the returned function; putObject passes members of
// RecordingSteps.
std::function<void(double)> recording(std::function<void(double)> inner, QList<double> *sink, std::mutex *mutex)
{
    return [inner = std::move(inner), sink, mutex](double p) {
        {
            // The lock ends before the inner callback is called, so that callback does not run
            // while a reader of the list is kept out.
            std::lock_guard lock(*mutex);
            sink->append(p);
        }
        inner(p);
    };
}

// Records every step with the row progress seen at that moment; `before`
// may throw to fail a step, or act on the queue mid-attempt.
class RecordingSteps : public ObjectUploadSteps {
public:
    // Keeps references to both arguments. It must therefore be destroyed before the store and the
    // real steps, an order that makeStoreAndWorker and cleanup follow.
    RecordingSteps(ObjectUploadSteps &inner, UploadQueueStore &store) : m_inner(inner), m_store(store) {}

    // Called inside a step before the real work begins, so an exception thrown here means the
    // wrapped step is not reached. It runs away from the test thread, so what it shares with the
    // test needs to be atomic or locked.
    std::function<void(const QString &step, const QString &path)> before;
    QString watchedRow;

    // Returns a copy made under the lock, as a drain may be adding entries while the test looks.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    QList<float> progressAtCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    QList<double> reported() const
    {
        std::lock_guard lock(m_mutex);
        return m_reported;
    }

    QCoro::Task<QString> idToken() override
    {
        // The call is noted before it is passed on, so attempts that fail or hang still appear in
        // calls().
        note(QStringLiteral("token"), QString());
        co_return co_await m_inner.idToken();
    }
    QCoro::Task<void> putObject(QString token, QString path, QByteArray bytes,
                                std::function<void(double)> onProgress) override
    {
        note(QStringLiteral("put"), path);
        co_await m_inner.putObject(token, path, bytes, recording(std::move(onProgress), &m_reported, &m_mutex));
    }
    QCoro::Task<QString> signedUrl(QString token, QString path) override
    {
        note(QStringLiteral("sign"), path);
        co_return co_await m_inner.signedUrl(token, path);
    }

private:
    // Adds one entry to the calls and one to the progress list under the same lock, which keeps
    // the two lists in step by index.
    void note(const QString &step, const QString &path)
    {
        {
            // The lock is released before `before` runs. A hook that blocks, as in the restart
            // test, would otherwise also block a test thread that asks for calls().
            std::lock_guard lock(m_mutex);
            m_calls.append(path.isEmpty() ? step : step + QLatin1Char(' ') + path);
            const auto row = m_store.getById(watchedRow);
            // -1 marks a row that is not in the store, which a real progress of 0 could not be
            // confused with.
            m_progress.append(row ? row->progress : -1.0f);
        }
        if (before)
            before(step, path);
    }

    ObjectUploadSteps &m_inner;
    UploadQueueStore &m_store;
    mutable std::mutex m_mutex;
    QStringList m_calls;
    QList<float> m_progress;
    QList<double> m_reported;
};

// The machine has no background execution to grant: this records what the
// scheduler asks of it and lets tests start processing runs.
class RecordedBackground : public BackgroundExecution {
public:
    int begun = 0;
    int ended = 0;
    QStringList submitted;
    std::function<void(std::shared_ptr<BackgroundProcessingTask>)> handler;

    // The count doubles as the identifier, so the first one is 1. The expiry callback is ignored:
    // no test lets this assertion run out.
    qint64 beginBackgroundTask(const QString &name, std::function<void()>) override
    {
        if (name != QLatin1String("upload-queue"))
            qFatal("unexpected assertion name");
        return ++begun;
    }
    void endBackgroundTask(qint64) override { ++ended; }
    // Records only requests that want the network and do not insist on power. Others are still
    // answered with true, but they stay out of the list, so a wrong request fails the tests that
    // count them.
    bool submitProcessingRequest(const QString &identifier, bool requiresNetwork, bool requiresPower) override
    {
        if (requiresNetwork && !requiresPower)
            submitted.append(identifier);
        return true;
    }
    void registerProcessingHandler(const QString &identifier,
                                   std::function<void(std::shared_ptr<BackgroundProcessingTask>)> h) override
    {
        // Keeps the handler so that a test can call it and play the system starting a background
        // run.
        if (identifier == QLatin1String("com.tavisto.shared.upload"))
            handler = std::move(h);
    }
};

class RecordedProcessingTask : public BackgroundProcessingTask {
public:
    // Empty until the run reports back, which keeps "not finished yet" apart from "finished
    // without success".
    std::optional<bool> completed;
    // Stored for the test to call, which is how it plays the system taking the run back.
    std::function<void()> expiration;
    bool processing = true;
    bool isProcessing() const override { return processing; }
    void setCompleted(bool success) override { completed = success; }
    void setExpirationHandler(std::function<void()> handler) override { expiration = std::move(handler); }
};

// Already finished when it returns, so a scheduler given this goes from one drain straight to the
// next.
QCoro::Task<void> noPause() { co_return; }

// Waits without serving this thread's events, as a busy GUI thread would.
bool waitBlocking(const std::function<bool()> &condition)
{
    // Gives up after 60 s and returns false, so a condition that does not come true fails the test
    // instead of hanging it.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 60'000)
            return false;
        // Sleeping, and not spinning an event loop, is the point: calls queued to this thread stay
        // undelivered while it waits.
        QThread::msleep(2);
    }
    return true;
}

// An object store that takes every connection and never answers.
class SilentServer {
public:
    SilentServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                socket->setParent(&m_server);
        });
        // No port is named, so the system picks a free one, and baseUrl() reads it back
        // afterwards.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("could not listen");
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

} // namespace

class TestUploadWorker : public QObject {
    Q_OBJECT

    QTemporaryDir m_backend;
    // From here on the members are declared in the order in which they depend on each other, so
    // destruction, which goes backwards, takes users down before what they use.
    std::unique_ptr<objectstore::ObjectStoreServer> m_server;
    std::unique_ptr<ImageProcessor> m_processor;

    std::unique_ptr<QTemporaryDir> m_device;
    std::unique_ptr<DocumentDb> m_db;
    std::unique_ptr<auth::AuthClient> m_auth;
    std::shared_ptr<AuthSource> m_authSource;
    std::unique_ptr<SupabaseImageStore> m_imageStore;
    std::unique_ptr<SupabaseUploadSteps> m_realSteps;
    std::unique_ptr<UploadQueueStore> m_store;
    std::unique_ptr<RecordingSteps> m_steps;
    std::unique_ptr<UploadWorker> m_worker;
    QString m_uid;
    // Runs on over all tests, so row ids are not reused from one test to the next.
    int m_rows = 0;
    QString m_appDir; // where the profile is reached; its default place when empty

    QString appDir() const { return m_appDir.isEmpty() ? m_device->filePath(QStringLiteral("app")) : m_appDir; }
    QString stagingDir() const { return appDir() + QStringLiteral("/upload_queue"); }
    QString objectFile(const QString &path) const
    {
        // Where the server keeps an object of the bucket on disk, so the tests can look at the
        // stored file itself instead of asking the server.
        return objectstore::ObjectStoreServer::objectRoot(m_backend.path()) + QStringLiteral("/buckets/quor/") + path;
    }

    // Opens the queue in appDir() anew and builds steps and worker around it. Calling it again in
    // the middle of a test plays a restart of the app: the new store knows what the old one left
    // on disk.
    void makeStoreAndWorker()
    {
        // The worker uses the steps and the store, and the steps use the store, so they are
        // released in that order before the store is replaced.
        m_worker.reset();
        m_steps.reset();
        m_store = std::make_unique<UploadQueueStore>(appDir());
        m_steps = std::make_unique<RecordingSteps>(*m_realSteps, *m_store);
        m_worker = std::make_unique<UploadWorker>(*m_store, *m_processor, *m_db, *m_steps, *m_auth, stagingDir(),
                                                  [] { return kNow; });
    }

    QString stageImage(const QString &name)
    {
        const QString path = stagingDir() + QLatin1Char('/') + name;
        // A real image, since the worker decodes it. Failure ends the program because QVERIFY
        // returns without a value and so cannot stand in a function that returns a path.
        if (!testimages::writeImage(testimages::quadrants(QSize(800, 600)), path, "jpeg"))
            qFatal("could not write a staged image");
        return path;
    }

    // Queues a row and returns it as it was queued; later changes have to be read back with row().
    // Without a path a fresh image is staged under the row's id. createdAt sets the place in the
    // queue, older rows coming first.
    UploadRow queueRow(const QString &owner, qint64 createdAt, std::optional<QString> path = std::nullopt)
    {
        UploadRow row;
        row.id = QStringLiteral("ROW-%1").arg(++m_rows);
        row.groupId = kGid;
        row.ownerUid = owner;
        row.localUri = QUrl::fromLocalFile(path ? *path : stageImage(row.id + QStringLiteral(".jpg"))).toString();
        row.caption = QStringLiteral("hello");
        row.capturedAt = 1'700'000'000'123;
        row.createdAt = createdAt;
        m_store->upsert(row);
        return row;
    }

    // Returns what the worker's drain returns: true when it leaves rows worth another drain. The
    // default argument is a cancellation nobody triggers.
    bool drain(DrainCancellation cancellation = {}) { return sync(m_worker->drain(cancellation)); }
    // Throws when the row is gone, so it suits rows a test expects to remain. For the others the
    // tests call getById.
    UploadRow row(const QString &id) const { return m_store->getById(id).value(); }
    qint64 rollPhotoCount() { return sync(m_db->get(schema::group(kGid))).fields.value("photoCount").toInteger(); }

    void failEveryUpload()
    {
        // The token step still succeeds and the failure comes with the upload itself. This kind of
        // error is worth a retry, so a row goes through all its attempts before it fails.
        m_steps->before = [](const QString &step, const QString &) {
            if (step == QLatin1String("put"))
                throw ImageStoreError(ImageStoreError::Kind::other, QStringLiteral("Supabase upload failed: HTTP 500 "));
        };
    }

    static void setAge(const QString &path, qint64 ageMillis)
    {
        QFile file(path);
        // The modification time can be changed only on an open file, and ReadWrite leaves the
        // image's contents as they are.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(kNow - ageMillis), QFileDevice::FileModificationTime));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.isValid());
        objectstore::ObjectStoreOptions options;
        options.backendDir = m_backend.path();
        options.apiKey = kApiKey;
        // One server for the whole run, writing below the backend folder. Tests do not clash
        // there, because objects are named by photo id.
        m_server = std::make_unique<objectstore::ObjectStoreServer>(options);
        m_server->start();
        m_processor = std::make_unique<ImageProcessor>();
    }

    void init()
    {
        // An earlier test may have pointed this at a moved profile. It has to be cleared before
        // appDir() is used below.
        m_appDir.clear();
        m_device = std::make_unique<QTemporaryDir>();
        QVERIFY(m_device->isValid());
        m_db = std::make_unique<DocumentDb>(m_backend.path());
        auth::AuthClientOptions cheap;
        // The lowest cost for password hashing and 8 MiB of memory, since an account is created
        // before each test.
        cheap.passwordOpsLimit = 1;
        cheap.passwordMemLimit = 8u * 1024u * 1024u;
        m_auth = std::make_unique<auth::AuthClient>(m_backend.path(), m_device->filePath(QStringLiteral("profile")),
                                                    cheap);
        m_authSource = std::make_shared<AuthSource>(*m_auth);
        m_imageStore = std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{m_server->baseUrl(), QString::fromLatin1(kApiKey), QStringLiteral("quor")}, m_authSource);
        m_realSteps = std::make_unique<SupabaseUploadSteps>(*m_imageStore);
        // The staging folder has to exist before stageImage writes into it, which may be the first
        // thing a test does.
        QDir().mkpath(appDir() + QStringLiteral("/upload_queue"));
        makeStoreAndWorker();

        static int accounts = 0;
        // The running number gives each test an account of its own, though the backend folder is
        // shared. Creating the account also signs it in, which the uploads rely on.
        m_uid = sync(m_auth->createUser(QStringLiteral("u%1@example.com").arg(++accounts), QStringLiteral("secret1"))).uid;
        // Roll and member start with a count of 0, so the counts read at the end of a test are the
        // number of photos it uploaded. Both documents are needed, or the batch is rejected.
        sync(m_db->set(schema::group(kGid), ValueMap{{"name", "Roll"}, {"photoCount", 0}}));
        sync(m_db->set(schema::member(kGid, m_uid), ValueMap{{"name", "Alice"}, {"photoCount", 0}}));
    }

    void cleanup()
    {
        // Taken down from the user to the used: worker, steps, store, then the image store with
        // its token source and the authentication client.
        m_worker.reset();
        m_steps.reset();
        m_store.reset();
        m_realSteps.reset();
        m_imageStore.reset();
        m_authSource.reset();
        m_auth.reset();
        // The backend folder outlives the test, so the roll is removed by hand. The device folder
        // needs no such care, as it is deleted whole.
        sync(DocumentDb(m_backend.path()).remove(schema::group(kGid)));
        m_db.reset();
        m_device.reset();
    }

    void successStoresObjectsWritesRecordAndRemovesRow()
    {
        const UploadRow queued = queueRow(m_uid, 100);
        // note() looks this row up at each step. The list compared below shows the shares: the
        // thumbnail accounts for the first 0.15, and the full image takes it from there to 1.0.
        m_steps->watchedRow = queued.id;
        // Worked out now because the row is gone once the drain has succeeded.
        const QString staged = QUrl(queued.localUri).toLocalFile();
        // A crash must find the row either waiting or gone, never completed
        // but kept.
        std::atomic<int> completedSeen{0};
        auto watch = m_store->subject().subscribe([&completedSeen](QList<UploadRow> rows) {
            for (const UploadRow &r : rows)
                completedSeen += r.state == UploadState::completed ? 1 : 0;
        });

        QCOMPARE(drain(), false);
        // Ends the subscription before the count is judged; its callback holds a reference to a
        // local of this test.
        watch.cancel();
        QCOMPARE(completedSeen.load(), 0);

        QVERIFY(!m_store->getById(queued.id));
        QVERIFY(!QFile::exists(staged));
        const QStringList calls = m_steps->calls();
        QCOMPARE(calls.size(), 6);
        // The second call reads like "put groups/roll1/thumbs/ID.jpg". The part after the last
        // slash, up to the dot, is the photo id that the worker chose.
        const QString pid = calls.at(1).section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        const QString thumb = schema::thumbObject(kGid, pid), full = schema::fullObject(kGid, pid);
        // The thumbnail goes first, and a token is asked for again before the full image instead
        // of being reused. That makes two rounds of token, put and sign.
        QCOMPARE(calls, (QStringList{"token", "put " + thumb, "sign " + thumb, "token", "put " + full, "sign " + full}));
        // Progress as the screens see it at each step.
        QCOMPARE(m_steps->progressAtCalls(), (QList<float>{0.0f, 0.0f, 0.15f, 0.15f, 0.15f, 1.0f}));
        QVERIFY(!m_steps->reported().isEmpty());

        QVERIFY(QFile::exists(objectFile(thumb)));
        QVERIFY(QFile::exists(objectFile(full)));
        const auto record = sync(m_db->get(schema::photo(kGid, pid)));
        QVERIFY(record.exists);
        QCOMPARE(record.fields.value("storagePath"), Value(full));
        // The staged image is 800 × 600, and its width reaches the record unchanged.
        QCOMPARE(record.fields.value("width"), Value(800));
        // The recorded size is that of the object as stored, and not that of the staged file,
        // which was processed before the upload.
        QCOMPARE(record.fields.value("sizeBytes").toInteger(), QFileInfo(objectFile(full)).size());
        QVERIFY(record.fields.value("imageUrl").toString().startsWith(m_server->baseUrl()));
        QCOMPARE(rollPhotoCount(), 1);
    }

    // Five failures worth a retry, one per drain, with the same photo id
    // throughout; then the row fails for good with the last message.
    void retryableFailuresRequeueThenFail()
    {
        const UploadRow queued = queueRow(m_uid, 100);
        m_steps->before = [](const QString &step, const QString &) {
            if (step == QLatin1String("put"))
                throw ImageStoreError(ImageStoreError::Kind::other, QStringLiteral("Supabase upload failed: HTTP 500 "));
        };
        QString firstPid;
        for (int attempt = 1; attempt <= 5; ++attempt) {
            // One attempt per drain: a failed row goes back to the queue and is not tried again
            // within the same drain.
            const bool more = drain();
            const UploadRow now = row(queued.id);
            QCOMPARE(now.attemptCount, qint64(attempt));
            QCOMPARE(now.errorMessage, std::optional<QString>(QStringLiteral("Upload failed")));
            QVERIFY(now.remotePhotoId);
            // The first attempt picks the photo id and saves it with the row. Later attempts must
            // reuse it, or a retry after a lost answer would create a second photo.
            if (firstPid.isEmpty())
                firstPid = *now.remotePhotoId;
            QCOMPARE(*now.remotePhotoId, firstPid);
            // Attempts 1 to 4 put the row back in the queue; the fifth marks it failed. The
            // drain's answer follows: true four times, then false.
            QCOMPARE(now.state, attempt < 5 ? UploadState::queued : UploadState::failed);
            QCOMPARE(more, attempt < 5);
        }
        // The thumbnail was put five times under one name, once for each attempt.
        QCOMPARE(m_steps->calls().count(QStringLiteral("put ") + schema::thumbObject(kGid, firstPid)), 5);
        // A failed row keeps its staged image, because the user may still ask for a retry, as
        // happens next.
        QVERIFY(QFile::exists(QUrl(queued.localUri).toLocalFile()));

        // Retried by the user: the same id names the objects and the record.
        m_steps->before = {};
        m_store->requeueAllFailed(m_uid);
        QCOMPARE(drain(), false);
        QVERIFY(sync(m_db->get(schema::photo(kGid, firstPid))).exists);
        QVERIFY(!m_store->getById(queued.id));
    }

    void finalFailures_data()
    {
        QTest::addColumn<QString>("failAt");
        // The kind travels as a plain int, which Qt Test knows already, and is cast back where it
        // is thrown.
        QTest::addColumn<int>("storeKind");
        QTest::addColumn<QString>("message");
        QTest::newRow("thumbnail 507") << "put" << int(ImageStoreError::Kind::quota)
                                       << "This group has run out of storage";
        // This case fails after the thumbnail's upload went through, so a stored object alone must
        // not lead to a record or a count.
        QTest::newRow("sign 403") << "sign" << int(ImageStoreError::Kind::notAuthorized)
                                  << "You're no longer a member of this group";
        QTest::newRow("too large") << "put" << int(ImageStoreError::Kind::tooLarge) << "That image is too large";
    }
    void finalFailures()
    {
        QFETCH(QString, failAt);
        QFETCH(int, storeKind);
        QFETCH(QString, message);
        const UploadRow queued = queueRow(m_uid, 100);
        m_steps->before = [failAt, storeKind](const QString &step, const QString &) {
            // The error is thrown without a text, so the message found in the row must come from
            // the sorting of the error's kind.
            if (step == failAt)
                throw ImageStoreError(static_cast<ImageStoreError::Kind>(storeKind));
        };
        QCOMPARE(drain(), false);
        const UploadRow now = row(queued.id);
        QCOMPARE(now.state, UploadState::failed);
        QCOMPARE(now.errorMessage, std::optional<QString>(message));
        // A final failure does not use up an attempt; the row goes from queued to failed with the
        // count still at 0.
        QCOMPARE(now.attemptCount, qint64(0));
        QVERIFY(QFile::exists(QUrl(queued.localUri).toLocalFile()));
        QCOMPARE(rollPhotoCount(), 0);
    }

    // Rows naming no staged image of ours fail at once, contact nothing and
    // delete nothing.
    void rowsWithoutAStagedImage_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("gone") << "gone";
        QTest::newRow("outside the staging folder") << "outside";
        QTest::newRow("link out of the staging folder") << "link";
        QTest::newRow("not a file URL") << "url";
    }
    void rowsWithoutAStagedImage()
    {
        QFETCH(QString, where);
        const QString outside = m_device->filePath(QStringLiteral("precious.jpg"));
        QVERIFY(testimages::writeImage(testimages::quadrants(QSize(64, 48)), outside, "jpeg"));
        const QString link = stagingDir() + QStringLiteral("/link.jpg");
        // The link has a name inside the staging folder but leads to a file outside it. The row
        // must fail all the same, so the name alone is not enough.
        QVERIFY(QFile::link(outside, link));

        // A path is passed in every case, so no image is staged for the row. The "gone" and "url"
        // cases then replace the address, and the upsert stores the changed row under the same id.
        UploadRow r = queueRow(m_uid, 100, where == QLatin1String("outside") ? outside : link);
        if (where == QLatin1String("gone"))
            r.localUri = QUrl::fromLocalFile(stagingDir() + QStringLiteral("/missing.jpg")).toString();
        if (where == QLatin1String("url"))
            r.localUri = QStringLiteral("https://example.com/a.jpg");
        m_store->upsert(r);

        QCOMPARE(drain(), false);
        QCOMPARE(row(r.id).state, UploadState::failed);
        QCOMPARE(row(r.id).errorMessage, std::optional<QString>(QStringLiteral("That photo is no longer on this device")));
        QCOMPARE(row(r.id).attemptCount, qint64(0));
        // Not even a token was asked for, so the check comes before the first step of an upload.
        QVERIFY(m_steps->calls().isEmpty());
        QVERIFY(QFile::exists(outside));
    }

    void signedOutOnlyRecoversAndSweeps()
    {
        UploadRow r = queueRow(m_uid, 100);
        // The state a crash in the middle of an upload leaves behind: marked as uploading, part of
        // the way through, with two attempts already counted.
        r.state = UploadState::uploading;
        r.progress = 0.4f;
        r.attemptCount = 2;
        r.errorMessage = QStringLiteral("You're offline");
        m_store->upsert(r);
        const QString orphan = stageImage(QStringLiteral("orphan.jpg"));
        setAge(orphan, 301'000);
        // Signing out comes last, after the row and the old file are in place, so the drain finds
        // work it may not upload.
        m_auth->signOut();

        QCOMPARE(drain(), false);
        const UploadRow now = row(r.id);
        // Recovery resets the state and the progress but keeps the attempts and the last message.
        // An interrupted row thus does not get a fresh set of tries.
        QCOMPARE(now.state, UploadState::queued);
        QCOMPARE(now.progress, 0.0f);
        QCOMPARE(now.attemptCount, qint64(2));
        QCOMPARE(now.errorMessage, r.errorMessage);
        QVERIFY(!QFile::exists(orphan));
        QVERIFY(m_steps->calls().isEmpty());
    }

    // The eight oldest active rows belong to someone else: nothing is tried.
    void otherAccountsRowsFillTheBatch()
    {
        // Creation times 10 to 17 put all eight ahead of the signed-in user's row at 100.
        for (int i = 0; i < 8; ++i)
            queueRow(QStringLiteral("someone-else"), 10 + i);
        const UploadRow mine = queueRow(m_uid, 100);
        // False although a queued row of this user remains: the drain looked at the eight oldest,
        // found none it may upload, and does not ask to be run again for that.
        QCOMPARE(drain(), false);
        QCOMPARE(row(mine.id).state, UploadState::queued);
        QVERIFY(m_steps->calls().isEmpty());
    }

    void sweepKeepsYoungAndReferencedFiles()
    {
        const QString young = stageImage(QStringLiteral("young.jpg"));
        const QString old = stageImage(QStringLiteral("old.jpg"));
        // The two ages lie on either side of the limit: a file that no row names survives at 299 s
        // and is removed at 301 s.
        setAge(young, 299'000);
        setAge(old, 301'000);
        UploadRow failed = queueRow(m_uid, 100);
        failed.state = UploadState::failed;
        m_store->upsert(failed);
        // A cancelled row of another account. Its file, far older than the limit, must stay as
        // well: what protects a file is that a row names it, whatever the state or the owner.
        UploadRow cancelled = queueRow(QStringLiteral("someone-else"), 100);
        cancelled.state = UploadState::cancelled;
        m_store->upsert(cancelled);
        setAge(QUrl(failed.localUri).toLocalFile(), 10'000'000);
        setAge(QUrl(cancelled.localUri).toLocalFile(), 10'000'000);

        QCOMPARE(drain(), false);
        QVERIFY(QFile::exists(young));
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(QUrl(failed.localUri).toLocalFile()));
        QVERIFY(QFile::exists(QUrl(cancelled.localUri).toLocalFile()));
    }

    // With an unreadable queue file nobody knows which staged files are
    // still wanted, so none is swept.
    void unreadableQueueFileStopsTheSweep()
    {
        const UploadRow lost = queueRow(m_uid, 100);
        const QString staged = QUrl(lost.localUri).toLocalFile();
        // Old enough to be swept, and no readable row names it any more, so the unreadable queue
        // file is the one thing that keeps it.
        setAge(staged, 10'000'000);
        // The old store is closed before its file is overwritten, so it cannot write its own rows
        // over the damage.
        m_worker.reset();
        m_store.reset();
        QFile file(appDir() + QStringLiteral("/upload_queue.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The array is not closed, so the file cannot be parsed as JSON.
        file.write("[{\"id\": 1}");
        file.close();
        makeStoreAndWorker();
        QVERIFY(m_store->startedFromUnreadableFile());

        QCOMPARE(drain(), false);
        QVERIFY(QFile::exists(staged));
    }

    void rowCancelledAfterClaimIsRemovedWithItsImage()
    {
        const UploadRow first = queueRow(m_uid, 100);
        const UploadRow second = queueRow(m_uid, 200);
        UploadQueueStore *store = m_store.get();
        const QString secondId = second.id;
        // The second row is cancelled while the first is asking for its token, when the drain has
        // already picked up both. The worker must therefore look at a row's state again before it
        // starts on it.
        m_steps->before = [store, secondId](const QString &step, const QString &) {
            if (step == QLatin1String("token"))
                store->setState(secondId, UploadState::cancelled, std::nullopt);
        };
        QCOMPARE(drain(), false);
        QVERIFY(!m_store->getById(first.id));
        QVERIFY(!m_store->getById(second.id));
        QVERIFY(!QFile::exists(QUrl(second.localUri).toLocalFile()));
        // Two tokens are what one photo needs, so nothing was sent for the second row.
        QCOMPARE(m_steps->calls().count(QStringLiteral("token")), 2);
        QCOMPARE(rollPhotoCount(), 1);
    }

    // Cancelled during an attempt: the attempt ends and counts, the next row
    // of the batch is not started.
    void cancellationLetsTheAttemptFinish()
    {
        const UploadRow first = queueRow(m_uid, 100);
        const UploadRow second = queueRow(m_uid, 200);
        DrainCancellation cancellation;
        // The lambda holds a copy, and cancelling the copy reaches the drain, as copies share one
        // state.
        m_steps->before = [cancellation](const QString &step, const QString &) {
            if (step == QLatin1String("put"))
                cancellation.cancel();
        };
        // The cancellation came during the first row's thumbnail, yet that row completes. True
        // reports the second one left waiting.
        QCOMPARE(drain(cancellation), true);
        QVERIFY(!m_store->getById(first.id));
        QCOMPARE(row(second.id).state, UploadState::queued);
        QCOMPARE(rollPhotoCount(), 1);

        DrainCancellation already;
        already.cancel();
        // Cancelled before it began, a drain touches nothing and returns false even though a row
        // is queued.
        QCOMPARE(drain(already), false);
        QCOMPARE(row(second.id).state, UploadState::queued);
    }

    // A second caller while a drain runs shares it: every row is uploaded
    // and counted once.
    void overlappingCallsShareOneDrain()
    {
        const UploadRow a = queueRow(m_uid, 100);
        const UploadRow b = queueRow(m_uid, 200);
        // Both calls are made before either is waited for, so the second meets the first still
        // running.
        auto first = m_worker->drain();
        auto second = m_worker->drain();
        QCOMPARE(sync(std::move(first)), false);
        QCOMPARE(sync(std::move(second)), false);
        // Two rows with two objects each need four tokens; more would mean that a row was uploaded
        // twice.
        QCOMPARE(m_steps->calls().count(QStringLiteral("token")), 4);
        QCOMPARE(rollPhotoCount(), 2);
        QCOMPARE(sync(m_db->get(schema::member(kGid, m_uid))).fields.value("photoCount"), Value(2));
        QVERIFY(!m_store->getById(a.id) && !m_store->getById(b.id));
    }
    // Pauses between drains grow from 30 s while drains leave rows behind;
    // one loop however often it is asked for; the assertion lives as long
    // as the loop.
    void schedulerBacksOffAndEndsWithTheRows()
    {
        const UploadRow queued = queueRow(m_uid, 100);
        failEveryUpload();
        RecordedBackground background;
        QList<qint64> pauses;
        // Records the delay the scheduler asks for without waiting for it, so minutes of pauses
        // pass at once.
        UploadScheduler scheduler(*m_worker, *m_store, background, [&pauses](std::chrono::milliseconds delay, DrainCancellation) {
            pauses.append(delay.count());
            return noPause();
        });
        // The second call finds the loop running and must not start another. begun being 1 below
        // shows it.
        scheduler.startIfNeeded();
        scheduler.startIfNeeded();
        QVERIFY(scheduler.hasLoop());
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler.hasLoop(), 60000);

        // Five attempts have four pauses between them, each twice as long as the one before. After
        // the fifth the row has failed, so the loop ends without another pause.
        QCOMPARE(pauses, (QList<qint64>{30'000, 60'000, 120'000, 240'000}));
        QCOMPARE(row(queued.id).state, UploadState::failed);
        QCOMPARE(background.begun, 1);
        QCOMPARE(background.ended, 1);
        // A failed row is no longer waiting for an upload, so the loop's end has no reason to ask
        // for a background run.
        QVERIFY(background.submitted.isEmpty());
        QCOMPARE(scheduler.backoffStep(), qint64(4));
    }

    // A restart resets the pause; the replaced loop's end leaves the new
    // loop's handle and assertion alone.
    void schedulerRestartKeepsTheNewLoop()
    {
        queueRow(m_uid, 100);
        failEveryUpload();
        RecordedBackground background;
        QList<qint64> pauses;
        // The pause function needs the scheduler that is only being constructed with it, so it
        // goes through a pointer that is set before the first loop starts.
        UploadScheduler *self = nullptr;
        UploadScheduler scheduler(*m_worker, *m_store, background, [&](std::chrono::milliseconds delay, DrainCancellation) {
            pauses.append(delay.count());
            // The restart comes from inside the first pause, so the loop being replaced is still
            // alive when the new one takes over.
            if (pauses.size() == 1)
                self->restartNow();
            return noPause();
        });
        self = &scheduler;
        scheduler.startIfNeeded();
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler.hasLoop(), 60000);
        // One failure precedes the restart and gives 30 s. The new loop begins again at 30 s and
        // reaches 120 s when the fifth attempt fails the row; without the reset the second pause
        // would have been 60 s.
        QCOMPARE(pauses, (QList<qint64>{30'000, 30'000, 60'000, 120'000}));
        // The new loop carries on with the assertion of the old one: one begin and one end over
        // both loops.
        QCOMPARE(background.begun, 1);
        QCOMPARE(background.ended, 1);
    }

    void schedulerRestartsWhenTheNetworkReturns()
    {
        RecordedBackground background;
        UploadScheduler scheduler(*m_worker, *m_store, background, [](std::chrono::milliseconds, DrainCancellation) { return noPause(); });
        // A first report that the network is there is no return of it, so no loop may start.
        scheduler.networkPathChanged(true);
        // Delivers what may have been queued to this thread, so that a start would have shown
        // before the count is read.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(background.begun, 0);
        scheduler.networkPathChanged(false);
        scheduler.networkPathChanged(true);
        QTRY_COMPARE_WITH_TIMEOUT(background.begun, 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler.hasLoop(), 60000);
        // The network was there already, so saying so again changes nothing and the count stays at
        // 1.
        scheduler.networkPathChanged(true);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(background.begun, 1);
    }

    void schedulerBackgroundRun_data()
    {
        QTest::addColumn<bool>("withFailingRow");
        QTest::newRow("nothing to do") << false;
        QTest::newRow("a row left for later") << true;
    }
    void schedulerBackgroundRun()
    {
        QFETCH(bool, withFailingRow);
        if (withFailingRow) {
            queueRow(m_uid, 100);
            failEveryUpload();
        }
        RecordedBackground background;
        // No pause function is passed, as a background run makes one drain and does not wait
        // between drains.
        UploadScheduler scheduler(*m_worker, *m_store, background);
        scheduler.registerBackgroundTask();
        QVERIFY(background.handler);
        auto task = std::make_shared<RecordedProcessingTask>();
        background.handler(task);
        QTRY_VERIFY_WITH_TIMEOUT(task->completed.has_value(), 60000);
        // The run reports success when no rows are left for later. With a row left over it reports
        // false and asks for one more run.
        QCOMPARE(*task->completed, !withFailingRow);
        QCOMPARE(background.submitted.size(), withFailingRow ? 1 : 0);
        // A background run uses neither the foreground loop nor its assertion, as the system has
        // granted the time already.
        QVERIFY(!scheduler.hasLoop());
        QCOMPARE(background.begun, 0);

        auto other = std::make_shared<RecordedProcessingTask>();
        // A task that is no longer processing by the time it is handed over must still be
        // completed, with false.
        other->processing = false;
        background.handler(other);
        QTRY_VERIFY_WITH_TIMEOUT(other->completed.has_value(), 60000);
        QCOMPARE(*other->completed, false);
    }

    // The system takes the run back during an attempt: the attempt ends and
    // counts, the next row waits, and a new run is asked for.
    void schedulerBackgroundRunExpires()
    {
        const UploadRow first = queueRow(m_uid, 100);
        const UploadRow second = queueRow(m_uid, 200);
        RecordedBackground background;
        UploadScheduler scheduler(*m_worker, *m_store, background);
        scheduler.registerBackgroundTask();
        auto task = std::make_shared<RecordedProcessingTask>();
        // Makes the expiry fire once. The hook sees a put for the thumbnail and another for the
        // full image, and exchange() lets only the first through.
        std::atomic<bool> expired{false};
        m_steps->before = [task, &expired](const QString &step, const QString &) {
            if (step == QLatin1String("put") && !expired.exchange(true))
                task->expiration();
        };
        background.handler(task);
        QTRY_VERIFY_WITH_TIMEOUT(task->completed.has_value(), 60000);
        QCOMPARE(*task->completed, false);
        QVERIFY(!m_store->getById(first.id));
        QCOMPARE(row(second.id).state, UploadState::queued);
        QCOMPARE(background.submitted, QStringList{QStringLiteral("com.tavisto.shared.upload")});
    }

    // Shutting down while an upload hangs: the request is given up at once
    // rather than waited for until the network times out, the row waits
    // again with no attempt counted (closing the app is no failure), and the
    // next run uploads it.
    void teardownGivesUpAHangingUpload()
    {
        const UploadRow queued = queueRow(m_uid, 100);
        SilentServer silent;
        SupabaseImageStore hanging(ImageStoreConfig{silent.baseUrl(), QString::fromLatin1(kApiKey), QStringLiteral("quor")},
                                   m_authSource);
        SupabaseUploadSteps hangingSteps(hanging);
        // This test builds a worker of its own on the fixture's store and leaves m_worker idle, so
        // the real server is still there for the second half.
        RecordingSteps recorded(hangingSteps, *m_store);
        // Held by pointer so that the test can destroy it in the middle of the upload, which plays
        // the app being closed.
        auto worker = std::make_unique<UploadWorker>(*m_store, *m_processor, *m_db, recorded, *m_auth, stagingDir(),
                                                     [] { return kNow; });
        auto running = worker->drain();
        QTRY_VERIFY_WITH_TIMEOUT(recorded.calls().size() >= 2, 60000); // the thumbnail is on its way
        QCOMPARE(recorded.calls().at(1).section(QLatin1Char(' '), 0, 0), QStringLiteral("put"));
        // The destructor has to end the request and put the row back before it returns: the row is
        // read right after, without waiting.
        worker.reset();

        const UploadRow now = row(queued.id);
        QCOMPARE(now.state, UploadState::queued);
        QCOMPARE(now.attemptCount, qint64(0));
        QCOMPARE(now.errorMessage, std::nullopt);
        QCOMPARE(now.progress, 0.0f);
        // A second store opened on the same folder reads what is on disk. The row must have been
        // saved as waiting, and not just changed in memory.
        QCOMPARE(*UploadQueueStore(appDir()).getById(queued.id), now);

        // The fixture's worker, which talks to the real server, plays the next run and finds the
        // row ready to upload.
        QCOMPARE(drain(), false);
        QVERIFY(!m_store->getById(queued.id));
        QCOMPARE(rollPhotoCount(), 1);
    }

    // Staged files are matched by name, so a profile reached by another path
    // than the one its rows name keeps them all and still uploads them.
    void stagedFilesSurviveAnotherPathToTheProfile_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("reached through a link") << false;
        QTest::newRow("moved elsewhere") << true;
    }
    void stagedFilesSurviveAnotherPathToTheProfile()
    {
        QFETCH(bool, moved);
        const UploadRow a = queueRow(m_uid, 100);
        const UploadRow b = queueRow(m_uid, 200);
        // Aged far past the sweep's limit, so that only being matched to their rows can save these
        // two files. The orphan below gets the same age, to show that the sweep does run.
        setAge(QUrl(a.localUri).toLocalFile(), 10'000'000);
        setAge(QUrl(b.localUri).toLocalFile(), 10'000'000);
        setAge(stageImage(QStringLiteral("orphan.jpg")), 10'000'000);
        // Everything that uses the profile is closed before the folder is renamed or linked.
        m_worker.reset();
        m_steps.reset();
        m_store.reset();

        const QString other = m_device->filePath(moved ? QStringLiteral("moved") : QStringLiteral("linked"));
        QVERIFY(moved ? QDir().rename(appDir(), other) : QFile::link(appDir(), other));
        // From here on appDir() and stagingDir() give the new path, while the rows still hold
        // addresses below the old one.
        m_appDir = other;
        makeStoreAndWorker();
        QCOMPARE(m_store->rows().size(), 2);

        QCOMPARE(drain(), false);
        // If a row is left over, its error message is printed, which says more than a list that is
        // not empty.
        QVERIFY2(m_store->rows().isEmpty(), qPrintable(m_store->rows().value(0).errorMessage.value_or(QString())));
        QCOMPARE(rollPhotoCount(), 2);
        // An empty folder covers both outcomes: the two images went with their uploaded rows, and
        // the orphan was swept.
        QCOMPARE(testing::filesUnder(stagingDir()), QStringList());
    }

    // A row completed by an older run is a photo already stored: it goes
    // with its staged copy, and nothing is uploaded again.
    void completedRowLeftByAnOlderRunIsDropped()
    {
        UploadRow done = queueRow(m_uid, 100);
        done.state = UploadState::completed;
        // A recognisable photo id that must not turn up in any step below.
        done.remotePhotoId = QStringLiteral("P-done");
        m_store->upsert(done);
        // A normal row beside the completed one shows that the drain did its work. The final count
        // of 1 belongs to this row alone.
        const UploadRow next = queueRow(m_uid, 200);

        QCOMPARE(drain(), false);
        QVERIFY(m_store->rows().isEmpty());
        QVERIFY(!QFile::exists(QUrl(done.localUri).toLocalFile()));
        QVERIFY(!m_steps->calls().join(QLatin1Char(' ')).contains(QStringLiteral("P-done")));
        QCOMPARE(rollPhotoCount(), 1);
        // Read through a new store, so the removal has reached the disk and the row will not come
        // back at the next start.
        QCOMPARE(UploadQueueStore(appDir()).rows(), QList<UploadRow>());
    }

    // A photo queued after the loop's last drain looked, while the GUI
    // thread is too busy to hear that the drain ended, is still uploaded.
    void photoQueuedAsTheLastDrainEndsIsUploaded()
    {
        RecordedBackground background;
        UploadScheduler scheduler(*m_worker, *m_store, background,
                                  [](std::chrono::milliseconds, DrainCancellation) { return noPause(); });
        // The queue is still empty, so this loop's first drain has nothing to do and ends quickly.
        scheduler.startIfNeeded();
        // Waits without handling events, so the drain is over but the news of it has not reached
        // the loop on this thread. That is the moment this test is about.
        QVERIFY(waitBlocking([this] { return !m_worker->isDraining(); }));
        QVERIFY(scheduler.hasLoop());

        const UploadRow late = queueRow(m_uid, 100);
        // The loop counts as running, so this call starts no second one. It must be remembered all
        // the same, or the loop would end on the old drain's answer and leave the photo waiting.
        scheduler.startIfNeeded(); // as queueing a photo does
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->getById(late.id), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler.hasLoop(), 60000);
        QCOMPARE(rollPhotoCount(), 1);
        QCOMPARE(background.begun, 1);
        QCOMPARE(background.ended, 1);
    }

    // A loop replaced during its pause wakes and ends at once instead of
    // sleeping through the pause; the new loop keeps the assertion.
    void restartEndsTheReplacedLoopsPause()
    {
        queueRow(m_uid, 100);
        failEveryUpload();
        RecordedBackground background;
        int pauses = 0;
        UploadScheduler scheduler(*m_worker, *m_store, background,
                                  [&pauses](std::chrono::milliseconds, DrainCancellation cancellation) {
                                      ++pauses;
                                      // A real pause of one hour, far beyond the time limits
                                      // below, so the test can pass only if a cancellation ends it
                                      // early.
                                      return UploadScheduler::pause(std::chrono::hours(1), cancellation);
                                  });
        scheduler.startIfNeeded();
        QTRY_COMPARE_WITH_TIMEOUT(pauses, 1, 60000);
        // While the loop is merely pausing, no background run is asked for; that happens when a
        // loop ends with rows left.
        QVERIFY(background.submitted.isEmpty());

        scheduler.restartNow();
        // The old loop's end step asks for a background run: rows remain.
        QTRY_COMPARE_WITH_TIMEOUT(background.submitted.size(), 1, 60000);
        // The second pause belongs to the new loop, which has made its own drain and failed again.
        QTRY_COMPARE_WITH_TIMEOUT(pauses, 2, 60000);
        QVERIFY(scheduler.hasLoop());
        QCOMPARE(background.begun, 1);
        // The old loop has ended and yet the assertion is still held, because the new loop needs
        // it.
        QCOMPARE(background.ended, 0);

        // The timer's pause on its own.
        DrainCancellation cancellation;
        auto pausing = UploadScheduler::pause(std::chrono::hours(1), cancellation);
        // Still pending before the cancellation, so the check further down really shows the effect
        // of cancel().
        QVERIFY(!pausing.isReady());
        cancellation.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(pausing.isReady(), 60000);
    }

    // Restarted while its drain uploads: the new loop waits for that drain
    // instead of running beside it, so no row is uploaded twice.
    void restartDuringADrainUploadsEachRowOnce()
    {
        queueRow(m_uid, 100);
        queueRow(m_uid, 200);
        RecordedBackground background;
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        // Holds the first upload until the test lets go, which makes sure the restart falls into a
        // running drain. The hook blocks the drain's thread while the test thread goes on.
        m_steps->before = [&held, &release](const QString &step, const QString &) {
            if (step == QLatin1String("put") && !held.exchange(true))
                waitBlocking([&release] { return release.load(); });
        };
        UploadScheduler scheduler(*m_worker, *m_store, background,
                                  [](std::chrono::milliseconds, DrainCancellation) { return noPause(); });
        scheduler.startIfNeeded();
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 60000);

        scheduler.restartNow();
        QVERIFY(scheduler.hasLoop());
        // Released after the restart, so for a while the new loop exists beside the unfinished
        // drain of the old one.
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler.hasLoop(), 60000);

        QVERIFY(m_store->rows().isEmpty());
        // Two tokens per photo make four. A second drain alongside the held one would have asked
        // for more and raised the counts below.
        QCOMPARE(m_steps->calls().count(QStringLiteral("token")), 4);
        QCOMPARE(rollPhotoCount(), 2);
        QCOMPARE(sync(m_db->get(schema::member(kGid, m_uid))).fields.value("photoCount"), Value(2));
        QCOMPARE(background.begun, 1);
        QCOMPARE(background.ended, 1);
    }
};

QTEST_GUILESS_MAIN(TestUploadWorker)
#include "tst_upload_worker.moc"
