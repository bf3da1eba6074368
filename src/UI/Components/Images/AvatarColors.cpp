/*
 * Turns a seed text into one of eight fixed colours by hashing it and reducing the hash to a
 * palette index, so equal seeds get equal colours.
 */
#include "UI/Components/Images/AvatarColors.h"

namespace brelic {

qint32 javaHashCode(QStringView text)
{
    quint32 h = 0; // unsigned arithmetic wraps without undefined behaviour
    for (const QChar unit : text)
        h = h * 31u + unit.unicode();
    return qint32(h);
}

int avatarColorIndex(QStringView seed)
{
    const qint32 h = javaHashCode(seed);
    // Negating as unsigned is defined even for -2147483648, which becomes 2147483648 and gives
    // index 0; a hash of -3 gives index 3.
    const quint32 magnitude = h < 0 ? 0u - quint32(h) : quint32(h);
    return int(magnitude % 8u);
}

const std::array<QColor, 8> &avatarPalette()
{
    static const std::array<QColor, 8> palette = {
        QColor(242, 194, 123), QColor(232, 180, 201), QColor(154, 198, 232), QColor(111, 143, 106),
        QColor(207, 215, 226), QColor(232, 168, 124), QColor(184, 166, 217), QColor(143, 191, 180),
    };
    return palette;
}

QColor avatarColor(QStringView seed)
{
    return avatarPalette()[size_t(avatarColorIndex(seed))];
}

} // namespace brelic
