/*
 * Computes the palette's translucent colours and the two shared gradients from the opaque tokens,
 * each built on first use and returned from a static afterwards.
 */
#include "UI/Theme/Colors.h"

namespace brelic::ui {

// Scales the existing alpha instead of replacing it: opaque Gold at 0.45 gets alpha 0.45, and a
// base at 0.5 would get 0.225.
QColor Colors::withOpacity(const QColor &base, qreal factor)
{
    QColor c = base;
    c.setAlphaF(float(base.alphaF() * factor));
    return c;
}

// Function-local statics give the once-only, thread-safe first use the palette needs.
QColor Colors::photoScrimTop()
{
    static const QColor c = withOpacity(Black, 0.6);
    return c;
}

QColor Colors::photoScrimBottom()
{
    static const QColor c = withOpacity(Black, 0.8);
    return c;
}

QColor Colors::outline()
{
    static const QColor c = withOpacity(Gold, 0.45);
    return c;
}

QColor Colors::outlineVariant()
{
    static const QColor c = withOpacity(Ivory, 0.12);
    return c;
}

const Brush &goldBrush()
{
    static const Brush b{true, {{0.0, Colors::GoldLight}, {0.55, Colors::Gold}, {1.0, Colors::GoldDeep}}};
    return b;
}

const Brush &hairlineBrush()
{
    // Runs leading to trailing, transparent at both ends and strongest in the middle.
    static const Brush b{false,
                         {{0.0, Colors::Clear},
                          {0.5, Colors::withOpacity(Colors::Gold, 0.55)},
                          {1.0, Colors::Clear}}};
    return b;
}

} // namespace brelic::ui
