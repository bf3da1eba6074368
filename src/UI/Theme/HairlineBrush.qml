import QtQuick
import Brelic.Theme

// Leading to trailing: clear, Gold at 0.55 in the middle, clear.
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: Theme.hairlineBrushStops[0].position; color: Theme.hairlineBrushStops[0].color }
    GradientStop { position: Theme.hairlineBrushStops[1].position; color: Theme.hairlineBrushStops[1].color }
    GradientStop { position: Theme.hairlineBrushStops[2].position; color: Theme.hairlineBrushStops[2].color }
}
