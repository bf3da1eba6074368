#pragma once

#include "Data/Upload/Worker/BackgroundExecution.h"
#include "Data/Upload/Worker/UploadWorker.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace brelic {

class UploadQueueStore;

// Decides when the worker drains: one repeating loop with a growing pause
// (30 s doubling up to 600 s) while drains leave rows for later, a background
// assertion held for the loop's life, a background processing request while
// active rows remain, and a fresh loop when the network comes back.
//
// Lives on the GUI thread; every member must be called there except
// networkPathChanged(). The worker lets one drain run at a time, so a loop
// that restartNow() replaced never drains beside its successor.
class UploadScheduler final : public QObject {
    Q_OBJECT
public:
    // Ends after the delay, or early once the cancellation is cancelled.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, DrainCancellation)>;

    static constexpr auto kBackgroundTaskName = "upload-queue";
    static constexpr auto kProcessingIdentifier = "com.tavisto.shared.upload";

    // sleep: the pause between drains; pause() when empty.
    UploadScheduler(UploadWorker &worker, UploadQueueStore &store, BackgroundExecution &background,
                    Sleep sleep = {}, QObject *parent = nullptr);
    ~UploadScheduler() override;

    // Starts a loop when none runs. With one running, it drains once more
    // before it ends, so a photo queued after its last look is not left
    // waiting for the next start.
    void startIfNeeded();
    void restartNow();
    void scheduleBackgroundProcessingIfNeeded();
    void registerBackgroundTask();

    // A network path update; from any thread. A change from unsatisfied to
    // satisfied restarts the loop.
    void networkPathChanged(bool satisfied);
    // Feeds networkPathChanged() from the system's reachability, when a
    // backend exists (none, or an unknown state, counts as online).
    void watchNetwork();

    // A timer's pause on the calling thread that cancellation ends at once.
    static QCoro::Task<void> pause(std::chrono::milliseconds delay, DrainCancellation cancellation);

    bool hasLoop() const { return m_task.has_value(); }
    qint64 backoffStep() const { return m_backoffStep; }

private:
    struct Loop {
        quint64 id = 0;
        DrainCancellation cancellation;
    };

    void start();
    void beginBackgroundTask();
    void endLoop(quint64 loopId);
    bool isCurrent(quint64 loopId) const { return m_task && m_task->id == loopId; }
    QCoro::Task<void> runLoop(Loop loop);
    void handleProcessingTask(std::shared_ptr<BackgroundProcessingTask> task);
    QCoro::Task<void> runProcessing(std::shared_ptr<BackgroundProcessingTask> task, DrainCancellation cancellation);

    UploadWorker &m_worker;
    UploadQueueStore &m_store;
    BackgroundExecution &m_background;
    Sleep m_sleep;
    std::optional<Loop> m_task;
    quint64 m_nextLoopId = 0;
    qint64 m_backoffStep = 0;
    qint64 m_backgroundTaskId = BackgroundExecution::kInvalidTask;
    bool m_wasOnline = true;
    // Work was queued while the current loop was draining.
    bool m_kickPending = false;
};

} // namespace brelic
