#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brelic::objectstore {

// Tokens of signed URLs: base64url(expiry as 8 bytes big-endian || HMAC-SHA256
// over bucket, key and expiry) with a key derived from the backend secret, so
// they cannot pass for ID tokens or the other way round.
class UrlSigner {
public:
    explicit UrlSigner(const QByteArray &backendSecret);

    QString sign(const QString &bucket, const QString &key, qint64 expiresAt) const;

    // The expiry the token carries when its MAC matches bucket and key;
    // the caller compares it with the clock.
    std::optional<qint64> verify(const QString &bucket, const QString &key, const QString &token) const;

private:
    QByteArray mac(const QString &bucket, const QString &key, qint64 expiresAt) const;

    QByteArray m_key;
};

} // namespace brelic::objectstore
