/*
 * Plays a camera in software: a painted or supplied still image serves as the preview frame and,
 * encoded as JPEG, as the photo. attach() picks a configured camera, startSession() drives
 * pushFrame() from a timer, and capture() answers later through a single-shot timer. Set-up and
 * record share one non-recursive mutex, so methods copy what they need under it and deliver after
 * letting it go. Prepared capture outcomes are used up in order, and a generation number ties a
 * pending photo to the session it was asked in.
 */
#include "Device/Camera/FakeCameraBackend.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <BarcodeFormat.h>
#include <BitMatrix.h>
#include <CharacterSet.h>
#include <MultiFormatWriter.h>

#include <cmath>
#include <exception>

namespace brelic::camera {

namespace {

// Encodes at the smallest size, one matrix cell per module, and enlarges by a whole factor so
// module edges stay sharp. Text that cannot be encoded gives a null image.
QImage qrImage(const QString &text, int pixels)
{
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(2);
        matrix = writer.encode(text.toStdWString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    const int modules = matrix.width();
    if (modules <= 0)
        return {};
    // Rounded down, so the result may be smaller than asked: 25 modules in 432 pixels give a scale
    // of 17 and a 425-pixel image.
    const int scale = std::max(1, pixels / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (matrix.get(x, y))
                painter.fillRect(x * scale, y * scale, scale, scale, Qt::black);
    return image;
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

} // namespace

FakeCameraBackend::FakeCameraBackend() : m_frame(sceneFrame())
{
    m_cameras[int(CameraPosition::back)] = FakeCamera{};
    m_cameras[int(CameraPosition::front)] = FakeCamera{4.0, 1.0, false, false, true};
}

FakeCameraBackend::~FakeCameraBackend() = default;

void FakeCameraBackend::setCamera(CameraPosition position, std::optional<FakeCamera> camera)
{
    std::lock_guard guard(m_lock);
    m_cameras[int(position)] = camera;
}

void FakeCameraBackend::setFrame(const QImage &frame)
{
    std::lock_guard guard(m_lock);
    m_frame = frame;
}

void FakeCameraBackend::setFrameInterval(int ms)
{
    std::lock_guard guard(m_lock);
    // Read when a session starts, so a running timer keeps its old interval until the next
    // startSession().
    m_frameInterval = ms;
}

void FakeCameraBackend::setCaptureDelay(int ms)
{
    std::lock_guard guard(m_lock);
    m_captureDelay = ms;
}

void FakeCameraBackend::failNextCapture(const QString &error, bool namesRequest)
{
    std::lock_guard guard(m_lock);
    m_outcomes.append(Outcome{error, namesRequest, false});
}

void FakeCameraBackend::nextCaptureWithoutData()
{
    std::lock_guard guard(m_lock);
    m_outcomes.append(Outcome{std::nullopt, true, true});
}

void FakeCameraBackend::setLockFails(bool fails)
{
    std::lock_guard guard(m_lock);
    m_lockFails = fails;
}

FakeCameraBackend::Record FakeCameraBackend::record() const
{
    std::lock_guard guard(m_lock);
    return m_record;
}

QImage FakeCameraBackend::currentFrame() const
{
    std::lock_guard guard(m_lock);
    // The front camera's picture is mirrored left to right, in preview and photo alike, since both
    // take their image here.
    if (m_record.attached == CameraPosition::front)
        return m_frame.mirrored(true, false);
    return m_frame;
}

void FakeCameraBackend::pushFrame()
{
    bool live = false;
    {
        std::lock_guard guard(m_lock);
        // Only the decision is made under the lock: currentFrame() takes the same mutex and would
        // deadlock if it were still held.
        live = m_record.running && m_record.attached.has_value();
    }
    if (live)
        deliverFrame(currentFrame());
}

std::optional<CameraDeviceInfo> FakeCameraBackend::attach(CameraPosition position)
{
    std::lock_guard guard(m_lock);
    ++m_record.attachCount;
    // Cleared before the lookup, so asking for a camera that is absent leaves no input attached.
    // The attempt is counted either way.
    m_record.attached.reset();
    const std::optional<FakeCamera> camera = m_cameras[int(position)];
    if (!camera)
        return std::nullopt;
    m_record.attached = position;
    m_record.zoom = camera->minZoomFactor;
    return CameraDeviceInfo{camera->maxZoomFactor, camera->minZoomFactor, camera->hasFlash};
}

bool FakeCameraBackend::hasInput() const
{
    std::lock_guard guard(m_lock);
    return m_record.attached.has_value();
}

void FakeCameraBackend::startSession()
{
    int interval = 0;
    {
        std::lock_guard guard(m_lock);
        m_record.running = true;
        ++m_record.startCount;
        interval = m_frameInterval;
    }
    // Made on the first start rather than in the constructor, so the timer is created by the
    // thread that runs the session; later starts reuse it and its one connection.
    if (!m_frameTimer) {
        m_frameTimer = new QTimer(this);
        connect(m_frameTimer, &QTimer::timeout, this, &FakeCameraBackend::pushFrame);
    }
    m_frameTimer->start(interval);
    pushFrame();
}

void FakeCameraBackend::stopSession()
{
    {
        std::lock_guard guard(m_lock);
        m_record.running = false;
        ++m_generation; // photos on their way are dropped with the session
    }
    if (m_frameTimer)
        m_frameTimer->stop();
}

bool FakeCameraBackend::isRunning() const
{
    std::lock_guard guard(m_lock);
    return m_record.running;
}

bool FakeCameraBackend::setZoomFactor(qreal factor)
{
    std::lock_guard guard(m_lock);
    if (m_lockFails || !m_record.attached)
        return false;
    m_record.zoom = factor;
    return true;
}

bool FakeCameraBackend::focusAt(std::optional<QPointF> pointOfInterest)
{
    std::lock_guard guard(m_lock);
    if (m_lockFails || !m_record.attached)
        return false;
    const std::optional<FakeCamera> camera = m_cameras[int(*m_record.attached)];
    if (!camera)
        return false;
    // Without a point the change is continuous and both points stay empty. With one, each point is
    // filled only where the camera supports it: the default front camera records an exposure point
    // and no focus point, and the call still succeeds.
    FocusChange change;
    change.continuous = !pointOfInterest.has_value();
    if (pointOfInterest && camera->focusPointOfInterest)
        change.focusPoint = pointOfInterest;
    if (pointOfInterest && camera->exposurePointOfInterest)
        change.exposurePoint = pointOfInterest;
    m_record.focusChanges.append(change);
    return true;
}

bool FakeCameraBackend::canCapture() const
{
    std::lock_guard guard(m_lock);
    return m_record.running && m_record.attached.has_value();
}

void FakeCameraBackend::capture(qint64 requestId, FlashMode flash)
{
    Outcome outcome;
    int delay = 0;
    int generation = 0;
    {
        std::lock_guard guard(m_lock);
        const std::optional<FakeCamera> camera = m_cameras[int(m_record.attached.value_or(CameraPosition::back))];
        // A mode the camera does not offer leaves the settings' default.
        m_record.flashUsed.append(camera && camera->hasFlash ? flash : FlashMode::off);
        // The outcome is used up here, when the photo is asked for, so it is gone even if the
        // session stops before delivery.
        if (!m_outcomes.isEmpty())
            outcome = m_outcomes.takeFirst();
        delay = m_captureDelay;
        generation = m_generation;
    }
    // The picture is fixed at the request; a setFrame() during the delay does not change this
    // photo.
    const QImage frame = currentFrame();
    QTimer::singleShot(delay, this, [this, requestId, outcome, generation, frame] {
        {
            std::lock_guard guard(m_lock);
            // A capture asked for in generation 0 finds 1 here once stopSession() has run, and
            // ends without delivering a photo or an error.
            if (generation != m_generation)
                return;
        }
        CapturedPhoto photo;
        if (outcome.namesRequest)
            photo.requestId = requestId;
        if (outcome.error)
            photo.error = outcome.error;
        else if (!outcome.noData)
            photo.data = jpeg(frame);
        deliverPhoto(std::move(photo));
    });
}

namespace {

// Shapes are placed as fractions of the width and height, so the composition scales with the size.
// They are painted back to front, each ridge covering what lies behind it.
QImage paintScene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient sky(0, 0, 0, h * 0.62);
    sky.setColorAt(0, QColor(0x2b, 0x3a, 0x55));
    sky.setColorAt(0.55, QColor(0xc9, 0x8b, 0x5a));
    sky.setColorAt(1, QColor(0xf0, 0xc2, 0x7b));
    p.fillRect(QRectF(0, 0, w, h), sky);
    QRadialGradient sun(QPointF(w * 0.68, h * 0.5), w * 0.12);
    sun.setColorAt(0, QColor(0xff, 0xf1, 0xc8));
    sun.setColorAt(1, QColor(0xff, 0xd2, 0x8a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(w * 0.68, h * 0.5), w * 0.12, w * 0.12);
    QPainterPath far;
    far.moveTo(0, h * 0.6);
    far.cubicTo(w * 0.25, h * 0.5, w * 0.45, h * 0.58, w * 0.6, h * 0.55);
    far.cubicTo(w * 0.8, h * 0.52, w * 0.9, h * 0.6, w, h * 0.57);
    far.lineTo(w, h);
    far.lineTo(0, h);
    p.setBrush(QColor(0x4a, 0x3b, 0x3a));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, h * 0.72);
    near.cubicTo(w * 0.3, h * 0.66, w * 0.6, h * 0.78, w, h * 0.7);
    near.lineTo(w, h);
    near.lineTo(0, h);
    p.setBrush(QColor(0x1f, 0x1c, 0x1a));
    p.drawPath(near);
    return image;
}

} // namespace

QImage FakeCameraBackend::sceneFrame(QSize size)
{
    // Painting it takes tens of milliseconds, and every camera opened starts
    // from it: the portrait frame is painted once and shared.
    static const QImage portrait = paintScene(QSize(1080, 1920));
    return size == portrait.size() ? portrait : paintScene(size);
}

QImage FakeCameraBackend::qrFrame(const QString &text, QSize size)
{
    return qrFrame(QStringList{text}, size);
}

QImage FakeCameraBackend::qrFrame(const QStringList &texts, QSize size)
{
    QImage image = sceneFrame(size);
    if (texts.isEmpty())
        return image;
    // Painting on the shared portrait frame detaches this copy first, so the cached scene stays
    // unmarked.
    QPainter p(&image);
    const int count = int(texts.size());
    const int gap = size.width() / 20;
    // Codes share the width left after the gaps, but none is wider than two fifths of the picture.
    // At 1080 pixels the gap is 54: one code is held to 432, while three get (1080 - 216) / 3 =
    // 288 each and start at 54.
    const int side = std::min((size.width() - gap * (count + 1)) / count, size.width() * 2 / 5);
    const int top = (size.height() - side) / 2;
    int left = (size.width() - count * side - (count - 1) * gap) / 2;
    for (const QString &text : texts) {
        const QImage code = qrImage(text, side);
        p.fillRect(QRect(left - 12, top - 12, side + 24, side + 24), Qt::white);
        // The code's image may be a few pixels smaller than its square and is stretched to fill
        // it.
        p.drawImage(QRect(left, top, side, side), code);
        left += side + gap;
    }
    return image;
}

QString FakeCameraBackend::defaultQrText()
{
    // An unset and an empty variable are treated alike: both give the built-in link.
    const QString fromEnvironment = qEnvironmentVariable("BRELIC_FAKE_QR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral("https://brelic.app/join/GATHER");
}

} // namespace brelic::camera
