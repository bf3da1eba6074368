#pragma once

// One backend shared by a document database, an authentication client and
// the local object store, as the app wires them, plus a decorator around the
// database that injects failures and lets a test act between two steps.

#include "Core/Result.h"
#include "Data/Storage/AuthClientTokenSource.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "ObjectStoreServer.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/CheapHashing.h"
#include "Support/ForwardingDatabase.h"
#include "Support/TaskSync.h"

#include <QCoroTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>

namespace accounttest {

using namespace brelic;
using docdb::Value;
using docdb::ValueMap;

inline const QString kPassword = QStringLiteral("secret1");
inline const QByteArray kApiKey = "account-tests-key";
inline const QString kEmail = QStringLiteral("maya@example.com");

// A result as "ok" or "kind: message", so a failed comparison shows both.
inline QString describe(const AppError &error)
{
    return AppError::kindName(error.kind()) + QStringLiteral(": ") + error.message().value_or(QString());
}

template <typename T>
QString describe(const Result<T> &result)
{
    return result.isOk() ? QStringLiteral("ok") : describe(result.error());
}

using ClientTokens = AuthClientTokenSource;

// The real database with failures switched in by the test.
class FaultyDatabase : public testing::ForwardingDatabase {
public:
    using ForwardingDatabase::ForwardingDatabase;

    // A get of a document or a collection whose path passes fails.
    std::function<bool(const QString &path)> failGet;
    // A commit with a write whose document path passes fails as a whole.
    std::function<bool(const QString &path)> failCommit;
    // Runs after a document get has its answer and before the caller sees it.
    std::function<QCoro::Task<void>(const QString &path)> afterGet;

    PlatformError error{ErrorDomain::Firestore, FirestoreCode::Unavailable, QStringLiteral("offline")};

    QCoro::Task<docdb::DocumentSnapshot> get(docdb::DocumentReference ref) override { return getDocument(ref); }
    QCoro::Task<docdb::QuerySnapshot> get(docdb::Query query) override
    {
        if (failGet && failGet(query.collectionPath()))
            return failedQuery(error);
        return inner().get(std::move(query));
    }
    QCoro::Task<void> commit(docdb::WriteList writes) override
    {
        if (failCommit) {
            for (const auto &write : writes) {
                if (failCommit(write.ref.path()))
                    return failedCommit(error);
            }
        }
        return inner().commit(std::move(writes));
    }
private:
    // Failures arrive after a turn of the event loop, as the real client's do.
    static QCoro::Task<docdb::QuerySnapshot> failedQuery(PlatformError failure)
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw failure;
    }
    static QCoro::Task<void> failedCommit(PlatformError failure)
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw failure;
    }

    QCoro::Task<docdb::DocumentSnapshot> getDocument(docdb::DocumentReference ref)
    {
        const QString path = ref.path();
        if (failGet && failGet(path)) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw PlatformError(error);
        }
        docdb::DocumentSnapshot snapshot = co_await inner().get(ref);
        if (afterGet)
            co_await afterGet(path);
        co_return snapshot;
    }
};

// A backend folder with its services and one device profile.
struct Backend {
    QTemporaryDir root;
    std::unique_ptr<docdb::DocumentDb> store;
    std::unique_ptr<FaultyDatabase> db;
    std::unique_ptr<auth::AuthClient> auth;
    std::unique_ptr<objectstore::ObjectStoreServer> server;
    std::unique_ptr<SupabaseImageStore> images;

    QString backendDir() const { return root.filePath(QStringLiteral("backend")); }
    QString profileDir() const { return root.filePath(QStringLiteral("profiles/phone")); }

    // withObjectStore: also starts the object store on a loopback port.
    explicit Backend(bool withObjectStore)
    {
        QDir().mkpath(backendDir());
        store = std::make_unique<docdb::DocumentDb>(backendDir());
        db = std::make_unique<FaultyDatabase>(*store);
        auth = std::make_unique<auth::AuthClient>(backendDir(), profileDir(), testing::cheapHashing());
        if (withObjectStore) {
            objectstore::ObjectStoreOptions serverOptions;
            serverOptions.backendDir = backendDir();
            serverOptions.apiKey = kApiKey;
            server = std::make_unique<objectstore::ObjectStoreServer>(serverOptions);
            server->start();
            images = std::make_unique<SupabaseImageStore>(
                ImageStoreConfig{server->baseUrl(), QString::fromLatin1(kApiKey), QStringLiteral("quor")},
                std::make_shared<ClientTokens>(*auth));
        }
    }

    ~Backend()
    {
        images.reset();
        server.reset();
        auth.reset();
        db.reset();
        store.reset();
    }

    QString objectFile(const QString &path) const
    {
        return objectstore::ObjectStoreServer::objectRoot(backendDir()) + QStringLiteral("/buckets/quor/") + path;
    }

    docdb::DocumentSnapshot read(const docdb::DocumentReference &ref) { return testing::sync(store->get(ref)); }
    void write(const docdb::DocumentReference &ref, const ValueMap &data, bool merge = false)
    {
        testing::sync(store->set(ref, data, merge));
    }

    // Runs SQL on the account store directly, as another tenant of the
    // backend would; used to make the real client's writes fail.
    bool accountsSql(const char *sql) const
    {
        const QByteArray path = QFile::encodeName(backendDir() + QStringLiteral("/auth/accounts.sqlite3"));
        sqlite3 *handle = nullptr;
        bool ok = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_busy_timeout(handle, 5000);
            ok = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        sqlite3_close_v2(handle);
        return ok;
    }

    // The first column of the first row of a query on the account store; -1 when it fails.
    qint64 accountsNumber(const char *sql) const
    {
        const QByteArray path = QFile::encodeName(backendDir() + QStringLiteral("/auth/accounts.sqlite3"));
        sqlite3 *handle = nullptr;
        sqlite3_stmt *statement = nullptr;
        qint64 value = -1;
        if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close_v2(handle);
        return value;
    }
};

} // namespace accounttest
