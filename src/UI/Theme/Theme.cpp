/*
 * Serves the colours, gradient stops and easing curves by reading the constants and functions of
 * Colors and the shared brushes on each call, so the object holds no state of its own. Brushes are
 * unpacked into lists of maps, since QML can walk those without knowing the Brush type.
 * Constructing the object also makes sure the fonts are loaded.
 */
#include "UI/Theme/Theme.h"

#include "UI/Theme/Colors.h"
#include "UI/Theme/Fonts.h"

#include <QVariantMap>

namespace brelic::ui {

namespace {
// Keeps the order of brush.stops, so a brush without stops gives an empty list. The keys
// "position" and "color" are what QML reads and must stay as spelled.
QVariantList stopsOf(const Brush &brush)
{
    QVariantList out;
    for (const auto &stop : brush.stops)
        out.append(QVariantMap{{QStringLiteral("position"), stop.first}, {QStringLiteral("color"), stop.second}});
    return out;
}
} // namespace

Theme::Theme(QObject *parent) : QObject(parent) { Fonts::ensureLoaded(); }

QColor Theme::ink() const { return Colors::Ink; }
QColor Theme::surface() const { return Colors::Surface; }
QColor Theme::raised() const { return Colors::Raised; }
QColor Theme::gold() const { return Colors::Gold; }
QColor Theme::goldLight() const { return Colors::GoldLight; }
QColor Theme::goldDeep() const { return Colors::GoldDeep; }
QColor Theme::onGold() const { return Colors::OnGold; }
QColor Theme::ivory() const { return Colors::Ivory; }
QColor Theme::ivoryMuted() const { return Colors::IvoryMuted; }
QColor Theme::muted() const { return Colors::Muted; }
QColor Theme::errorColor() const { return Colors::ErrorColor; }
QColor Theme::errorContainer() const { return Colors::ErrorContainer; }
QColor Theme::onErrorContainer() const { return Colors::OnErrorContainer; }
QColor Theme::photoScrimTop() const { return Colors::photoScrimTop(); }
QColor Theme::photoScrimBottom() const { return Colors::photoScrimBottom(); }
QColor Theme::outline() const { return Colors::outline(); }
QColor Theme::outlineVariant() const { return Colors::outlineVariant(); }
QColor Theme::clear() const { return Colors::Clear; }
QVariantList Theme::goldBrushStops() const { return stopsOf(goldBrush()); }
QVariantList Theme::hairlineBrushStops() const { return stopsOf(hairlineBrush()); }
// Two control points, (0.2, 0.8) and (0.2, 1.0), then the end point (1, 1) that a BezierSpline
// must finish on.
QVariantList Theme::designCurve() const { return {0.2, 0.8, 0.2, 1.0, 1.0, 1.0}; }
// The platform's ease-out: cubic (0, 0, 0.58, 1).
QVariantList Theme::easeOutCurve() const { return {0.0, 0.0, 0.58, 1.0, 1.0, 1.0}; }

QColor Theme::withOpacity(const QColor &color, qreal factor) const { return Colors::withOpacity(color, factor); }

} // namespace brelic::ui
