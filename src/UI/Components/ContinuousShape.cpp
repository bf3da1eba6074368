/*
 * Builds an outline from the item's bounds, then uses that same outline for both painting and
 * point tests, so what is drawn and what can be hit agree. A setter stores its value and emits one
 * shared signal, which schedules a repaint; no path is kept between calls, so nothing needs
 * invalidating. The second type paints nothing and only tests points, working on its full bounds
 * without a margin.
 */
#include "UI/Components/ContinuousShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace brelic::ui {

ContinuousShapeItem::ContinuousShapeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &ContinuousShapeItem::changed, this, [this] { update(); });
}

QPainterPath ContinuousShapeItem::shapePath() const
{
    // The margin comes off all four sides: a 110 x 110 item with margin 5 has a 100 x 100 frame
    // starting at (5, 5).
    const QRectF frame = boundingRect().adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (m_circle) {
        QPainterPath p;
        // The shorter side sets the diameter: in a 100 x 60 frame the circle is 60 wide and starts
        // 20 in from the left.
        const qreal d = qMin(frame.width(), frame.height());
        p.addEllipse(QRectF(frame.center().x() - d / 2, frame.center().y() - d / 2, d, d));
        return p;
    }
    return continuousRectPath(frame, m_radius);
}

void ContinuousShapeItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath path = shapePath();
    if (path.isEmpty())
        return;
    // The gradient spans the outline's own box, not the item, so positions 0 and 1 fall on the
    // shape's edges even for a circle in a wide frame.
    const QRectF frame = path.boundingRect();
    // Any stops at all take precedence over the plain fill colour.
    if (!m_fillStops.isEmpty()) {
        QLinearGradient g = m_fillVertical ? QLinearGradient(frame.topLeft(), frame.bottomLeft())
                                           : QLinearGradient(frame.topLeft(), frame.topRight());
        for (const QVariant &v : m_fillStops) {
            const QVariantMap stop = v.toMap();
            g.setColorAt(stop.value(QStringLiteral("position")).toReal(),
                         stop.value(QStringLiteral("color")).value<QColor>());
        }
        painter->fillPath(path, g);
    } else if (m_fillColor.alpha() > 0) {
        painter->fillPath(path, m_fillColor);
    }
    // The stroke comes after the fill because its inner half overlaps it.
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0) {
        QPen pen(m_strokeColor, m_strokeWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(path, pen);
    }
}

bool ContinuousShapeItem::contains(const QPointF &point) const { return shapePath().contains(point); }

void ContinuousShapeItem::setRadius(qreal v) { if (!qFuzzyCompare(v, m_radius)) { m_radius = v; emit changed(); } }
void ContinuousShapeItem::setCircle(bool v) { if (v != m_circle) { m_circle = v; emit changed(); } }
void ContinuousShapeItem::setFillColor(const QColor &v) { if (v != m_fillColor) { m_fillColor = v; emit changed(); } }
// Unlike the other setters, this one does not compare first, so assigning an equal list still
// repaints.
void ContinuousShapeItem::setFillStops(const QVariantList &v) { m_fillStops = v; emit changed(); }
void ContinuousShapeItem::setFillVertical(bool v) { if (v != m_fillVertical) { m_fillVertical = v; emit changed(); } }
void ContinuousShapeItem::setStrokeColor(const QColor &v) { if (v != m_strokeColor) { m_strokeColor = v; emit changed(); } }
void ContinuousShapeItem::setStrokeWidth(qreal v) { if (!qFuzzyCompare(v, m_strokeWidth)) { m_strokeWidth = v; emit changed(); } }
void ContinuousShapeItem::setMargin(qreal v) { if (!qFuzzyCompare(v, m_margin)) { m_margin = v; emit changed(); } }

bool HitShape::contains(const QPointF &point) const
{
    const QRectF frame = boundingRect();
    switch (m_kind) {
    case Rectangle:
        return frame.contains(point);
    case Circle: {
        const qreal r = qMin(frame.width(), frame.height()) / 2;
        const QPointF d = point - frame.center();
        // Comparing squares avoids a square root; a point exactly on the rim counts as inside.
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    }
    case Capsule:
        return continuousRectPath(frame, -1).contains(point);
    }
    return false;
}

} // namespace brelic::ui
