#pragma once

#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Backend/DocumentDb/Store.h"

#include <QObject>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

class QThread;

namespace brelic::docdb {

namespace detail {
class Engine;
struct EngineHandle;
} // namespace detail

// The embedded document database: one SQLite file in the backend folder,
// shared by every process that opens the same folder. SQLite work runs on a
// thread of the client's own; completions and listener callbacks come back
// through the event loop of the calling (or context) thread.
class DocumentDb : public QObject, public DocumentDatabase {
    Q_OBJECT
public:
    struct Options {
        StoreOptions store;
        // Safety net beside the file watcher for changes by other processes.
        int fallbackPollMs = 250;
    };

    explicit DocumentDb(const QString &backendFolder, QObject *parent = nullptr);
    DocumentDb(const QString &backendFolder, Options options, QObject *parent = nullptr);
    ~DocumentDb() override;

    QString backendFolder() const { return m_folder; }
    QString databasePath() const;

    QCoro::Task<DocumentSnapshot> get(DocumentReference ref) override;
    QCoro::Task<QuerySnapshot> get(Query query) override;
    QCoro::Task<void> commit(WriteList writes) override;
    QCoro::Task<void> runTransactionBody(std::function<void(Transaction &)> body) override;

    ListenerRegistration addSnapshotListener(DocumentReference ref, bool includeMetadataChanges,
                                             DocumentCallback callback, QObject *context = nullptr) override;
    ListenerRegistration addSnapshotListener(Query query, bool includeMetadataChanges,
                                             QueryCallback callback, QObject *context = nullptr) override;

    using DocumentDatabase::get;

private:
    template <typename T>
    struct Call;

    template <typename T>
    QCoro::Task<T> onEngine(std::function<T(Store &)> job);

    QString m_folder;
    QThread *m_thread = nullptr;
    std::shared_ptr<detail::EngineHandle> m_engine;
};

} // namespace brelic::docdb
