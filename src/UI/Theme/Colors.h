#pragma once

#include <QColor>
#include <QGradientStops>
#include <QList>

namespace brelic::ui {

// The one palette of the app. Opaque tokens are whole sRGB components over 255;
// translucent ones are derived from their base so a change of the base carries over.
namespace Colors {

inline constexpr QColor Ink{11, 10, 8};
inline constexpr QColor Surface{20, 18, 16};
inline constexpr QColor Raised{28, 25, 22};
inline constexpr QColor Gold{212, 175, 55};
inline constexpr QColor GoldLight{229, 193, 88};
inline constexpr QColor GoldDeep{168, 132, 42};
inline constexpr QColor OnGold{20, 17, 10};
inline constexpr QColor Ivory{243, 237, 224};
inline constexpr QColor IvoryMuted{185, 176, 160};
inline constexpr QColor Muted{142, 133, 120};
inline constexpr QColor ErrorColor{255, 180, 171};
inline constexpr QColor ErrorContainer{147, 0, 10};
inline constexpr QColor OnErrorContainer{255, 218, 214};
inline constexpr QColor Black{0, 0, 0};
inline constexpr QColor Clear{0, 0, 0, 0};

// `base` with its opacity multiplied by `factor`.
QColor withOpacity(const QColor &base, qreal factor);

QColor photoScrimTop();
QColor photoScrimBottom();
QColor outline();
QColor outlineVariant();

} // namespace Colors

// A linear gradient as explicit stops; `vertical` runs top to bottom,
// otherwise leading to trailing.
struct Brush {
    bool vertical = true;
    QGradientStops stops;
};

const Brush &goldBrush();
const Brush &hairlineBrush();

} // namespace brelic::ui
