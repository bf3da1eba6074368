/*
 * Decides access from the shape of the object key, asking the membership callback only for roll
 * keys; a key that matches no rule is refused.
 */
#include "AccessRules.h"

#include <QStringList>

namespace brelic::objectstore {

bool mayAccess(const QString &uid, const QString &key, Access access,
               const std::function<bool(const QString &gid)> &isMember)
{
    if (uid.isEmpty())
        return false;
    const QStringList segments = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() == 2 && segments[0] == QLatin1String("avatars")) {
        const QString &name = segments[1];
        if (name == uid + QStringLiteral(".jpg"))
            return true;
        // The size check rules out a name that is only the extension, with no account before it.
        return access == Access::Read && name.size() > 4 && name.endsWith(QLatin1String(".jpg"));
    }
    if (segments.size() >= 3 && segments[0] == QLatin1String("groups"))
        return isMember(segments[1]);
    return false;
}

} // namespace brelic::objectstore
