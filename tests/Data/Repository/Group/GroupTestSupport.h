#pragma once

// What the roll repository tests share: the real database wrapped in a
// probe that counts and can inject faults, a recorder for streams, and
// accounts on the real authentication client.

#include "Data/Storage/AuthClientTokenSource.h"
#include "Platform/Auth/AuthClient.h"
#include "Platform/DocumentDb/DocumentDatabase.h"
#include "Platform/Error/PlatformError.h"
#include "Platform/Reactive/Stream.h"
#include "Support/TaskSync.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <exception>

namespace brelic::testing {

// The real database, counting reads, commits and listeners. It can pretend
// that invite documents exist, and fail reads under a path prefix or every
// commit, as an unreachable service would.
class ProbeDatabase : public docdb::DocumentDatabase {
public:
    explicit ProbeDatabase(docdb::DocumentDatabase &inner) : m_inner(inner) {}

    std::atomic<int> listenersAdded{0};
    std::atomic<int> listenersRemoved{0};
    std::atomic<int> commits{0};
    // The next this many reads of invites/... report an existing document.
    std::atomic<int> takenInvites{0};
    bool failCommits = false;
    QString failReadsUnder;

    QStringList readPaths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_reads;
    }
    int readsUnder(const QString &prefix) const
    {
        int n = 0;
        for (const QString &path : readPaths())
            n += path.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void resetCounts()
    {
        QMutexLocker lock(&m_mutex);
        m_reads.clear();
        commits = 0;
    }

    QCoro::Task<docdb::DocumentSnapshot> get(docdb::DocumentReference ref) override
    {
        const QString path = ref.path();
        {
            QMutexLocker lock(&m_mutex);
            m_reads.append(path);
        }
        if (!failReadsUnder.isEmpty() && path.startsWith(failReadsUnder))
            throw unavailable();
        if (path.startsWith(QStringLiteral("invites/")) && takenInvites.fetch_sub(1) > 0) {
            docdb::DocumentSnapshot taken;
            taken.path = path;
            taken.id = ref.id();
            taken.exists = true;
            co_return taken;
        }
        co_return co_await m_inner.get(std::move(ref));
    }
    QCoro::Task<docdb::QuerySnapshot> get(docdb::Query query) override { return m_inner.get(std::move(query)); }
    QCoro::Task<void> commit(docdb::WriteList writes) override
    {
        ++commits;
        if (failCommits)
            throw unavailable();
        co_await m_inner.commit(std::move(writes));
    }
    QCoro::Task<void> runTransactionBody(std::function<void(docdb::Transaction &)> body) override
    {
        return m_inner.runTransactionBody(std::move(body));
    }
    docdb::ListenerRegistration addSnapshotListener(docdb::DocumentReference ref, bool meta,
                                                    docdb::DocumentCallback callback, QObject *context) override
    {
        return count(m_inner.addSnapshotListener(std::move(ref), meta, std::move(callback), context));
    }
    docdb::ListenerRegistration addSnapshotListener(docdb::Query query, bool meta, docdb::QueryCallback callback,
                                                    QObject *context) override
    {
        return count(m_inner.addSnapshotListener(std::move(query), meta, std::move(callback), context));
    }

private:
    static PlatformError unavailable()
    {
        return PlatformError(ErrorDomain::Firestore, FirestoreCode::Unavailable, QStringLiteral("unreachable"));
    }

    struct Counted : docdb::ListenerRegistration::Control {
        Counted(docdb::ListenerRegistration inner, std::atomic<int> &removed)
            : inner(std::move(inner)), removed(removed) {}
        void remove() override
        {
            if (!done.exchange(true))
                ++removed;
            inner.remove();
        }
        docdb::ListenerRegistration inner;
        std::atomic<int> &removed;
        std::atomic<bool> done{false};
    };

    docdb::ListenerRegistration count(docdb::ListenerRegistration inner)
    {
        ++listenersAdded;
        return docdb::ListenerRegistration(std::make_shared<Counted>(std::move(inner), listenersRemoved));
    }

    docdb::DocumentDatabase &m_inner;
    mutable QMutex m_mutex;
    QStringList m_reads;
};

template <typename T>
struct Recorder {
    QList<T> values;
    int failures = 0;
    int finishes = 0;

    rx::Cancellable subscribe(const rx::Stream<T> &stream)
    {
        return stream.subscribe([this](T value) { values.append(std::move(value)); },
                                [this](std::exception_ptr) { ++failures; }, [this] { ++finishes; });
    }
    const T &last() const { return values.last(); }
};

inline auth::AuthClientOptions cheapHashing()
{
    auth::AuthClientOptions options;
    options.passwordOpsLimit = 1;
    options.passwordMemLimit = 8u * 1024u * 1024u;
    return options;
}

using AuthClientTokens = AuthClientTokenSource;

} // namespace brelic::testing
