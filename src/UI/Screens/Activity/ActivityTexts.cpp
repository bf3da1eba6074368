/*
 * Turns a feed entry into its English sentence and a timestamp into a relative time. Each result
 * is worked out afresh from the arguments, and the time also from the device clock.
 */
#include "UI/Screens/Activity/ActivityTexts.h"

#include "Core/Clock.h"
#include "Core/TimeFormat.h"

namespace brelic::ui {

QString describeActivity(const ActivityEvent &e)
{
    switch (e.type) {
    case ActivityType::photosAdded:
        // Only a count of two or more is spelled out: 3 gives "added 3 photos to", while 1 or 0
        // falls through to "added a photo to".
        if (e.photoCount >= 2)
            return e.actorName + QStringLiteral(" added ") + QString::number(e.photoCount) + QStringLiteral(" photos")
                   + QStringLiteral(" to ") + e.groupName;
        return e.actorName + QStringLiteral(" added a photo to ") + e.groupName;
    case ActivityType::memberJoined:
        return e.actorName + QStringLiteral(" joined ") + e.groupName;
    case ActivityType::memberLeft:
        return e.actorName + QStringLiteral(" left ") + e.groupName;
    case ActivityType::reaction:
        return e.actorName + QStringLiteral(" reacted ") + e.reactionKey.value_or(QString())
               + QStringLiteral(" to your photo");
    case ActivityType::groupCreated:
        return e.actorName + QStringLiteral(" created ") + e.groupName;
    // Leaves the switch for the neutral sentence below it, so an entry of an unrecognised type
    // still gets a text.
    case ActivityType::unknown:
        break;
    }
    return e.actorName + QStringLiteral(" did something in ") + e.groupName;
}

QString ActivityTexts::relativeTime(qint64 createdAt) const
{
    return TimeFormat::relative(createdAt, deviceNowMillis());
}

} // namespace brelic::ui
