#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace brelic::camera {

enum class CameraPosition { back = 0, front = 1 };
// The platform's capture flash modes, by value.
enum class FlashMode { off = 0, on = 1, automatic = 2 };

// What an attached camera offers.
struct CameraDeviceInfo {
    qreal maxZoomFactor = 1.0; // of its active format, uncut
    qreal minZoomFactor = 1.0;
    bool hasFlash = false;
    bool operator==(const CameraDeviceInfo &) const = default;
};

// One photo out of the capture stack: the request it answers (none when the
// stack did not say), its file data, or the stack's error.
struct CapturedPhoto {
    std::optional<qint64> requestId;
    QByteArray data;
    std::optional<QString> error;
};

// What a capture stack must do for the controller and the scanner. A backend
// lives on its owner's session thread and is called only there; it reports
// photos and frames through the two callbacks, from any thread.
class CameraBackend : public QObject {
    Q_OBJECT
public:
    using PhotoSink = std::function<void(CapturedPhoto)>;
    using FrameSink = std::function<void(const QImage &)>;

    ~CameraBackend() override = default;

    void setPhotoSink(PhotoSink sink) { m_photoSink = std::move(sink); }
    void setFrameSink(FrameSink sink) { m_frameSink = std::move(sink); }

    // Removes the current camera input, then attaches the built-in camera at
    // `position`. None (and no input left) when there is no such camera or it
    // cannot be used.
    virtual std::optional<CameraDeviceInfo> attach(CameraPosition position) = 0;
    virtual bool hasInput() const = 0;
    virtual void startSession() = 0;
    virtual void stopSession() = 0;
    virtual bool isRunning() const = 0;
    // False when the device could not be locked for the change.
    virtual bool setZoomFactor(qreal factor) = 0;
    // Single-shot focus and exposure at a point of interest (0..1 of the
    // picture), or none: back to continuous. False when the lock failed.
    virtual bool focusAt(std::optional<QPointF> pointOfInterest) = 0;
    // Whether a photo can be taken now (a camera attached and running).
    virtual bool canCapture() const = 0;
    // Starts one photo; its result comes through the photo sink.
    virtual void capture(qint64 requestId, FlashMode flash) = 0;

protected:
    void deliverPhoto(CapturedPhoto photo) const
    {
        if (m_photoSink)
            m_photoSink(std::move(photo));
    }
    void deliverFrame(const QImage &frame) const
    {
        if (m_frameSink)
            m_frameSink(frame);
    }

private:
    PhotoSink m_photoSink;
    FrameSink m_frameSink;
};

enum class BackendUse { photos, qrCodes };

// The Qt Multimedia backend when the machine lists a video input, otherwise
// the still-image stand-in (a scene for photos, a QR code for the scanner).
// BRELIC_CAMERA=fake always takes the stand-in.
std::unique_ptr<CameraBackend> makeCameraBackend(BackendUse use);

// Moves the backend onto `thread`, named `name`, and starts it: every session
// call then runs there.
void runOnOwnThread(CameraBackend *backend, QThread &thread, const QString &name);
// Stops a running session and deletes the backend on its thread, waiting for
// both, then ends the thread.
void shutDown(CameraBackend *backend, QThread &thread);

} // namespace brelic::camera
