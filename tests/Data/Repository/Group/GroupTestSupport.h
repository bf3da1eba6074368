#pragma once

// What the roll repository tests share: the real database wrapped in a
// probe that counts and can inject faults, a recorder for streams, and
// accounts on the real authentication client.

#include "Data/Storage/AuthClientTokenSource.h"
#include "Support/ForwardingDatabase.h"
#include "Support/Recorder.h"
#include "Support/CheapHashing.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Core/PlatformError.h"
#include "Core/Reactive/Stream.h"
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
class ProbeDatabase : public ForwardingDatabase {
public:
    using ForwardingDatabase::ForwardingDatabase;
    using ForwardingDatabase::get;

    std::atomic<int> commits{0};
    // The next this many reads of invites/... report an existing document.
    std::atomic<int> takenInvites{0};
    bool failCommits = false;
    QString failReadsUnder;
    // Query listeners of this collection report permission-denied instead of
    // their snapshots, as for a roll the user lost access to.
    QString failListenersOf;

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
        co_return co_await inner().get(std::move(ref));
    }
    docdb::ListenerRegistration addSnapshotListener(docdb::Query query, bool meta, docdb::QueryCallback callback,
                                                    QObject *context) override
    {
        if (!failListenersOf.isEmpty() && query.collectionPath() == failListenersOf) {
            callback = [callback](const docdb::SnapshotResult<docdb::QuerySnapshot> &) {
                callback(PlatformError(ErrorDomain::Firestore, FirestoreCode::PermissionDenied,
                                       QStringLiteral("no access")));
            };
        }
        return ForwardingDatabase::addSnapshotListener(std::move(query), meta, std::move(callback), context);
    }
    using ForwardingDatabase::addSnapshotListener;

    QCoro::Task<void> commit(docdb::WriteList writes) override
    {
        ++commits;
        if (failCommits)
            throw unavailable();
        co_await inner().commit(std::move(writes));
    }
private:
    static PlatformError unavailable()
    {
        return PlatformError(ErrorDomain::Firestore, FirestoreCode::Unavailable, QStringLiteral("unreachable"));
    }

    mutable QMutex m_mutex;
    QStringList m_reads;
};


using AuthClientTokens = AuthClientTokenSource;

} // namespace brelic::testing
