/*
 * Builds the repository from its parts in the order they lean on one another: database and
 * accounts, object server, real store, then the recording store and scripted library around the
 * real ones. The repository is handed the two wrappers, so its downloads, removals, permission
 * requests and added pictures land in one shared log in the order they were called. Database,
 * accounts and object server all work on the backend directory. Call start before signing in or
 * seeding, and stop at the end. The seeding functions write straight to the database, past the
 * repository, and read and counter look at the outcome the same way.
 */
#pragma once

// The photo repository over the real database, authentication client, object
// store server (loopback) and a pictures folder in a temporary directory,
// with thin decorators that record or inject faults.

#include "Data/Repository/Photo/FirestorePhotoRepository.h"
#include "Data/Repository/Photo/PhotoLibrary.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/AuthClientTokenSource.h"
#include "Support/Pictures.h"
#include "Support/CheapHashing.h"
#include "Support/Recorder.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/FileTree.h"
#include "Support/TaskSync.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

namespace brelic::testing {

// The accounts made by signInAs all use this, so a later sign-in needs only the name.
inline const QString kPassword = QStringLiteral("secret-1");

using AuthClientTokens = AuthClientTokenSource;

// What happened, in order, across the store and the library.
struct EventLog {
    // Held by both add and take, so events can be logged from different threads; read the list
    // through take, not directly.
    std::mutex lock;
    QStringList events;
    void add(const QString &event)
    {
        std::lock_guard guard(lock);
        events.append(event);
    }
    QStringList take()
    {
        std::lock_guard guard(lock);
        // Hands over the list and leaves an empty one in one step under the lock, so an event is
        // reported once.
        return std::exchange(events, {});
    }
};

// The real store; records calls and can make deletions fail.
class RecordingStore : public ImageStore {
public:
    // Both are kept as references, so the inner store and the log must outlive this object.
    RecordingStore(ImageStore &inner, EventLog &log) : m_inner(inner), m_log(log) {}
    // Stays in force until a test sets it back; meanwhile a removal fails without reaching the
    // inner store.
    std::atomic<bool> failRemove{false};

    QCoro::Task<QString> upload(QString path, QByteArray bytes, std::function<void(double)> onProgress) override
    {
        return m_inner.upload(std::move(path), std::move(bytes), std::move(onProgress));
    }
    QCoro::Task<QByteArray> download(QString path, qint64 maxBytes) override
    {
        // Logged at the call, before the path is moved away. The function is no coroutine itself
        // and just hands on the inner store's task.
        m_log.add(QStringLiteral("download ") + path);
        return m_inner.download(std::move(path), maxBytes);
    }
    QCoro::Task<void> remove(QString path) override
    {
        // Logged before the failure is decided, so a removal that is made to fail still shows in
        // the log.
        m_log.add(QStringLiteral("remove ") + path);
        if (failRemove)
            return failed();
        return m_inner.remove(std::move(path));
    }

private:
    static QCoro::Task<void> failed()
    {
        // Thrown inside a coroutine, so the error is kept in the task and comes out when the
        // caller awaits it. The co_return below is never reached, but it is what makes this
        // function a coroutine.
        throw PlatformError(ErrorDomain::Url, UrlCode::NotConnectedToInternet, QStringLiteral("offline"));
        co_return;
    }
    ImageStore &m_inner;
    EventLog &m_log;
};

// The real pictures folder behind a scripted permission answer.
class ScriptedLibrary : public PhotoLibrary {
public:
    ScriptedLibrary(PhotoLibrary &inner, EventLog &log) : m_inner(inner), m_log(log) {}
    // The reply to a permission request until a test sets another; the inner library is not asked.
    std::atomic<Authorization> answer{Authorization::authorized};

    QCoro::Task<Authorization> requestAddAuthorization() override
    {
        m_log.add(QStringLiteral("authorize"));
        co_return answer.load();
    }
    QCoro::Task<void> addPhoto(QByteArray bytes, QString fileName) override
    {
        // Forwarded whatever the scripted answer is: holding back after a refusal is the caller's
        // job.
        m_log.add(QStringLiteral("add ") + fileName);
        return m_inner.addPhoto(std::move(bytes), std::move(fileName));
    }

private:
    PhotoLibrary &m_inner;
    EventLog &m_log;
};

// The default size matches the 64 by 48 that photoFields records.
inline QByteArray jpegBytes(QColor colour, int width = 64, int height = 48)
{
    return testing::encoded(testing::markedPicture({width, height}, colour), "JPEG", 90);
}

class PhotoFixture {
public:
    // Members are destroyed in reverse order of declaration, so the directories outlive the
    // database and server working in them, and the log outlives the wrappers that refer to it.
    // Keep that order when adding a member.
    QTemporaryDir backend;
    QTemporaryDir profile;
    QTemporaryDir files; // pictures and shared copies
    std::unique_ptr<docdb::DocumentDb> db;
    std::unique_ptr<auth::AuthClient> auth;
    std::unique_ptr<objectstore::ObjectStoreServer> server;
    std::unique_ptr<SupabaseImageStore> realStore;
    EventLog log;
    std::unique_ptr<RecordingStore> store;
    std::unique_ptr<PicturesFolderLibrary> pictures;
    std::unique_ptr<ScriptedLibrary> library;
    std::unique_ptr<FirestorePhotoRepository> repo;
    QMap<QString, QString> uids; // name -> uid

    QString picturesDir() const { return files.filePath(QStringLiteral("Pictures")); }
    QString sharedDir() const { return files.filePath(QStringLiteral("Caches/shared")); }

    // Has to return void, because QVERIFY leaves the function with a plain return when it fails.
    void start(FirestorePhotoRepository::Enqueue enqueue = {})
    {
        QVERIFY(backend.isValid() && profile.isValid() && files.isValid());
        db = std::make_unique<docdb::DocumentDb>(backend.path());
        auth = std::make_unique<auth::AuthClient>(backend.path(), profile.path(), cheapHashing());

        objectstore::ObjectStoreOptions serverOptions;
        serverOptions.backendDir = backend.path();
        // The store's configuration below carries the same key; change both together.
        serverOptions.apiKey = "photos-anon-key";
        server = std::make_unique<objectstore::ObjectStoreServer>(serverOptions);
        // Started before its base URL is read for the store's configuration.
        server->start();
        realStore = std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{server->baseUrl() + QLatin1Char('/'), QStringLiteral("photos-anon-key")},
            std::make_shared<AuthClientTokens>(*auth));
        store = std::make_unique<RecordingStore>(*realStore, log);
        pictures = std::make_unique<PicturesFolderLibrary>(picturesDir());
        library = std::make_unique<ScriptedLibrary>(*pictures, log);
        repo = std::make_unique<FirestorePhotoRepository>(*db, *auth, *store, *library, sharedDir(),
                                                          std::move(enqueue));
    }

    void stop()
    {
        // Reverse of the order in start: the repository goes first, and a wrapper goes before the
        // object it refers to.
        repo.reset();
        library.reset();
        store.reset();
        realStore.reset();
        server.reset();
        auth.reset();
        db.reset();
    }

    // Creates the account on first use, then signs in as it.
    QString signInAs(const QString &name)
    {
        const QString email = name + QStringLiteral("@example.com");
        if (!uids.contains(name)) {
            // No signIn call follows on this path: creating the account is relied on to leave it
            // signed in.
            const auto user = sync(auth->createUser(email, kPassword));
            uids.insert(name, user.uid);
            return user.uid;
        }
        if (auth->currentUser() && auth->currentUser()->uid == uids.value(name))
            return uids.value(name);
        sync(auth->signIn(email, kPassword));
        return uids.value(name);
    }
    void signOut() { auth->signOut(); }

    // A fresh id for each test keeps its documents apart from those of other tests in the same
    // database.
    static QString newGroupId() { return docdb::generateDocumentId(); }

    // A roll with its counter and members (uid -> role).
    // Puts an object straight into the bucket's folder, as if its uploader
    // had: the store itself takes objects of a roll only from its members.
    void putObject(const QString &path, const QByteArray &bytes)
    {
        const QString file = objectstore::ObjectStoreServer::objectRoot(backend.path()) + QStringLiteral("/buckets/quor/") + path;
        // Object paths contain folders, and QFile does not create those when it opens a file.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    void seedGroup(const QString &gid, const QMap<QString, QString> &members, qint64 photoCount = 0)
    {
        // The roll and its members go in with one commit. A member's own counter starts at 5
        // whatever photoCount is: with photoCount 3 the roll holds 3 and each member 5, so a test
        // can tell the two counters apart.
        docdb::WriteList writes;
        writes.append({docdb::Write::Kind::Set, schema::group(gid),
                       {{QStringLiteral("name"), QStringLiteral("Lisbon")},
                        {QStringLiteral("photoCount"), photoCount}}});
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            writes.append({docdb::Write::Kind::Set, schema::member(gid, it.key()),
                           {{QStringLiteral("role"), it.value()}, {QStringLiteral("photoCount"), qint64(5)}}});
        sync(db->commit(writes));
    }

    // A photo record as the upload batch writes it; createdAt in seconds for ordering.
    static docdb::ValueMap photoFields(const QString &gid, const QString &pid, const QString &uploader, qint64 createdAtSeconds)
    {
        return {
            {QStringLiteral("uploadedBy"), uploader},
            {QStringLiteral("uploaderName"), QStringLiteral("Ana")},
            {QStringLiteral("imageUrl"), QStringLiteral("https://img.example/%1.jpg").arg(pid)},
            {QStringLiteral("thumbnailUrl"), QStringLiteral("https://img.example/t/%1.jpg").arg(pid)},
            {QStringLiteral("storagePath"), schema::fullObject(gid, pid)},
            {QStringLiteral("thumbnailStoragePath"), schema::thumbObject(gid, pid)},
            {QStringLiteral("caption"), docdb::Value()},
            {QStringLiteral("width"), qint64(64)},
            {QStringLiteral("height"), qint64(48)},
            {QStringLiteral("sizeBytes"), qint64(1000)},
            {QStringLiteral("createdAt"), docdb::Timestamp::fromMillis(createdAtSeconds * 1000)},
            {QStringLiteral("reactionCounts"), docdb::ValueMap()},
            {QStringLiteral("favoritedBy"), docdb::ValueList()},
        };
    }

    void seedPhoto(const QString &gid, const QString &pid, const QString &uploader, qint64 createdAtSeconds = 1000)
    {
        // Writes the record alone: no counter goes up and no object is stored, so a test picks
        // photoCount itself.
        sync(db->set(schema::photo(gid, pid), photoFields(gid, pid, uploader, createdAtSeconds)));
    }

    docdb::DocumentSnapshot read(const docdb::DocumentReference &ref) { return sync(db->get(ref)); }
    qint64 counter(const docdb::DocumentReference &ref, const QString &field = QStringLiteral("photoCount"))
    {
        const auto value = read(ref).field(field);
        // A missing field gives -999, so a lost counter cannot pass for a count of 0.
        return value ? value->toInteger() : -999;
    }
};

} // namespace brelic::testing
