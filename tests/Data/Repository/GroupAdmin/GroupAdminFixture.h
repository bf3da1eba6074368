/*
 * Builds a complete roll administration on temporary folders and gives tests the means to seed
 * data, inject faults and look at the result. setUp starts the object-store server, then stacks
 * database, authentication client and store, each of the first and last wrapped in a decorator,
 * and hands these to GroupAdministration. Seeding and reading go around the decorators, straight
 * to the real database or the bucket folder, so they neither trip faults nor disturb counts. Call
 * setUp before anything else and tearDown at the end, since the helpers use the objects it
 * creates.
 */
#pragma once

// Roll administration over the real database, authentication client and
// object-store server (loopback), with thin decorators that count requests
// or inject faults.

#include "Data/Repository/GroupAdmin/GroupAdministration.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/AuthClientTokenSource.h"
#include "Support/CheapHashing.h"
#include "Support/FaultyDatabase.h"
#include "Core/ImageStoreError.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "Images/ImageProcessor.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

namespace brelic::testing {

using namespace brelic::docdb;

using AuthClientTokens = AuthClientTokenSource;

// The real store; records removals and fails on demand.
class FaultyStore : public ImageStore {
public:
    // Keeps only a reference, so the wrapped store has to outlive this one.
    explicit FaultyStore(ImageStore &inner) : m_inner(inner) {}
    // Read when a removal starts, so setting it affects later calls and not one already passed on.
    std::atomic<bool> failRemove{false};
    std::atomic<bool> failUpload{false};
    std::atomic<int> removals{0};

    QCoro::Task<QString> upload(QString path, QByteArray bytes, std::function<void(double)> onProgress) override
    {
        // Thrown inside the coroutine, so the caller meets the error when awaiting the task, as
        // with a real connection failure. Nothing reaches the inner store.
        if (failUpload)
            throw PlatformError(ErrorDomain::Url, UrlCode::CannotConnectToHost, QStringLiteral("injected"));
        co_return co_await m_inner.upload(path, bytes, onProgress);
    }
    QCoro::Task<QByteArray> download(QString path, qint64 maxBytes) override
    {
        // Not a coroutine: the inner task is handed on as it is, and downloads have no fault
        // switch.
        return m_inner.download(std::move(path), maxBytes);
    }
    QCoro::Task<void> remove(QString path) override
    {
        // Counted before the fault check, so failed attempts are included. Two injected failures
        // and one success give 3.
        ++removals;
        if (failRemove)
            throw PlatformError(ErrorDomain::Url, UrlCode::CannotConnectToHost, QStringLiteral("injected"));
        co_await m_inner.remove(path);
    }

private:
    ImageStore &m_inner;
};

// One member for seedRoll. Leaving a field out lets a test see how incomplete member documents are
// read.
struct MemberSeed {
    QString uid;
    QString role;       // empty: no "role" field
    QString name;       // empty: no "name" field
    qint64 joinedAtMs = 0; // below 0: no "joinedAt" field
};

// A roll's last activity before a test touches it; server times are later.
inline const Timestamp kOldActivity = Timestamp::fromMillis(1'000'000);

class GroupAdminFixture {
public:
    QTemporaryDir backend;
    QTemporaryDir profile;
    std::unique_ptr<objectstore::ObjectStoreServer> server;
    // The administration works on db, the decorator; realDb is for seeding and checking.
    std::unique_ptr<DocumentDb> realDb;
    std::unique_ptr<FaultyDatabase> db;
    std::unique_ptr<auth::AuthClient> auth;
    std::unique_ptr<SupabaseImageStore> realStore;
    std::unique_ptr<FaultyStore> store;
    ImageProcessor processor;
    std::unique_ptr<GroupAdministration> admin;
    QString adminUid;
    QString memberUid;
    int counter = 0;

    void setUp()
    {
        QVERIFY(backend.isValid());
        QVERIFY(profile.isValid());
        objectstore::ObjectStoreOptions options;
        options.backendDir = backend.path();
        // Has to match the key given to the store below, as the bucket name there has to match the
        // folder in objectFile.
        options.apiKey = "group-admin-key";
        server = std::make_unique<objectstore::ObjectStoreServer>(options);
        // Started before the store is built, because the store's configuration takes the server's
        // base URL.
        server->start();

        realDb = std::make_unique<DocumentDb>(backend.path());
        db = std::make_unique<FaultyDatabase>(*realDb);
        auth = std::make_unique<auth::AuthClient>(backend.path(), profile.path(), cheapHashing());
        realStore = std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{server->baseUrl() + QLatin1Char('/'), QStringLiteral("group-admin-key"),
                             QStringLiteral("quor")},
            std::make_shared<AuthClientTokens>(*auth));
        store = std::make_unique<FaultyStore>(*realStore);
        admin = std::make_unique<GroupAdministration>(*db, *auth, *store, processor);

        memberUid = sync(auth->createUser(QStringLiteral("member@example.com"), QStringLiteral("secret-1"))).uid;
        // Creating an account also signs it in, so the admin, made second, is the current user
        // when setUp ends.
        adminUid = sync(auth->createUser(QStringLiteral("admin@example.com"), QStringLiteral("secret-1"))).uid;
    }

    void tearDown()
    {
        // Users go before what they use: the decorators before the real objects, and the server
        // last.
        admin.reset();
        store.reset();
        realStore.reset();
        auth.reset();
        db.reset();
        realDb.reset();
        server.reset();
    }

    void signInAs(const QString &uid)
    {
        const auto current = auth->currentUser();
        if (current && current->uid == uid)
            return;
        // Knows just the two accounts of setUp; a uid other than adminUid signs in the member.
        const QString email = uid == adminUid ? QStringLiteral("admin@example.com") : QStringLiteral("member@example.com");
        sync(auth->signIn(email, QStringLiteral("secret-1")));
    }

    // The counter is shared by all prefixes, so asking for g, u and g gives g1, u2 and g3.
    QString newId(const QString &prefix) { return prefix + QString::number(++counter); }

    DocumentSnapshot read(const DocumentReference &ref) { return sync(realDb->get(ref)); }
    QuerySnapshot read(const Query &query) { return sync(realDb->get(query)); }
    bool exists(const DocumentReference &ref) { return read(ref).exists; }
    // An absent field reads as a default Value, the same as seedRoll stores for coverPhotoUrl, so
    // the two cannot be told apart here.
    Value field(const DocumentReference &ref, const QString &name)
    {
        return read(ref).fields.value(name);
    }

    // A roll as creation and joining leave it, written straight to the database.
    void seedRoll(const QString &gid, const QList<MemberSeed> &members, const QString &inviteCode,
                  qint64 memberCount = -1, qint64 photoCount = 0)
    {
        WriteList writes;
        // The first member counts as the creator. A memberCount below 0 means the real number of
        // members, while 0 or more is stored as given, which allows a count that disagrees with
        // the list.
        writes.append({Write::Kind::Set, schema::group(gid),
                       {{QStringLiteral("name"), QStringLiteral("Lisbon")},
                        {QStringLiteral("description"), QStringLiteral("Spring trip")},
                        {QStringLiteral("coverPhotoUrl"), Value()},
                        {QStringLiteral("createdBy"), members.isEmpty() ? QString() : members.first().uid},
                        {QStringLiteral("createdAt"), kOldActivity},
                        {QStringLiteral("lastActivityAt"), kOldActivity},
                        {QStringLiteral("memberCount"), memberCount >= 0 ? memberCount : qint64(members.size())},
                        {QStringLiteral("photoCount"), photoCount},
                        {QStringLiteral("inviteCode"), inviteCode},
                        {QStringLiteral("inviteExpiresAt"), Value()},
                        {QStringLiteral("recentMemberPhotos"), ValueList{QStringLiteral("https://img/a.jpg")}}}});
        // Two writes per member, plus the roll and the invite, go into one commit. With its limit
        // of 500 that leaves room for 249 members: 2 * 249 + 2 = 500.
        for (const MemberSeed &m : members) {
            ValueMap member{{QStringLiteral("photoUrl"), Value()}, {QStringLiteral("photoCount"), 0}};
            if (m.joinedAtMs >= 0)
                member.insert(QStringLiteral("joinedAt"), Timestamp::fromMillis(m.joinedAtMs));
            if (!m.role.isEmpty())
                member.insert(QStringLiteral("role"), m.role);
            if (!m.name.isEmpty())
                member.insert(QStringLiteral("name"), m.name);
            writes.append({Write::Kind::Set, schema::member(gid, m.uid), member});
            // Unlike the member document, the index entry is given a role and a joining time even
            // when the seed leaves them out.
            writes.append({Write::Kind::Set, schema::membership(m.uid, gid),
                           {{QStringLiteral("groupId"), gid},
                            {QStringLiteral("role"), m.role.isEmpty() ? QStringLiteral("MEMBER") : m.role},
                            {QStringLiteral("joinedAt"), Timestamp::fromMillis(m.joinedAtMs)}}});
        }
        // An empty code makes a roll without an invite document, though the roll still carries the
        // empty field.
        if (!inviteCode.isEmpty()) {
            writes.append({Write::Kind::Set, schema::invite(inviteCode),
                           {{QStringLiteral("groupId"), gid},
                            {QStringLiteral("groupName"), QStringLiteral("Lisbon")},
                            {QStringLiteral("revoked"), false},
                            {QStringLiteral("expiresAt"), Value()}}});
        }
        sync(realDb->commit(writes));
    }

    // Documents under a collection, written in commits of at most 500.
    void seedMany(const CollectionReference &collection, int count, const ValueMap &fields = {})
    {
        WriteList writes;
        for (int i = 0; i < count; ++i) {
            writes.append({Write::Kind::Set, collection.document(), fields});
            // 1100 documents go out as 500, 500 and 100. With exactly 1000 the list is empty after
            // the loop, and the last commit is skipped.
            if (writes.size() == kMaxWritesPerCommit) {
                sync(realDb->commit(writes));
                writes.clear();
            }
        }
        if (!writes.isEmpty())
            sync(realDb->commit(writes));
    }

    // Objects are put and looked at in the bucket's folder, as the store
    // keeps them: the store itself lets only members of a roll see its objects.
    QString objectFile(const QString &path) const
    {
        return objectstore::ObjectStoreServer::objectRoot(backend.path()) + QStringLiteral("/buckets/quor/") + path;
    }
    void upload(const QString &path)
    {
        // Object paths contain folders, which have to exist before the file can be opened. The
        // content is derived from the path, so objects differ from one another.
        QVERIFY(QDir().mkpath(QFileInfo(objectFile(path)).absolutePath()));
        QFile file(objectFile(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("bytes of ") + path.toUtf8());
    }
    // Looks at the disk, so it shows whether an object is really gone and not merely that a
    // removal was requested.
    bool objectExists(const QString &path) const { return QFileInfo::exists(objectFile(path)); }
};

} // namespace brelic::testing
