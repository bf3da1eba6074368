/*
 * Builds the profile tab's texts from the snapshot, each with a fallback for absent data.
 */
#include "UI/Screens/Profile/ProfileUiState.h"

#include "Core/TimeFormat.h"
#include "UI/Screens/Common/CommandStatus.h"

#include <QDateTime>

namespace brelic::ui {

QString ProfileUiState::photoLinkText() const
{
    return photoUrl().isEmpty() ? QStringLiteral("Add a photo") : QStringLiteral("Change photo");
}

QString ProfileUiState::memberSinceText() const
{
    // A creation time of 0 or below counts as unknown, so no date near 1970 is shown.
    if (!user || user->createdAt < 1)
        return {};
    return QStringLiteral("On Brelic since ")
           + TimeFormat::absoluteDate(user->createdAt, QDateTime::currentMSecsSinceEpoch());
}

QString ProfileUiState::errorMessage() const
{
    return CommandStatus::text(error, QStringLiteral("Something went wrong"));
}

} // namespace brelic::ui
