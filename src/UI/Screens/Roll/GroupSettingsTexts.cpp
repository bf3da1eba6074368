/*
 * Builds the wording of the roll settings from plain values and holds the rule for an acceptable
 * roll name, keeping no state of its own.
 */
#include "UI/Screens/Roll/GroupSettingsTexts.h"

#include "Core/Text.h"
#include "UI/Screens/Common/CommandStatus.h"

namespace brelic::ui::settingsText {

QString membersSubtitle(qint64 memberCount)
{
    return QString::number(memberCount) + QStringLiteral(" in this roll");
}

QString deleteTitle(const QString &groupName)
{
    return QStringLiteral("Delete \"") + groupName + QStringLiteral("\"?");
}

QString deleteMessage(qint64 memberCount)
{
    return QStringLiteral("Every photo in this roll is permanently deleted for all ") + QString::number(memberCount)
           + QStringLiteral(" members. This cannot be undone.");
}

// CommandStatus::text chooses between the error's sentence and this fallback.
QString errorMessage(const std::optional<AppError> &error)
{
    return CommandStatus::text(error, QStringLiteral("Something went wrong"));
}

// Only tests the name; nothing is trimmed.
bool canSaveName(const QString &name)
{
    return !text::isBlank(name);
}

} // namespace brelic::ui::settingsText
