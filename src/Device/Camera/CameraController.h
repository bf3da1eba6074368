#pragma once

#include "Core/Clock.h"
#include "Core/Result.h"
#include "Device/Camera/CameraBackend.h"
#include "Device/Camera/CameraSession.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace brelic::camera {

// The in-app camera's one capture session. Every session and device change
// runs on a thread of its own ("com.tavisto.shared.camera"); the published
// fields change on the GUI thread, and every capture's completion runs there,
// exactly once. The owner stops the session before letting it go.
class CameraController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(bool hasFlash READ hasFlash NOTIFY hasFlashChanged)
    Q_PROPERTY(qreal maxZoom READ maxZoom NOTIFY zoomBoundsChanged)
    Q_PROPERTY(qreal minZoom READ minZoom NOTIFY zoomBoundsChanged)
    Q_PROPERTY(brelic::camera::CameraSession *session READ session CONSTANT)
    // The view showing the session (a PreviewLayer); taps are converted through it.
    Q_PROPERTY(QObject *previewLayer READ previewLayer WRITE setPreviewLayer NOTIFY previewLayerChanged)

public:
    using Completion = std::function<void(Result<QUrl>)>;

    static constexpr qreal kZoomCeiling = 10.0;
    static constexpr int kRefocusDelayMs = 3000;

    // Over the machine's camera (or the still-image stand-in when it has none).
    explicit CameraController(QString capturesDir, QObject *parent = nullptr);
    CameraController(QString capturesDir, std::unique_ptr<CameraBackend> backend, QObject *parent = nullptr);
    ~CameraController() override;

    bool isAvailable() const { return m_isAvailable; }
    bool hasFlash() const { return m_hasFlash; }
    qreal maxZoom() const { return m_maxZoom; }
    qreal minZoom() const { return m_minZoom; }
    CameraSession *session() const { return m_session; }
    QObject *previewLayer() const { return m_previewLayer; }
    void setPreviewLayer(QObject *layer);
    QString capturesDir() const { return m_capturesDir; }

    // Attaches the camera at that position and starts the session.
    void configure(CameraPosition position);
    // Clamped to [minZoom, maxZoom]; nothing before a camera is attached.
    void setZoom(qreal factor);
    // Focus and exposure at a point of the preview, back to continuous
    // kRefocusDelayMs after the last tap. Nothing without a camera or a preview.
    void focus(QPointF layerPoint);
    // Takes one photo and writes it into the captures folder; `done` gets the
    // file URL or the error. Without a working camera it fails with
    // cameraUnavailable.
    void capture(FlashMode flash, Completion done);
    // Stops the session if it runs; every photo still pending fails.
    void stop();

    Q_INVOKABLE void configure(int position) { configure(CameraPosition(position)); }
    Q_INVOKABLE void setZoomFactor(qreal factor) { setZoom(factor); }
    Q_INVOKABLE void focusAt(QPointF layerPoint) { focus(layerPoint); }
    Q_INVOKABLE void stopSession() { stop(); }

    // Tests: a shorter return to continuous focus, a fixed clock for names,
    // and a way to wait until the session thread has run what was queued.
    void setRefocusDelay(int ms) { m_refocusDelayMs = ms; }
    void setClock(NowFunction now) { m_now = std::move(now); }
    void waitForSessionQueue();
    // The backend, for tests that inspect the stand-in; touch it only through
    // its own thread-safe accessors.
    CameraBackend *backend() const { return m_backend; }
    int pendingCount() const;

signals:
    void isAvailableChanged();
    void hasFlashChanged();
    void zoomBoundsChanged();
    void previewLayerChanged();

private:
    struct Device {
        CameraPosition position;
        qreal minZoom;
        qreal maxZoom;
    };

    void onQueue(std::function<void()> work);
    void onMain(std::function<void()> work);
    void deliver(CapturedPhoto photo);
    void complete(Completion done, Result<QUrl> result);
    void refocus();

    QString m_capturesDir;
    QThread m_thread;
    CameraBackend *m_backend = nullptr; // lives on m_thread
    CameraSession *m_session = nullptr;
    QPointer<QObject> m_previewLayer;
    QTimer m_refocusTimer;
    int m_refocusDelayMs = kRefocusDelayMs;
    NowFunction m_now = deviceNowMillis;

    mutable std::mutex m_lock; // guards m_pending, m_nextId and m_device
    std::map<qint64, Completion> m_pending;
    qint64 m_nextId = 1;
    std::optional<Device> m_device;

    bool m_isAvailable = true;
    bool m_hasFlash = false;
    qreal m_maxZoom = 1.0;
    qreal m_minZoom = 1.0;
};

} // namespace brelic::camera
