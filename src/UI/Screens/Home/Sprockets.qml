import QtQuick
import Brelic.Theme
import Brelic.Screens.Home

// Film perforations down both sides of a card; decoration only.
Canvas {
    id: root
    readonly property var dotRows: HomeTexts.sprocketRows(height)

    enabled: false
    renderStrategy: Canvas.Immediate
    onDotRowsChanged: requestPaint()
    onWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = Theme.withOpacity(Theme.ivory, 0.16)
        for (let i = 0; i < dotRows.length; ++i) {
            for (const x of [7, width - 7]) {
                ctx.beginPath()
                ctx.arc(x, dotRows[i], 2.5, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
    }
}
