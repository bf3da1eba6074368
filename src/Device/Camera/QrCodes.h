#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelic::camera {

// The texts of every QR code in the picture, in reading order (top to
// bottom, then left to right); codes without text are left out.
QStringList readQrTexts(const QImage &image);

// The first text that is an invite (a link ending in a code, or a bare code),
// as its normalised six-character code.
std::optional<QString> firstInviteCode(const QStringList &texts);

} // namespace brelic::camera
