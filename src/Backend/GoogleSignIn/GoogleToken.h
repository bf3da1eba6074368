#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brelic::google {

// The issuer every Google ID token of this backend names.
inline const QString kGoogleIssuer = QStringLiteral("https://accounts.google.com");
inline constexpr qint64 kGoogleTokenLifetimeSeconds = 3600;

// The person a Google account stands for.
struct GoogleIdentity {
    QString subject;                      // stable account id ("sub")
    QString email;
    std::optional<QString> name;
    std::optional<QString> pictureUrl;

    bool operator==(const GoogleIdentity &) const = default;
};

struct GoogleIdTokenClaims {
    GoogleIdentity identity;
    QString audience;                     // the OAuth client ID the token was issued to
    qint64 issuedAt = 0;                  // seconds since 1970
    qint64 expiresAt = 0;
};

// The subject of the Google account with this e-mail on this backend; the
// same whatever the case of the e-mail.
QString googleSubjectFor(const QByteArray &secret, const QString &email);

// Google tokens are signed with keys derived from the backend secret for
// their kind alone, so neither kind passes for the other or for an auth ID token.
QString issueGoogleIdToken(const QByteArray &secret, const GoogleIdTokenClaims &claims);
QString issueGoogleAccessToken(const QByteArray &secret, const QString &subject, const QString &audience,
                               qint64 issuedAt, qint64 expiresAt);

std::optional<GoogleIdTokenClaims> verifyGoogleIdToken(const QByteArray &secret, const QString &token, qint64 now,
                                                       qint64 skewSeconds);
// The subject the access token was issued for.
std::optional<QString> verifyGoogleAccessToken(const QByteArray &secret, const QString &token, qint64 now,
                                               qint64 skewSeconds);

} // namespace brelic::google
