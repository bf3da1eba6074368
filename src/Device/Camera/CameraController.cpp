/*
 * Runs camera work on a session thread and publishes its results on the controller's thread, with
 * queued calls in both directions. Configuring, zooming and capturing post work to the backend in
 * call order; a photo comes back through the sink, is matched to its waiting completion and,
 * unless it failed, is written to disk and reported as a URL. The mutex covers the pending
 * captures and the attached camera's zoom range; the availability, flash and zoom fields are
 * changed only by work posted back.
 */
#include "Device/Camera/CameraController.h"

#include "Device/Camera/CaptureFiles.h"

#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace brelic::camera {

CameraController::CameraController(QString capturesDir, QObject *parent)
    : CameraController(std::move(capturesDir), makeCameraBackend(BackendUse::photos), parent)
{
}

CameraController::CameraController(QString capturesDir, std::unique_ptr<CameraBackend> backend, QObject *parent)
    : QObject(parent), m_capturesDir(std::move(capturesDir)), m_backend(backend.release()),
      m_session(new CameraSession(this))
{
    m_refocusTimer.setSingleShot(true);
    m_refocusTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refocusTimer, &QTimer::timeout, this, &CameraController::refocus);

    m_backend->setPhotoSink([this](CapturedPhoto photo) { deliver(std::move(photo)); });
    CameraSession *session = m_session;
    m_backend->setFrameSink([session](const QImage &frame) { session->offer(frame); });
    runOnOwnThread(m_backend, m_thread, QStringLiteral("com.tavisto.shared.camera"));
}

CameraController::~CameraController()
{
    m_refocusTimer.stop();
    // Work queued earlier runs before the blocking shutdown call, so it still finds the backend
    // and this object's members.
    shutDown(m_backend, m_thread);
}

void CameraController::onQueue(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_backend, std::move(work), Qt::QueuedConnection);
}

void CameraController::onMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void CameraController::waitForSessionQueue()
{
    QMetaObject::invokeMethod(m_backend, [] {}, Qt::BlockingQueuedConnection);
}

int CameraController::pendingCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_pending.size());
}

void CameraController::setPreviewLayer(QObject *layer)
{
    if (m_previewLayer == layer)
        return;
    m_previewLayer = layer;
    emit previewLayerChanged();
}

void CameraController::configure(CameraPosition position)
{
    onQueue([this, position] {
        const std::optional<CameraDeviceInfo> info = m_backend->attach(position);
        if (!info) {
            // The old input is gone; the device kept is the one attached before.
            onMain([this] {
                if (m_isAvailable) {
                    m_isAvailable = false;
                    emit isAvailableChanged();
                }
            });
            return;
        }
        // A camera reporting 16 is cut to 10 here; one reporting 4 keeps 4.
        const qreal maxZoom = std::min(info->maxZoomFactor, kZoomCeiling);
        const qreal minZoom = info->minZoomFactor;
        {
            std::lock_guard guard(m_lock);
            m_device = Device{position, minZoom, maxZoom};
        }
        const bool hasFlash = info->hasFlash;
        onMain([this, maxZoom, minZoom, hasFlash] {
            const bool wasAvailable = m_isAvailable;
            m_isAvailable = true;
            if (!wasAvailable)
                emit isAvailableChanged();
            m_maxZoom = maxZoom;
            m_minZoom = minZoom;
            emit zoomBoundsChanged();
            if (m_hasFlash != hasFlash) {
                m_hasFlash = hasFlash;
                emit hasFlashChanged();
            }
        });
        // Changing camera while the session runs only swaps the input; the session is not started
        // again.
        if (!m_backend->isRunning())
            m_backend->startSession();
    });
}

void CameraController::setZoom(qreal factor)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_device)
            return;
    }
    // With bounds of 1 to 10, a factor of 0.5 becomes 1 and 25 becomes 10.
    const qreal clamped = std::min(std::max(factor, m_minZoom), m_maxZoom);
    onQueue([this, clamped] {
        qreal applied = clamped;
        {
            // Right after a lens flip the published bounds can still be the
            // previous camera's: the attached camera's own range has the last word.
            std::lock_guard guard(m_lock);
            if (!m_device)
                return;
            // A factor of 8 queued under old bounds of 1 to 10 becomes 4 if the newly attached
            // camera stops at 4.
            applied = std::min(std::max(applied, m_device->minZoom), m_device->maxZoom);
        }
        m_backend->setZoomFactor(applied);
    });
}

void CameraController::focus(QPointF layerPoint)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_device)
            return;
    }
    auto *layer = dynamic_cast<PreviewLayer *>(m_previewLayer.data());
    if (!layer)
        return;
    const QPointF pointOfInterest = layer->captureDevicePointOfInterest(layerPoint);
    m_refocusTimer.stop();
    onQueue([this, pointOfInterest] { m_backend->focusAt(pointOfInterest); });
    // Starting a running timer restarts it: with the default delay, taps at 0 and 2 seconds bring
    // one return to continuous focus, at 5 seconds.
    m_refocusTimer.start(m_refocusDelayMs);
}

void CameraController::refocus()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_device)
            return;
    }
    onQueue([this] { m_backend->focusAt(std::nullopt); });
}

void CameraController::capture(FlashMode flash, Completion done)
{
    onQueue([this, flash, done = std::move(done)]() mutable {
        if (!m_backend->canCapture()) {
            complete(std::move(done), AppError::cameraUnavailable());
            return;
        }
        qint64 id = 0;
        {
            // The completion is stored before the capture starts, so even an immediate photo finds
            // it. The lock ends first because deliver takes the same non-recursive mutex and would
            // deadlock if called from inside capture.
            std::lock_guard guard(m_lock);
            id = m_nextId++;
            m_pending.emplace(id, std::move(done));
        }
        m_backend->capture(id, flash);
    });
}

void CameraController::stop()
{
    onQueue([this] {
        if (m_backend->isRunning())
            m_backend->stopSession();
        // A photo still on its way when the session stops never arrives.
        std::vector<Completion> failed;
        {
            // Emptying the map under the lock settles the race with deliver: a completion is taken
            // by one side or the other, so it is not called twice.
            std::lock_guard guard(m_lock);
            for (auto &[id, done] : m_pending)
                failed.push_back(std::move(done));
            m_pending.clear();
        }
        for (Completion &done : failed)
            complete(std::move(done), AppError::cameraUnavailable());
    });
}

void CameraController::deliver(CapturedPhoto photo)
{
    Completion done;
    {
        std::lock_guard guard(m_lock);
        // Ids only grow and the map is ordered, so a photo without an id goes to the oldest
        // capture: with 4 and 5 pending, 4 gets it. An unknown id matches nothing and leaves done
        // empty.
        auto it = photo.requestId ? m_pending.find(*photo.requestId) : m_pending.begin();
        if (it != m_pending.end()) {
            done = std::move(it->second);
            m_pending.erase(it);
        }
    }
    if (photo.error) {
        complete(std::move(done), AppError::unknown(*photo.error));
        return;
    }
    if (photo.data.isEmpty()) {
        complete(std::move(done), AppError::cameraUnavailable());
        return;
    }
    const CaptureWrite written = writeCapture(m_capturesDir, photo.data, m_now());
    if (written.error)
        complete(std::move(done), AppError::unknown(*written.error));
    else
        complete(std::move(done), QUrl::fromLocalFile(written.path));
}

void CameraController::complete(Completion done, Result<QUrl> result)
{
    if (!done)
        return;
    // Posted even when already on the controller's thread, so a completion runs later from the
    // event loop and not inside the call that finished it.
    onMain([done = std::move(done), result = std::move(result)] { done(result); });
}

} // namespace brelic::camera
