#pragma once

#include "Core/AppError.h"

#include <QString>

#include <optional>

// The texts of the roll settings that follow a rule; the screen reads them
// through the view model's state.
namespace brelic::ui::settingsText {

// "3 in this roll".
QString membersSubtitle(qint64 memberCount);
// Delete "Ski Trip"? (the quotes are straight ones).
QString deleteTitle(const QString &groupName);
// The same words for one member as for many.
QString deleteMessage(qint64 memberCount);
// The error's own sentence, or the screen's fallback when it has none.
QString errorMessage(const std::optional<AppError> &error);
// A roll name counts once it has something besides spaces and tabs.
bool canSaveName(const QString &name);

} // namespace brelic::ui::settingsText
