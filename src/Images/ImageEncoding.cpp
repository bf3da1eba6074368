#include "Images/ImageEncoding.h"

#include "Core/AppError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

#include <cstring>

namespace brelic::imageprep {

namespace {

[[noreturn]] void throwEncodeFailure()
{
    throw AppErrorException(AppError::unknown(QStringLiteral("Could not encode image")));
}

} // namespace

QImage strippedCopy(const QImage &bitmap)
{
    if (bitmap.isNull())
        return {};
    QImage source = bitmap;
    const QColorSpace srgb(QColorSpace::SRgb);
    // The output carries no profile, so its pixels must already be sRGB.
    if (source.colorSpace().isValid() && source.colorSpace() != srgb) {
        source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        source.convertToColorSpace(srgb);
    }

    // A fresh image: QImageWriter would otherwise write the source's text
    // keys back as JPEG comments and its colour space as an ICC profile.
    QImage out(source.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int width = source.width();
    if (source.hasAlphaChannel()) {
        // Transparent areas over white, as on a light page; premultiplied
        // pixels make "over white" one addition per channel.
        const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (premultiplied.isNull())
            return {};
        for (int y = 0; y < out.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb p = in[x];
                const int cover = 255 - qAlpha(p);
                dst[x] = qRgb(qRed(p) + cover, qGreen(p) + cover, qBlue(p) + cover);
            }
        }
    } else {
        const QImage rgb = source.format() == QImage::Format_RGB32 ? source
                                                                   : source.convertToFormat(QImage::Format_RGB32);
        if (rgb.isNull())
            return {};
        for (int y = 0; y < out.height(); ++y)
            std::memcpy(out.scanLine(y), rgb.constScanLine(y), size_t(width) * sizeof(QRgb));
    }
    return out;
}

ProcessedImage encodeJpeg(const QImage &bitmap, int quality)
{
    const QImage clean = strippedCopy(bitmap);
    if (clean.isNull())
        throwEncodeFailure();

    ProcessedImage result;
    QBuffer buffer(&result.bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throwEncodeFailure();
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(clean) || result.bytes.isEmpty())
        throwEncodeFailure();
    buffer.close();
    result.width = clean.width();
    result.height = clean.height();
    return result;
}

} // namespace brelic::imageprep
