/*
 * Hands frames from whichever thread offers them to the object's own thread through one waiting
 * slot, so a newer frame overwrites an unshown one.
 */
#include "Device/Camera/CameraSession.h"

#include <QMetaObject>

#include <utility>

namespace brelic::camera {

CameraSession::CameraSession(QObject *parent) : QObject(parent) {}

void CameraSession::offer(const QImage &frame)
{
    {
        std::lock_guard guard(m_lock);
        m_next = frame;
    }
    if (m_queued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the slot is emptied: a frame stored in between queues another
            // delivery instead of sitting there until the next offer.
            m_queued = false;
            QImage next;
            {
                std::lock_guard guard(m_lock);
                next = std::exchange(m_next, QImage());
            }
            if (next.isNull())
                return;
            m_frame = std::move(next);
            ++m_count;
            emit frameChanged();
        },
        Qt::QueuedConnection);
}

void CameraSession::clear()
{
    if (m_frame.isNull())
        return;
    m_frame = QImage();
    emit frameChanged();
}

} // namespace brelic::camera
