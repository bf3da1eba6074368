#pragma once

#include <QImage>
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

} // namespace brelic
