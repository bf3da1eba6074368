// Commits: working out what a commit's writes make of each document, then
// writing the rows under the write lock.
#include "Backend/DocumentDb/Store.h"

#include "Backend/DocumentDb/Mutation.h"
#include "Backend/DocumentDb/StoreDetail.h"

#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <list>

namespace brelic::docdb {

using namespace storedetail;

namespace {
constexpr qint64 kChangeLogKeep = 20000;
} // namespace

// One document of a commit: what is stored, what the writes make of it, and
// the rows that change.
struct Store::Planned {
    QString path;
    QString parent;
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
    IndexKeys oldKeys;
    IndexKeys newKeys;
    // A set came first and nothing deletes it: what the writes make does not
    // depend on the stored row, so it is only read if the insert finds one.
    bool unread = false;
    // Its writes: the first, and each one's next in Planning::nextWrite.
    qsizetype firstWrite = -1;
    qsizetype lastWrite = -1;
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
    // The next write of the same document, in commit order; -1 after its last.
    QList<qsizetype> nextWrite;
    QList<Failure> failures;
    // Run r works out documents [r * kRunDocuments, (r + 1) * kRunDocuments).
    QList<QFuture<void>> runs;
};

void Store::plan(Planning &planning)
{
    const WriteList &writes = planning.writes;
    Plan &docs = planning.docs;
    QList<qsizetype> &nextWrite = planning.nextWrite;
    nextWrite.fill(-1, writes.size());
    docs.reserve(writes.size());
    QHash<QString, qsizetype> byPath;
    byPath.reserve(writes.size());
    for (qsizetype w = 0; w < writes.size(); ++w) {
        const DocumentReference &ref = writes[w].ref;
        const QString &path = ref.path();
        auto found = byPath.constFind(path);
        if (found != byPath.cend()) {
            Planned &known = docs[*found];
            nextWrite[known.lastWrite] = w;
            known.lastWrite = w;
            continue;
        }
        Planned p;
        p.path = path;
        p.firstWrite = p.lastWrite = w;
        // A commit's documents mostly share one collection: key it once.
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        if (!docs.isEmpty() && cut >= 0 && QStringView(path).left(cut) == docs.constLast().parent) {
            p.parent = docs.constLast().parent;
            p.parentUtf8 = docs.constLast().parentUtf8;
            p.parentKey = docs.constLast().parentKey;
        } else {
            p.parent = ref.parentPath();
            p.parentUtf8 = p.parent.toUtf8();
            p.parentKey = parentKeyOf(p.parentUtf8);
        }
        p.idUtf8 = QStringView(path).mid(cut + 1).toUtf8();
        byPath.insert(path, docs.size());
        docs.append(std::move(p));
    }
    // From here on `docs` does not grow, and each run touches only its own.
    planning.failures.resize(docs.size());

    const auto work = [this, &planning](qsizetype d) {
        Planned &p = planning.docs[d];
        qsizetype at = 0;
        try {
            for (qsizetype w = p.firstWrite; w >= 0; w = planning.nextWrite[w]) {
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
        p.unread = writes[p.firstWrite].kind == Write::Kind::Set;
        for (qsizetype w = p.firstWrite; p.unread && w >= 0; w = planning.nextWrite[w])
            p.unread = writes[w].kind != Write::Kind::Delete;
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
                      QStringLiteral("The document %1 is larger than 1 MiB").arg(p.path));
        p.changed = !p.existed || p.encoded != p.stored;
    } else {
        p.changed = p.existed;
    }
    const QString collectionId = collectionIdOf(p.parent);
    if (!p.changed || !m_indexesByCollection.contains(collectionId))
        return;
    IndexKeys oldKeys;
    if (p.existed) {
        try {
            if (!p.before)
                p.before = codec::decodeDocument(p.stored);
            oldKeys = indexKeys(collectionId, p.parentKey, p.idUtf8, *p.before);
        } catch (const PlatformError &) {
            p.dropAllRows = true;
        }
    }
    IndexKeys newKeys = p.current ? indexKeys(collectionId, p.parentKey, p.idUtf8, *p.current) : IndexKeys{};
    if (p.dropAllRows || oldKeys.isEmpty()) {
        p.newKeys = std::move(newKeys);
    } else {
        // Rows both versions have stay as they are.
        p.oldKeys = keysNotIn(oldKeys, newKeys);
        p.newKeys = keysNotIn(newKeys, oldKeys);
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
    for (qsizetype i = 0; i < p.oldKeys.size(); ++i) {
        sqlite3_stmt *s = statement("DELETE FROM query_index WHERE k = ?");
        const QByteArrayView key = p.oldKeys[i];
        sqlite3_bind_blob(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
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
        sqlite3_stmt *s = statement("UPDATE documents SET data = ?, version = ? WHERE rid = ?");
        bindBlob(s, 1, p.encoded);
        sqlite3_bind_int64(s, 2, m_writeVersion);
        sqlite3_bind_int64(s, 3, p.rid);
        check(sqlite3_step(s), QStringLiteral("The document cannot be written"));
        sqlite3_reset(s);
    } else {
        // A new document has no old rows: nothing is written before this.
        sqlite3_stmt *s = statement("INSERT INTO documents(parent, id, data, version) VALUES(?, ?, ?, ?)"
                                    " ON CONFLICT(parent, id) DO NOTHING");
        bindUtf8(s, 1, parent);
        bindUtf8(s, 2, id);
        bindBlob(s, 3, p.encoded);
        sqlite3_bind_int64(s, 4, m_writeVersion);
        check(sqlite3_step(s), QStringLiteral("The document cannot be written"));
        sqlite3_reset(s);
        if (sqlite3_changes(m_db) == 0)
            return false;
        rid = sqlite3_last_insert_rowid(m_db);
    }
    for (qsizetype i = 0; i < p.newKeys.size(); ++i)
        newRows.append({p.newKeys[i], rid});
    changed.insert(p.path);
    return true;
}

QSet<QString> Store::execute(Planning &planning)
{
    // The commit's sequence number in the change feed, taken before its row
    // is written: a number the feed never gave is a version no document had.
    {
        sqlite3_stmt *s = statement("SELECT seq FROM sqlite_sequence WHERE name = 'changes'");
        const int rc = sqlite3_step(s);
        m_writeVersion = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) + 1 : 1;
        sqlite3_reset(s);
        check(rc, QStringLiteral("The document store cannot be read"));
    }
    QSet<QString> changed;
    changed.reserve(planning.docs.size());
    // Written once every document's old rows are gone: rows are per
    // document, so no document's rows can meet another's.
    QList<NewIndexRow> newRows;
    newRows.reserve(planning.docs.size() * 4);
    // Documents planned again; their new rows point into them.
    std::list<Planned> replanned;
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
            throwCode(FirestoreCode::Internal, QStringLiteral("The document %1 cannot be written").arg(p.path));
        Planned &over = replanned.emplace_back(p);
        over.unread = false;
        over.existed = true;
        over.rid = row->first;
        over.stored = row->second;
        over.newKeys = {};
        planRows(over);
        writeDocument(over, newRows, changed);
    }
    insertIndexRows(newRows);

    if (!changed.isEmpty()) {
        sqlite3_stmt *s = statement("INSERT INTO changes(seq, paths) VALUES(?, ?)");
        sqlite3_bind_int64(s, 1, m_writeVersion);
        bindText(s, 2, QStringList(changed.cbegin(), changed.cend()).join(QLatin1Char('\n')));
        check(sqlite3_step(s), QStringLiteral("The document store cannot be written"));
        sqlite3_reset(s);
        const qint64 seq = m_writeVersion;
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

} // namespace brelic::docdb
