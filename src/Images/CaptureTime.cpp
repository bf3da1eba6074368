#include "Images/CaptureTime.h"

#include "Images/ImageSource.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace brelic::imageprep {

namespace {

// 2000-01-01T00:00:00Z: dates up to here are unset camera clocks.
constexpr qint64 earliestCaptureMs = 946'684'800'000;

// The entry's text if it is present and stored as text.
std::optional<std::string> asciiEntry(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->typeId() != Exiv2::asciiString)
        return std::nullopt;
    return it->toString();
}

std::optional<qint64> fromExif(const Exiv2::ExifData &exif)
{
    // A malformed original date is not replaced by the file's own date.
    std::optional<std::string> raw = asciiEntry(exif, "Exif.Photo.DateTimeOriginal");
    if (!raw)
        raw = asciiEntry(exif, "Exif.Image.DateTime");
    if (!raw)
        return std::nullopt;
    return parseCaptureTime(QString::fromStdString(*raw), QTimeZone::systemTimeZone());
}

} // namespace

std::optional<qint64> parseCaptureTime(const QString &raw, const QTimeZone &zone)
{
    static const QRegularExpression layout(
        QStringLiteral("^(\\d{4}):(\\d{2}):(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = layout.match(raw);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QDateTime asUtc(date, time, QTimeZone::utc());
    qint64 ms = 0;
    const QDateTime local(date, time, zone);
    if (local.isValid() && local.date() == date && local.time() == time) {
        ms = local.toMSecsSinceEpoch();
    } else {
        // A wall time skipped by a clock change: the camera had not moved its
        // clock yet, so read it with the offset in force a day earlier.
        const int offsetBefore = zone.offsetFromUtc(asUtc.addDays(-1));
        ms = asUtc.toMSecsSinceEpoch() - qint64(offsetBefore) * 1000;
    }
    if (ms <= earliestCaptureMs)
        return std::nullopt;
    return ms;
}

std::optional<qint64> readCaptureTime(const ImageSource &source)
{
    try {
        Exiv2::ExifData exif;
        if (source.decoder() == ImageSource::Decoder::Heif) {
            const std::optional<QByteArray> block = source.heifExif();
            if (!block)
                return std::nullopt;
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(block->constData()),
                                      uint32_t(block->size()));
        } else {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(source.path()).toStdString());
            if (!image.get())
                return std::nullopt;
            image->readMetadata();
            exif = image->exifData();
        }
        return fromExif(exif);
    } catch (const Exiv2::AnyError &) {
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace brelic::imageprep
