/*
 * Turns the viewfinder's gestures into calls on the camera controller and keeps the matching
 * state, announced through one shared changed signal. The shutter captures at once or starts a
 * repeating timer whose ticks count down to the capture; the photo comes back in a callback and
 * leaves as photoCaptured. Library picks take their own path through a coroutine, which may
 * outlive this object and then hands the copies to an uploader taken beforehand.
 */
#include "UI/Screens/Camera/CameraContentModel.h"

#include "Device/PhotoPicking/PhotoPicking.h"
#include "Domain/Services.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

namespace brelic::ui {

using camera::CameraController;
using camera::CameraPosition;
using camera::FlashMode;

CameraContentModel::CameraContentModel(QObject *parent) : CameraContentModel(Services::instance(), parent) {}

CameraContentModel::CameraContentModel(const Services &services, QObject *parent)
    : CameraContentModel(services.capturesDir, std::make_unique<CameraController>(services.capturesDir), parent)
{
}

CameraContentModel::CameraContentModel(QString capturesDir, std::unique_ptr<CameraController> camera, QObject *parent)
    : QObject(parent), m_capturesDir(std::move(capturesDir)), m_camera(std::move(camera))
{
    m_countdownTimer.setInterval(kSecondMs);
    m_countdownTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_countdownTimer, &QTimer::timeout, this, &CameraContentModel::tick);
    // Availability is kept by the controller, not in m_state, so its signal has to be passed on
    // for state and shutterReady to be read again.
    connect(m_camera.get(), &CameraController::isAvailableChanged, this, &CameraContentModel::changed);
    connect(m_camera.get(), &CameraController::zoomBoundsChanged, this, &CameraContentModel::changed);
}

CameraContentModel::~CameraContentModel()
{
    m_countdownTimer.stop();
    // Stops only a session that appear began and disappear has not already ended.
    if (m_shown)
        m_camera->stop();
}

CameraUiState CameraContentModel::state() const
{
    CameraUiState state = m_state;
    // Only this copy gets the controller's value; m_state keeps its default of false. That is why
    // shutterReady asks state() and not m_state.
    state.cameraAvailable = m_camera->isAvailable();
    return state;
}

void CameraContentModel::appear()
{
    m_shown = true;
    m_camera->configure(m_state.lensBack ? CameraPosition::back : CameraPosition::front);
}

void CameraContentModel::disappear()
{
    m_shown = false;
    m_camera->stop();
    // A countdown would otherwise end in a photo asked of a stopped session.
    if (m_state.countdown > 0) {
        m_countdownTimer.stop();
        m_state.countdown = 0;
        emit changed();
    }
}

void CameraContentModel::toggleGrid()
{
    m_state.showGrid = !m_state.showGrid;
    emit changed();
}

void CameraContentModel::cycleTimer()
{
    // Steps from 0 to 3 to 10 and back to 0. A countdown already running is unaffected, as it took
    // its own copy of the seconds.
    m_state.timerSeconds = m_state.timerSeconds == 0 ? 3 : m_state.timerSeconds == 3 ? 10 : 0;
    emit changed();
}

void CameraContentModel::cycleFlash()
{
    m_state.flashMode = m_state.flashMode == FlashMode::off  ? FlashMode::on
                        : m_state.flashMode == FlashMode::on ? FlashMode::automatic
                                                             : FlashMode::off;
    emit changed();
}

void CameraContentModel::flipLens()
{
    m_state.lensBack = !m_state.lensBack;
    // Both zoom values restart at 1, or the next pinch would multiply from the ratio reached on
    // the other lens.
    m_state.zoomRatio = 1.0;
    m_state.pinchStart = 1.0;
    emit changed();
    m_camera->configure(m_state.lensBack ? CameraPosition::back : CameraPosition::front);
}

void CameraContentModel::pinchChanged(qreal magnification)
{
    // The magnification counts from the start of the pinch: with pinchStart at 2.0, a
    // magnification of 1.5 asks for 3.0, which is then held within the camera's bounds. pinchStart
    // stays put until pinchEnded, or each update would multiply the one before.
    qreal zoom = magnification * m_state.pinchStart;
    if (zoom <= m_camera->minZoom())
        zoom = m_camera->minZoom();
    if (zoom > m_camera->maxZoom())
        zoom = m_camera->maxZoom();
    m_state.zoomRatio = zoom;
    emit changed();
    m_camera->setZoom(m_state.zoomRatio);
}

void CameraContentModel::pinchEnded()
{
    m_state.pinchStart = m_state.zoomRatio;
    emit changed();
}

void CameraContentModel::tap(QPointF p)
{
    // The same point as the marker already shown is no change.
    if (!(m_state.hasFocusPoint && m_state.focusPoint == p)) {
        m_state.hasFocusPoint = true;
        m_state.focusPoint = p;
        emit changed();
        // Cleared unconditionally: a marker moved by a later tap still goes
        // when the earlier tap's time is up.
        QTimer::singleShot(m_focusMarkerMs, this, [this] {
            if (!m_state.hasFocusPoint)
                return;
            m_state.hasFocusPoint = false;
            emit changed();
        });
    }
    // Outside the check above, so a second tap on the same point still asks the camera to focus.
    m_camera->focus(p);
}

void CameraContentModel::shutterPressed()
{
    // Also false during a capture or a countdown, so a second press neither restarts the
    // self-timer nor takes another photo.
    if (!shutterReady())
        return;
    if (m_state.timerSeconds == 0) {
        capture();
        return;
    }
    m_state.countdown = m_state.timerSeconds;
    emit changed();
    m_countdownTimer.start();
}

void CameraContentModel::tick()
{
    if (m_state.countdown <= 0) {
        m_countdownTimer.stop();
        return;
    }
    // Set to 3, the count goes to 2, 1 and 0, so the capture starts on the third tick, about three
    // seconds after the press.
    --m_state.countdown;
    if (m_state.countdown > 0) {
        emit changed();
        return;
    }
    // Straight from counting to capturing: the shutter never looks ready between.
    m_countdownTimer.stop();
    capture();
}

void CameraContentModel::capture()
{
    // Set before the controller is asked, so that the callback's reset comes after it, however
    // soon the result arrives.
    m_state.isCapturing = true;
    emit changed();
    // Turns null if this object goes before the result arrives; the callback then drops the
    // result.
    QPointer<CameraContentModel> self(this);
    m_camera->capture(m_state.flashMode, [self](Result<QUrl> result) {
        if (!self)
            return;
        // Cleared after a failure too, so the shutter can become ready again; only a successful
        // result is announced as a photo.
        self->m_state.isCapturing = false;
        emit self->changed();
        if (result.isOk())
            emit self->photoCaptured(result.value(), qreal(self->m_now()));
    });
}

void CameraContentModel::setUploads(CameraViewModel *uploads)
{
    if (m_uploads == uploads)
        return;
    m_uploads = uploads;
    emit uploadsChanged();
}

void CameraContentModel::stagePicks(const QList<QUrl> &picks)
{
    // One selection at a time: picks that arrive while others are being staged are ignored, not
    // queued.
    if (picks.isEmpty() || m_state.staging)
        return;
    m_state.staging = true;
    emit changed();
    stage(picks);
}

QCoro::Task<> CameraContentModel::stage(QList<QUrl> picks)
{
    // What is needed after the co_await is kept in locals, because this object may be destroyed
    // while the copies are made. Members may be used again only once self has been checked.
    QPointer<CameraContentModel> self(this);
    const QString folder = m_capturesDir;
    // Taken now: when the copies are ready the viewfinder may be gone.
    const CameraViewModel::Uploader uploadLater = m_uploads ? m_uploads->uploader() : nullptr;
    const QStringList files = co_await PhotoPicking::stage(std::move(picks), folder);
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    if (self) {
        m_state.staging = false;
        emit changed();
        if (!urls.isEmpty())
            emit pickFromGallery(urls);
        co_return;
    }
    // The camera closed while the picks were copied: they still go to the roll.
    if (uploadLater) {
        uploadLater(std::move(urls));
        co_return;
    }
    // Nobody is left to take the copies, so they are deleted and do not pile up in the captures
    // folder.
    for (const QString &file : files)
        QFile::remove(file);
}

} // namespace brelic::ui
