#include "Images/ImageDecoder.h"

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
    QImage image = reader.read();
    if (image.isNull())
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
