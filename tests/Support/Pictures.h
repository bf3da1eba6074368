#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>

namespace brelic::testing {

// A picture with some structure, so every encoder has something to keep: a
// lighter disc in the middle of a plain ground.
inline QImage discPicture(QSize size, QColor ground)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setBrush(ground.lighter(160));
    painter.drawEllipse(QRect(QPoint(0, 0), size / 2).translated(size.width() / 4, size.height() / 4));
    return image;
}

} // namespace brelic::testing
