/*
 * Computes the scale and offset of a zoomed photo for double tap, pinch and pan, holding the
 * offset within what the enlarged frame overhangs. The static functions do the work; the members
 * taking plain doubles wrap them for callers that pass numbers.
 */
#include "UI/Screens/Viewer/ZoomMath.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

namespace brelic::ui {

int ZoomMath::doubleTapInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

QSizeF ZoomMath::limit(QSizeF frame, double s)
{
    // Half the overhang lies on each side: a width of 400 at scale 2 allows 200 either way. A
    // scale below 1 allows 0, which keeps clamp's bounds in order.
    return {std::max(0.0, frame.width() * (s - 1) * 0.5), std::max(0.0, frame.height() * (s - 1) * 0.5)};
}

QPointF ZoomMath::clamp(QPointF v, QSizeF limit)
{
    return {std::min(limit.width(), std::max(-limit.width(), v.x())),
            std::min(limit.height(), std::max(-limit.height(), v.y()))};
}

ZoomMath::Zoom ZoomMath::doubleTap(QSizeF frame, Zoom now, QPointF p)
{
    if (isZoomed(now.scale))
        return {1.0, {}};
    const double k = kDoubleTapScale - 1;
    // Scaling about the centre pushes the tapped point outwards by its distance times k; this
    // offset pulls it back, so it stays under the finger.
    const QPointF wanted((frame.width() / 2 - p.x()) * k, (frame.height() / 2 - p.y()) * k);
    return {kDoubleTapScale, clamp(wanted, limit(frame, kDoubleTapScale))};
}

ZoomMath::Zoom ZoomMath::pinch(QSizeF frame, Zoom now, double m, double pinchBase, double maxScale)
{
    // The factor applies to the scale held in pinchBase, not to now.scale, so successive updates
    // do not compound.
    double s = m * pinchBase;
    if (s <= 1)
        s = 1;
    if (maxScale < s)
        s = maxScale;
    if (!isZoomed(s))
        return {s, {}};
    // Zooming out shrinks the limit, so the old offset is clamped anew.
    return {s, clamp(now.offset, limit(frame, s))};
}

QPointF ZoomMath::pan(QSizeF frame, double scale, QPointF panBase, QPointF t)
{
    return clamp(panBase + t, limit(frame, scale));
}

ZoomState ZoomMath::toState(const Zoom &z)
{
    return {z.scale, z.offset.x(), z.offset.y()};
}

ZoomState ZoomMath::doubleTapAt(double w, double h, double scale, double ox, double oy, double px, double py) const
{
    return toState(doubleTap({w, h}, {scale, {ox, oy}}, {px, py}));
}

ZoomState ZoomMath::pinchBy(double w, double h, double scale, double ox, double oy, double m, double pinchBase,
                              double maxScale) const
{
    return toState(pinch({w, h}, {scale, {ox, oy}}, m, pinchBase, maxScale));
}

QPointF ZoomMath::panBy(double w, double h, double scale, double bx, double by, double tx, double ty) const
{
    return pan({w, h}, scale, {bx, by}, {tx, ty});
}

} // namespace brelic::ui
