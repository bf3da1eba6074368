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

    auto fields() const
    {
        return std::tie(id, groupId, groupName, type, actorId, actorName, actorPhotoUrl, createdAt, photoCount,
                        previewPhotoUrl, reactionKey);
    }

    BRELIC_VALUE_EQUALITY(ActivityEvent)

    // Field by field: GCC 12 takes the optional fields of the temporary in
    // std::swap for uninitialized once a list move (std::rotate) is inlined.
    friend void swap(ActivityEvent &a, ActivityEvent &b) noexcept
    {
        a.id.swap(b.id);
        a.groupId.swap(b.groupId);
        a.groupName.swap(b.groupName);
        std::swap(a.type, b.type);
        a.actorId.swap(b.actorId);
        a.actorName.swap(b.actorName);
        a.actorPhotoUrl.swap(b.actorPhotoUrl);
        std::swap(a.createdAt, b.createdAt);
        std::swap(a.photoCount, b.photoCount);
        a.previewPhotoUrl.swap(b.previewPhotoUrl);
        a.reactionKey.swap(b.reactionKey);
    }
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::ActivityEvent)
