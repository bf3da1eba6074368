/*
 * Works out which part of an image shows in a frame, and cuts images to circles or smoothly
 * rounded rectangles. Both crops ask frameImage for the centred part that fills the shape, paint
 * the shape as an antialiased mask, then draw the image through it. continuousRectPath supplies
 * the rounded mask from the lengths that cornerParams computes once for all four corners.
 */
#include "Images/ImageFraming.h"

#include "Images/ImagePages.h"

#include <QPainter>
#include <QtMath>

namespace brelic {

namespace {

// Corner smoothing close to the platform's continuous corners.
constexpr qreal kSmoothing = 0.6;

struct Corner {
    qreal p, a, b, c, d, arcSweep, r;
};

// Lengths of one corner, measured from the corner point: p is how far it reaches along a side, a,
// b, c and d place the curve's control points, and the arc covers what smoothing leaves of 90
// degrees. With r = 10 and enough room, p is 16 and the arc 36 degrees. The caller passes r no
// larger than maxP.
Corner cornerParams(qreal r, qreal maxP)
{
    qreal s = kSmoothing;
    qreal p = (1 + s) * r;
    // With r = 10 and maxP = 12, s drops to 0.2 and p to 12. With maxP = 10, s is 0 and the corner
    // is a plain quarter circle.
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
    // The pieces must add up to p: the arc's extent, c, d and three times b, as a is twice b.
    // Rounding could leave b slightly below zero, hence the clamp.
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
        // Starts from the current point, which the preceding moveTo or lineTo must have left at
        // distance p from the corner.
        path.cubicTo(at(k.p - k.a, 0), at(k.p - k.a - k.b, 0), at(k.p - k.a - k.b - k.c, k.d));
        // The arc around the circle of radius r centred r in from both sides.
        const QPointF centre = at(k.r, k.r);
        const QPointF start = at(k.p - k.a - k.b - k.c, k.d);
        const QPointF end = at(k.d, k.p - k.a - k.b - k.c);
        // Qt counts angles counterclockwise with y pointing up, while y grows downwards here, so y
        // is negated.
        const qreal startAngle = qRadiansToDegrees(qAtan2(-(start.y() - centre.y()), start.x() - centre.x()));
        qreal endAngle = qRadiansToDegrees(qAtan2(-(end.y() - centre.y()), end.x() - centre.x()));
        qreal sweep = endAngle - startAngle;
        // Takes the short way round when the angles straddle 180 degrees: from -180 to 90 gives
        // 270, which becomes -90, a clockwise quarter.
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


// Fill takes the larger scale and crops the image, Fit the smaller one and leaves margins. For a
// 400x200 image in a 100x100 frame, Fill shows the 200x200 part starting at x = 100, and Fit draws
// 100x50 starting at y = 25. An empty size gives an empty frame.
ImageFrame frameImage(QSizeF imageSize, QSizeF frameSize, ContentFit fit)
{
    if (imageSize.isEmpty() || frameSize.isEmpty())
        return {};
    const double sx = frameSize.width() / imageSize.width();
    const double sy = frameSize.height() / imageSize.height();
    if (fit == ContentFit::Fill) {
        const double s = qMax(sx, sy);
        const QSizeF shown(frameSize.width() / s, frameSize.height() / s);
        const QPointF origin((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2);
        return {QRectF(origin, shown), QRectF(QPointF(0, 0), frameSize)};
    }
    const double s = qMin(sx, sy);
    const QSizeF drawn(imageSize.width() * s, imageSize.height() * s);
    const QPointF origin((frameSize.width() - drawn.width()) / 2, (frameSize.height() - drawn.height()) / 2);
    return {QRectF(QPointF(0, 0), imageSize), QRectF(origin, drawn)};
}

QImage circleCrop(const QImage &image, int maxSide)
{
    if (image.isNull())
        return {};
    // A maxSide of 0 or less sets no cap. The side never exceeds the image's shorter side, so
    // nothing is enlarged.
    const int side = qMax(1, qMin(qMin(image.width(), image.height()), maxSide > 0 ? maxSide : INT_MAX));
    const ImageFrame frame = frameImage(image.size(), QSizeF(side, side), ContentFit::Fill);
    QImage out = newBitmap(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // An antialiased disc first, then the image only where the disc is: a soft
    // edge and transparent corners.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(frame.target, image, frame.source);
    painter.end();
    return out;
}

QImage roundedCrop(const QImage &image, QSizeF frame, qreal radius)
{
    if (image.isNull() || frame.isEmpty() || radius <= 0)
        return image;
    const ImageFrame shown = frameImage(image.size(), frame, ContentFit::Fill);
    const QSize side = shown.source.size().toSize().expandedTo(QSize(1, 1));
    // The radius is in frame units but the mask is in image pixels: if 200 pixels fill a frame 100
    // wide, a radius of 10 becomes 20.
    const qreal scale = side.width() / frame.width();
    QImage out = newBitmap(side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(continuousRectPath(QRectF(QPointF(0, 0), QSizeF(side)), radius * scale));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(side)), image, shown.source);
    painter.end();
    return out;
}

} // namespace brelic
