/*
 * Works out the review's error text and caption counter from the stored fields at each read, so a
 * 125-character caption reads "15 left".
 */
#include "UI/Screens/Camera/ReviewUiState.h"

#include "Core/Text.h"
#include "UI/Screens/Common/CommandStatus.h"

#include <cmath>

namespace brelic::ui {

QString ReviewUiState::errorMessage() const
{
    return CommandStatus::text(error, QStringLiteral("Couldn't queue that photo"));
}

int ReviewUiState::charactersLeft() const
{
    return kCaptionLimit - int(text::graphemeLength(caption));
}

QString ReviewUiState::counterText() const
{
    return QString::number(charactersLeft()) + QStringLiteral(" left");
}

} // namespace brelic::ui
