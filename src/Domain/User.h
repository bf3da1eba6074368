#pragma once

#include "Domain/FieldEquality.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

namespace brelic {

// A person's profile.
struct User {
    QString uid;
    QString name;
    QString email;
    std::optional<QString> photoUrl;
    qint64 createdAt = 0;
    bool isAnonymous = false;

    // Avatar letters: the first characters of the first two words, upper-cased; "?" when none.
    static QString initials(const QString &name);

    auto fields() const { return std::tie(uid, name, email, photoUrl, createdAt, isAnonymous); }

    BRELIC_VALUE_EQUALITY(User)
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::User)
