/*
 * Decides when the sign-in form can be sent and which error text it shows.
 */
#include "UI/Screens/Account/AuthUiState.h"

#include "Core/Text.h"
#include "UI/Screens/Common/CommandStatus.h"

namespace brelic::ui {

bool AuthUiState::canSubmit() const
{
    if (isSubmitting)
        return false;
    if (!email.contains(u'@'))
        return false;
    // Six graphemes are the shortest password that passes.
    if (text::graphemeLength(password) <= 5)
        return false;
    if (mode == AuthMode::signIn)
        return true;
    return !text::trimSpaces(name).isEmpty();
}

QString AuthUiState::errorText() const
{
    return CommandStatus::text(error, QStringLiteral("Something went wrong"));
}

} // namespace brelic::ui
