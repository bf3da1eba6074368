// The query indexes: their definitions, the keys a document has in them, and
// writing their rows.
#include "Backend/DocumentDb/Store.h"

#include "Backend/DocumentDb/StoreDetail.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>

namespace brelic::docdb {

using namespace storedetail;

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
                fields = codec::decodeDocument(columnBytes(s, 3));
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
// The filter keys a document has in an array-contains index, each once, in
// order.
QList<QByteArray> filterKeysFor(const IndexDefinition &def, const ValueMap &fields)
{
    const auto filterValue = codec::lookup(fields, *def.filterField);
    if (!filterValue)
        return {};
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
    // `filter` appends the filter key, if any.
    const auto add = [&](auto filter) {
        QByteArray key;
        key.reserve(8 + parentKey.size() + 32 + okey.size() + idUtf8.size());
        appendIndexNumber(key, ix);
        key.append(parentKey);
        filter(key);
        key.append(okey).append(idUtf8);
        keys.append(std::move(key));
    };
    if (!def.filterField) {
        add([](QByteArray &) {});
        return;
    }
    if (def.filterOp == FilterOp::EqualTo) {
        if (const Value *filterValue = codec::lookup(fields, *def.filterField))
            add([filterValue](QByteArray &key) { codec::appendValueKey(key, *filterValue); });
        return;
    }
    for (const QByteArray &fkey : filterKeysFor(def, fields))
        add([&fkey](QByteArray &key) { key.append(fkey); });
}

QList<QByteArray> Store::indexKeys(const QString &collectionId, const QByteArray &parentKey, const QByteArray &idUtf8,
                                   const ValueMap &fields) const
{
    QList<QByteArray> keys;
    const auto indexes = m_indexesByCollection.constFind(collectionId);
    if (indexes == m_indexesByCollection.cend())
        return keys;
    keys.reserve(indexes->size() + 2);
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

} // namespace brelic::docdb
