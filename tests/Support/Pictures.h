#pragma once

// Pictures that tests write and upload: real images, painted here so every
// test paints them the same way.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtGlobal>

namespace brelic::testing {

// One colour all over.
inline QImage plainPicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A plain ground with a white top-left quarter, so a picture turned or
// mirrored on the way is told apart from the one sent.
inline QImage markedPicture(QSize size, QColor ground)
{
    QImage image = plainPicture(size, ground);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::white);
    return image;
}

// A picture with some structure, so every encoder has something to keep: a
// lighter disc in the middle of a plain ground.
inline QImage discPicture(QSize size, QColor ground)
{
    QImage image = plainPicture(size, ground);
    QPainter painter(&image);
    painter.setBrush(ground.lighter(160));
    painter.drawEllipse(QRect(QPoint(0, 0), size / 2).translated(size.width() / 4, size.height() / 4));
    return image;
}

// The picture's bytes as a file of `format` would hold them.
inline QByteArray encoded(const QImage &image, const char *format = "JPEG", int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The picture written to `path`, its folder made first. A picture that cannot
// be written is a broken fixture, not a finding: it stops the run.
inline QUrl writePicture(const QImage &image, const QString &path, const char *format = "JPEG", int quality = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format, quality))
        qFatal("could not write the picture %s", qPrintable(path));
    return QUrl::fromLocalFile(path);
}

} // namespace brelic::testing
