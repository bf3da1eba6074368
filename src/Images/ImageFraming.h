#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace brelic {

enum class ContentFit { Fit, Fill };

// Where an image goes in a frame: sized by its own aspect ratio, centred, and
// cropped to the frame. source is the part of the image shown, target where it
// is drawn (inside the frame, so nothing needs clipping afterwards).
struct ImageFrame {
    QRectF source;
    QRectF target;
};

ImageFrame frameImage(QSizeF imageSize, QSizeF frameSize, ContentFit fit);

// The image filled into a square and cut to the inscribed circle (antialiased
// edge, transparent corners), at most maxSide pixels wide.
QImage circleCrop(const QImage &image, int maxSide);

// A rounded rectangle with continuous (curvature-smoothed) corners. A radius
// below 0 means a capsule (half the shorter side). Corners are smoothed as far
// as the sides leave room, so a capsule ends in plain half circles.
QPainterPath continuousRectPath(const QRectF &rect, qreal radius);

// The part of the image that fills a frame (as frameImage's Fill shows it), at
// the image's own resolution, with the frame's continuous corners of `radius`
// (in frame units) cut out: antialiased edge, transparent corners. The image
// as it is for an empty frame or no radius.
QImage roundedCrop(const QImage &image, QSizeF frame, qreal radius);

} // namespace brelic
