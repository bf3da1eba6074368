// The query indexes: their definitions, the keys a document has in them, and
// writing their rows.
#include "Backend/DocumentDb/Store.h"

#include "Backend/DocumentDb/StoreDetail.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>

namespace brelic::docdb {

using namespace storedetail;

// Keeps the query indexes in step with the documents by turning fields into byte keys whose sort
// order is the query order, and storing each key with its document's row id. ensureIndexes
// registers the wanted definitions at startup cost only once: a new one is backfilled from stored
// documents, then loadIndexes refreshes the in-memory maps. After that indexKeys works out one
// document's keys from those maps, so they must be loaded first. Both routes build keys through
// appendIndexKeys, so old and new documents are keyed alike. insertIndexRows writes in batches and
// relies on the caller to keep the key bytes alive.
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

// The highest index number serves as a generation: an unchanged maximum means the maps are kept.
// An empty table gives 0, which still differs from the initial -1, so the first call loads.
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
    // QHash iterates in no fixed order. indexKeys needs ascending index numbers to produce its
    // keys in key order, which keysNotIn requires.
    for (auto &list : m_indexesByCollection)
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    sqlite3_reset(s);
    check(rc, QStringLiteral("The document store cannot be read"));
    // Recorded only after the read succeeded, so a load that failed halfway is done again on the
    // next call.
    m_indexGeneration = generation;
}

// Definition rows and their backfilled keys commit together, so no other connection sees an index
// that is only partly filled. Stored definitions missing from `wanted` stay as they are.
void Store::ensureIndexes(const QList<IndexDefinition> &wanted)
{
    // Taking the write lock up front keeps another connection from adding documents between the
    // backfill's scan and the commit.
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
            // An ignored insert reports 0 changes, so only a definition that was really added is
            // backfilled. The row id is read before backfill's own inserts can replace it.
            if (sqlite3_changes(m_db) == 1)
                backfill(sqlite3_last_insert_rowid(m_db), def);
        }
        loadIndexes();
        exec("COMMIT");
        m_inTransaction = false;
    } catch (...) {
        // Called directly with its result ignored, so a failing rollback cannot hide the exception
        // being rethrown.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        throw;
    }
}

namespace {
// Builds keys on the stack, then hands them over in one buffer.
struct KeyWriter {
    codec::KeyBuffer bytes;
    // Offset just past each key. Ends of 30 and 65 mean the first key is bytes 0 to 29 and the
    // second bytes 30 to 64.
    QVarLengthArray<int, 6> ends;

    void take(IndexKeys &out) const
    {
        out.bytes = QByteArray(bytes.constData(), bytes.size());
        out.ends = ends;
    }
};

// Appends a document's keys in one index, in key order: an array-contains
// index has one per distinct element.
void appendIndexKeys(KeyWriter &out, qint64 ix, const IndexDefinition &def, QByteArrayView okey, const ValueMap &fields,
                     QByteArrayView parentKey, QByteArrayView idUtf8)
{
    char ixBytes[8];
    qToBigEndian(quint64(ix), ixBytes);
    // `filter` appends the filter key, if any.
    const auto add = [&](auto filter) {
        out.bytes.append(ixBytes, 8);
        out.bytes.append(parentKey.data(), parentKey.size());
        filter(out.bytes);
        out.bytes.append(okey.data(), okey.size());
        out.bytes.append(idUtf8.data(), idUtf8.size());
        out.ends.append(int(out.bytes.size()));
    };
    if (!def.filterField) {
        add([](codec::KeyBuffer &) {});
        return;
    }
    // A document that lacks the filter field gets no key here, just as the filter would not match
    // it in a scan.
    const Value *filterValue = codec::lookup(fields, *def.filterField);
    if (!filterValue)
        return;
    if (def.filterOp == FilterOp::EqualTo) {
        add([filterValue](codec::KeyBuffer &key) { codec::appendValueKey(key, *filterValue); });
        return;
    }
    if (filterValue->type() != Value::Type::Array)
        return;
    const ValueList &elements = filterValue->listRef();
    if (elements.isEmpty())
        return;
    codec::KeyBuffer fkeys;
    QVarLengthArray<QByteArrayView, 16> views;
    QVarLengthArray<int, 16> ends;
    for (const Value &e : elements) {
        codec::appendValueKey(fkeys, e);
        ends.append(int(fkeys.size()));
    }
    // Views are made in a second pass because appending to `fkeys` may move its buffer and leave
    // earlier views dangling.
    for (qsizetype i = 0; i < ends.size(); ++i) {
        const int from = i == 0 ? 0 : ends[i - 1];
        views.append(QByteArrayView(fkeys.constData() + from, ends[i] - from));
    }
    std::sort(views.begin(), views.end(), keyLess);
    // The elements b, a, b leave two keys, a then b, so a query for b meets the document once.
    const auto last = std::unique(views.begin(), views.end());
    for (auto it = views.begin(); it != last; ++it)
        add([fkey = *it](codec::KeyBuffer &key) { key.append(fkey.data(), fkey.size()); });
}
} // namespace

// Must run inside the transaction that added the definition. Keys for all documents are gathered
// first and written after the scan is closed, which also fills the insert batches.
void Store::backfill(qint64 ix, const IndexDefinition &def)
{
    // A new index covers the documents written before it existed.
    sqlite3_stmt *s = nullptr;
    // The parent is either the collection id itself or ends in a slash and the id. For members the
    // last 8 characters are compared: groups/g1/members gives /members and matches,
    // groups/g1/oldmembers gives dmembers and does not.
    check(sqlite3_prepare_v2(m_db,
                             "SELECT rid, parent, id, data FROM documents"
                             " WHERE parent = ?1 OR substr(parent, -length(?1) - 1) = '/' || ?1",
                             -1, &s, nullptr),
          QStringLiteral("The document store cannot be read"));
    bindText(s, 1, def.collectionId);
    KeyWriter keys;
    QList<qint64> rids;
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ValueMap fields;
            try {
                fields = codec::decodeDocument(columnBytes(s, 3));
            } catch (const PlatformError &) {
                continue; // unreadable: it cannot match a query either, and must not keep the store shut
            }
            const Value *order = codec::lookup(fields, def.orderField);
            if (!order)
                continue;
            codec::KeyBuffer okey;
            codec::appendValueKey(okey, *order);
            appendIndexKeys(keys, ix, def, QByteArrayView(okey.constData(), okey.size()), fields,
                            parentKeyOf(columnBlob(s, 1)), columnBytes(s, 2));
            // Keeps `rids` parallel to the keys: only new slots get this row id. If a document
            // takes the count from 3 to 5, slots 3 and 4 are filled; if it adds no key, nothing
            // changes.
            rids.resize(keys.ends.size(), sqlite3_column_int64(s, 0));
        }
    } catch (...) {
        sqlite3_finalize(s);
        throw;
    }
    sqlite3_finalize(s);
    check(rc, QStringLiteral("The document store cannot be read"));
    // The rows below hold views into this buffer, so it must stay unchanged until insertIndexRows
    // returns.
    IndexKeys all;
    keys.take(all);
    QList<NewIndexRow> rows;
    rows.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        rows.append({all[i], rids[i]});
    insertIndexRows(rows);
}

// Empty when the collection has no index or the document lacks the order fields. It reads only the
// loaded maps, never the database.
IndexKeys Store::indexKeys(const QString &collectionId, const QByteArray &parentKey, const QByteArray &idUtf8,
                           const ValueMap &fields) const
{
    IndexKeys keys;
    const auto indexes = m_indexesByCollection.constFind(collectionId);
    if (indexes == m_indexesByCollection.cend())
        return keys;
    KeyWriter out;
    // A collection's indexes mostly share one order field: key it once.
    const QString *orderField = nullptr;
    codec::KeyBuffer okey;
    bool ordered = false;
    // By index, and each index's filter keys sorted: the keys come out in order.
    for (const auto &[ix, def] : *indexes) {
        // When the order field repeats, both `okey` and `ordered` carry over. The three default
        // photos indexes all order by createdAt, so its value is looked up and encoded once.
        if (!orderField || def.orderField != *orderField) {
            orderField = &def.orderField;
            okey.clear();
            const Value *order = codec::lookup(fields, def.orderField);
            ordered = order != nullptr;
            if (order)
                codec::appendValueKey(okey, *order);
        }
        if (ordered)
            appendIndexKeys(out, ix, def, QByteArrayView(okey.constData(), okey.size()), fields, parentKey, idUtf8);
    }
    out.take(keys);
    return keys;
}

namespace {
constexpr int kIndexRowsPerStatement = 64;

// Only two texts exist, for 1 row or for 64, so `rows` must be one of those. They are static
// because the statement cache is keyed by pointer: a string built per call would have a new
// address.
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

// Keys must hold at least the 8 bytes of the index number. Within one index the rows keep the
// order they came in. A key already stored takes the new row id.
void Store::insertIndexRows(const QList<NewIndexRow> &rows)
{
    // Index by index, many to a statement: a commit's rows for one index
    // mostly land near each other, and no row costs a statement of its own.
    // Every key starts with its index's number.
    const auto ixOf = [](const NewIndexRow &r) { return qFromBigEndian<quint64>(r.key.data()); };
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
        // 130 rows become two statements of 64 and two of 1, so a remainder never needs a third
        // statement text.
        const int count = ordered.size() - at >= kIndexRowsPerStatement ? kIndexRowsPerStatement : 1;
        sqlite3_stmt *s = statement(insertIndexRowsSql(count));
        for (int i = 0; i < count; ++i) {
            const NewIndexRow &r = *ordered[at + i];
            // Row i uses parameters 2i+1 and 2i+2, so the last of 64 rows fills 127 and 128. The
            // key is not copied and must live until the step is done.
            sqlite3_bind_blob(s, 2 * i + 1, r.key.data(), int(r.key.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2 * i + 2, r.rid);
        }
        check(sqlite3_step(s), QStringLiteral("The document store cannot be written"));
        sqlite3_reset(s);
        at += count;
    }
}

} // namespace brelic::docdb
