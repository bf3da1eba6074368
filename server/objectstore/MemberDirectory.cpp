/*
 * Answers membership questions with a one-row lookup in the document database. A call takes an
 * idle connection or opens a new one, runs the prepared statement outside the lock, and hands the
 * connection back only after the lookup succeeded. The mutex guards just the idle list, so lookups
 * on different connections run side by side.
 */
#include "MemberDirectory.h"

#include "Backend/DocumentDb/Reference.h"
#include "Backend/DocumentDb/Store.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace brelic::objectstore {

namespace {

// A reader of a write-ahead-logged database waits only in rare moments
// (another connection recovering the log), never for a writer.
constexpr int kBusyTimeoutMs = 2000;

// The document database's own table: one row per document, keyed by the
// path of its collection and its id.
constexpr const char *kLookup = "SELECT 1 FROM documents WHERE parent = ?1 AND id = ?2";

} // namespace

struct MemberDirectory::Connection {
    sqlite3 *db = nullptr;
    sqlite3_stmt *lookup = nullptr;

    // Also runs after a failed open: SQLite may leave a handle that must still be closed, and both
    // calls accept null.
    ~Connection()
    {
        sqlite3_finalize(lookup);
        sqlite3_close_v2(db);
    }
};

MemberDirectory::MemberDirectory(QString backendDir)
    : m_databasePath(QDir(backendDir).filePath(docdb::Store::databaseFileName()))
{
}

MemberDirectory::~MemberDirectory() = default;

std::optional<bool> MemberDirectory::isMember(const QString &gid, const QString &uid)
{
    const docdb::DocumentReference ref = docdb::collection(QStringLiteral("groups"))
                                             .document(gid)
                                             .collection(QStringLiteral("members"))
                                             .document(uid);
    if (!ref.isValid())
        return false;
    // Null means the pool was empty. A connection taken out belongs to this call alone, which
    // SQLITE_OPEN_NOMUTEX requires.
    std::unique_ptr<Connection> connection;
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    if (!connection) {
        // No database yet: no roll has members.
        if (!QFileInfo::exists(m_databasePath))
            return false;
        connection = std::make_unique<Connection>();
        if (sqlite3_open_v2(QFile::encodeName(m_databasePath).constData(), &connection->db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                != SQLITE_OK
            || sqlite3_busy_timeout(connection->db, kBusyTimeoutMs) != SQLITE_OK
            || sqlite3_prepare_v2(connection->db, kLookup, -1, &connection->lookup, nullptr) != SQLITE_OK)
            return std::nullopt;
    }
    const QByteArray parent = ref.parentPath().toUtf8();
    const QByteArray id = ref.id().toUtf8();
    // SQLITE_STATIC makes no copy, so parent and id must live until the bindings are cleared.
    sqlite3_bind_text(connection->lookup, 1, parent.constData(), int(parent.size()), SQLITE_STATIC);
    sqlite3_bind_text(connection->lookup, 2, id.constData(), int(id.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(connection->lookup);
    // Ends the read transaction; a pooled connection left mid-statement would keep seeing an old
    // snapshot.
    sqlite3_reset(connection->lookup);
    sqlite3_clear_bindings(connection->lookup);
    // On an error the connection is dropped here, not pooled.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(connection));
    return rc == SQLITE_ROW;
}

} // namespace brelic::objectstore
