/*
 * Issues and verifies the two kinds of Google token, each a compact JSON payload signed with a key
 * of its own. Verification goes from signature to times to required claims, and a failure at any
 * step gives an empty result without a reason. The issuing and verifying functions must agree on
 * key labels and claim names. The same secret also feeds the account subject, which is computed on
 * demand and stored nowhere here.
 */
#include "Backend/GoogleSignIn/GoogleToken.h"

#include "Backend/Auth/IdToken.h"

#include <QJsonDocument>
#include <QJsonObject>


namespace brelic::google {

namespace {

// The label separates the keys. Changing one makes tokens already issued under it fail
// verification.
QByteArray idKey(const QByteArray &secret) { return auth::detail::deriveKey(secret, "google id token"); }
QByteArray accessKey(const QByteArray &secret) { return auth::detail::deriveKey(secret, "google access token"); }

std::optional<QJsonObject> openPayload(const QByteArray &key, const QString &token)
{
    return auth::detail::openSignedObject(key, token);
}

std::optional<qint64> seconds(const QJsonObject &obj, const QString &key) { return auth::detail::wholeSeconds(obj, key); }

// A missing key, a value that is not a string and an empty string all count as absent.
std::optional<QString> nonEmptyString(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isString() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

// Issued, expiry and issuer checks shared by both kinds.
bool timely(const QJsonObject &obj, qint64 now, qint64 skewSeconds, qint64 *iat, qint64 *exp)
{
    const auto i = seconds(obj, QStringLiteral("iat"));
    const auto e = seconds(obj, QStringLiteral("exp"));
    // Both times must be present and expiry must come strictly after issue, so a token with no
    // lifetime is refused before the clock matters.
    if (!i || !e || *e <= *i || obj.value(QStringLiteral("iss")).toString() != kGoogleIssuer)
        return false;
    // Skew widens the window at both ends, and a negative value counts as zero. With iat 1000, exp
    // 4600 and skew 60, the token is accepted from 940 to 4659; at 4660 it has expired.
    const qint64 skew = std::max<qint64>(0, skewSeconds);
    if (*i > now + skew || now >= *e + skew)
        return false;
    *iat = *i;
    *exp = *e;
    return true;
}

QByteArray compact(const QJsonObject &obj) { return QJsonDocument(obj).toJson(QJsonDocument::Compact); }

} // namespace

// Keyed by the secret, so the same e-mail has another subject under another secret. Changing any
// step here would give existing accounts new subjects.
QString googleSubjectFor(const QByteArray &secret, const QString &email)
{
    const QByteArray mac = auth::detail::hmacSha256(auth::detail::deriveKey(secret, "google subject"),
                                                    email.toCaseFolded().toUtf8());
    // Digits only, like the hosted service's subjects.
    QString subject = QStringLiteral("1");
    // Ten of the 32 MAC bytes give two digits each, so with the leading 1 the subject has 21
    // digits. Bytes 7 and 207 both become "07"; the padding keeps the length fixed, and the quint8
    // cast keeps the remainder from going negative.
    for (int i = 0; i < 10; ++i)
        subject += QString::number(quint8(mac.at(i)) % 100).rightJustified(2, QLatin1Char('0'));
    return subject;
}

QString issueGoogleIdToken(const QByteArray &secret, const GoogleIdTokenClaims &claims)
{
    // JSON numbers are written as doubles, which hold whole seconds exactly up to 2^53.
    QJsonObject obj{{QStringLiteral("iss"), kGoogleIssuer},
                    {QStringLiteral("sub"), claims.identity.subject},
                    {QStringLiteral("email"), claims.identity.email},
                    {QStringLiteral("aud"), claims.audience},
                    {QStringLiteral("iat"), double(claims.issuedAt)},
                    {QStringLiteral("exp"), double(claims.expiresAt)}};
    // Optional claims are left out when unset rather than written as null, and verification reads
    // a missing one back as unset.
    if (claims.identity.name)
        obj.insert(QStringLiteral("name"), *claims.identity.name);
    if (claims.identity.pictureUrl)
        obj.insert(QStringLiteral("picture"), *claims.identity.pictureUrl);
    return QString::fromLatin1(auth::detail::signPayload(idKey(secret), compact(obj)));
}

QString issueGoogleAccessToken(const QByteArray &secret, const QString &subject, const QString &audience,
                               qint64 issuedAt, qint64 expiresAt)
{
    // Carries the subject but no e-mail, name or picture, so the holder learns only which account
    // it stands for.
    const QJsonObject obj{{QStringLiteral("iss"), kGoogleIssuer},
                          {QStringLiteral("sub"), subject},
                          {QStringLiteral("aud"), audience},
                          {QStringLiteral("iat"), double(issuedAt)},
                          {QStringLiteral("exp"), double(expiresAt)}};
    return QString::fromLatin1(auth::detail::signPayload(accessKey(secret), compact(obj)));
}

// The audience is handed back in the claims and not compared with an expected client ID, so that
// comparison belongs to the caller.
std::optional<GoogleIdTokenClaims> verifyGoogleIdToken(const QByteArray &secret, const QString &token, qint64 now,
                                                       qint64 skewSeconds)
{
    const auto obj = openPayload(idKey(secret), token);
    if (!obj)
        return std::nullopt;
    GoogleIdTokenClaims claims;
    if (!timely(*obj, now, skewSeconds, &claims.issuedAt, &claims.expiresAt))
        return std::nullopt;
    const auto sub = nonEmptyString(*obj, QStringLiteral("sub"));
    const auto email = nonEmptyString(*obj, QStringLiteral("email"));
    const auto aud = nonEmptyString(*obj, QStringLiteral("aud"));
    if (!sub || !email || !aud)
        return std::nullopt;
    claims.identity.subject = *sub;
    claims.identity.email = *email;
    // Unlike the three claims above, name and picture may be absent without failing the token.
    claims.identity.name = nonEmptyString(*obj, QStringLiteral("name"));
    claims.identity.pictureUrl = nonEmptyString(*obj, QStringLiteral("picture"));
    claims.audience = *aud;
    return claims;
}

std::optional<QString> verifyGoogleAccessToken(const QByteArray &secret, const QString &token, qint64 now,
                                               qint64 skewSeconds)
{
    const auto obj = openPayload(accessKey(secret), token);
    if (!obj)
        return std::nullopt;
    qint64 iat = 0, exp = 0;
    if (!timely(*obj, now, skewSeconds, &iat, &exp))
        return std::nullopt;
    // A correctly signed, timely token without a subject still gives none.
    return nonEmptyString(*obj, QStringLiteral("sub"));
}

} // namespace brelic::google
