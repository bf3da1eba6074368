/*
 * Runs a camera on its own thread, passes its frames to the session for display and looks for an
 * invite code in them until one is found. start() and stop() only queue work onto the backend's
 * thread, where the handler and the handled flag are used without a lock. A found code travels
 * back as a queued call to the scanner's thread.
 */
#include "Device/Camera/QrScanner.h"

#include "Device/Camera/QrCodes.h"

#include <QMetaObject>
#include <QPointer>

namespace brelic::camera {

QrScanner::QrScanner(QObject *parent) : QrScanner(makeCameraBackend(BackendUse::qrCodes), parent) {}

QrScanner::QrScanner(std::unique_ptr<CameraBackend> backend, QObject *parent)
    : QObject(parent), m_backend(backend.release()), m_session(new CameraSession(this))
{
    CameraSession *session = m_session;
    m_backend->setFrameSink([this, session](const QImage &frame) {
        session->offer(frame);
        readFrame(frame);
    });
    runOnOwnThread(m_backend, m_thread, QStringLiteral("com.tavisto.shared.qr"));
}

QrScanner::~QrScanner()
{
    shutDown(m_backend, m_thread);
}

void QrScanner::start(CodeHandler onCode)
{
    QMetaObject::invokeMethod(
        m_backend,
        [this, onCode = std::move(onCode)] {
            m_onCode = onCode;
            m_handled = false;
            if (!m_backend->hasInput())
                m_backend->attach(CameraPosition::back);
            if (!m_backend->isRunning())
                m_backend->startSession();
        },
        Qt::QueuedConnection);
}

void QrScanner::start()
{
    // Guards against the scanner being gone when the stored handler runs.
    QPointer<QrScanner> self(this);
    start([self](QString code) {
        if (self)
            emit self->codeScanned(code);
    });
}

void QrScanner::stop()
{
    QMetaObject::invokeMethod(
        m_backend,
        [this] {
            if (m_backend->isRunning())
                m_backend->stopSession();
        },
        Qt::QueuedConnection);
}

void QrScanner::waitForQueue()
{
    // Calling this from the backend's own thread would deadlock.
    QMetaObject::invokeMethod(m_backend, [] {}, Qt::BlockingQueuedConnection);
}

void QrScanner::readFrame(const QImage &frame)
{
    if (m_handled)
        return;
    const std::optional<QString> code = firstInviteCode(readQrTexts(frame));
    if (!code)
        return;
    // Set even when no handler is stored, so decoding stops until the next start() clears it.
    m_handled = true;
    CodeHandler handler = m_onCode;
    if (!handler)
        return;
    QMetaObject::invokeMethod(
        this, [handler, code = *code] { handler(code); }, Qt::QueuedConnection);
}

} // namespace brelic::camera
