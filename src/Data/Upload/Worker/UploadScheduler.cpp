/*
 * Runs the upload worker's drains one after another in a coroutine loop, pausing between them
 * while rows wait for a retry. m_task names the current loop by id, so a loop that was replaced
 * can tell that the kick flag and the background assertion are no longer its own. Callbacks from
 * the system are posted to the scheduler's thread before they change its members. The coroutines
 * can outlive the scheduler, so they check a QPointer after waiting on a drain or a pause and
 * before touching members again.
 */
#include "Data/Upload/Worker/UploadScheduler.h"

#include "Data/Upload/Queue/UploadQueueStore.h"

#include <QCoroSignal>
#include <QTimer>
#include <QNetworkInformation>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brelic {

namespace {

std::function<void()> timerWaker(QTimer *timer)
{
    // Cancellation may come from another thread, and a QTimer may only be started on its own, so
    // the restart is posted. Restarting with 0 ms makes timeout fire on the next event loop pass,
    // which resumes pause().
    return [timer] { QMetaObject::invokeMethod(timer, [timer] { timer->start(0); }, Qt::QueuedConnection); };
}

std::chrono::milliseconds backoffDelay(qint64 step)
{
    // Steps 0 to 4 give 30, 60, 120, 240 and 480 s; step 5 would be 960 s and is cut to 600.
    // Working in double keeps a very large step from overflowing before the cut.
    const double seconds = std::min(30.0 * std::pow(2.0, static_cast<double>(step)), 600.0);
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

bool isSatisfied(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

UploadScheduler::UploadScheduler(UploadWorker &worker, UploadQueueStore &store, BackgroundExecution &background,
                                 Sleep sleep, QObject *parent)
    : QObject(parent),
      m_worker(worker),
      m_store(store),
      m_background(background),
      m_sleep(sleep ? std::move(sleep) : Sleep(&UploadScheduler::pause))
{
}

UploadScheduler::~UploadScheduler()
{
    // Wakes a loop that sits in its pause; it then finds the scheduler gone and returns without
    // reaching endLoop(), so the assertion has to be ended here.
    if (m_task)
        m_task->cancellation.cancel();
    if (m_backgroundTaskId != BackgroundExecution::kInvalidTask)
        m_background.endBackgroundTask(m_backgroundTaskId);
}

void UploadScheduler::startIfNeeded()
{
    if (!m_task || m_task->cancellation.isCancelled())
        start();
    else
        m_kickPending = true;
}

void UploadScheduler::restartNow()
{
    // The old loop may still be inside a drain. The worker makes the new loop wait for that drain
    // to end and then gives it one of its own.
    if (m_task)
        m_task->cancellation.cancel();
    m_task.reset();
    m_backoffStep = 0;
    start();
}

void UploadScheduler::scheduleBackgroundProcessingIfNeeded()
{
    if (m_store.countActive() > 0)
        m_background.submitProcessingRequest(QString::fromLatin1(kProcessingIdentifier), true, false);
}

void UploadScheduler::registerBackgroundTask()
{
    QPointer<UploadScheduler> self(this);
    m_background.registerProcessingHandler(
        QString::fromLatin1(kProcessingIdentifier), [self](std::shared_ptr<BackgroundProcessingTask> task) {
            if (!self) {
                task->setCompleted(false);
                return;
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, task] {
                    if (self)
                        self->handleProcessingTask(task);
                    else
                        task->setCompleted(false);
                },
                Qt::QueuedConnection);
        });
}

void UploadScheduler::networkPathChanged(bool satisfied)
{
    QPointer<UploadScheduler> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, satisfied] {
            if (!self)
                return;
            // Only the change from offline to online restarts. m_wasOnline starts as true, so a
            // first report of being online does not replace a loop that is already running.
            if (satisfied && !self->m_wasOnline)
                self->restartNow();
            self->m_wasOnline = satisfied;
        },
        Qt::QueuedConnection);
}

void UploadScheduler::watchNetwork()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    auto *info = QNetworkInformation::instance();
    if (!info)
        return;
    // Connected before the current state is read, so a change between the two steps is not missed.
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) { networkPathChanged(isSatisfied(r)); });
    networkPathChanged(isSatisfied(info->reachability()));
}

QCoro::Task<void> UploadScheduler::pause(std::chrono::milliseconds delay, DrainCancellation cancellation)
{
    if (cancellation.isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(delay);
    // Registered after the timer exists and dropped before it goes.
    const auto wake = cancellation.onCancel(timerWaker(&timer));
    timer.start();
    co_await qCoro(&timer, &QTimer::timeout);
}

void UploadScheduler::start()
{
    beginBackgroundTask();
    // The handle is stored before runLoop() is called, because a QCoro task runs at once up to its
    // first suspension and already asks isCurrent() there.
    Loop loop{++m_nextLoopId, DrainCancellation{}};
    m_task = loop;
    runLoop(loop);
}

void UploadScheduler::beginBackgroundTask()
{
    if (m_backgroundTaskId != BackgroundExecution::kInvalidTask)
        return;
    QPointer<UploadScheduler> self(this);
    m_backgroundTaskId = m_background.beginBackgroundTask(QString::fromLatin1(kBackgroundTaskName), [self] {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (!self || self->m_backgroundTaskId == BackgroundExecution::kInvalidTask)
                    return;
                // Clearing the id after ending the assertion keeps endLoop() and the destructor
                // from ending it a second time. The loop itself goes on.
                self->m_background.endBackgroundTask(self->m_backgroundTaskId);
                self->m_backgroundTaskId = BackgroundExecution::kInvalidTask;
            },
            Qt::QueuedConnection);
    });
}

void UploadScheduler::endLoop(quint64 loopId)
{
    // A loop that restartNow() replaced must leave its successor's handle
    // and assertion alone.
    if (m_task && m_task->id == loopId) {
        m_task.reset();
        if (m_backgroundTaskId != BackgroundExecution::kInvalidTask) {
            m_background.endBackgroundTask(m_backgroundTaskId);
            m_backgroundTaskId = BackgroundExecution::kInvalidTask;
        }
    }
    scheduleBackgroundProcessingIfNeeded();
}

QCoro::Task<void> UploadScheduler::runLoop(Loop loop)
{
    QPointer<UploadScheduler> self(this);
    const quint64 loopId = loop.id;
    const DrainCancellation cancellation = loop.cancellation;
    while (!cancellation.isCancelled()) {
        // Whatever was queued up to here is covered by the drain that follows, so only later kicks
        // count. A replaced loop must not clear a kick meant for its successor.
        if (isCurrent(loopId))
            m_kickPending = false;
        const bool more = co_await m_worker.drain(cancellation);
        if (!self)
            co_return;
        if (cancellation.isCancelled())
            break;
        if (!more || m_store.countActive() < 1) {
            // Something queued during the drain may have come after its
            // last claim.
            if (isCurrent(loopId) && m_kickPending)
                continue;
            break;
        }
        // The step is kept when a loop ends; only restartNow() sets it back to 0, so a later loop
        // goes on with the longer pause.
        const auto delay = backoffDelay(m_backoffStep);
        ++m_backoffStep;
        co_await m_sleep(delay, cancellation);
        if (!self)
            co_return;
    }
    endLoop(loopId);
}

void UploadScheduler::handleProcessingTask(std::shared_ptr<BackgroundProcessingTask> task)
{
    if (!task->isProcessing()) {
        task->setCompleted(false);
        return;
    }
    DrainCancellation cancellation;
    // Set before the drain starts, so an early expiry is not lost. Cancelling lets the current
    // attempt finish and stops before the next row.
    task->setExpirationHandler([cancellation] { cancellation.cancel(); });
    runProcessing(task, cancellation);
}

QCoro::Task<void> UploadScheduler::runProcessing(std::shared_ptr<BackgroundProcessingTask> task,
                                                 DrainCancellation cancellation)
{
    QPointer<UploadScheduler> self(this);
    const bool more = co_await m_worker.drain(cancellation);
    // Reported before the check of self, because the system's task needs its answer even when the
    // scheduler has gone.
    task->setCompleted(!more);
    if (self)
        scheduleBackgroundProcessingIfNeeded();
}

} // namespace brelic
