#pragma once

#include "Core/Clock.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Data/Upload/Worker/DrainCancellation.h"
#include "Data/Upload/Worker/UploadOutcome.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace brelic {

class ImageProcessor;
class ObjectUploadSteps;
namespace auth { class AuthClient; }
namespace docdb { class DocumentDatabase; }

// Turns the signed-in user's queued rows into stored photos, one row at a
// time, oldest first: prepare the staged image, upload thumbnail and full
// image, then write the photo batch. It never waits or retries by itself; a
// drain reports whether rows went back to the queue for a later try.
//
// Threads: every drain runs on a thread of the worker's own (with an event
// loop, so the database, the authentication client and the object store
// complete there); image preparation goes to the thread pool. drain() may be
// called from any thread with an event loop and resumes its caller there.
//
// One drain at a time: a call while a drain runs joins it and gets its
// answer; if the running drain was cancelled, the call waits for it to end
// and then drains afresh. A drain treats every uploading row as abandoned,
// so two at once could upload a row twice and count it twice.
class UploadWorker final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kBatchSize = 8;
    static constexpr qint64 kMaxAttempts = 5;
    static constexpr float kThumbnailShare = 0.15f;
    static constexpr float kFullShare = 0.85f;

    // The collaborators must outlive the worker.
    UploadWorker(UploadQueueStore &store, const ImageProcessor &imageProcessor, docdb::DocumentDatabase &firestore,
                 ObjectUploadSteps &imageStore, auth::AuthClient &auth, QString stagingDir, NowFunction now = {},
                 QObject *parent = nullptr);
    // Interrupts a running drain and waits until its current attempt has
    // ended: an object-store request in flight is given up, not waited for,
    // and its row is queued again with its attempt count unchanged (closing
    // the app is no failed attempt).
    ~UploadWorker() override;

    // True when a row was queued again for a later attempt, or when the drain
    // stopped on cancellation before starting a row; false when it ran out of
    // rows it may upload, nobody is signed in, or it was cancelled before its
    // first batch. Never fails.
    QCoro::Task<bool> drain(DrainCancellation cancellation = {});

    // Whether a drain is running (its answer may not have reached the caller
    // yet).
    bool isDraining() const;

    // The collaborators, shared with the drain running on the worker thread.
    struct Shared;

private:
    QFuture<bool> startDrain(DrainCancellation cancellation);

    std::shared_ptr<Shared> d;
    QThread *m_thread = nullptr;
    QObject *m_threadContext = nullptr;

    mutable std::mutex m_runningMutex;
    std::optional<QFuture<bool>> m_running;
    DrainCancellation m_runningCancellation;
};

} // namespace brelic
