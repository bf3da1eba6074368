#include "UI/Components/ContinuousShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace brelic::ui {

namespace {

// Corner smoothing close to the platform's continuous corners.
constexpr qreal kSmoothing = 0.6;

struct Corner {
    qreal p, a, b, c, d, arcSweep, r;
};

Corner cornerParams(qreal r, qreal maxP)
{
    qreal s = kSmoothing;
    qreal p = (1 + s) * r;
    if (p > maxP) {
        // Not enough room along the sides: give up smoothing before radius.
        s = qMax<qreal>(0, maxP / qMax<qreal>(r, 1e-9) - 1);
        p = qMin(maxP, (1 + s) * r);
    }
    const qreal arcMeasure = 90 * (1 - s);
    const qreal arcSection = qSin(qDegreesToRadians(arcMeasure / 2)) * r * M_SQRT2;
    const qreal alpha = (90 - arcMeasure) / 2;
    const qreal p3p4 = r * qTan(qDegreesToRadians(alpha / 2));
    const qreal beta = 45 * s;
    const qreal c = p3p4 * qCos(qDegreesToRadians(beta));
    const qreal d = c * qTan(qDegreesToRadians(beta));
    qreal b = (p - arcSection - c - d) / 3;
    if (b < 0)
        b = 0;
    const qreal a = 2 * b;
    return {p, a, b, c, d, arcMeasure, r};
}

} // namespace

QPainterPath continuousRectPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal w = rect.width();
    const qreal h = rect.height();
    if (w <= 0 || h <= 0)
        return path;
    const qreal maxP = qMin(w, h) / 2;
    qreal r = radius < 0 ? maxP : qMin(radius, maxP);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const Corner k = cornerParams(r, maxP);
    const qreal x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();

    // Each corner: a curve easing into the circular arc, the arc, a curve out.
    // Written for the top-right corner and mirrored for the others.
    auto corner = [&](QPointF origin, QPointF along, QPointF across) {
        // origin: the corner point; along: unit vector back along the incoming side;
        // across: unit vector into the shape along the outgoing side.
        auto at = [&](qreal u, qreal v) { return origin + along * u + across * v; };
        path.cubicTo(at(k.p - k.a, 0), at(k.p - k.a - k.b, 0), at(k.p - k.a - k.b - k.c, k.d));
        // The arc around the circle of radius r centred r in from both sides.
        const QPointF centre = at(k.r, k.r);
        const QPointF start = at(k.p - k.a - k.b - k.c, k.d);
        const QPointF end = at(k.d, k.p - k.a - k.b - k.c);
        const qreal startAngle = qRadiansToDegrees(qAtan2(-(start.y() - centre.y()), start.x() - centre.x()));
        qreal endAngle = qRadiansToDegrees(qAtan2(-(end.y() - centre.y()), end.x() - centre.x()));
        qreal sweep = endAngle - startAngle;
        while (sweep > 180)
            sweep -= 360;
        while (sweep < -180)
            sweep += 360;
        path.arcTo(QRectF(centre.x() - k.r, centre.y() - k.r, 2 * k.r, 2 * k.r), startAngle, sweep);
        path.cubicTo(at(0, k.p - k.a - k.b), at(0, k.p - k.a), at(0, k.p));
    };

    path.moveTo(x0 + k.p, y0);
    path.lineTo(x1 - k.p, y0);
    corner({x1, y0}, {-1, 0}, {0, 1});
    path.lineTo(x1, y1 - k.p);
    corner({x1, y1}, {0, -1}, {-1, 0});
    path.lineTo(x0 + k.p, y1);
    corner({x0, y1}, {1, 0}, {0, -1});
    path.lineTo(x0, y0 + k.p);
    corner({x0, y0}, {0, 1}, {1, 0});
    path.closeSubpath();
    return path;
}

ContinuousShapeItem::ContinuousShapeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &ContinuousShapeItem::changed, this, [this] { update(); });
}

QPainterPath ContinuousShapeItem::shapePath() const
{
    const QRectF frame = boundingRect().adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (m_circle) {
        QPainterPath p;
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
    const QRectF frame = path.boundingRect();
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
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    }
    case Capsule:
        return continuousRectPath(frame, -1).contains(point);
    }
    return false;
}

} // namespace brelic::ui
