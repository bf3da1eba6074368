#include "Images/ImageDecoder.h"

#include "Images/ImagePages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>

namespace brelic {

namespace {
bool isAllowedFormat(const QByteArray &format)
{
    // The installed plugins also read SVG, ICO, TGA and more; photos need none of them.
    static const QByteArrayList allowed = {"jpeg", "jpg", "png", "webp", "gif", "bmp", "tiff"};
    return allowed.contains(format.toLower());
}

// What Qt's JPEG reader decodes into before it scales the rest of the way:
// libjpeg scales by n/8 only, and Qt picks the smallest n that still reaches
// the target. Only a guess at its choice: a wrong one costs a mapping unused.
QSize jpegDecodeSize(QSize source, QSize target)
{
    if (target == source)
        return source;
    const double f = qMin(double(source.width()) / target.width(), double(source.height()) / target.height());
    const int n = qBound(1, int(std::ceil(8 / f)), 8);
    return QSize(int((qint64(source.width()) * n + 7) / 8), int((qint64(source.height()) * n + 7) / 8));
}
} // namespace

QSize ImageDecoder::scaledSizeFor(QSize source, int maxPixelSize)
{
    const int longer = qMax(source.width(), source.height());
    if (maxPixelSize <= 0 || longer <= maxPixelSize)
        return source;
    const double f = double(maxPixelSize) / longer;
    return QSize(qMax(1, int(std::lround(source.width() * f))), qMax(1, int(std::lround(source.height() * f))));
}

DecodedImage ImageDecoder::decodeDevice(QIODevice *device, int maxPixelSize)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !isAllowedFormat(format))
        return {{}, QStringLiteral("unsupported image format")};
    const QSize source = reader.size(); // before read(): afterwards it may be unknown
    if (!source.isValid() || source.isEmpty())
        return {{}, QStringLiteral("unreadable image size")};
    if (qint64(source.width()) * source.height() > kMaxSourcePixels)
        return {{}, QStringLiteral("image too large")};
    const QSize target = scaledSizeFor(source, maxPixelSize);
    if (target != source)
        reader.setScaledSize(target);
    QImage image;
    // Qt's JPEG reader fills a bitmap it is given when the size and format are
    // what it would make itself: given one on pages of its own, the photo's
    // pixels never take a block of the heap (see ImagePages.h).
    const QByteArray lower = format.toLower();
    if (lower == "jpeg" || lower == "jpg")
        image = newBitmap(jpegDecodeSize(source, target), QImage::Format_RGB32);
    if (!reader.read(&image) || image.isNull())
        return {{}, reader.errorString()};
    // Formats the scene graph uploads without another conversion.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return {std::move(image), {}};
}

DecodedImage ImageDecoder::decode(const QByteArray &bytes, int maxPixelSize) const
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("unreadable data")};
    return decodeDevice(&buffer, maxPixelSize);
}

DecodedImage ImageDecoder::decodeFile(const QString &path, int maxPixelSize) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    return decodeDevice(&file, maxPixelSize);
}

} // namespace brelic
