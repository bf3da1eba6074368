#pragma once

#include "Backend/DocumentDb/Reference.h"
#include "Backend/DocumentDb/Snapshot.h"
#include "Backend/DocumentDb/Write.h"
#include "Core/PlatformError.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace brelic::docdb {

template <typename T>
using SnapshotResult = std::variant<T, PlatformError>;
using DocumentCallback = std::function<void(const SnapshotResult<DocumentSnapshot> &)>;
using QueryCallback = std::function<void(const SnapshotResult<QuerySnapshot> &)>;

// Handle of one snapshot listener. Copies share the listener; dropping the
// handle does not stop it, remove() does. remove() is safe from any thread
// and from inside the listener's own callback; once it returns, no callback
// of this listener starts (and on another thread, a running one has ended).
class ListenerRegistration {
public:
    struct Control {
        virtual ~Control() = default;
        virtual void remove() = 0;
    };

    ListenerRegistration() = default;
    explicit ListenerRegistration(std::shared_ptr<Control> control) : m_control(std::move(control)) {}

    void remove() const
    {
        if (m_control)
            m_control->remove();
    }
    bool isNull() const { return !m_control; }

private:
    std::shared_ptr<Control> m_control;
};

// A transaction body's view of the database. Reads come first and see the
// committed state under the write lock; writes are applied when the body
// returns. A read after a write is refused as invalid-argument.
class Transaction {
public:
    virtual ~Transaction() = default;
    virtual DocumentSnapshot get(const DocumentReference &ref) = 0;

    void set(const DocumentReference &ref, const ValueMap &data, bool merge = false)
    {
        m_writes.append({merge ? Write::Kind::Merge : Write::Kind::Set, ref, data});
    }
    void update(const DocumentReference &ref, const ValueMap &data) { m_writes.append({Write::Kind::Update, ref, data}); }
    void remove(const DocumentReference &ref) { m_writes.append({Write::Kind::Delete, ref, {}}); }

    const WriteList &writes() const { return m_writes; }

protected:
    WriteList m_writes;
};

class DocumentDatabase;

// Writes committed together, all or nothing. At most 500 writes.
class WriteBatch {
public:
    explicit WriteBatch(DocumentDatabase *db = nullptr) : m_db(db) {}

    WriteBatch &set(const DocumentReference &ref, const ValueMap &data, bool merge = false)
    {
        m_writes.append({merge ? Write::Kind::Merge : Write::Kind::Set, ref, data});
        return *this;
    }
    WriteBatch &update(const DocumentReference &ref, const ValueMap &data)
    {
        m_writes.append({Write::Kind::Update, ref, data});
        return *this;
    }
    WriteBatch &remove(const DocumentReference &ref)
    {
        m_writes.append({Write::Kind::Delete, ref, {}});
        return *this;
    }

    const WriteList &writes() const { return m_writes; }
    qsizetype size() const { return m_writes.size(); }

    QCoro::Task<void> commit() const;

private:
    DocumentDatabase *m_db;
    WriteList m_writes;
};

// The document database as the app sees it. Every failure is a PlatformError
// in domain "FIRFirestoreErrorDomain" with a canonical status code. As in the
// hosted database, a write fails as invalid-argument when its maps and arrays
// nest deeper than kMaxNestingDepth (20) levels, when a timestamp lies outside
// years 1..9999 or an id is not valid Unicode.
class DocumentDatabase {
public:
    virtual ~DocumentDatabase() = default;

    virtual QCoro::Task<DocumentSnapshot> get(DocumentReference ref) = 0;
    virtual QCoro::Task<QuerySnapshot> get(Query query) = 0;
    virtual QCoro::Task<void> commit(WriteList writes) = 0;

    // The body runs on the database's own thread inside an exclusive
    // transaction; a throw discards its writes and reaches the awaiting caller.
    virtual QCoro::Task<void> runTransactionBody(std::function<void(Transaction &)> body) = 0;

    // The first snapshot always comes, later ones only when the result
    // changed; an error is the last call. Callbacks run on the thread of
    // `context` (the calling thread when null) through its event loop.
    virtual ListenerRegistration addSnapshotListener(DocumentReference ref, bool includeMetadataChanges,
                                                     DocumentCallback callback, QObject *context = nullptr) = 0;
    virtual ListenerRegistration addSnapshotListener(Query query, bool includeMetadataChanges,
                                                     QueryCallback callback, QObject *context = nullptr) = 0;

    QCoro::Task<void> set(DocumentReference ref, ValueMap data, bool merge = false)
    {
        return commit({{merge ? Write::Kind::Merge : Write::Kind::Set, ref, data}});
    }
    QCoro::Task<void> update(DocumentReference ref, ValueMap data) { return commit({{Write::Kind::Update, ref, data}}); }
    QCoro::Task<void> remove(DocumentReference ref) { return commit({{Write::Kind::Delete, ref, {}}}); }
    WriteBatch batch() { return WriteBatch(this); }

    // runTransaction(body): body(Transaction &) may return a value, which the task yields.
    template <typename F>
    auto runTransaction(F body) -> QCoro::Task<std::invoke_result_t<F &, Transaction &>>
    {
        // Not a coroutine itself: GCC 12 destroys a coroutine's parameters
        // wrongly when a lambda inside the coroutine captures them.
        using R = std::invoke_result_t<F &, Transaction &>;
        if constexpr (std::is_void_v<R>) {
            return runTransactionBody(std::function<void(Transaction &)>(std::move(body)));
        } else {
            auto result = std::make_shared<std::optional<R>>();
            std::function<void(Transaction &)> wrapped = [body = std::move(body), result](Transaction &tx) mutable {
                result->emplace(body(tx));
            };
            return transactionResult<R>(runTransactionBody(std::move(wrapped)), std::move(result));
        }
    }

private:
    template <typename R>
    static QCoro::Task<R> transactionResult(QCoro::Task<void> run, std::shared_ptr<std::optional<R>> result)
    {
        co_await std::move(run);
        co_return std::move(**result);
    }
};

inline QCoro::Task<void> WriteBatch::commit() const
{
    if (!m_db)
        throw PlatformError(ErrorDomain::Firestore, FirestoreCode::FailedPrecondition,
                            QStringLiteral("The batch belongs to no database"));
    return m_db->commit(m_writes);
}

} // namespace brelic::docdb
