/*
 * Derives the create form's error text, submit rule and length hints from its current fields.
 */
#include "UI/Screens/Rolls/CreateGroupUiState.h"

#include "Core/Text.h"
#include "UI/Screens/Common/CommandStatus.h"

namespace brelic::ui {

QString CreateGroupUiState::errorMessage() const
{
    return CommandStatus::text(error, QStringLiteral("Couldn't create the roll"));
}

bool CreateGroupUiState::canSubmit() const
{
    return !isCreating && !text::isBlank(name);
}

QString CreateGroupUiState::nameSupportingText() const
{
    // Lengths count graphemes, so an emoji made of several code units uses one place. The hint
    // stays empty while more than kCounterFrom remain.
    const qsizetype left = kMaxName - text::graphemeLength(name);
    if (left > kCounterFrom)
        return {};
    return QStringLiteral("%1 left").arg(left);
}

QString CreateGroupUiState::descriptionCounter() const
{
    return QStringLiteral("%1/%2").arg(text::graphemeLength(description)).arg(kMaxDescription);
}

} // namespace brelic::ui
