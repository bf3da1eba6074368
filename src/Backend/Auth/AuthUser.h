#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brelic::auth {

// Provider ids as the hosted service names them.
inline const QString kPasswordProviderId = QStringLiteral("password");
inline const QString kGoogleProviderId = QStringLiteral("google.com");

// A signed-in account as the authentication client reports it.
struct AuthUser {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> photoUrl;    // absolute URL text
    bool isAnonymous = false;
    qint64 creationTimeMillis = 0;      // from the account's metadata
    QStringList providers;              // kPasswordProviderId, kGoogleProviderId; empty for a guest

    bool operator==(const AuthUser &) const = default;
};

} // namespace brelic::auth
