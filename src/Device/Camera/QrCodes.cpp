/*
 * Finds QR codes in a picture, puts their texts in reading order and picks the first one that
 * yields an invite code. A null picture, a decoder exception and a picture without codes look the
 * same to the caller: an empty list.
 */
#include "Device/Camera/QrCodes.h"

#include "Core/InviteCodes.h"

// text() gives UTF-8 with this set (ZXing 1.4).
#define ZX_USE_UTF8 1
#include <DecodeHints.h>
#include <ImageView.h>
#include <ReadBarcode.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace brelic::camera {

QStringList readQrTexts(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    struct Found {
        int top;
        int left;
        QString text;
    };
    std::vector<Found> found;
    try {
        // The view reads the grey image's bytes in place, one per pixel, so that image must
        // outlive the decoding; the row stride is passed because rows may be padded.
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                    int(grey.bytesPerLine()));
        const ZXing::Results results =
            ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        for (const ZXing::Result &result : results) {
            if (!result.isValid())
                continue;
            const QString text = QString::fromStdString(result.text());
            if (text.isEmpty())
                continue;
            const auto &corners = result.position();
            // A turned code's first corner need not be its topmost or leftmost, so the extremes
            // are taken.
            int top = corners[0].y;
            int left = corners[0].x;
            for (const auto &corner : corners) {
                top = std::min(top, corner.y);
                left = std::min(left, corner.x);
            }
            found.push_back({top, left, text});
        }
    } catch (const std::exception &) {
        return {};
    }
    // Codes side by side differ little in height: a row is anything within a
    // tenth of the picture.
    const int band = std::max(1, image.height() / 10);
    // In a picture 1920 high the band is 192: tops at 600 and 700 both fall in band 3 and sort by
    // left edge, while 800 falls in band 4 and comes after.
    std::stable_sort(found.begin(), found.end(), [band](const Found &a, const Found &b) {
        if (a.top / band != b.top / band)
            return a.top < b.top;
        return a.left < b.left;
    });
    QStringList texts;
    for (const Found &f : found)
        texts.append(f.text);
    return texts;
}

std::optional<QString> firstInviteCode(const QStringList &texts)
{
    for (const QString &text : texts)
        if (std::optional<QString> code = InviteCodes::fromLink(text))
            return code;
    return std::nullopt;
}

} // namespace brelic::camera
