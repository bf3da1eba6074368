#pragma once

#include "Core/Clock.h"
#include "Device/Camera/CameraController.h"
#include "UI/Screens/Camera/CameraUiState.h"
#include "UI/Screens/Camera/CameraViewModel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brelic {
struct Services;
}

namespace brelic::ui {

// The viewfinder's state and its rules: lens, flash, grid, self-timer,
// pinch zoom, the focus marker, the shutter and the staging of library picks.
// It owns the camera controller and drives it; the view only binds and forwards.
class CameraContentModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(brelic::camera::CameraController *camera READ camera CONSTANT)
    Q_PROPERTY(brelic::ui::CameraUiState state READ state NOTIFY changed)
    Q_PROPERTY(bool lensBack READ lensBack NOTIFY changed)
    // 0 off, 1 on, 2 auto.
    Q_PROPERTY(int flashMode READ flashMode NOTIFY changed)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY changed)
    Q_PROPERTY(bool showGrid READ showGrid NOTIFY changed)
    Q_PROPERTY(int timerSeconds READ timerSeconds NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(qreal zoomRatio READ zoomRatio NOTIFY changed)
    Q_PROPERTY(qreal pinchStart READ pinchStart NOTIFY changed)
    Q_PROPERTY(bool hasFocusPoint READ hasFocusPoint NOTIFY changed)
    // Kept after the marker clears, so it fades out where it was.
    Q_PROPERTY(QPointF focusPoint READ focusPoint NOTIFY changed)
    Q_PROPERTY(bool staging READ staging NOTIFY changed)
    // Where picks go whose staging ends after the viewfinder has gone (the
    // camera closed meanwhile); without it their copies are removed.
    Q_PROPERTY(brelic::ui::CameraViewModel *uploads READ uploads WRITE setUploads NOTIFY uploadsChanged)
    Q_PROPERTY(bool shutterReady READ shutterReady NOTIFY changed)
    Q_PROPERTY(bool showsZoomReadout READ showsZoomReadout NOTIFY changed)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY changed)
    Q_PROPERTY(QString flashSymbol READ flashSymbol NOTIFY changed)
    Q_PROPERTY(QString gridLabel READ gridLabel NOTIFY changed)
    // "" when the timer is off, else "3s" or "10s".
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)

public:
    static constexpr int kSecondMs = 1000;
    static constexpr int kFocusMarkerMs = 900;

    explicit CameraContentModel(QObject *parent = nullptr);
    explicit CameraContentModel(const Services &services, QObject *parent = nullptr);
    CameraContentModel(QString capturesDir, std::unique_ptr<camera::CameraController> camera,
                       QObject *parent = nullptr);
    ~CameraContentModel() override;

    camera::CameraController *camera() const { return m_camera.get(); }
    CameraUiState state() const;
    // The state's fields one by one, for the bars' bindings.
    bool lensBack() const { return m_state.lensBack; }
    int flashMode() const { return m_state.flashModeValue(); }
    bool isCapturing() const { return m_state.isCapturing; }
    bool showGrid() const { return m_state.showGrid; }
    int timerSeconds() const { return m_state.timerSeconds; }
    int countdown() const { return m_state.countdown; }
    qreal zoomRatio() const { return m_state.zoomRatio; }
    qreal pinchStart() const { return m_state.pinchStart; }
    bool hasFocusPoint() const { return m_state.hasFocusPoint; }
    QPointF focusPoint() const { return m_state.focusPoint; }
    bool staging() const { return m_state.staging; }
    bool shutterReady() const { return state().shutterReady(); }
    bool showsZoomReadout() const { return m_state.showsZoomReadout(); }
    QString zoomText() const { return m_state.zoomText(); }
    QString flashSymbol() const { return m_state.flashSymbol(); }
    QString gridLabel() const { return m_state.gridLabel(); }
    QString timerText() const { return m_state.timerText(); }
    CameraViewModel *uploads() const { return m_uploads; }
    void setUploads(CameraViewModel *uploads);

    // Comes on screen: configures the camera with the current lens.
    Q_INVOKABLE void appear();
    // Goes off screen: stops the session and cancels a running self-timer.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void toggleGrid();
    Q_INVOKABLE void cycleTimer();
    Q_INVOKABLE void cycleFlash();
    Q_INVOKABLE void flipLens();
    // A pinch's magnification so far; the end keeps where it got to.
    Q_INVOKABLE void pinchChanged(qreal magnification);
    Q_INVOKABLE void pinchEnded();
    // A single tap at p (preview coordinates).
    Q_INVOKABLE void tap(QPointF p);
    // The shutter, through the self-timer when one is set; nothing while not ready.
    Q_INVOKABLE void shutterPressed();
    Q_INVOKABLE void capture();
    // The picker's selection: staged as files in the captures folder, then handed on.
    Q_INVOKABLE void stagePicks(const QList<QUrl> &picks);

    // Tests: a faster second for the self-timer and a shorter marker.
    void setSecondMs(int ms) { m_countdownTimer.setInterval(ms); }
    void setFocusMarkerMs(int ms) { m_focusMarkerMs = ms; }
    void setClock(NowFunction now) { m_now = std::move(now); }

signals:
    void changed();
    void uploadsChanged();
    void photoCaptured(const QUrl &fileUrl, qreal capturedAt);
    void pickFromGallery(const QList<QUrl> &urls);

private:
    QCoro::Task<> stage(QList<QUrl> picks);
    void tick();

    QString m_capturesDir;
    std::unique_ptr<camera::CameraController> m_camera;
    NowFunction m_now = deviceNowMillis;
    QTimer m_countdownTimer;
    int m_focusMarkerMs = kFocusMarkerMs;
    bool m_shown = false;

    // The camera's availability is read when the state is.
    CameraUiState m_state;
    QPointer<CameraViewModel> m_uploads;
};

} // namespace brelic::ui
