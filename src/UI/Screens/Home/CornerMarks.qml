import QtQuick
import Brelic.Theme

// Gold L-marks in the two top corners of a card; decoration only.
Canvas {
    id: root
    enabled: false
    renderStrategy: Canvas.Immediate
    onWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = Theme.gold
        ctx.lineWidth = 1.5
        const w = width
        ctx.beginPath()
        ctx.moveTo(22, 14); ctx.lineTo(40, 14)
        ctx.moveTo(22, 14); ctx.lineTo(22, 32)
        ctx.moveTo(w - 22, 14); ctx.lineTo(w - 40, 14)
        ctx.moveTo(w - 22, 14); ctx.lineTo(w - 22, 32)
        ctx.stroke()
    }
}
