#pragma once

#include "Backend/DocumentDb/Reference.h"
#include "Backend/DocumentDb/Snapshot.h"
#include "Backend/DocumentDb/Write.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace brelic::docdb {

struct IndexKeys;

// A query index the backend keeps: documents of every collection named
// `collectionId`, optionally narrowed by one filter field, ordered by one field.
struct IndexDefinition {
    QString collectionId;
    QString orderField;
    std::optional<QString> filterField;
    FilterOp filterOp = FilterOp::EqualTo;
    bool operator==(const IndexDefinition &) const = default;
};

// The indexes the app's queries need, like a deployed index configuration.
QList<IndexDefinition> defaultIndexes();

// The document database's status code for a failed SQLite call: a busy or
// locked file and I/O errors are unavailable (worth a retry), a full disk is
// resource exhausted, a damaged file is internal.
qint64 statusForSqliteResult(int rc);

struct StoreOptions {
    // How long a write waits for another connection's lock before it fails
    // as unavailable.
    int busyTimeoutMs = 10000;
    QList<IndexDefinition> indexes = defaultIndexes();
};

// The SQLite side of the client: synchronous, used by one thread at a time.
// Every failure is thrown as a PlatformError in the document database's domain.
class Store {
public:
    Store(const QString &folder, StoreOptions options);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    static QString databaseFileName() { return QStringLiteral("documents.sqlite3"); }
    static QString notifyFileName() { return QStringLiteral("documents.notify"); }

    DocumentSnapshot getDocument(const DocumentReference &ref);
    QuerySnapshot runQuery(const Query &query);

    // Applies the writes all or nothing; returns the paths whose content
    // changed. The documents are read and the new rows worked out before the
    // write lock is taken, so the lock covers only the row writes; when
    // another connection commits in between, the work is redone under it.
    QSet<QString> commit(const WriteList &writes);

    // Transactions: begin takes the write lock at once, so bodies of two
    // connections never interleave.
    void beginTransaction();
    QSet<QString> commitTransaction(const WriteList &writes);
    void rollbackTransaction();

    // Change feed shared by every connection. Returns the paths changed by
    // commits since the last call (this connection's too when `force`), or
    // nullopt when the log no longer reaches back that far.
    std::optional<QSet<QString>> takeChanges(bool force);
    // Starts following the change feed from now on.
    void resetChangeCursor();

    // The write-ahead log is folded back into the database file here rather
    // than inside a commit, so a commit's caller does not wait for it. A
    // commit still does it itself once the log has grown far past due.
    bool checkpointDue() const { return m_walFrames >= kCheckpointFrames; }
    void checkpoint();

    // Tells other processes that something was committed.
    void touchNotifyFile();
    QString notifyFilePath() const { return m_notifyPath; }

private:
    struct NewIndexRow {
        QByteArrayView key; // into keys that outlive the insert
        qint64 rid = 0;
    };
    struct Planned;
    using Plan = QList<Planned>;
    struct Planning;

    sqlite3_stmt *statement(const char *sql);
    void exec(const char *sql);
    [[noreturn]] void fail(int rc, const QString &context);
    void check(int rc, const QString &context);

    void createSchema();
    bool hasVersionColumn();
    void loadIndexes();
    void ensureIndexes(const QList<IndexDefinition> &wanted);
    void backfill(qint64 ix, const IndexDefinition &def);

    std::optional<std::pair<qint64, QByteArray>> readRow(const QByteArray &parent, const QByteArray &id);
    qint64 dataVersion();
    void plan(Planning &planning);
    void planRows(Planned &p) const;
    QSet<QString> execute(Planning &planning);
    // False, writing nothing, when a document to be inserted is there already.
    bool writeDocument(const Planned &p, QList<NewIndexRow> &newRows, QSet<QString> &changed);
    QSet<QString> finish(QSet<QString> changed);
    void insertIndexRows(const QList<NewIndexRow> &rows);
    // A document's keys in every index of its collection, in key order.
    IndexKeys indexKeys(const QString &collectionId, const QByteArray &parentKey, const QByteArray &idUtf8,
                        const ValueMap &fields) const;

    std::optional<qint64> matchingIndex(const Query &query) const;
    QuerySnapshot scanQuery(const Query &query);

    static constexpr int kCheckpointFrames = 1000;

    sqlite3 *m_db = nullptr;
    int m_walFrames = 0;
    StoreOptions m_options;
    QString m_notifyPath;
    int m_notifyFd = -1;
    QHash<const char *, sqlite3_stmt *> m_statements;
    QHash<qint64, IndexDefinition> m_indexes;
    // The same, by collection id and in index order.
    QHash<QString, QList<std::pair<qint64, IndexDefinition>>> m_indexesByCollection;
    qint64 m_indexGeneration = -1;
    qint64 m_lastSeq = 0;
    // The version the documents of the commit being written get.
    qint64 m_writeVersion = 0;
    qint64 m_dataVersion = -1;
    bool m_inTransaction = false;
    qint64 m_busyStartedMs = 0;

    friend int storeBusyHandler(void *, int);
    friend int storeWalHook(void *, sqlite3 *, const char *, int);
};

} // namespace brelic::docdb
