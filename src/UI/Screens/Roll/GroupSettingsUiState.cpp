/*
 * Hands the state's group values and error to the settingsText functions, so the wording stays in
 * one place; without a roll they get an empty name and 0.
 */
#include "UI/Screens/Roll/GroupSettingsUiState.h"

#include "UI/Screens/Roll/GroupSettingsTexts.h"

namespace brelic::ui {

QString GroupSettingsUiState::errorMessage() const
{
    return settingsText::errorMessage(error);
}

QString GroupSettingsUiState::membersSubtitle() const
{
    return settingsText::membersSubtitle(memberCount());
}

QString GroupSettingsUiState::deleteTitle() const
{
    return settingsText::deleteTitle(groupName());
}

QString GroupSettingsUiState::deleteMessage() const
{
    return settingsText::deleteMessage(memberCount());
}

} // namespace brelic::ui
