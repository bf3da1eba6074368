#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelic::imageprep {

class ImageSource;

// EXIF DateTimeOriginal, else TIFF DateTime, read in the device's time zone.
// Never throws: any problem gives no capture time.
std::optional<qint64> readCaptureTime(const ImageSource &source);

// Parses an EXIF date ("yyyy:MM:dd HH:mm:ss") as wall-clock time in zone.
// Absent when malformed or not after 2000-01-01T00:00:00Z.
std::optional<qint64> parseCaptureTime(const QString &raw, const QTimeZone &zone);

} // namespace brelic::imageprep
