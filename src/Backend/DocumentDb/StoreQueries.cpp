// Reads: one document, and queries through an index or by a scan.
#include "Backend/DocumentDb/Store.h"

#include "Backend/DocumentDb/StoreDetail.h"

#include <sqlite3.h>

#include <algorithm>

namespace brelic::docdb {

using namespace storedetail;

namespace {
// Reads documents by path or by query, decoding stored rows into snapshots. runQuery walks an
// index range when matchingIndex finds one, and otherwise scanQuery decodes the whole collection,
// filters it with matchesFilter and sorts it by the same encoded keys, so the choice of path does
// not change the order. Statements are cached and shared, so they are reset after use, also when
// decoding throws; row bytes are copied or decoded before that.
bool matchesFilter(const Filter &filter, const ValueMap &fields)
{
    const auto v = codec::lookup(fields, filter.field);
    if (!v)
        return false;
    if (filter.op == FilterOp::EqualTo)
        return Value::queryEquals(*v, filter.value);
    // Array-contains on a value that is not an array matches nothing, in line with
    // appendIndexKeys, which writes no key for it.
    if (v->type() != Value::Type::Array)
        return false;
    for (const Value &e : v->listRef()) {
        if (Value::queryEquals(e, filter.value))
            return true;
    }
    return false;
}
} // namespace

// Returns the row id and the still encoded data, or nullopt when there is no such document. Both
// arguments are bound without a copy, so they must stay alive during the call.
std::optional<std::pair<qint64, QByteArray>> Store::readRow(const QByteArray &parent, const QByteArray &id)
{
    sqlite3_stmt *s = statement("SELECT rid, data FROM documents WHERE parent = ? AND id = ?");
    bindUtf8(s, 1, parent);
    bindUtf8(s, 2, id);
    const int rc = sqlite3_step(s);
    std::optional<std::pair<qint64, QByteArray>> row;
    // The blob is copied because SQLite's own bytes are gone after the reset below.
    if (rc == SQLITE_ROW)
        row = std::make_pair(sqlite3_column_int64(s, 0), columnBlob(s, 1));
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc, QStringLiteral("The document cannot be read"));
    return row;
}

// A missing document is not an error: it gives a snapshot with `exists` false and version 0. Data
// that cannot be decoded throws.
DocumentSnapshot Store::getDocument(const DocumentReference &ref)
{
    if (!ref.isValid())
        throwCode(FirestoreCode::InvalidArgument, ref.invalidReason());
    const QString parent = ref.parentPath();
    const QString id = ref.id();
    sqlite3_stmt *s = statement("SELECT data, version FROM documents WHERE parent = ? AND id = ?");
    // Named locals, not temporaries: bindUtf8 keeps only a pointer, which must be valid at the
    // step.
    const QByteArray parentUtf8 = parent.toUtf8();
    const QByteArray idUtf8 = id.toUtf8();
    bindUtf8(s, 1, parentUtf8);
    bindUtf8(s, 2, idUtf8);
    const int rc = sqlite3_step(s);
    std::optional<ValueMap> fields;
    qint64 version = 0;
    try {
        if (rc == SQLITE_ROW) {
            fields = codec::decodeDocument(columnBytes(s, 0));
            version = sqlite3_column_int64(s, 1);
        }
    } catch (...) {
        sqlite3_reset(s);
        throw;
    }
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc, QStringLiteral("The document cannot be read"));
    return makeSnapshot(parent, id, std::move(fields), version);
}

// An index serves a query only if order field, filter field and operator all agree. A filtered
// query is not run over an unfiltered index, and a query without an order always goes to the scan.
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
    // Another connection may have added an index since the last query. Inside a transaction the
    // write lock rules that out, and the loaded definitions are used.
    if (!m_inTransaction)
        loadIndexes();
    const auto ix = matchingIndex(query);
    if (!ix)
        return scanQuery(query);

    const bool descending = query.order()->direction == Direction::Descending;
    sqlite3_stmt *s = descending
        ? statement("SELECT d.id, d.data, d.version FROM query_index q JOIN documents d ON d.rid = q.rid"
                    " WHERE q.k >= ? AND q.k < ? ORDER BY q.k DESC LIMIT ?")
        : statement("SELECT d.id, d.data, d.version FROM query_index q JOIN documents d ON d.rid = q.rid"
                    " WHERE q.k >= ? AND q.k < ? ORDER BY q.k LIMIT ?");
    // With a filter, its encoded value extends the prefix, leaving only rows for that value. The
    // rest of each key is order value then id, so walking the range yields sorted results without
    // a sort. Both bounds must outlive the loop, as they are bound by pointer.
    QByteArray from = indexKeyPrefix(*ix, parentKeyOf(query.collectionPath().toUtf8()));
    if (query.filter())
        from += codec::valueKey(query.filter()->value);
    const QByteArray to = rangeEnd(from);
    bindBlob(s, 1, from);
    bindBlob(s, 2, to);
    // SQLite takes a negative limit as no limit.
    sqlite3_bind_int64(s, 3, query.limitCount().value_or(-1));
    QuerySnapshot out;
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.documents.append(makeSnapshot(query.collectionPath(), columnText(s, 0),
                                              codec::decodeDocument(columnBytes(s, 1)), sqlite3_column_int64(s, 2)));
    } catch (...) {
        sqlite3_reset(s);
        throw;
    }
    sqlite3_reset(s);
    check(rc, QStringLiteral("The query cannot be read"));
    return out;
}

// The fallback for queries no index serves. Its cost grows with the collection, not the result,
// and without an order the documents come back by id.
QuerySnapshot Store::scanQuery(const Query &query)
{
    sqlite3_stmt *s = statement("SELECT id, data, version FROM documents WHERE parent = ? ORDER BY id");
    bindText(s, 1, query.collectionPath());
    struct Row {
        DocumentSnapshot doc;
        Value order;
    };
    QList<Row> rows;
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ValueMap fields = codec::decodeDocument(columnBytes(s, 1));
            if (query.filter() && !matchesFilter(*query.filter(), fields))
                continue;
            Value orderValue;
            if (query.order()) {
                const auto v = codec::lookup(fields, query.order()->field);
                if (!v)
                    continue; // a document without the order field is not in the result
                // Copied out because `v` refers to `fields`, which is moved into the snapshot
                // below.
                orderValue = *v;
            }
            rows.append({makeSnapshot(query.collectionPath(), columnText(s, 0), std::move(fields), sqlite3_column_int64(s, 2)),
                         orderValue});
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
        // Each key is encoded once here rather than at every comparison, paired with its row's
        // position so the heavier rows stay put while sorting.
        QList<std::pair<QByteArray, qsizetype>> keyed;
        keyed.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            keyed.append({codec::valueKey(rows[i].order), i});
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
            const int c = a.first.compare(b.first);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            // Ids compare as UTF-8 bytes, as in index keys. QString order differs: U+FF5E sorts
            // before U+1F600 in UTF-8 but after it in UTF-16.
            const QByteArray ia = rows[a.second].doc.id.toUtf8(), ib = rows[b.second].doc.id.toUtf8();
            return descending ? ia > ib : ia < ib;
        });
        // Rows are moved only now, since the comparison above still reads their ids.
        QList<Row> sorted;
        sorted.reserve(rows.size());
        for (const auto &k : keyed)
            sorted.append(std::move(rows[k.second]));
        rows = std::move(sorted);
    }
    QuerySnapshot out;
    // The limit applies after sorting: values 3, 1, 2 ascending with a limit of 2 give 1 and 2,
    // not the first two rows read.
    const qsizetype limit = query.limitCount() ? *query.limitCount() : rows.size();
    for (qsizetype i = 0; i < rows.size() && i < limit; ++i)
        out.documents.append(std::move(rows[i].doc));
    return out;
}

} // namespace brelic::docdb
