/*
 * Drives a real camera through Qt Multimedia and turns its signals into frames and photos for the
 * base class. attach() builds the session objects on first use and swaps the camera; starting
 * without a camera only sets a flag, which a later attach() honours. Qt's id for a capture is
 * mapped to the caller's request id until an image or an error answers it, or the session stops.
 * Frames are throttled by an atomic flag and scaled down before delivery.
 */
#include "Device/Camera/QtCameraBackend.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace brelic::camera {

namespace {

// Frames are shown, or read for codes, at no more than this size.
constexpr int kFrameEdge = 1280;

// Takes the first device facing the wanted way. A front camera is never guessed: without a device
// that says it faces front, the result is empty.
std::optional<QCameraDevice> builtInCamera(CameraPosition position)
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const QCameraDevice::Position wanted =
        position == CameraPosition::back ? QCameraDevice::BackFace : QCameraDevice::FrontFace;
    for (const QCameraDevice &device : inputs)
        if (device.position() == wanted)
            return device;
    // Desktop cameras rarely say where they face: the default one serves as the back camera.
    if (position == CameraPosition::back) {
        const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
        if (!fallback.isNull() && fallback.position() == QCameraDevice::UnspecifiedPosition)
            return fallback;
    }
    return std::nullopt;
}

QCamera::FlashMode toQt(FlashMode mode)
{
    switch (mode) {
    case FlashMode::on:
        return QCamera::FlashOn;
    case FlashMode::automatic:
        return QCamera::FlashAuto;
    case FlashMode::off:
        break;
    }
    return QCamera::FlashOff;
}

} // namespace

QtCameraBackend::QtCameraBackend() = default;

QtCameraBackend::~QtCameraBackend()
{
    // The session holds plain pointers to these objects, so they are unhooked before the members
    // are destroyed.
    if (m_session) {
        m_session->setVideoSink(nullptr);
        m_session->setImageCapture(nullptr);
        m_session->setCamera(nullptr);
    }
}

void QtCameraBackend::ensureSession()
{
    if (m_session)
        return;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_imageCapture = std::make_unique<QImageCapture>();
    m_imageCapture->setFileFormat(QImageCapture::JPEG);
    m_imageCapture->setQuality(QImageCapture::NormalQuality); // balanced
    m_sink = std::make_unique<QVideoSink>();
    m_session->setImageCapture(m_imageCapture.get());
    m_session->setVideoSink(m_sink.get());

    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // Only the newest frame matters; older ones queued behind it are dropped.
        if (m_frameQueued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, frame] {
                // Cleared before the frame is handled, so one arriving during the conversion can
                // be queued behind it; frames arriving while one still waits are let go.
                m_frameQueued = false;
                onFrame(frame);
            },
            Qt::QueuedConnection);
    });
    connect(m_imageCapture.get(), &QImageCapture::imageCaptured, this, [this](int id, const QImage &image) {
        CapturedPhoto photo;
        // An id no longer in the table, for example after stopSession(), leaves the photo without
        // a request id, but it is still delivered.
        if (const auto it = m_requests.constFind(id); it != m_requests.cend()) {
            photo.requestId = *it;
            m_requests.erase(it);
        }
        QBuffer buffer(&photo.data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        // An image that is missing or cannot be encoded is reported as a photo with empty data,
        // not as an error.
        if (image.isNull() || !writer.write(image))
            photo.data.clear();
        deliverPhoto(std::move(photo));
    });
    connect(m_imageCapture.get(), &QImageCapture::errorOccurred, this,
            [this](int id, QImageCapture::Error, const QString &message) {
                CapturedPhoto photo;
                if (const auto it = m_requests.constFind(id); it != m_requests.cend()) {
                    photo.requestId = *it;
                    m_requests.erase(it);
                } else if (id == -1 && !m_requests.isEmpty()) {
                    // An error naming no request answers the oldest one.
                    auto oldest = m_requests.begin();
                    // Oldest means the smallest request id, which holds as long as callers hand
                    // out rising ids. With 7, 5 and 9 pending, 5 is removed, and the error goes
                    // out without naming it.
                    for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
                        if (*it < *oldest)
                            oldest = it;
                    m_requests.erase(oldest);
                }
                photo.error = message.isEmpty() ? QStringLiteral("The photo could not be taken") : message;
                deliverPhoto(std::move(photo));
            });
}

void QtCameraBackend::onFrame(const QVideoFrame &frame)
{
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    // The longer edge is brought to 1280 and the shape kept: 1920 by 1080 becomes 1280 by 720.
    // Smaller frames are not enlarged.
    if (image.width() > kFrameEdge || image.height() > kFrameEdge)
        image = image.scaled(kFrameEdge, kFrameEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    deliverFrame(image);
}

std::optional<CameraDeviceInfo> QtCameraBackend::attach(CameraPosition position)
{
    ensureSession();
    // The old camera is released before the new one is looked up, so a failed attach leaves no
    // input at all.
    if (m_camera) {
        m_session->setCamera(nullptr);
        m_camera.reset();
    }
    const std::optional<QCameraDevice> device = builtInCamera(position);
    if (!device)
        return std::nullopt;
    auto camera = std::make_unique<QCamera>(*device);
    if (camera->error() != QCamera::NoError)
        return std::nullopt;
    m_camera = std::move(camera);
    m_session->setCamera(m_camera.get());
    if (m_running)
        m_camera->start();
    CameraDeviceInfo info;
    info.maxZoomFactor = m_camera->maximumZoomFactor();
    info.minZoomFactor = m_camera->minimumZoomFactor();
    if (info.maxZoomFactor < info.minZoomFactor)
        info.maxZoomFactor = info.minZoomFactor;
    info.hasFlash = m_camera->isFlashModeSupported(QCamera::FlashOn);
    return info;
}

bool QtCameraBackend::hasInput() const
{
    return m_camera != nullptr;
}

void QtCameraBackend::startSession()
{
    m_running = true;
    if (m_camera)
        m_camera->start();
}

void QtCameraBackend::stopSession()
{
    m_running = false;
    if (m_camera)
        m_camera->stop();
    m_requests.clear();
}

bool QtCameraBackend::isRunning() const
{
    return m_running;
}

bool QtCameraBackend::setZoomFactor(qreal factor)
{
    if (!m_camera)
        return false;
    m_camera->setZoomFactor(float(factor));
    return true;
}

bool QtCameraBackend::focusAt(std::optional<QPointF> pointOfInterest)
{
    if (!m_camera)
        return false;
    if (!pointOfInterest) {
        if (m_camera->isFocusModeSupported(QCamera::FocusModeAuto))
            m_camera->setFocusMode(QCamera::FocusModeAuto);
        // The point (-1, -1) lies outside the 0..1 range of the picture, so no earlier point in it
        // stays chosen.
        m_camera->setCustomFocusPoint(QPointF(-1, -1));
        return true;
    }
    // A camera without custom focus points keeps its focus as it is, yet the call still reports
    // success.
    if (m_camera->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint))
        m_camera->setCustomFocusPoint(*pointOfInterest);
    return true;
}

bool QtCameraBackend::canCapture() const
{
    return m_camera && m_running && m_camera->isActive();
}

// Expects canCapture() to have been true: that implies attach() has made both the camera and the
// capture object used here.
void QtCameraBackend::capture(qint64 requestId, FlashMode flash)
{
    const QCamera::FlashMode mode = toQt(flash);
    if (m_camera->isFlashModeSupported(mode))
        m_camera->setFlashMode(mode);
    const int id = m_imageCapture->capture();
    // Qt refused the request, so the error is answered at once and nothing enters the table.
    if (id == -1) {
        CapturedPhoto photo;
        photo.requestId = requestId;
        photo.error = m_imageCapture->errorString();
        deliverPhoto(std::move(photo));
        return;
    }
    m_requests.insert(id, requestId);
}

} // namespace brelic::camera
