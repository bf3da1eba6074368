/*
 * Describes one person's place in a roll as a plain value.
 */
#pragma once

#include "Domain/Enums.h"
#include "Domain/FieldEquality.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

namespace brelic {

// One member of a roll.
struct Member {
    QString uid;
    QString name;
    std::optional<QString> photoUrl;
    MemberRole role = MemberRole::member;
    qint64 joinedAt = 0;
    qint64 photoCount = 0;

    // Equality and hashing see only what is listed here, so a new field must be added too.
    auto fields() const { return std::tie(uid, name, photoUrl, role, joinedAt, photoCount); }

    BRELIC_VALUE_EQUALITY(Member)
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::Member)
