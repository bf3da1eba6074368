// The store's connection: opening and the schema, statements, transactions,
// checkpoints and the change feed. Indexes, queries and writes have files of
// their own.
#include "Backend/DocumentDb/Store.h"

#include "Backend/DocumentDb/StoreDetail.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace brelic::docdb {

using namespace storedetail;

namespace {
// The stored layout, kept in the database's user version. 1: index rows keyed
// by one byte string. 2: numbers keyed by their exact value. 3: documents
// carry the version of the commit that last wrote them.
constexpr int kSchemaVersion = 3;
} // namespace

qint64 statusForSqliteResult(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        return FirestoreCode::Unavailable;
    case SQLITE_FULL:
    case SQLITE_NOMEM:
        return FirestoreCode::ResourceExhausted;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return FirestoreCode::PermissionDenied;
    case SQLITE_TOOBIG:
        return FirestoreCode::InvalidArgument;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    default:
        return FirestoreCode::Internal;
    }
}

int storeBusyHandler(void *context, int attempt)
{
    auto *store = static_cast<Store *>(context);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (attempt == 0)
        store->m_busyStartedMs = now;
    if (now - store->m_busyStartedMs >= store->m_options.busyTimeoutMs)
        return 0;
    // Short sleeps: a commit holds the lock for well under a millisecond, and
    // SQLite's own handler would sleep up to 100 ms between tries.
    QThread::usleep(attempt < 10 ? 50 : attempt < 100 ? 200 : 1000);
    return 1;
}

// Replaces SQLite's own automatic checkpoint, which runs inside COMMIT.
int storeWalHook(void *context, sqlite3 *, const char *, int frames)
{
    static_cast<Store *>(context)->m_walFrames = frames;
    return SQLITE_OK;
}

Store::Store(const QString &folder, StoreOptions options)
    : m_options(std::move(options))
{
    if (!QDir().mkpath(folder))
        throwCode(FirestoreCode::Unavailable, QStringLiteral("The backend folder cannot be created"));
    const QString dbPath = QDir(folder).filePath(databaseFileName());
    m_notifyPath = QDir(folder).filePath(notifyFileName());
    const int rc = sqlite3_open_v2(dbPath.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("The document store cannot be opened: %1")
                                    .arg(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throwCode(statusForSqliteResult(rc), message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, storeBusyHandler, this);
    sqlite3_wal_hook(m_db, storeWalHook, this);
    try {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=OFF");
        createSchema();
        ensureIndexes(m_options.indexes);
        resetChangeCursor();
    } catch (...) {
        for (auto *s : std::as_const(m_statements))
            sqlite3_finalize(s);
        m_statements.clear();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
    m_notifyFd = ::open(m_notifyPath.toUtf8().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
}

Store::~Store()
{
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (auto *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    if (m_db)
        sqlite3_close_v2(m_db);
    if (m_notifyFd >= 0)
        ::close(m_notifyFd);
}

void Store::fail(int rc, const QString &context)
{
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throwCode(statusForSqliteResult(rc), QStringLiteral("%1: %2").arg(context, detail));
}

void Store::check(int rc, const QString &context)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc, context);
}

sqlite3_stmt *Store::statement(const char *sql)
{
    auto it = m_statements.constFind(sql);
    if (it != m_statements.cend()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("The document store cannot be read"));
    m_statements.insert(sql, s);
    return s;
}

void Store::exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("The document store failed"));
}

bool Store::hasVersionColumn()
{
    sqlite3_stmt *s = statement("SELECT count(*) FROM pragma_table_info('documents') WHERE name = 'version'");
    check(sqlite3_step(s), QStringLiteral("The document store cannot be read"));
    const bool found = sqlite3_column_int(s, 0) > 0;
    sqlite3_reset(s);
    return found;
}

void Store::createSchema()
{
    exec("BEGIN IMMEDIATE");
    try {
        sqlite3_stmt *v = statement("PRAGMA user_version");
        check(sqlite3_step(v), QStringLiteral("The document store cannot be read"));
        const int version = sqlite3_column_int(v, 0);
        sqlite3_reset(v);
        if (version < 2) {
            // Index rows are derived from the documents: an older layout's
            // are dropped with their definitions, and each index is filled
            // again as it is ensured.
            exec("DROP TABLE IF EXISTS query_index");
            exec("DROP TABLE IF EXISTS index_defs");
        }
        exec("CREATE TABLE IF NOT EXISTS documents("
             " rid INTEGER PRIMARY KEY, parent TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL,"
             " version INTEGER NOT NULL DEFAULT 0, UNIQUE(parent, id))");
        if (version < 3 && !hasVersionColumn()) {
            // Documents written before versions: each its own, below every
            // version a write gives.
            exec("ALTER TABLE documents ADD COLUMN version INTEGER NOT NULL DEFAULT 0");
            exec("UPDATE documents SET version = -rid");
        }
        exec("CREATE TABLE IF NOT EXISTS index_defs("
             " ix INTEGER PRIMARY KEY, collection_id TEXT NOT NULL, filter_field TEXT NOT NULL,"
             " filter_op INTEGER NOT NULL, order_field TEXT NOT NULL,"
             " UNIQUE(collection_id, filter_field, filter_op, order_field))");
        // One row per (index, document, filter value), its key laid out as
        // `indexKeyPrefix` and `appendIndexKeys` build it. Scanned backwards
        // for descending orders.
        exec("CREATE TABLE IF NOT EXISTS query_index(k BLOB PRIMARY KEY, rid INTEGER NOT NULL) WITHOUT ROWID");
        // The change feed: one row per commit, naming the paths it changed.
        exec("CREATE TABLE IF NOT EXISTS changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, paths TEXT NOT NULL)");
        if (version < kSchemaVersion)
            exec(QByteArray("PRAGMA user_version = " + QByteArray::number(kSchemaVersion)).constData());
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Store::beginTransaction()
{
    if (m_inTransaction)
        throwCode(FirestoreCode::FailedPrecondition, QStringLiteral("A transaction is already running"));
    exec("BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void Store::checkpoint()
{
    // Passive, as SQLite's automatic one: it waits for no reader or writer.
    // A failure leaves the log as it is for the next try.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    m_walFrames = 0;
}

void Store::rollbackTransaction()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Store::touchNotifyFile()
{
    if (m_notifyFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::pwrite(m_notifyFd, &byte, 1, 0);
    }
}

void Store::resetChangeCursor()
{
    sqlite3_stmt *s = statement("SELECT coalesce(max(seq), 0) FROM changes");
    check(sqlite3_step(s), QStringLiteral("The document store cannot be read"));
    m_lastSeq = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
}

std::optional<QSet<QString>> Store::takeChanges(bool force)
{
    if (!force) {
        // Cheap test first: data_version moves only when another connection commits.
        sqlite3_stmt *v = statement("PRAGMA data_version");
        check(sqlite3_step(v), QStringLiteral("The document store cannot be read"));
        const qint64 version = sqlite3_column_int64(v, 0);
        sqlite3_reset(v);
        if (version == m_dataVersion)
            return QSet<QString>{};
        m_dataVersion = version;
    }
    sqlite3_stmt *s = statement("SELECT seq, paths FROM changes WHERE seq > ? ORDER BY seq");
    sqlite3_bind_int64(s, 1, m_lastSeq);
    QSet<QString> paths;
    bool gap = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const qint64 seq = sqlite3_column_int64(s, 0);
        if (seq != m_lastSeq + 1)
            gap = true;
        m_lastSeq = seq;
        for (const QString &p : columnText(s, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            paths.insert(p);
    }
    sqlite3_reset(s);
    check(rc, QStringLiteral("The document store cannot be read"));
    if (gap)
        return std::nullopt;
    return paths;
}

} // namespace brelic::docdb
