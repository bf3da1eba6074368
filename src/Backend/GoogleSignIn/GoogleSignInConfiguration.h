#pragma once

#include <QString>
#include <optional>

namespace brelic::google {

// What the Google sign-in client is configured with before each presentation.
class GoogleSignInConfiguration {
public:
    // The hosted-services configuration file that carries the client ID.
    static inline const QString kConfigFileName = QStringLiteral("GoogleService-Info.plist");
    static inline const QString kClientIdKey = QStringLiteral("CLIENT_ID");

    explicit GoogleSignInConfiguration(QString clientID) : m_clientID(std::move(clientID)) {}

    const QString &clientID() const { return m_clientID; }

    // The redirect URL scheme: the client ID's dot-separated parts reversed
    // ("123-abc.apps.googleusercontent.com" -> "com.googleusercontent.apps.123-abc").
    QString redirectScheme() const;

    // The "CLIENT_ID" string of the plist at path (XML or binary). None when the
    // file is missing or unreadable, is no dictionary, or the key is absent or
    // not a string. An empty string is given back as it is.
    static std::optional<QString> readClientId(const QString &plistPath);

    bool operator==(const GoogleSignInConfiguration &) const = default;

private:
    QString m_clientID;
};

} // namespace brelic::google
