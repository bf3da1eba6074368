#pragma once

#include <QColor>
#include <QStringView>

#include <array>

namespace brelic {

// The hash Java gives a string: h = 31 * h + unit over the UTF-16 code units,
// wrapping in 32 bits. The avatar colour depends on it, so every device picks
// the same colour for the same seed.
qint32 javaHashCode(QStringView text);

// Index into the avatar palette for a seed: |hash| mod 8, with the magnitude
// taken as an unsigned number so the smallest hash does not overflow.
int avatarColorIndex(QStringView seed);

const std::array<QColor, 8> &avatarPalette();
QColor avatarColor(QStringView seed);

} // namespace brelic
