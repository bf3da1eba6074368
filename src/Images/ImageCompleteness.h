#pragma once

#include <QByteArray>
#include <QString>

namespace brelic::imageprep {

// Whether the file holds all of its first image's pixel data. Qt's JPEG, GIF
// and BMP readers turn a cut-off file into a picture with its lower part
// grey or blank and report success; such a file must count as unreadable.
// Other formats fail in their own decoders and always pass here.
bool holdsWholeImage(const QString &path, const QByteArray &format);

} // namespace brelic::imageprep
