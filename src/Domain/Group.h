#pragma once

#include "Domain/FieldEquality.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

namespace brelic {

// A roll.
struct Group {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> coverPhotoUrl;
    QString createdBy;
    qint64 createdAt = 0;
    qint64 memberCount = 0;
    qint64 photoCount = 0;
    qint64 lastActivityAt = 0;
    QString inviteCode; // empty when invites are off
    std::optional<qint64> inviteExpiresAt; // absent: never expires
    QList<QString> recentMemberPhotos;

    // Whether the invite code can be used at nowMillis: a non-blank code not yet expired.
    bool isInviteActive(qint64 nowMillis) const;
    // The same, by the device clock.
    bool isInviteActive() const;

    auto fields() const
    {
        return std::tie(id, name, description, coverPhotoUrl, createdBy, createdAt, memberCount, photoCount,
                        lastActivityAt, inviteCode, inviteExpiresAt, recentMemberPhotos);
    }

    BRELIC_VALUE_EQUALITY(Group)
};

// What an invite code shows before joining.
struct GroupPreview {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> coverPhotoUrl;
    qint64 memberCount = 0;
    qint64 photoCount = 0;
    bool alreadyMember = false;

    auto fields() const
    {
        return std::tie(id, name, description, coverPhotoUrl, memberCount, photoCount, alreadyMember);
    }

    BRELIC_VALUE_EQUALITY(GroupPreview)
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::Group)
Q_DECLARE_METATYPE(brelic::GroupPreview)
