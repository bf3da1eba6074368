/*
 * Turns an optional error into a string the screen can show directly.
 */
#include "UI/Screens/Common/CommandStatus.h"

namespace brelic::ui {

QString CommandStatus::text(const std::optional<AppError> &error, const QString &fallback)
{
    return error ? error->message().value_or(fallback) : QString();
}

} // namespace brelic::ui
