/*
 * Turns an event into the words QML reads: a name for its kind and the text for the snackbar.
 */
#include "UI/Screens/Viewer/CarouselEvent.h"

namespace brelic::ui {

QString CarouselEvent::kindName() const
{
    switch (kind) {
    case Kind::none:
        return {};
    case Kind::saved:
        return QStringLiteral("saved");
    case Kind::shareReady:
        return QStringLiteral("shareReady");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::deleted:
        return QStringLiteral("deleted");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about an unhandled kind.
    return {};
}

QString CarouselEvent::snackText() const
{
    if (kind == Kind::saved)
        return text;
    // The fallback covers both a missing error and an error without a message.
    if (kind == Kind::failed)
        return (error ? error->message() : std::nullopt).value_or(QStringLiteral("That didn't work"));
    return {};
}

} // namespace brelic::ui
