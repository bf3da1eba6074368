/*
 * Builds the viewfinder's display texts from the state's fields alone, so equal states give equal
 * texts.
 */
#include "UI/Screens/Camera/CameraUiState.h"

namespace brelic::ui {

QString CameraUiState::zoomText() const
{
    // One decimal followed by the multiplication sign: a ratio of 2.04 reads "2.0×".
    return QString::asprintf("%.1f", double(zoomRatio)) + QChar(0x00D7);
}

QString CameraUiState::flashSymbol() const
{
    switch (flashMode) {
    case camera::FlashMode::on:
        return QStringLiteral("bolt.fill");
    case camera::FlashMode::automatic:
        return QStringLiteral("bolt.badge.automatic");
    case camera::FlashMode::off:
        // Shares the return after the switch, which thus also gives the function a result for a
        // value outside the enum.
        break;
    }
    return QStringLiteral("bolt.slash");
}

QString CameraUiState::gridLabel() const
{
    return showGrid ? QStringLiteral("Hide grid") : QStringLiteral("Show grid");
}

QString CameraUiState::timerText() const
{
    return timerSeconds == 0 ? QString() : QString::number(timerSeconds) + QLatin1Char('s');
}

} // namespace brelic::ui
