#include "Backend/DocumentDb/Store.h"

#include "Backend/DocumentDb/Codec.h"
#include "Backend/DocumentDb/Mutation.h"
#include "Core/PlatformError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QVarLengthArray>
#include <QtEndian>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

namespace brelic::docdb {

namespace {
constexpr qint64 kChangeLogKeep = 20000;
// The stored layout, kept in the database's user version. 1: index rows keyed
// by one byte string. 2: numbers keyed by their exact value.
constexpr int kSchemaVersion = 2;

[[noreturn]] void throwCode(qint64 code, const QString &message)
{
    throw PlatformError(ErrorDomain::Firestore, code, message);
}

QString collectionIdOf(const QString &parent)
{
    return parent.mid(parent.lastIndexOf(QLatin1Char('/')) + 1);
}

void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// `bytes` must outlive the statement's step: nothing is copied.
void bindBlob(sqlite3_stmt *s, int i, const QByteArray &bytes)
{
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob(s, i, bytes.constData() ? bytes.constData() : "", int(bytes.size()), SQLITE_STATIC);
}

void bindUtf8(sqlite3_stmt *s, int i, const QByteArray &utf8)
{
    sqlite3_bind_text(s, i, utf8.constData() ? utf8.constData() : "", int(utf8.size()), SQLITE_STATIC);
}

QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

QByteArray columnBlob(sqlite3_stmt *s, int i)
{
    return QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
}

DocumentSnapshot makeSnapshot(const QString &parent, const QString &id, std::optional<ValueMap> fields)
{
    DocumentSnapshot snap;
    snap.path = parent + QLatin1Char('/') + id;
    snap.id = id;
    snap.exists = fields.has_value();
    if (fields)
        snap.fields = std::move(*fields);
    return snap;
}

bool matchesFilter(const Filter &filter, const ValueMap &fields)
{
    const auto v = codec::lookup(fields, filter.field);
    if (!v)
        return false;
    if (filter.op == FilterOp::EqualTo)
        return Value::queryEquals(*v, filter.value);
    if (v->type() != Value::Type::Array)
        return false;
    for (const Value &e : v->listRef()) {
        if (Value::queryEquals(e, filter.value))
            return true;
    }
    return false;
}

// An index row's key is the index, the collection path, the filter key (none
// for an index without a filter), the order key and the document id, one
// after the other. Every part but the id ends by itself, so the bytes sort as
// the parts do in turn, and one index's rows for one collection and filter
// value are one range: the prefix up to there, and what follows starts below
// 0xFF.

// The collection path as it appears in index keys.
QByteArray parentKeyOf(const QByteArray &parentUtf8)
{
    QByteArray out;
    out.reserve(parentUtf8.size() + 2);
    codec::appendEscaped(out, parentUtf8);
    return out;
}

void appendIndexNumber(QByteArray &out, qint64 ix)
{
    char be[8];
    qToBigEndian(quint64(ix), be);
    out.append(be, 8);
}

QByteArray indexKeyPrefix(qint64 ix, const QByteArray &parentKey)
{
    QByteArray out;
    out.reserve(8 + parentKey.size());
    appendIndexNumber(out, ix);
    out.append(parentKey);
    return out;
}

QByteArray rangeEnd(QByteArray prefix)
{
    prefix.append(char(0xFF));
    return prefix;
}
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

QList<IndexDefinition> defaultIndexes()
{
    return {
        {QStringLiteral("members"), QStringLiteral("joinedAt"), std::nullopt, FilterOp::EqualTo},
        {QStringLiteral("activity"), QStringLiteral("createdAt"), std::nullopt, FilterOp::EqualTo},
        {QStringLiteral("photos"), QStringLiteral("createdAt"), std::nullopt, FilterOp::EqualTo},
        {QStringLiteral("photos"), QStringLiteral("createdAt"), QStringLiteral("uploadedBy"), FilterOp::EqualTo},
        {QStringLiteral("photos"), QStringLiteral("createdAt"), QStringLiteral("favoritedBy"), FilterOp::ArrayContains},
    };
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

void Store::createSchema()
{
    exec("BEGIN IMMEDIATE");
    try {
        sqlite3_stmt *v = statement("PRAGMA user_version");
        check(sqlite3_step(v), QStringLiteral("The document store cannot be read"));
        const int version = sqlite3_column_int(v, 0);
        sqlite3_reset(v);
        if (version < kSchemaVersion) {
            // Index rows are derived from the documents: an older layout's
            // are dropped with their definitions, and each index is filled
            // again as it is ensured.
            exec("DROP TABLE IF EXISTS query_index");
            exec("DROP TABLE IF EXISTS index_defs");
        }
        exec("CREATE TABLE IF NOT EXISTS documents("
             " rid INTEGER PRIMARY KEY, parent TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL,"
             " UNIQUE(parent, id))");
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

void Store::loadIndexes()
{
    sqlite3_stmt *gen = statement("SELECT coalesce(max(ix), 0) FROM index_defs");
    check(sqlite3_step(gen), QStringLiteral("The document store cannot be read"));
    const qint64 generation = sqlite3_column_int64(gen, 0);
    sqlite3_reset(gen);
    if (generation == m_indexGeneration)
        return;
    m_indexes.clear();
    sqlite3_stmt *s = statement("SELECT ix, collection_id, filter_field, filter_op, order_field FROM index_defs");
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        IndexDefinition def;
        def.collectionId = columnText(s, 1);
        const QString filterField = columnText(s, 2);
        if (!filterField.isEmpty())
            def.filterField = filterField;
        def.filterOp = sqlite3_column_int(s, 3) == 1 ? FilterOp::ArrayContains : FilterOp::EqualTo;
        def.orderField = columnText(s, 4);
        m_indexes.insert(sqlite3_column_int64(s, 0), def);
    }
    m_indexesByCollection.clear();
    for (auto it = m_indexes.cbegin(); it != m_indexes.cend(); ++it)
        m_indexesByCollection[it->collectionId].append({it.key(), *it});
    for (auto &list : m_indexesByCollection)
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    sqlite3_reset(s);
    check(rc, QStringLiteral("The document store cannot be read"));
    m_indexGeneration = generation;
}

void Store::ensureIndexes(const QList<IndexDefinition> &wanted)
{
    exec("BEGIN IMMEDIATE");
    m_inTransaction = true;
    try {
        for (const IndexDefinition &def : wanted) {
            sqlite3_stmt *s = statement("INSERT OR IGNORE INTO index_defs(collection_id, filter_field, filter_op, order_field)"
                                        " VALUES(?, ?, ?, ?)");
            bindText(s, 1, def.collectionId);
            bindText(s, 2, def.filterField.value_or(QString()));
            sqlite3_bind_int(s, 3, def.filterField && def.filterOp == FilterOp::ArrayContains ? 1 : 0);
            bindText(s, 4, def.orderField);
            check(sqlite3_step(s), QStringLiteral("The document store cannot be written"));
            sqlite3_reset(s);
            if (sqlite3_changes(m_db) == 1)
                backfill(sqlite3_last_insert_rowid(m_db), def);
        }
        loadIndexes();
        exec("COMMIT");
        m_inTransaction = false;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        throw;
    }
}

void Store::backfill(qint64 ix, const IndexDefinition &def)
{
    // A new index covers the documents written before it existed.
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(m_db,
                             "SELECT rid, parent, id, data FROM documents"
                             " WHERE parent = ?1 OR substr(parent, -length(?1) - 1) = '/' || ?1",
                             -1, &s, nullptr),
          QStringLiteral("The document store cannot be read"));
    bindText(s, 1, def.collectionId);
    QList<NewIndexRow> rows;
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ValueMap fields;
            try {
                fields = codec::decodeDocument(columnBlob(s, 3));
            } catch (const PlatformError &) {
                continue; // unreadable: it cannot match a query either, and must not keep the store shut
            }
            const Value *order = codec::lookup(fields, def.orderField);
            if (!order)
                continue;
            QList<QByteArray> keys;
            appendIndexKeys(keys, ix, def, codec::valueKey(*order), fields, parentKeyOf(columnBlob(s, 1)), columnBlob(s, 2));
            for (QByteArray &key : keys)
                rows.append({std::move(key), sqlite3_column_int64(s, 0)});
        }
    } catch (...) {
        sqlite3_finalize(s);
        throw;
    }
    sqlite3_finalize(s);
    check(rc, QStringLiteral("The document store cannot be read"));
    insertIndexRows(rows);
}

namespace {
// The filter keys a document has in an index with a filter; several for an
// array-contains index, each once, in order.
QList<QByteArray> filterKeysFor(const IndexDefinition &def, const ValueMap &fields)
{
    const auto filterValue = codec::lookup(fields, *def.filterField);
    if (!filterValue)
        return {};
    if (def.filterOp == FilterOp::EqualTo)
        return {codec::valueKey(*filterValue)};
    if (filterValue->type() != Value::Type::Array)
        return {};
    QList<QByteArray> keys;
    keys.reserve(filterValue->listRef().size());
    for (const Value &e : filterValue->listRef())
        keys.append(codec::valueKey(e));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}
} // namespace

void Store::appendIndexKeys(QList<QByteArray> &keys, qint64 ix, const IndexDefinition &def, const QByteArray &okey,
                            const ValueMap &fields, const QByteArray &parentKey, const QByteArray &idUtf8)
{
    const auto add = [&](const QByteArray &fkey) {
        QByteArray key;
        key.reserve(8 + parentKey.size() + fkey.size() + okey.size() + idUtf8.size());
        appendIndexNumber(key, ix);
        key.append(parentKey).append(fkey).append(okey).append(idUtf8);
        keys.append(std::move(key));
    };
    if (!def.filterField) {
        add(QByteArray());
        return;
    }
    for (const QByteArray &fkey : filterKeysFor(def, fields))
        add(fkey);
}

QList<QByteArray> Store::indexKeys(const QString &collectionId, const QByteArray &parentKey, const QByteArray &idUtf8,
                                   const ValueMap &fields) const
{
    QList<QByteArray> keys;
    const auto indexes = m_indexesByCollection.constFind(collectionId);
    if (indexes == m_indexesByCollection.cend())
        return keys;
    // A collection's indexes mostly share one order field: key it once.
    const QString *orderField = nullptr;
    std::optional<QByteArray> okey;
    // By index, and each index's filter keys sorted: the keys come out in order.
    for (const auto &[ix, def] : *indexes) {
        if (!orderField || def.orderField != *orderField) {
            orderField = &def.orderField;
            const Value *order = codec::lookup(fields, def.orderField);
            okey = order ? std::optional<QByteArray>(codec::valueKey(*order)) : std::nullopt;
        }
        if (okey)
            appendIndexKeys(keys, ix, def, *okey, fields, parentKey, idUtf8);
    }
    return keys;
}

namespace {
constexpr int kIndexRowsPerStatement = 64;

const char *insertIndexRowsSql(int rows)
{
    static const QByteArray one = "INSERT OR REPLACE INTO query_index(k, rid) VALUES(?, ?)";
    static const QByteArray many = [] {
        QByteArray sql = one;
        for (int i = 1; i < kIndexRowsPerStatement; ++i)
            sql += ", (?, ?)";
        return sql;
    }();
    return rows == 1 ? one.constData() : many.constData();
}
} // namespace

void Store::insertIndexRows(const QList<NewIndexRow> &rows)
{
    // Index by index, many to a statement: a commit's rows for one index
    // mostly land near each other, and no row costs a statement of its own.
    // Every key starts with its index's number.
    const auto ixOf = [](const NewIndexRow &r) { return qFromBigEndian<quint64>(r.key.constData()); };
    QVarLengthArray<quint64, 8> indexes;
    for (const NewIndexRow &r : rows) {
        if (const quint64 ix = ixOf(r); !indexes.contains(ix))
            indexes.append(ix);
    }
    std::sort(indexes.begin(), indexes.end());
    QList<const NewIndexRow *> ordered;
    ordered.reserve(rows.size());
    for (const quint64 ix : indexes) {
        for (const NewIndexRow &r : rows) {
            if (ixOf(r) == ix)
                ordered.append(&r);
        }
    }
    qsizetype at = 0;
    while (at < ordered.size()) {
        const int count = ordered.size() - at >= kIndexRowsPerStatement ? kIndexRowsPerStatement : 1;
        sqlite3_stmt *s = statement(insertIndexRowsSql(count));
        for (int i = 0; i < count; ++i) {
            const NewIndexRow &r = *ordered[at + i];
            bindBlob(s, 2 * i + 1, r.key);
            sqlite3_bind_int64(s, 2 * i + 2, r.rid);
        }
        check(sqlite3_step(s), QStringLiteral("The document store cannot be written"));
        sqlite3_reset(s);
        at += count;
    }
}

std::optional<std::pair<qint64, QByteArray>> Store::readRow(const QByteArray &parent, const QByteArray &id)
{
    sqlite3_stmt *s = statement("SELECT rid, data FROM documents WHERE parent = ? AND id = ?");
    bindUtf8(s, 1, parent);
    bindUtf8(s, 2, id);
    const int rc = sqlite3_step(s);
    std::optional<std::pair<qint64, QByteArray>> row;
    if (rc == SQLITE_ROW)
        row = std::make_pair(sqlite3_column_int64(s, 0), columnBlob(s, 1));
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc, QStringLiteral("The document cannot be read"));
    return row;
}

DocumentSnapshot Store::getDocument(const DocumentReference &ref)
{
    if (!ref.isValid())
        throwCode(FirestoreCode::InvalidArgument, ref.invalidReason());
    const QString parent = ref.parentPath();
    const QString id = ref.id();
    const auto row = readRow(parent.toUtf8(), id.toUtf8());
    return makeSnapshot(parent, id, row ? std::optional<ValueMap>(codec::decodeDocument(row->second)) : std::nullopt);
}

std::optional<qint64> Store::matchingIndex(const Query &query) const
{
    if (!query.order())
        return std::nullopt;
    const QString collectionId = query.collectionId();
    for (auto it = m_indexes.cbegin(); it != m_indexes.cend(); ++it) {
        if (it->collectionId != collectionId || it->orderField != query.order()->field)
            continue;
        if (!query.filter() && !it->filterField)
            return it.key();
        if (query.filter() && it->filterField == query.filter()->field && it->filterOp == query.filter()->op)
            return it.key();
    }
    return std::nullopt;
}

QuerySnapshot Store::runQuery(const Query &query)
{
    if (!query.isValid())
        throwCode(FirestoreCode::InvalidArgument, query.invalidReason());
    if (!m_inTransaction)
        loadIndexes();
    const auto ix = matchingIndex(query);
    if (!ix)
        return scanQuery(query);

    const bool descending = query.order()->direction == Direction::Descending;
    sqlite3_stmt *s = descending
        ? statement("SELECT d.id, d.data FROM query_index q JOIN documents d ON d.rid = q.rid"
                    " WHERE q.k >= ? AND q.k < ? ORDER BY q.k DESC LIMIT ?")
        : statement("SELECT d.id, d.data FROM query_index q JOIN documents d ON d.rid = q.rid"
                    " WHERE q.k >= ? AND q.k < ? ORDER BY q.k LIMIT ?");
    QByteArray from = indexKeyPrefix(*ix, parentKeyOf(query.collectionPath().toUtf8()));
    if (query.filter())
        from += codec::valueKey(query.filter()->value);
    const QByteArray to = rangeEnd(from);
    bindBlob(s, 1, from);
    bindBlob(s, 2, to);
    sqlite3_bind_int64(s, 3, query.limitCount().value_or(-1));
    QuerySnapshot out;
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.documents.append(makeSnapshot(query.collectionPath(), columnText(s, 0), codec::decodeDocument(columnBlob(s, 1))));
    } catch (...) {
        sqlite3_reset(s);
        throw;
    }
    sqlite3_reset(s);
    check(rc, QStringLiteral("The query cannot be read"));
    return out;
}

QuerySnapshot Store::scanQuery(const Query &query)
{
    sqlite3_stmt *s = statement("SELECT id, data FROM documents WHERE parent = ? ORDER BY id");
    bindText(s, 1, query.collectionPath());
    struct Row {
        DocumentSnapshot doc;
        Value order;
    };
    QList<Row> rows;
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ValueMap fields = codec::decodeDocument(columnBlob(s, 1));
            if (query.filter() && !matchesFilter(*query.filter(), fields))
                continue;
            Value orderValue;
            if (query.order()) {
                const auto v = codec::lookup(fields, query.order()->field);
                if (!v)
                    continue; // a document without the order field is not in the result
                orderValue = *v;
            }
            rows.append({makeSnapshot(query.collectionPath(), columnText(s, 0), std::move(fields)), orderValue});
        }
    } catch (...) {
        sqlite3_reset(s);
        throw;
    }
    sqlite3_reset(s);
    check(rc, QStringLiteral("The query cannot be read"));
    if (query.order()) {
        // Same order as the index: by value, ties by the document id, both in
        // the query's direction; the order key decides so both paths agree.
        const bool descending = query.order()->direction == Direction::Descending;
        QList<std::pair<QByteArray, qsizetype>> keyed;
        keyed.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            keyed.append({codec::valueKey(rows[i].order), i});
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
            const int c = a.first.compare(b.first);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            const QByteArray ia = rows[a.second].doc.id.toUtf8(), ib = rows[b.second].doc.id.toUtf8();
            return descending ? ia > ib : ia < ib;
        });
        QList<Row> sorted;
        sorted.reserve(rows.size());
        for (const auto &k : keyed)
            sorted.append(std::move(rows[k.second]));
        rows = std::move(sorted);
    }
    QuerySnapshot out;
    const qsizetype limit = query.limitCount() ? *query.limitCount() : rows.size();
    for (qsizetype i = 0; i < rows.size() && i < limit; ++i)
        out.documents.append(std::move(rows[i].doc));
    return out;
}

// One document of a commit: what is stored, what the writes make of it, and
// the rows that change.
struct Store::Planned {
    QString parent;
    QString id;
    QByteArray parentUtf8;
    QByteArray parentKey; // as index keys hold it
    QByteArray idUtf8;
    qint64 rid = 0;
    bool existed = false;
    QByteArray stored;
    std::optional<ValueMap> before; // `stored` decoded, once something needed it
    std::optional<ValueMap> current;
    bool known = false; // `current` holds the outcome of the writes so far
    bool changed = false;
    QByteArray encoded; // the new row; empty when the document is gone
    // The stored form cannot be decoded, so its index rows are found by a
    // scan instead of from its fields.
    bool dropAllRows = false;
    QList<QByteArray> oldKeys;
    QList<QByteArray> newKeys;
    // A set came first and nothing deletes it: what the writes make does not
    // depend on the stored row, so it is only read if the insert finds one.
    bool unread = false;
};

namespace {
void checkWrites(const WriteList &writes)
{
    if (writes.size() > kMaxWritesPerCommit)
        throwCode(FirestoreCode::InvalidArgument,
                  QStringLiteral("A commit can hold at most %1 writes").arg(kMaxWritesPerCommit));
    for (const Write &w : writes)
        mutation::validate(w);
}
} // namespace

qint64 Store::dataVersion()
{
    sqlite3_stmt *v = statement("PRAGMA data_version");
    check(sqlite3_step(v), QStringLiteral("The document store cannot be read"));
    const qint64 version = sqlite3_column_int64(v, 0);
    sqlite3_reset(v);
    return version;
}

namespace {
// From this many documents a commit works its documents out side by side,
// this many to a run.
constexpr qsizetype kRunDocuments = 32;
} // namespace

// A commit's documents being worked out. A document's outcome depends on its
// own stored row and writes alone, so a large commit's are worked out in runs
// on the pool while its rows are read and written here. A failure is kept
// with its place in the commit, so the one reported is the one a single pass
// would meet first: every write is applied before any document is encoded.
struct Store::Planning {
    struct Failure {
        qsizetype at = std::numeric_limits<qsizetype>::max();
        std::exception_ptr error;
    };

    explicit Planning(const WriteList &w) : writes(w), now(Timestamp::now()) {}
    Planning(const Planning &) = delete;
    Planning &operator=(const Planning &) = delete;
    // The runs point into this object.
    ~Planning() { waitForRuns(); }

    void waitForRuns()
    {
        for (QFuture<void> &run : runs)
            run.waitForFinished();
    }
    // Waits for the run holding `d`; throws the commit's first failure once
    // any document so far has one.
    void waitFor(qsizetype d)
    {
        if (!runs.isEmpty() && d % kRunDocuments == 0) {
            runs[d / kRunDocuments].waitForFinished();
            const qsizetype end = std::min(docs.size(), d + kRunDocuments);
            for (qsizetype e = d; e < end; ++e) {
                if (failures[e].error) {
                    waitForRuns();
                    rethrowFirstFailure();
                }
            }
        }
    }
    void rethrowFirstFailure() const
    {
        const auto first = std::min_element(failures.cbegin(), failures.cend(),
                                            [](const Failure &a, const Failure &b) { return a.at < b.at; });
        if (first != failures.cend() && first->error)
            std::rethrow_exception(first->error);
    }

    const WriteList &writes;
    const Timestamp now;
    Plan docs;
    // Each document's writes, in commit order.
    QList<QList<qsizetype>> writesOf;
    QList<Failure> failures;
    // Run r works out documents [r * kRunDocuments, (r + 1) * kRunDocuments).
    QList<QFuture<void>> runs;
};

void Store::plan(Planning &planning)
{
    const WriteList &writes = planning.writes;
    Plan &docs = planning.docs;
    QList<QList<qsizetype>> &writesOf = planning.writesOf;
    QHash<QString, qsizetype> byPath;
    byPath.reserve(writes.size());
    for (qsizetype w = 0; w < writes.size(); ++w) {
        const DocumentReference &ref = writes[w].ref;
        const QString path = ref.path();
        auto found = byPath.constFind(path);
        if (found != byPath.cend()) {
            writesOf[*found].append(w);
            continue;
        }
        Planned p;
        p.parent = ref.parentPath();
        p.id = ref.id();
        // A commit's documents mostly share one collection: key it once.
        if (!docs.isEmpty() && docs.constLast().parent == p.parent) {
            p.parentUtf8 = docs.constLast().parentUtf8;
            p.parentKey = docs.constLast().parentKey;
        } else {
            p.parentUtf8 = p.parent.toUtf8();
            p.parentKey = parentKeyOf(p.parentUtf8);
        }
        p.idUtf8 = p.id.toUtf8();
        byPath.insert(path, docs.size());
        docs.append(std::move(p));
        writesOf.append(QList<qsizetype>{w});
    }
    // From here on `docs` does not grow, and each run touches only its own.
    planning.failures.resize(docs.size());

    const auto work = [this, &planning](qsizetype d) {
        Planned &p = planning.docs[d];
        qsizetype at = 0;
        try {
            for (const qsizetype w : planning.writesOf[d]) {
                at = w;
                const Write &write = planning.writes[w];
                // Only merges and updates need the stored fields: a set or a
                // delete goes through even when they cannot be decoded.
                if (!p.known && p.existed && (write.kind == Write::Kind::Merge || write.kind == Write::Kind::Update)) {
                    p.before = codec::decodeDocument(p.stored);
                    p.current = p.before;
                }
                p.current = mutation::apply(write, p.current, planning.now);
                p.known = true;
            }
            at = planning.writes.size() + d;
            planRows(p);
        } catch (...) {
            planning.failures[d] = {at, std::current_exception()};
        }
    };
    const auto read = [&](qsizetype d) {
        Planned &p = docs[d];
        const QList<qsizetype> &mine = writesOf[d];
        p.unread = writes[mine.first()].kind == Write::Kind::Set
            && std::none_of(mine.cbegin(), mine.cend(), [&](qsizetype w) { return writes[w].kind == Write::Kind::Delete; });
        if (p.unread)
            return;
        if (auto row = readRow(p.parentUtf8, p.idUtf8)) {
            p.existed = true;
            p.rid = row->first;
            p.stored = std::move(row->second);
        }
    };
    if (docs.size() < kRunDocuments) {
        for (qsizetype d = 0; d < docs.size(); ++d) {
            read(d);
            work(d);
        }
        planning.rethrowFirstFailure();
        return;
    }
    for (qsizetype from = 0; from < docs.size(); from += kRunDocuments) {
        const qsizetype to = std::min(docs.size(), from + kRunDocuments);
        for (qsizetype d = from; d < to; ++d)
            read(d);
        planning.runs.append(QtConcurrent::run([work, from, to] {
            for (qsizetype d = from; d < to; ++d)
                work(d);
        }));
    }
}

// What a document's writes make of it: the row to store and the index rows
// that change. Reads only the document and the loaded index definitions.
void Store::planRows(Planned &p) const
{
    if (p.current) {
        p.encoded = codec::encodeDocument(*p.current);
        if (p.encoded.size() > kMaxDocumentBytes)
            throwCode(FirestoreCode::InvalidArgument,
                      QStringLiteral("The document %1/%2 is larger than 1 MiB").arg(p.parent, p.id));
        p.changed = !p.existed || p.encoded != p.stored;
    } else {
        p.changed = p.existed;
    }
    const QString collectionId = collectionIdOf(p.parent);
    if (!p.changed || !m_indexesByCollection.contains(collectionId))
        return;
    QList<QByteArray> oldKeys;
    if (p.existed) {
        try {
            if (!p.before)
                p.before = codec::decodeDocument(p.stored);
            oldKeys = indexKeys(collectionId, p.parentKey, p.idUtf8, *p.before);
        } catch (const PlatformError &) {
            p.dropAllRows = true;
        }
    }
    QList<QByteArray> newKeys = p.current ? indexKeys(collectionId, p.parentKey, p.idUtf8, *p.current) : QList<QByteArray>{};
    if (p.dropAllRows) {
        p.newKeys = std::move(newKeys);
    } else {
        // Rows both versions have stay as they are.
        std::set_difference(oldKeys.cbegin(), oldKeys.cend(), newKeys.cbegin(), newKeys.cend(), std::back_inserter(p.oldKeys));
        std::set_difference(newKeys.cbegin(), newKeys.cend(), oldKeys.cbegin(), oldKeys.cend(), std::back_inserter(p.newKeys));
    }
}

bool Store::writeDocument(const Planned &p, QList<NewIndexRow> &newRows, QSet<QString> &changed)
{
    if (!p.changed)
        return true;
    const QByteArray &parent = p.parentUtf8, &id = p.idUtf8;
    if (p.dropAllRows) {
        // Its keys are unknown: look for its row id in each index's range
        // of its collection.
        for (const auto &[ix, def] : m_indexesByCollection.value(collectionIdOf(p.parent))) {
            sqlite3_stmt *s = statement("DELETE FROM query_index WHERE k >= ? AND k < ? AND rid = ?");
            const QByteArray from = indexKeyPrefix(ix, p.parentKey), to = rangeEnd(from);
            bindBlob(s, 1, from);
            bindBlob(s, 2, to);
            sqlite3_bind_int64(s, 3, p.rid);
            check(sqlite3_step(s), QStringLiteral("The document cannot be deleted"));
            sqlite3_reset(s);
        }
    }
    for (const QByteArray &key : p.oldKeys) {
        sqlite3_stmt *s = statement("DELETE FROM query_index WHERE k = ?");
        bindBlob(s, 1, key);
        check(sqlite3_step(s), QStringLiteral("The document cannot be written"));
        sqlite3_reset(s);
    }
    qint64 rid = p.rid;
    if (!p.current) {
        sqlite3_stmt *s = statement("DELETE FROM documents WHERE rid = ?");
        sqlite3_bind_int64(s, 1, p.rid);
        check(sqlite3_step(s), QStringLiteral("The document cannot be deleted"));
        sqlite3_reset(s);
    } else if (p.existed) {
        sqlite3_stmt *s = statement("UPDATE documents SET data = ? WHERE rid = ?");
        bindBlob(s, 1, p.encoded);
        sqlite3_bind_int64(s, 2, p.rid);
        check(sqlite3_step(s), QStringLiteral("The document cannot be written"));
        sqlite3_reset(s);
    } else {
        // A new document has no old rows: nothing is written before this.
        sqlite3_stmt *s = statement("INSERT INTO documents(parent, id, data) VALUES(?, ?, ?) ON CONFLICT(parent, id) DO NOTHING");
        bindUtf8(s, 1, parent);
        bindUtf8(s, 2, id);
        bindBlob(s, 3, p.encoded);
        check(sqlite3_step(s), QStringLiteral("The document cannot be written"));
        sqlite3_reset(s);
        if (sqlite3_changes(m_db) == 0)
            return false;
        rid = sqlite3_last_insert_rowid(m_db);
    }
    for (const QByteArray &key : p.newKeys)
        newRows.append({key, rid});
    changed.insert(p.parent + QLatin1Char('/') + p.id);
    return true;
}

QSet<QString> Store::execute(Planning &planning)
{
    QSet<QString> changed;
    // Written once every document's old rows are gone: rows are per
    // document, so no document's rows can meet another's.
    QList<NewIndexRow> newRows;
    for (qsizetype d = 0; d < planning.docs.size(); ++d) {
        planning.waitFor(d);
        const Planned &p = planning.docs[d];
        if (writeDocument(p, newRows, changed))
            continue;
        // Planned as new, it is there after all: its old index rows and
        // whether it changes come from the stored row. A row that was read
        // beforehand cannot appear under the write lock.
        const auto row = p.unread ? readRow(p.parentUtf8, p.idUtf8) : std::nullopt;
        if (!row)
            throwCode(FirestoreCode::Internal, QStringLiteral("The document %1/%2 cannot be written").arg(p.parent, p.id));
        Planned over = p;
        over.unread = false;
        over.existed = true;
        over.rid = row->first;
        over.stored = row->second;
        over.newKeys.clear();
        planRows(over);
        writeDocument(over, newRows, changed);
    }
    insertIndexRows(newRows);

    if (!changed.isEmpty()) {
        sqlite3_stmt *s = statement("INSERT INTO changes(paths) VALUES(?)");
        bindText(s, 1, QStringList(changed.cbegin(), changed.cend()).join(QLatin1Char('\n')));
        check(sqlite3_step(s), QStringLiteral("The document store cannot be written"));
        sqlite3_reset(s);
        const qint64 seq = sqlite3_last_insert_rowid(m_db);
        if (seq % 1000 == 0) {
            sqlite3_stmt *prune = statement("DELETE FROM changes WHERE seq < ?");
            sqlite3_bind_int64(prune, 1, seq - kChangeLogKeep);
            check(sqlite3_step(prune), QStringLiteral("The document store cannot be written"));
            sqlite3_reset(prune);
        }
    }
    return changed;
}

QSet<QString> Store::commit(const WriteList &writes)
{
    if (m_inTransaction)
        throwCode(FirestoreCode::FailedPrecondition, QStringLiteral("A transaction is already running"));
    checkWrites(writes);
    // Plan on one read snapshot without the write lock. data_version moves
    // only when another connection commits, so an unchanged value under the
    // lock means the snapshot is still the latest state.
    auto planning = std::make_unique<Planning>(writes);
    qint64 version = 0;
    exec("BEGIN");
    try {
        version = dataVersion();
        loadIndexes();
        plan(*planning);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    beginTransaction();
    try {
        if (dataVersion() != version) {
            planning.reset(); // its runs read the index definitions
            loadIndexes();
            planning = std::make_unique<Planning>(writes);
            plan(*planning);
        }
        return finish(execute(*planning));
    } catch (...) {
        rollbackTransaction();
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

QSet<QString> Store::commitTransaction(const WriteList &writes)
{
    try {
        checkWrites(writes);
        loadIndexes();
        Planning planning(writes);
        plan(planning);
        return finish(execute(planning));
    } catch (...) {
        rollbackTransaction();
        throw;
    }
}

QSet<QString> Store::finish(QSet<QString> changed)
{
    exec("COMMIT");
    m_inTransaction = false;
    if (!changed.isEmpty())
        touchNotifyFile();
    if (m_walFrames >= 4 * kCheckpointFrames)
        checkpoint();
    return changed;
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
