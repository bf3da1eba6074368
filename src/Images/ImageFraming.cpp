#include "Images/ImageFraming.h"

#include <QPainter>

namespace brelic {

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
    const int side = qMax(1, qMin(qMin(image.width(), image.height()), maxSide > 0 ? maxSide : INT_MAX));
    const ImageFrame frame = frameImage(image.size(), QSizeF(side, side), ContentFit::Fill);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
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

} // namespace brelic
