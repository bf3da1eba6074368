import QtQuick
import Brelic.Theme

// Top to bottom: GoldLight at 0, Gold at 0.55, GoldDeep at 1.
Gradient {
    orientation: Gradient.Vertical
    GradientStop { position: Theme.goldBrushStops[0].position; color: Theme.goldBrushStops[0].color }
    GradientStop { position: Theme.goldBrushStops[1].position; color: Theme.goldBrushStops[1].color }
    GradientStop { position: Theme.goldBrushStops[2].position; color: Theme.goldBrushStops[2].color }
}
