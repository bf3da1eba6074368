#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brelic::camera {

// Writes one captured photo into `folder` (made with its parents first) as
// "capture_<ms>.jpg", atomically. The milliseconds are `nowMs`, moved on past
// any name this process already gave or a file already holds, so two photos
// of the same millisecond never share a file. The file's path, or the error.
struct CaptureWrite {
    QString path;
    std::optional<QString> error;
};
CaptureWrite writeCapture(const QString &folder, const QByteArray &data, qint64 nowMs);

} // namespace brelic::camera
