/*
 * Uploads queued photos on a thread of its own, one drain at a time. drain() joins the running
 * drain or posts a new one to the worker thread, where runDrain() tidies up, claims batches of
 * rows and passes each through uploadOne() and applyOutcome(). An attempt prepares the images in
 * the thread pool, stores the thumbnail and then the full image, and writes the photo record last.
 * Cancelling stops a drain between attempts, while interrupting also cuts an attempt short. The
 * drain's answer says whether rows were left for a later drain.
 */
#include "Data/Upload/Worker/UploadWorker.h"

#include "Data/Repository/Schema.h"
#include "Images/ImageProcessor.h"
#include "Data/Upload/Worker/ObjectUploadSteps.h"
#include "Data/Upload/Worker/PhotoDocumentBatch.h"
#include "Data/Upload/Worker/StagedFiles.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QtConcurrent>

#include <mutex>
#include <type_traits>

namespace brelic {

// What a drain needs, held through a shared pointer so that its coroutines do not depend on the
// worker object itself. The references are not owned: the store, the processor and the services
// must outlive the worker, whose destructor waits for a running drain.
struct UploadWorker::Shared {
    UploadQueueStore &store;
    const ImageProcessor &processor;
    docdb::DocumentDatabase &db;
    ObjectUploadSteps &steps;
    auth::AuthClient &auth;
    QString stagingDir;
    NowFunction now;
};

namespace {

using Shared = std::shared_ptr<UploadWorker::Shared>;

const QString kNotOnDevice = QStringLiteral("That photo is no longer on this device");

// Holds either the images or the error that stopped their preparation.
struct Prepared {
    std::optional<ProcessedUpload> value;
    std::exception_ptr error;
};

// Lambdas stay out of the coroutines below (GCC 12 mis-destroys coroutine
// parameters that a lambda inside the coroutine captures).
QFuture<Prepared> prepareInPool(const ImageProcessor &processor, QString path)
{
    return QtConcurrent::run([&processor, path] {
        Prepared out;
        try {
            out.value = processor.prepare(QUrl::fromLocalFile(path));
        } catch (...) {
            // Carried back as a value so that uploadOne() can rethrow the original exception.
            // QtConcurrent would pass on an exception that is not a QException wrapped in a
            // QUnhandledException, hiding its type from classify().
            out.error = std::current_exception();
        }
        return out;
    });
}

// Progress reports arrive on the network thread and may come after their
// attempt was given up; once the attempt has ended they change nothing.
struct ProgressGate {
    std::mutex mutex;
    bool open = true;

    void close()
    {
        // The setter holds the same mutex while it writes, so close() waits for a report in
        // progress, and once it returns no further report reaches the row.
        std::lock_guard lock(mutex);
        open = false;
    }
};

// Closes the gate on every way out of the attempt, exceptions included, and so before
// applyOutcome() changes the row's state.
struct GateCloser {
    std::shared_ptr<ProgressGate> gate;
    ~GateCloser() { gate->close(); }
};

std::function<void(double)> progressSetter(UploadQueueStore &store, std::shared_ptr<ProgressGate> gate, QString id,
                                           float base, float share)
{
    return [&store, gate, id, base, share](double fraction) {
        std::lock_guard lock(gate->mutex);
        // Maps one transfer's 0 to 1 onto its part of the whole bar. With a base of 0.25 and a
        // share of 0.5, for example, a transfer that is half done shows 0.5.
        if (gate->open)
            store.setProgress(id, base + share * static_cast<float>(fraction));
    };
}

// What one object-store step gave, or that the drain was interrupted first.
template <typename T>
struct StepResult {
    std::optional<T> value;
    std::exception_ptr error;
    bool interrupted = false;
};

// Takes the place of void, which std::optional and StepResult cannot hold, so that steps without a
// result use the same race.
struct Nothing {};

// The first of the step and the interruption settles the result.
template <typename T>
struct StepRace {
    std::mutex mutex;
    bool settled = false;
    QPromise<StepResult<T>> promise;

    void settle(StepResult<T> result)
    {
        // The step and the interruption can arrive on different threads. The later one finds the
        // race settled and is dropped, so the promise gets exactly one result.
        std::lock_guard lock(mutex);
        if (settled)
            return;
        settled = true;
        promise.addResult(std::move(result));
        promise.finish();
    }
};

template <typename T>
std::function<void()> interrupter(std::shared_ptr<StepRace<T>> race)
{
    return [race] {
        StepResult<T> result;
        result.interrupted = true;
        race->settle(std::move(result));
    };
}

// The task is taken by value, so this coroutine's frame keeps the step alive after its caller has
// stopped waiting. Nobody awaits this coroutine, so an error can only reach the caller through the
// race.
template <typename T>
QCoro::Task<void> settleWhenDone(QCoro::Task<T> step, std::shared_ptr<StepRace<T>> race)
{
    StepResult<T> result;
    try {
        result.value = co_await std::move(step);
    } catch (...) {
        result.error = std::current_exception();
    }
    race->settle(std::move(result));
}

QCoro::Task<void> settleWhenDone(QCoro::Task<void> step, std::shared_ptr<StepRace<Nothing>> race)
{
    StepResult<Nothing> result;
    try {
        co_await std::move(step);
        result.value = Nothing{};
    } catch (...) {
        result.error = std::current_exception();
    }
    race->settle(std::move(result));
}

// Awaits an object-store step unless the drain is interrupted first; then
// the step is left to end on its own (the store aborts it when it shuts
// down) and UploadInterrupted is thrown at once.
template <typename T, typename R = std::conditional_t<std::is_void_v<T>, Nothing, T>>
QCoro::Task<R> unlessInterrupted(QCoro::Task<T> step, DrainCancellation cancellation)
{
    auto race = std::make_shared<StepRace<R>>();
    race->promise.start();
    QFuture<StepResult<R>> future = race->promise.future();
    // Not awaited: the step runs on its own and reports to the race. If it finishes at once, the
    // future is already finished when it is awaited below.
    settleWhenDone(std::move(step), race);
    StepResult<R> result;
    {
        // The scope drops the registration as soon as the race is decided, so a later interruption
        // no longer calls into it.
        const auto registration = cancellation.onInterrupt(interrupter(race));
        result = co_await future;
    }
    if (result.interrupted)
        throw UploadInterrupted();
    if (result.error)
        std::rethrow_exception(result.error);
    co_return std::move(*result.value);
}

// Called between steps so that no new request is started once the drain is interrupted. A drain
// that is merely cancelled passes, since its current attempt may finish.
void throwIfInterrupted(const DrainCancellation &cancellation)
{
    if (cancellation.isInterrupted())
        throw UploadInterrupted();
}

QCoro::Task<UploadOutcome> uploadOne(Shared d, UploadRow row, DrainCancellation cancellation)
{
    const QString id = row.id;
    d->store.startAttempt(id);

    const auto path = StagedFiles::resolve(d->stagingDir, row.localUri);
    if (!path)
        co_return UploadOutcome::permanent(kNotOnDevice);

    std::exception_ptr error;
    try {
        // Preparation cannot be interrupted; a shutdown during it is noticed at the first check
        // after it.
        Prepared prepared = co_await prepareInPool(d->processor, *path);
        if (prepared.error)
            std::rethrow_exception(prepared.error);
        const ProcessedUpload processed = std::move(*prepared.value);
        const auto gate = std::make_shared<ProgressGate>();
        const GateCloser closeGate{gate};

        QString photoId;
        if (row.remotePhotoId) {
            photoId = *row.remotePhotoId;
        } else {
            photoId = schema::photos(row.groupId).document().id();
            // The id is saved before anything is uploaded, so a retry uses the same object paths
            // and the same record. That is how writePhotoDocument() can recognise a record from an
            // earlier attempt and leave the counters alone.
            d->store.setRemotePhotoId(id, photoId);
        }
        StoredPhotoObjects objects;
        objects.fullPath = schema::fullObject(row.groupId, photoId);
        objects.thumbPath = schema::thumbObject(row.groupId, photoId);

        throwIfInterrupted(cancellation);
        const QString thumbToken = co_await unlessInterrupted(d->steps.idToken(), cancellation);
        throwIfInterrupted(cancellation);
        co_await unlessInterrupted(d->steps.putObject(thumbToken, objects.thumbPath, processed.thumbnail.bytes,
                                                      progressSetter(d->store, gate, id, 0.0f,
                                                                     UploadWorker::kThumbnailShare)),
                                   cancellation);
        d->store.setProgress(id, UploadWorker::kThumbnailShare);
        throwIfInterrupted(cancellation);
        objects.thumbUrl = co_await unlessInterrupted(d->steps.signedUrl(thumbToken, objects.thumbPath), cancellation);

        throwIfInterrupted(cancellation);
        // Asked for again instead of reusing thumbToken, since the thumbnail transfer may have
        // taken long enough for a token to run out.
        const QString fullToken = co_await unlessInterrupted(d->steps.idToken(), cancellation);
        throwIfInterrupted(cancellation);
        co_await unlessInterrupted(d->steps.putObject(fullToken, objects.fullPath, processed.full.bytes,
                                                      progressSetter(d->store, gate, id, UploadWorker::kThumbnailShare,
                                                                     UploadWorker::kFullShare)),
                                   cancellation);
        d->store.setProgress(id, 1.0f);
        throwIfInterrupted(cancellation);
        objects.fullUrl = co_await unlessInterrupted(d->steps.signedUrl(fullToken, objects.fullPath), cancellation);

        // Awaited directly, without unlessInterrupted(): a batch that may already have been
        // committed is waited for even during shutdown, so its real result decides the outcome.
        co_await PhotoDocumentBatch::writePhotoDocument(&d->db, row, photoId, processed, objects);
        d->store.setProgress(id, 1.0f);
        co_return UploadOutcome::success();
    } catch (const UploadInterrupted &) {
        co_return UploadOutcome::interrupted();
    } catch (...) {
        error = std::current_exception();
    }
    co_return PhotoDocumentBatch::classify(error);
}

void applyOutcome(UploadQueueStore &store, const QString &stagingDir, const UploadRow &row,
                  const UploadOutcome &outcome, QSet<QString> &deferred, bool &requeued)
{
    switch (outcome.kind) {
    case UploadOutcome::Kind::success:
        // The row is completed before its file goes. If the process ends between the two, the next
        // drain gets the file's URL from removeCompleted() and deletes it; in the other order, the
        // row would be left without its photo and fail for good.
        store.complete(row.id);
        StagedFiles::remove(stagingDir, row.localUri);
        break;
    case UploadOutcome::Kind::permanent:
        store.setState(row.id, UploadState::failed, outcome.message);
        break;
    case UploadOutcome::Kind::retryable: {
        store.incrementAttempts(row.id);
        // Read again because the row passed in still has the count from before this attempt. A
        // failure that brings the count to kMaxAttempts is final; earlier ones go back to the
        // queue.
        const auto again = store.getById(row.id);
        if (!again || again->attemptCount < UploadWorker::kMaxAttempts) {
            store.setState(row.id, UploadState::queued, outcome.message);
            // Keeps this drain from trying the row again straight away, while requeued makes the
            // drain answer true, so that the scheduler pauses before the next try.
            deferred.insert(row.id);
            requeued = true;
        } else {
            store.setState(row.id, UploadState::failed, outcome.message);
        }
        break;
    }
    case UploadOutcome::Kind::interrupted:
        // The app is closing: the row is back where a process that ended
        // mid-upload leaves it for the next start.
        store.recoverInterrupted(row.id);
        requeued = true;
        break;
    }
}

QCoro::Task<bool> runDrain(Shared d, DrainCancellation cancellation)
{
    // No other drain runs at this time, so a row still marked as uploading was left by one that
    // was cut off and can be queued again.
    d->store.recoverInterrupted();
    // A completed row is a photo already stored; one left by an older run
    // would otherwise stay for good with its full-size copy.
    for (const QString &uri : d->store.removeCompleted())
        StagedFiles::remove(d->stagingDir, uri);
    // With an unreadable queue file the rows that refer to staged files are
    // unknown, so nothing may count as orphaned.
    if (!d->store.startedFromUnreadableFile())
        StagedFiles::sweepOrphans(d->stagingDir, d->store.allLocalUris(), d->now ? d->now() : deviceNowMillis());

    const auto user = d->auth.currentUser();
    // Without a signed-in user there is no owner to match rows against. They stay queued, and the
    // answer false keeps the scheduler from retrying on a timer.
    if (!user)
        co_return false;
    const QString uid = user->uid;

    QSet<QString> deferred;
    bool requeued = false;
    if (cancellation.isCancelled())
        co_return false;

    for (;;) {
        QList<UploadRow> kept;
        for (const UploadRow &row : d->store.claimBatch(UploadWorker::kBatchSize)) {
            if (row.ownerUid == uid && !deferred.contains(row.id))
                kept.append(row);
        }
        // Deferred rows are queued again and may be claimed once more. A batch with nothing but
        // those or other users' rows ends the drain, which would otherwise go round for ever.
        if (kept.isEmpty())
            co_return requeued;

        for (const UploadRow &claimed : kept) {
            if (cancellation.isCancelled())
                co_return true;
            // The claimed copy can be out of date, since earlier rows of the batch may have taken
            // minutes to upload. A row deleted meanwhile is skipped, and a cancelled one is
            // cleared away here together with its file.
            const auto fresh = d->store.getById(claimed.id);
            if (!fresh)
                continue;
            if (fresh->state == UploadState::cancelled) {
                d->store.remove(fresh->id);
                StagedFiles::remove(d->stagingDir, fresh->localUri);
                continue;
            }
            const UploadOutcome outcome = co_await uploadOne(d, *fresh, cancellation);
            applyOutcome(d->store, d->stagingDir, *fresh, outcome, deferred, requeued);
        }
        if (cancellation.isCancelled())
            co_return requeued;
    }
}

QCoro::Task<void> runAndFulfil(Shared d, DrainCancellation cancellation, std::shared_ptr<QPromise<bool>> promise)
{
    bool more = false;
    try {
        more = co_await runDrain(d, cancellation);
    } catch (...) {
        // A drain never fails: whatever escaped an attempt leaves the rows
        // as they are for the next drain.
        qCCritical(lcUploadWorker, "Upload drain stopped early");
        more = true;
    }
    // Reached after an error too; otherwise callers of drain() and the worker's destructor would
    // wait for ever.
    promise->addResult(more);
    promise->finish();
}

void startOn(QObject *context, Shared d, DrainCancellation cancellation, std::shared_ptr<QPromise<bool>> promise)
{
    // Posting to an object that lives on the worker thread makes the drain start there, and
    // startDrain() returns without waiting for it.
    QMetaObject::invokeMethod(
        context, [d, cancellation, promise] { runAndFulfil(d, cancellation, promise); }, Qt::QueuedConnection);
}

} // namespace

UploadWorker::UploadWorker(UploadQueueStore &store, const ImageProcessor &imageProcessor,
                           docdb::DocumentDatabase &firestore, ObjectUploadSteps &imageStore,
                           auth::AuthClient &auth, QString stagingDir, NowFunction now, QObject *parent)
    : QObject(parent),
      d(std::make_shared<Shared>(Shared{store, imageProcessor, firestore, imageStore, auth, std::move(stagingDir),
                                        std::move(now)})),
      m_thread(new QThread),
      m_threadContext(new QObject)
{
    m_thread->setObjectName(QStringLiteral("UploadWorker"));
    // Objects with a parent cannot be moved to another thread, so the context has none and the
    // destructor deletes it.
    m_threadContext->moveToThread(m_thread);
    m_thread->start();
}

UploadWorker::~UploadWorker()
{
    std::optional<QFuture<bool>> running;
    {
        std::lock_guard lock(m_runningMutex);
        if (m_running) {
            // Interrupting instead of cancelling ends a running transfer's wait at once, so
            // closing the app does not have to sit through a large upload.
            m_runningCancellation.interrupt();
            running = *m_running;
        }
    }
    // Waited for outside the lock and before the thread is told to quit, because the drain needs
    // that thread's event loop to reach its end.
    if (running)
        running->waitForFinished();
    m_thread->quit();
    m_thread->wait();
    // Deleted only after the thread has stopped, when nothing can be running on the context any
    // more.
    delete m_threadContext;
    delete m_thread;
}

bool UploadWorker::isDraining() const
{
    std::lock_guard lock(m_runningMutex);
    return m_running && !m_running->isFinished();
}

QFuture<bool> UploadWorker::startDrain(DrainCancellation cancellation)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    startOn(m_threadContext, d, cancellation, promise);
    return future;
}

QCoro::Task<bool> UploadWorker::drain(DrainCancellation cancellation)
{
    QPointer<UploadWorker> self(this);
    for (;;) {
        QFuture<bool> future;
        bool answer = true;
        {
            std::lock_guard lock(m_runningMutex);
            if (!m_running || m_running->isFinished()) {
                m_running = startDrain(cancellation);
                // Kept beside the future so that later callers can see whether this drain was
                // cancelled and the destructor can interrupt it.
                m_runningCancellation = cancellation;
            } else if (m_runningCancellation.isCancelled()) {
                // A cancelled drain ends after its current attempt; this
                // caller still wants a drain of its own after that.
                answer = false;
            }
            future = *m_running;
        }
        // Awaited without the lock, which a suspended coroutine would otherwise go on holding. If
        // A is draining and B calls, B shares A's answer; if A was cancelled, B waits for A to end
        // and goes round again to start or join another drain.
        const bool more = co_await future;
        if (answer)
            co_return more;
        if (!self)
            co_return true;
    }
}

} // namespace brelic
