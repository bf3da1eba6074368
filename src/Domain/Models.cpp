/*
 * Implements the computed parts of the domain's value types, from initials and invite expiry to
 * reaction totals.
 */
#include "Domain/Group.h"
#include "Domain/Photo.h"
#include "Domain/User.h"

#include "Core/Clock.h"
#include "Core/Text.h"

#include <limits>

namespace brelic {

// Takes the first grapheme of at most two words: "anna maria lee" gives "AM", and a name without
// words gives "?".
QString User::initials(const QString &name)
{
    const QStringList words = text::trimSpaces(name).split(u' ', Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        result += text::upper(text::firstGrapheme(words.at(i)));
    return result.isEmpty() ? QStringLiteral("?") : result;
}

bool Group::isInviteActive(qint64 nowMillis) const
{
    if (text::isBlank(inviteCode))
        return false;
    if (!inviteExpiresAt)
        return true;
    // The expiry moment itself is already too late: with expiry 1000, 999 is active and 1000 is
    // not.
    return nowMillis < *inviteExpiresAt;
}

bool Group::isInviteActive() const
{
    return isInviteActive(deviceNowMillis());
}

qint64 Photo::totalReactions() const
{
    qint64 total = 0;
    for (qint64 count : reactionCounts) {
        // On overflow total holds the wrapped sum, so the limit is chosen by the sign of count.
        if (__builtin_add_overflow(total, count, &total))
            return count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return total;
}

const std::shared_ptr<const Photo> &SharedPhoto::empty()
{
    static const auto photo = std::make_shared<const Photo>();
    return photo;
}

QList<Photo> photosOf(const PhotoList &photos)
{
    QList<Photo> out;
    out.reserve(photos.size());
    for (const SharedPhoto &photo : photos)
        out.append(*photo);
    return out;
}

} // namespace brelic
