/*
 * Paints the session's current frame so that it covers the item, and maps points on the item back
 * to positions in the frame. Both go through visibleFrameRect, so a tap refers to the part of the
 * picture drawn under it. Each frameChanged from the session schedules a repaint.
 */
#include "UI/Screens/Camera/CameraPreview.h"

#include <QPainter>

namespace brelic::ui {

CameraPreview::CameraPreview(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAntialiasing(false);
}

void CameraPreview::setSession(camera::CameraSession *session)
{
    // A null session does not use up the single take, so a binding that is null at first can still
    // supply one later.
    if (m_sessionTaken || !session)
        return;
    m_sessionTaken = true;
    m_session = session;
    connect(session, &camera::CameraSession::frameChanged, this, [this] {
        update();
        if (!m_hasFrame && m_session && !m_session->frame().isNull()) {
            m_hasFrame = true;
            emit frameShown();
        }
    });
    emit sessionChanged();
    update();
}

void CameraPreview::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    emit layerReady(this);
}

QRectF CameraPreview::visibleFrameRect() const
{
    if (!m_session)
        return {};
    const QSizeF frame = m_session->frameSize();
    if (frame.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    // Fill: the frame scaled so it covers the item, centred.
    const qreal scale = std::max(width() / frame.width(), height() / frame.height());
    // A 1000 by 500 frame in a 200 by 200 item has scale 0.4, so 500 by 500 frame pixels are
    // shown, starting at x 250, y 0.
    const QSizeF shown(width() / scale, height() / scale);
    return QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
}

void CameraPreview::paint(QPainter *painter)
{
    if (!m_session)
        return;
    const QImage frame = m_session->frame();
    if (frame.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), frame, visibleFrameRect());
}

QPointF CameraPreview::captureDevicePointOfInterest(QPointF layerPoint) const
{
    const QRectF shown = visibleFrameRect();
    const QSizeF frame = m_session ? QSizeF(m_session->frameSize()) : QSizeF();
    // With no frame to map through, the point is given as a fraction of the item, or as the
    // centre, 0.5, along a side without length.
    if (shown.isEmpty() || frame.isEmpty())
        return {width() > 0 ? layerPoint.x() / width() : 0.5, height() > 0 ? layerPoint.y() / height() : 0.5};
    // In the 1000 by 500 example, a tap at the item's left edge gives 250 / 1000 = 0.25, as the
    // cropped part counts too.
    const qreal x = shown.left() + layerPoint.x() / width() * shown.width();
    const qreal y = shown.top() + layerPoint.y() / height() * shown.height();
    return {std::clamp(x / frame.width(), 0.0, 1.0), std::clamp(y / frame.height(), 0.0, 1.0)};
}

} // namespace brelic::ui
