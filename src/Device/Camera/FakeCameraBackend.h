#pragma once

#include "Device/Camera/CameraBackend.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <map>
#include <mutex>

namespace brelic::camera {

// One camera of the stand-in.
struct FakeCamera {
    qreal maxZoomFactor = 16.0; // of its active format
    qreal minZoomFactor = 1.0;
    bool hasFlash = true;
    bool focusPointOfInterest = true;
    bool exposurePointOfInterest = true;
};

// A focus or exposure change the stand-in was asked for.
struct FocusChange {
    bool continuous = false;
    std::optional<QPointF> focusPoint;
    std::optional<QPointF> exposurePoint;
};

// The capture stack of a machine without a camera: still images as frames and
// as photos, a back and a front camera by default. Everything it was asked to
// do is recorded, and its set-up may be changed from any thread.
class FakeCameraBackend : public CameraBackend {
    Q_OBJECT
public:
    struct Record {
        int attachCount = 0;
        std::optional<CameraPosition> attached;
        bool running = false;
        int startCount = 0;
        qreal zoom = 1.0;
        QList<FocusChange> focusChanges;
        QList<FlashMode> flashUsed; // the mode each photo was taken with
    };

    FakeCameraBackend();
    ~FakeCameraBackend() override;

    void setCamera(CameraPosition position, std::optional<FakeCamera> camera);
    void setFrame(const QImage &frame);
    void setFrameInterval(int ms);
    void setCaptureDelay(int ms);
    // The next photo fails with that error; `namesRequest` false: the error
    // does not say which request it answers.
    void failNextCapture(const QString &error, bool namesRequest = true);
    // The next photo comes without file data.
    void nextCaptureWithoutData();
    // Device locks fail from now on (zoom and focus changes are skipped).
    void setLockFails(bool fails);
    Record record() const;
    // Hands the current frame on now (from the session thread).
    Q_INVOKABLE void pushFrame();

    // A painted outdoor scene, portrait.
    static QImage sceneFrame(QSize size = QSize(1080, 1920));
    // A scene with the QR code of `text` held up in the middle, for the scanner.
    static QImage qrFrame(const QString &text, QSize size = QSize(1080, 1920));
    // Several QR codes side by side, in order.
    static QImage qrFrame(const QStringList &texts, QSize size = QSize(1080, 1920));
    // BRELIC_FAKE_QR, or a join link.
    static QString defaultQrText();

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
    struct Outcome {
        std::optional<QString> error;
        bool namesRequest = true;
        bool noData = false;
    };
    QImage currentFrame() const;

    mutable std::mutex m_lock;
    std::map<int, std::optional<FakeCamera>> m_cameras;
    QImage m_frame;
    int m_frameInterval = 200;
    int m_captureDelay = 20;
    bool m_lockFails = false;
    QList<Outcome> m_outcomes;
    Record m_record;
    int m_generation = 0;
    QPointer<QTimer> m_frameTimer;
};

} // namespace brelic::camera
