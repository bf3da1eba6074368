#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace brelic::auth {

// What a verified ID token vouches for. Times are seconds since 1970.
struct IdTokenClaims {
    QString uid;
    qint64 issuedAt = 0;
    qint64 expiresAt = 0;

    bool operator==(const IdTokenClaims &) const = default;
};

// How long an issued ID token stays valid.
inline constexpr qint64 kIdTokenLifetimeSeconds = 3600;

// The token-signing secret of a backend folder: <backendDir>/auth/signing.key,
// 32 random bytes, created once (owner-only) and shared by every process that
// uses the folder. Throws PlatformError on I/O failure. Never log the result.
QByteArray loadOrCreateSigningSecret(const QString &backendDir);

// base64url(JSON {"uid","iat","exp"}) "." base64url(HMAC-SHA256 of the first part).
QString issueIdToken(const QByteArray &secret, const QString &uid, qint64 issuedAt, qint64 expiresAt);

// The claims of a token signed with secret that is valid at now, allowing
// skewSeconds of clock difference either way; nullopt for anything else.
std::optional<IdTokenClaims> verifyIdToken(const QByteArray &secret, const QString &token, qint64 now,
                                           qint64 skewSeconds);

namespace detail {
// Signed-token plumbing shared with other token kinds of the backend (each
// kind signs with a key of its own so one cannot pass for another).
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
QByteArray signPayload(const QByteArray &key, const QByteArray &payloadJson);
// The JSON payload when the signature matches; nullopt otherwise.
std::optional<QByteArray> openSignedPayload(const QByteArray &key, const QString &token);
// The payload as a JSON object when the signature matches and it is one.
std::optional<QJsonObject> openSignedObject(const QByteArray &key, const QString &token);
// A whole number of seconds within the range a JSON number carries exactly.
std::optional<qint64> wholeSeconds(const QJsonObject &object, const QString &key);
// A key for one token kind, derived from the backend secret.
QByteArray deriveKey(const QByteArray &secret, const QByteArray &purpose);
} // namespace detail

} // namespace brelic::auth
