/*
 * Passes reads, commits and transactions straight to a wrapped DocumentDatabase, and wraps the
 * registration of each snapshot listener on its way back. The wrapper shares a counter with the
 * database object, so a test can compare listeners added with listeners removed. Both counters
 * start at zero and nothing here resets them.
 */
#pragma once

#include "Backend/DocumentDb/DocumentDatabase.h"

#include <atomic>
#include <memory>

namespace brelic::testing {

// The real database behind a decorator: forwards everything and counts the
// listeners registered and removed. Fault-injecting decorators derive from it
// and override only what they change.
class ForwardingDatabase : public docdb::DocumentDatabase {
public:
    explicit ForwardingDatabase(docdb::DocumentDatabase &inner) : m_inner(inner) {}

    std::atomic<int> listenersAdded{0};
    std::atomic<int> listenersRemoved{0};

    QCoro::Task<docdb::DocumentSnapshot> get(docdb::DocumentReference ref) override
    {
        return m_inner.get(std::move(ref));
    }
    QCoro::Task<docdb::QuerySnapshot> get(docdb::Query query) override { return m_inner.get(std::move(query)); }
    QCoro::Task<void> commit(docdb::WriteList writes) override { return m_inner.commit(std::move(writes)); }
    // The wrapped database runs the body, so an override of commit() is not called for it; a
    // decorator that fails or counts writes has to override both.
    QCoro::Task<void> runTransactionBody(std::function<void(docdb::Transaction &)> body) override
    {
        return m_inner.runTransactionBody(std::move(body));
    }
    docdb::ListenerRegistration addSnapshotListener(docdb::DocumentReference ref, bool meta,
                                                    docdb::DocumentCallback callback, QObject *context) override
    {
        // The real registration is made before counted() runs, so if it throws, listenersAdded
        // stays as it was.
        return counted(m_inner.addSnapshotListener(std::move(ref), meta, std::move(callback), context));
    }
    docdb::ListenerRegistration addSnapshotListener(docdb::Query query, bool meta, docdb::QueryCallback callback,
                                                    QObject *context) override
    {
        return counted(m_inner.addSnapshotListener(std::move(query), meta, std::move(callback), context));
    }

protected:
    docdb::DocumentDatabase &inner() { return m_inner; }

private:
    struct Counted : docdb::ListenerRegistration::Control {
        Counted(docdb::ListenerRegistration inner, std::atomic<int> &removed)
            : inner(std::move(inner)), removed(removed)
        {
        }
        void remove() override
        {
            // Only the first call finds done false. Two calls to remove() on one registration
            // therefore raise the counter by 1, not 2, even from two threads, while both calls are
            // still passed on to the inner registration.
            if (!done.exchange(true))
                ++removed;
            inner.remove();
        }
        docdb::ListenerRegistration inner;
        // Refers to the counter inside the decorator, so remove() must not be called after the
        // decorator is gone.
        std::atomic<int> &removed;
        std::atomic<bool> done{false};
    };

    docdb::ListenerRegistration counted(docdb::ListenerRegistration registration)
    {
        ++listenersAdded;
        return docdb::ListenerRegistration(std::make_shared<Counted>(std::move(registration), listenersRemoved));
    }

    docdb::DocumentDatabase &m_inner;
};

} // namespace brelic::testing
