/*
 * Makes and checks tokens that tie an expiry to one bucket and key. The expiry travels readable in
 * front of the MAC, so verify takes it from the token and recomputes the MAC over it. Both
 * directions go through mac, which keeps the hashed bytes identical.
 */
#include "SignedUrls.h"

#include "Backend/Auth/IdToken.h"

#include <QtEndian>
#include <sodium.h>

namespace brelic::objectstore {

namespace {
constexpr int kExpiryBytes = 8;
constexpr int kMacBytes = 32;
} // namespace

UrlSigner::UrlSigner(const QByteArray &backendSecret)
    : m_key(auth::detail::deriveKey(backendSecret, QByteArrayLiteral("objectstore-signed-url")))
{
}

QByteArray UrlSigner::mac(const QString &bucket, const QString &key, qint64 expiresAt) const
{
    // NUL cannot occur in a checked bucket or key, so the fields cannot shift.
    QByteArray message = bucket.toUtf8();
    message.append('\0');
    message.append(key.toUtf8());
    message.append('\0');
    char expiry[kExpiryBytes];
    qToBigEndian<qint64>(expiresAt, expiry);
    message.append(expiry, kExpiryBytes);
    return auth::detail::hmacSha256(m_key, message);
}

QString UrlSigner::sign(const QString &bucket, const QString &key, qint64 expiresAt) const
{
    char expiry[kExpiryBytes];
    qToBigEndian<qint64>(expiresAt, expiry);
    QByteArray raw(expiry, kExpiryBytes);
    raw.append(mac(bucket, key, expiresAt));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<qint64> UrlSigner::verify(const QString &bucket, const QString &key, const QString &token) const
{
    // Without the abort flag Qt skips invalid characters, and many different strings would decode
    // to the same token.
    const auto decoded = QByteArray::fromBase64Encoding(
        token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                              | QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 40 bytes, which keeps the reads of 8 and then 32 bytes below in bounds.
    if (!decoded || decoded.decoded.size() != kExpiryBytes + kMacBytes)
        return std::nullopt;
    const qint64 expiresAt = qFromBigEndian<qint64>(decoded.decoded.constData());
    const QByteArray expected = mac(bucket, key, expiresAt);
    // The size test protects the 32-byte read, and sodium_memcmp takes the same time wherever the
    // bytes differ.
    if (expected.size() != kMacBytes
        || sodium_memcmp(expected.constData(), decoded.decoded.constData() + kExpiryBytes, kMacBytes) != 0)
        return std::nullopt;
    return expiresAt;
}

} // namespace brelic::objectstore
