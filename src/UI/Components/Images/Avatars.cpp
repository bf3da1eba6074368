#include "UI/Components/Images/Avatars.h"

#include "Core/Text.h"
#include "Domain/User.h"
#include "UI/Components/Images/AvatarColors.h"

namespace brelic::ui {

QColor Avatars::color(const QString &seed) const
{
    return avatarColor(seed);
}

QString Avatars::initials(const QString &name) const
{
    return User::initials(name);
}

bool Avatars::hasPhoto(const QString &photoUrl) const
{
    return !text::trimSpaces(photoUrl).isEmpty();
}

QUrl Avatars::address(const QString &text) const
{
    // Strict: a text with spaces, line breaks or other characters an address
    // cannot hold names no address at all.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace brelic::ui
