#pragma once

#include "Device/Camera/CameraBackend.h"

#include <QHash>

#include <atomic>
#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace brelic::camera {

// The machine's cameras through Qt Multimedia. Its objects are made on the
// session thread the first time a camera is attached.
class QtCameraBackend : public CameraBackend {
    Q_OBJECT
public:
    QtCameraBackend();
    ~QtCameraBackend() override;

    std::optional<CameraDeviceInfo> attach(CameraPosition position) override;
    bool hasInput() const override;
    void startSession() override;
    void stopSession() override;
    bool isRunning() const override;
    bool setZoomFactor(qreal factor) override;
    bool focusAt(std::optional<QPointF> pointOfInterest) override;
    bool canCapture() const override;
    void capture(qint64 requestId, FlashMode flash) override;

private:
    void ensureSession();
    void onFrame(const QVideoFrame &frame);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QImageCapture> m_imageCapture;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
    bool m_running = false;
    QHash<int, qint64> m_requests; // the capture stack's ids to ours
    std::atomic<bool> m_frameQueued{false};
};

} // namespace brelic::camera
