/*
 * Holds one feed entry as a plain value whose members can be read together as a tuple.
 */
#pragma once

#include "Domain/Enums.h"
#include "Domain/FieldEquality.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

namespace brelic {

// One entry of the activity feed.
struct ActivityEvent {
    QString id;
    QString groupId;
    QString groupName;
    ActivityType type = ActivityType::unknown;
    QString actorId;
    QString actorName;
    std::optional<QString> actorPhotoUrl;
    qint64 createdAt = 0;
    qint64 photoCount = 0;
    std::optional<QString> previewPhotoUrl;
    std::optional<QString> reactionKey;

    // The tuple refers to the members instead of copying them, so it must not outlive the event.
    auto fields() const
    {
        return std::tie(id, groupId, groupName, type, actorId, actorName, actorPhotoUrl, createdAt, photoCount,
                        previewPhotoUrl, reactionKey);
    }

    BRELIC_VALUE_EQUALITY(ActivityEvent)
};

} // namespace brelic

// Has to stand outside the namespace.
Q_DECLARE_METATYPE(brelic::ActivityEvent)
