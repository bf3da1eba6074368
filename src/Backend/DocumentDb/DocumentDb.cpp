/*
 * Runs the document store on one dedicated thread and lets other threads await its results or
 * listen for changes. A call is wrapped in an awaitable that posts a job through a shared,
 * mutex-guarded handle; the engine runs the job against its store and queues the result back to
 * the awaiting thread. Listeners are kept by the engine, evaluated again after commits,
 * notify-file changes and timer ticks, and called back through a receiver object on their own
 * thread. The handle outlives the engine, so a call made after closing gets an error instead of a
 * dangling pointer.
 */
#include "Backend/DocumentDb/DocumentDb.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QHash>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace brelic::docdb {

namespace detail {

class Engine;

// Reported where post() finds no engine: await_suspend hands it to the awaiting caller, start() to
// the listener's callback.
PlatformError closedError()
{
    return PlatformError(ErrorDomain::Firestore, FirestoreCode::Unavailable,
                         QStringLiteral("The document database is closed"));
}

// Lets any thread post work to the engine for as long as it exists.
struct EngineHandle {
    // Guards `engine`. The destructor of DocumentDb clears the pointer under this mutex before it
    // deletes the engine.
    std::mutex mutex;
    Engine *engine = nullptr;

    bool post(std::function<void(Engine &)> job);
};

// Shared by the caller's registration, the engine's table and each queued delivery, so it lives
// until the last of them lets go. The callbacks and the target are filled in before the state is
// posted to the engine and do not change afterwards.
struct ListenerState final : ListenerRegistration::Control {
    static inline std::atomic<quint64> nextId{1};

    quint64 id = nextId++;
    bool isQuery = false;
    DocumentReference ref;
    Query query;
    DocumentCallback documentCallback;
    QueryCallback queryCallback;
    // Lives on the listener's thread; deliveries are posted to it.
    QObject *receiver = nullptr;
    // The receiver's thread, noted at creation so that remove() can tell whether it is called
    // where the callbacks run.
    QThread *thread = nullptr;
    // Checked under callbackMutex right before each callback, so deliveries already queued when it
    // turns true are dropped.
    std::atomic<bool> removed{false};
    // Held while a callback runs, so remove() from another thread waits for it.
    std::recursive_mutex callbackMutex;
    // Weak, so a registration the caller keeps does not hold on to the handle after the database
    // is gone; remove() then only sets the flag.
    std::weak_ptr<EngineHandle> engine;

    // Engine thread only.
    bool delivered = false;
    DocumentSnapshot lastDocument;
    QuerySnapshot lastQuery;

    ~ListenerState() override
    {
        // When the application object goes, Qt destroys pending deliveries
        // (which hold the last reference) under its post-event lock: posting a
        // deferred delete from here would wait on that lock for good. The
        // process is ending then, so the receiver is left to it.
        if (receiver && !QCoreApplication::closingDown())
            receiver->deleteLater();
    }

    void remove() override;
};

// Lives on the database's thread and does its work there, one queued job at a time, which is why
// its members need no lock. The static deliverError is the exception: it touches only the
// listener's state and may be called from any thread.
class Engine : public QObject {
public:
    Engine(QString folder, DocumentDb::Options options) : m_folder(std::move(folder)), m_options(std::move(options)) {}

    // Opens the store on first use. If the constructor throws, m_store stays null and the error
    // reaches the caller, so the next call tries again.
    Store &store()
    {
        if (!m_store)
            m_store = std::make_unique<Store>(m_folder, m_options.store);
        return *m_store;
    }

    // Runs ahead of every call, so that opening the file and checking its
    // schema overlaps the client's own start-up. A failed open is left to the
    // first call, which opens again: the failure may have passed (another
    // client on the folder was setting it up), and if not, that call hears it.
    void openAhead()
    {
        if (m_store)
            return;
        try {
            m_store = std::make_unique<Store>(m_folder, m_options.store);
        } catch (...) {
        }
    }

    void committed(const QSet<QString> &changed)
    {
        // The set only tells whether anything changed; which listeners are affected is worked out
        // in poll() from the store's own list of changes.
        if (!changed.isEmpty() && !m_listeners.isEmpty())
            poll(true);
        // Queued, so it runs once the caller has its completion.
        if (!m_checkpointQueued && m_store && m_store->checkpointDue()) {
            // Stays set until the queued checkpoint starts, so several commits handled before then
            // share one checkpoint.
            m_checkpointQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_checkpointQueued = false;
                if (m_store)
                    m_store->checkpoint();
            }, Qt::QueuedConnection);
        }
    }

    void addListener(const std::shared_ptr<ListenerState> &state)
    {
        // remove() can overtake this job when the context is destroyed while the listener is still
        // being set up. Its removeListener job then finds nothing to remove, and this check keeps
        // the dead listener out of the table.
        if (state->removed)
            return;
        try {
            // Only the step from no listeners to one resets the cursor and starts the watching;
            // later listeners share both.
            if (m_listeners.isEmpty()) {
                store().resetChangeCursor();
                startWatching();
            }
        } catch (const PlatformError &error) {
            deliverError(state, error);
            return;
        }
        m_listeners.insert(state->id, state);
        evaluate(state);
    }

    void removeListener(quint64 id)
    {
        m_listeners.remove(id);
        // The timer is stopped but kept, and startWatching() starts it again for the next first
        // listener. The file watcher stays active, and poll() returns at once while the table is
        // empty.
        if (m_listeners.isEmpty() && m_timer)
            m_timer->stop();
    }

    void poll(bool force)
    {
        if (m_listeners.isEmpty())
            return;
        // Three outcomes: no value means the changes are not known one by one and every listener
        // is evaluated; an empty set means there is nothing to do; otherwise the set holds the
        // paths of changed documents.
        std::optional<QSet<QString>> changes;
        try {
            changes = store().takeChanges(force);
        } catch (const PlatformError &) {
            return; // a busy or failing read: the next wake-up tries again
        }
        if (changes && changes->isEmpty())
            return;
        // Collections whose results may differ: a change to "rooms/a/msgs/b" gives "rooms/a/msgs",
        // which is compared with each query's collection path.
        QSet<QString> parents;
        if (changes) {
            for (const QString &path : std::as_const(*changes))
                parents.insert(path.left(path.lastIndexOf(QLatin1Char('/'))));
        }
        // A copy of the table, because both the removal below and a failing evaluate() take
        // entries out of m_listeners during the loop.
        const auto listeners = m_listeners.values();
        for (const auto &state : listeners) {
            if (state->removed) {
                m_listeners.remove(state->id);
                continue;
            }
            const bool affected = !changes
                || (state->isQuery ? parents.contains(state->query.collectionPath()) : changes->contains(state->ref.path()));
            if (affected)
                evaluate(state);
        }
    }

private:
    void startWatching()
    {
        const QString path = store().notifyFilePath();
        if (!m_watcher) {
            m_watcher = new QFileSystemWatcher(this);
            connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this, path] {
                // QFileSystemWatcher drops a path once its file is removed or replaced, so it is
                // added again or later changes would go unseen.
                if (!m_watcher->files().contains(path))
                    m_watcher->addPath(path);
                poll(false);
            });
        }
        if (!m_watcher->files().contains(path))
            m_watcher->addPath(path);
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(m_options.fallbackPollMs);
            connect(m_timer, &QTimer::timeout, this, [this] { poll(false); });
        }
        // An interval of zero or less turns the fallback off and leaves only the file watcher and
        // this client's own commits to trigger a poll.
        if (m_options.fallbackPollMs > 0)
            m_timer->start();
    }

    // Gives each document that did not change the value the last snapshot
    // delivered, so a receiver can tell it is unchanged without comparing its
    // fields; true when nothing changed at all.
    static bool shareUnchanged(QuerySnapshot &next, const QuerySnapshot &last)
    {
        QHash<QString, qsizetype> lastAt;
        lastAt.reserve(last.documents.size());
        for (qsizetype i = 0; i < last.documents.size(); ++i)
            lastAt.insert(last.documents.at(i).path, i);
        // Order counts as well as content. With [A, B] delivered last and [B, A] now, both
        // documents are shared, but B moved from index 1 to 0, so the result is still false. An
        // equal size is needed too, or a document dropped from the end would go unnoticed.
        bool same = next.documents.size() == last.documents.size();
        for (qsizetype i = 0; i < next.documents.size(); ++i) {
            DocumentSnapshot &doc = next.documents[i];
            const auto at = lastAt.constFind(doc.path);
            if (at != lastAt.cend() && last.documents.at(*at).isSameAs(doc)) {
                doc = last.documents.at(*at);
                same = same && *at == i;
            } else {
                same = false;
            }
        }
        return same;
    }

    // Runs the listener's read and queues a snapshot if it is the first or differs from the last.
    // The last snapshot is recorded when it is queued, not when the callback has run, so a slow
    // receiver still gets each distinct result in order.
    void evaluate(const std::shared_ptr<ListenerState> &state)
    {
        try {
            if (state->isQuery) {
                QuerySnapshot snapshot = store().runQuery(state->query);
                if (state->delivered && shareUnchanged(snapshot, state->lastQuery))
                    return;
                state->delivered = true;
                state->lastQuery = snapshot;
                QMetaObject::invokeMethod(state->receiver, [state, snapshot = std::move(snapshot)] {
                    std::lock_guard lock(state->callbackMutex);
                    if (!state->removed)
                        state->queryCallback(snapshot);
                }, Qt::QueuedConnection);
            } else {
                DocumentSnapshot snapshot = store().getDocument(state->ref);
                if (state->delivered && snapshot == state->lastDocument)
                    return;
                state->delivered = true;
                state->lastDocument = snapshot;
                QMetaObject::invokeMethod(state->receiver, [state, snapshot = std::move(snapshot)] {
                    std::lock_guard lock(state->callbackMutex);
                    if (!state->removed)
                        state->documentCallback(snapshot);
                }, Qt::QueuedConnection);
            }
        } catch (const PlatformError &error) {
            // An error ends the listener: it leaves the table here, and deliverError marks it
            // removed before the callback hears of it.
            m_listeners.remove(state->id);
            deliverError(state, error);
        }
    }

public:
    static void deliverError(const std::shared_ptr<ListenerState> &state, const PlatformError &error)
    {
        QMetaObject::invokeMethod(state->receiver, [state, error] {
            std::lock_guard lock(state->callbackMutex);
            // The exchange makes the error the last call and lets it happen once at most. It also
            // stays silent if the listener was removed while the error was queued. Snapshots
            // queued earlier still arrive first.
            if (state->removed.exchange(true))
                return;
            if (state->isQuery)
                state->queryCallback(error);
            else
                state->documentCallback(error);
        }, Qt::QueuedConnection);
    }

private:
    QString m_folder;
    DocumentDb::Options m_options;
    std::unique_ptr<Store> m_store;
    QHash<quint64, std::shared_ptr<ListenerState>> m_listeners;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_timer = nullptr;
    bool m_checkpointQueued = false;
};

bool EngineHandle::post(std::function<void(Engine &)> job)
{
    // Held across the check and the posting, so the engine cannot be cleared and deleted between
    // the two.
    std::lock_guard lock(mutex);
    if (!engine)
        return false;
    QMetaObject::invokeMethod(engine, [e = engine, job = std::move(job)] { job(*e); }, Qt::QueuedConnection);
    return true;
}

void ListenerState::remove()
{
    if (QThread::currentThread() == thread) {
        // On the listener's own thread a callback is either not running or is
        // the caller; either way none starts after this.
        removed = true;
    } else {
        // Waits for a callback running on the listener's thread. A caller must therefore hold
        // nothing that callback needs to finish.
        std::lock_guard lock(callbackMutex);
        removed = true;
    }
    // Only lets the engine drop its reference and stop evaluating; the flag set above is what
    // already silences the callbacks.
    if (auto handle = engine.lock())
        handle->post([id = id](Engine &e) { e.removeListener(id); });
}

// Lives on the engine thread for the length of one body. Writes only collect in m_writes, so a
// read could not see them, which is why get() refuses once there is one.
class TransactionImpl final : public Transaction {
public:
    explicit TransactionImpl(Store &store) : m_store(store) {}
    DocumentSnapshot get(const DocumentReference &ref) override
    {
        if (!m_writes.isEmpty())
            throw PlatformError(ErrorDomain::Firestore, FirestoreCode::InvalidArgument,
                                QStringLiteral("A transaction reads every document before it writes"));
        return m_store.getDocument(ref);
    }

private:
    Store &m_store;
};

} // namespace detail

using detail::Engine;
using detail::ListenerState;

// Awaits a job on the engine thread and resumes on the awaiting thread.
template <typename T>
struct DocumentDb::Call {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    // One of the two is set before the awaiting coroutine resumes. The optional spares T a default
    // constructor, and a void job stores true as its value.
    struct Outcome {
        std::optional<Stored> value;
        std::exception_ptr error;
    };

    std::shared_ptr<detail::EngineHandle> engine;
    std::function<T(Engine &)> job;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        // Created on the awaiting thread, so whatever is queued to it runs there; that thread
        // needs a running event loop for the coroutine to resume.
        auto *receiver = new QObject;
        auto resume = [receiver, handle] {
            receiver->deleteLater();
            handle.resume();
        };
        // Captures copies of the job and the outcome rather than `this`: once resume is queued,
        // the coroutine may finish and destroy this Call while the engine is still leaving the
        // lambda.
        const bool posted = engine->post([job = job, outcome = outcome, receiver, resume](Engine &e) {
            try {
                if constexpr (std::is_void_v<T>) {
                    job(e);
                    outcome->value = true;
                } else {
                    outcome->value = job(e);
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            QMetaObject::invokeMethod(receiver, resume, Qt::QueuedConnection);
        });
        // Resumes through the event loop here too, so the coroutine is never resumed from inside
        // its own await_suspend.
        if (!posted) {
            outcome->error = std::make_exception_ptr(detail::closedError());
            QMetaObject::invokeMethod(receiver, resume, Qt::QueuedConnection);
        }
    }

    T await_resume()
    {
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*outcome->value);
    }
};

// The job runs after e.store(), so a store that fails to open reaches the caller as the job's own
// exception. The Call is a local of the coroutine and stays in its frame until the result is
// taken.
template <typename T>
QCoro::Task<T> DocumentDb::onEngine(std::function<T(Store &)> job)
{
    Call<T> call{m_engine, [job = std::move(job)](Engine &e) -> T { return job(e.store()); }};
    co_return co_await call;
}

DocumentDb::DocumentDb(const QString &backendFolder, QObject *parent)
    : DocumentDb(backendFolder, Options{}, parent)
{
}

DocumentDb::DocumentDb(const QString &backendFolder, Options options, QObject *parent)
    : QObject(parent), m_folder(backendFolder), m_engine(std::make_shared<detail::EngineHandle>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("com.tavisto.shared.documents"));
    // Has no parent, since Qt refuses to move an object with a parent to another thread. The
    // store, watcher and timer are created later, on the engine's thread.
    auto *engine = new Engine(backendFolder, std::move(options));
    engine->moveToThread(m_thread);
    m_engine->engine = engine;
    // Queued before any call can be, so every call finds it done.
    m_engine->post([](Engine &e) { e.openAhead(); });
    m_thread->start();
}

// Blocks until the engine is gone, so it must not run on the engine's own thread, where the
// blocking call would wait for itself.
DocumentDb::~DocumentDb()
{
    Engine *engine = nullptr;
    {
        // Released before the blocking call below, whose job takes the same mutex on the engine
        // thread; holding it here would deadlock.
        std::lock_guard lock(m_engine->mutex);
        engine = m_engine->engine;
    }
    // Jobs queued before this run first, so every awaited call completes.
    QMetaObject::invokeMethod(engine, [engine, handle = m_engine] {
        {
            std::lock_guard lock(handle->mutex);
            handle->engine = nullptr;
        }
        // Deleted on its own thread, because its timer and file watcher belong to that thread.
        delete engine;
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString DocumentDb::databasePath() const
{
    return QDir(m_folder).filePath(Store::databaseFileName());
}

QCoro::Task<DocumentSnapshot> DocumentDb::get(DocumentReference ref)
{
    return onEngine<DocumentSnapshot>([ref](Store &s) { return s.getDocument(ref); });
}

QCoro::Task<QuerySnapshot> DocumentDb::get(Query query)
{
    return onEngine<QuerySnapshot>([query](Store &s) { return s.runQuery(query); });
}

QCoro::Task<void> DocumentDb::commit(WriteList writes)
{
    // If the store's commit throws, committed() is skipped and the caller gets the exception.
    Call<void> call{m_engine, [writes = std::move(writes)](Engine &e) { e.committed(e.store().commit(writes)); }};
    co_await call;
}

QCoro::Task<void> DocumentDb::runTransactionBody(std::function<void(Transaction &)> body)
{
    Call<void> call{m_engine, [body = std::move(body)](Engine &e) {
        Store &store = e.store();
        // Outside the try: when the transaction could not begin, there is nothing to roll back.
        store.beginTransaction();
        QSet<QString> changed;
        try {
            detail::TransactionImpl tx(store);
            body(tx);
            // Inside the try, so a refused or failed commit is rolled back just like a throw from
            // the body.
            changed = store.commitTransaction(tx.writes());
        } catch (...) {
            store.rollbackTransaction();
            throw;
        }
        // After the try, so that trouble while notifying listeners cannot roll back a transaction
        // that is already committed.
        e.committed(changed);
    }};
    co_await call;
}

namespace {
std::shared_ptr<ListenerState> makeListener(QObject *context, const std::shared_ptr<detail::EngineHandle> &engine)
{
    auto state = std::make_shared<ListenerState>();
    state->receiver = new QObject;
    // The receiver starts out on the calling thread, the one that may move it away, and stays
    // there when no context is given.
    if (context && context->thread() != QThread::currentThread())
        state->receiver->moveToThread(context->thread());
    state->thread = state->receiver->thread();
    state->engine = engine;
    // The connection holds the state weakly, or a long-lived context would keep every listener
    // ever made for it alive.
    if (context) {
        // A context that goes away takes its listener with it.
        QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<ListenerState>(state)] {
            if (auto s = weak.lock())
                s->remove();
        });
    }
    return state;
}

// When the engine is already closed, the error is queued to the receiver like any other delivery,
// and the caller still gets a registration it can remove.
ListenerRegistration start(const std::shared_ptr<ListenerState> &state, const std::shared_ptr<detail::EngineHandle> &engine)
{
    if (!engine->post([state](Engine &e) { e.addListener(state); }))
        Engine::deliverError(state, detail::closedError());
    return ListenerRegistration(state);
}
} // namespace

ListenerRegistration DocumentDb::addSnapshotListener(DocumentReference ref, bool includeMetadataChanges,
                                                     DocumentCallback callback, QObject *context)
{
    // Nothing but data ever changes here, so metadata changes never add a snapshot.
    Q_UNUSED(includeMetadataChanges);
    // The state is filled in completely before start() posts it, because from then on the engine
    // thread reads it without a lock.
    auto state = makeListener(context, m_engine);
    state->ref = std::move(ref);
    state->documentCallback = std::move(callback);
    return start(state, m_engine);
}

ListenerRegistration DocumentDb::addSnapshotListener(Query query, bool includeMetadataChanges,
                                                     QueryCallback callback, QObject *context)
{
    Q_UNUSED(includeMetadataChanges);
    auto state = makeListener(context, m_engine);
    state->isQuery = true;
    state->query = std::move(query);
    state->queryCallback = std::move(callback);
    return start(state, m_engine);
}

} // namespace brelic::docdb
