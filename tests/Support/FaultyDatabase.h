#pragma once

#include "Core/PlatformError.h"
#include "Support/ForwardingDatabase.h"

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

namespace brelic::testing {

inline PlatformError unavailable()
{
    return PlatformError(ErrorDomain::Firestore, FirestoreCode::Unavailable, QStringLiteral("injected"));
}

// The real database; counts requests, records commits and fails on demand.
// Single writes (set, update, delete) are commits of their own.
class FaultyDatabase : public ForwardingDatabase {
public:
    using ForwardingDatabase::ForwardingDatabase;

    std::atomic<int> reads{0};
    std::atomic<int> commits{0};
    // A document path or a collection path whose reads fail.
    QString failReadsOf;
    // Commits (counted from 1 after reset()) that fail; 0 for none; -1 for all.
    std::atomic<int> failCommitNumber{0};

    void reset()
    {
        reads = 0;
        commits = 0;
        failReadsOf.clear();
        failCommitNumber = 0;
        std::lock_guard guard(m_lock);
        m_log.clear();
    }
    QList<docdb::WriteList> committed()
    {
        std::lock_guard guard(m_lock);
        return m_log;
    }

    QCoro::Task<docdb::DocumentSnapshot> get(docdb::DocumentReference ref) override
    {
        ++reads;
        if (!failReadsOf.isEmpty() && ref.path() == failReadsOf)
            throw unavailable();
        co_return co_await inner().get(ref);
    }
    QCoro::Task<docdb::QuerySnapshot> get(docdb::Query query) override
    {
        ++reads;
        if (!failReadsOf.isEmpty() && query.collectionPath() == failReadsOf)
            throw unavailable();
        co_return co_await inner().get(query);
    }
    QCoro::Task<void> commit(docdb::WriteList writes) override
    {
        const int number = ++commits;
        if (failCommitNumber == -1 || failCommitNumber == number)
            throw unavailable();
        {
            std::lock_guard guard(m_lock);
            m_log.append(writes);
        }
        co_await inner().commit(writes);
    }
    QCoro::Task<void> runTransactionBody(std::function<void(docdb::Transaction &)> body) override
    {
        const int number = ++commits;
        if (failCommitNumber == -1 || failCommitNumber == number)
            throw unavailable();
        return inner().runTransactionBody(std::move(body));
    }

private:
    std::mutex m_lock;
    QList<docdb::WriteList> m_log;
};

} // namespace brelic::testing
