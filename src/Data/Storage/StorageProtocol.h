#pragma once

#include "Data/Storage/ImageStore.h"
#include "Core/PlatformError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtNetwork/QNetworkReply>

#include <optional>

// The wire rules of the object store's storage interface, as pure functions so
// that each rule is testable without a network.
namespace brelic::storage {

inline constexpr qint64 kSignedUrlLifetimeSeconds = 315'360'000; // 3,650 days
inline constexpr int kBodyTextLimit = 300;

// The base URL without trailing "/" plus "/storage/v1", or none when the text
// does not make a usable URL (no scheme or no host).
std::optional<QUrl> storageRoot(const QString &baseUrl);

// Credentials may travel only over https, or over http to this machine.
bool mayCarryCredentials(const QUrl &url);

// root + each segment of the endpoint kind + bucket + each non-empty segment
// of the object path, every segment percent-encoded on its own.
QUrl objectUrl(const QUrl &root, const QString &kind, const QString &bucket, const QString &path);

// False when a segment is "." or "..": HTTP clients resolve those, so the
// request would address another object, bucket or endpoint than asked.
bool isAddressablePath(const QString &path);

struct ErrorStatus {
    qint64 status = 0;
    std::optional<QString> bodyText; // none when the body is not UTF-8
};

// The status the store meant ("statusCode" in a JSON body, else the HTTP one)
// and the body text cut to its first 300 characters.
ErrorStatus errorStatus(int httpStatus, const QByteArray &body);

// The error for a failed answer to the named operation.
ImageStoreError storeError(const QString &operation, qint64 status,
                           const std::optional<QString> &bodyText);

// The absolute signed URL out of a sign answer, none when it has no usable
// "signedURL" member.
std::optional<QString> signedUrlFrom(const QUrl &root, const QByteArray &body);

// Fraction sent, clamped to [0, 1]; none when the total is unknown.
std::optional<float> progressFraction(qint64 sent, qint64 total);

// A transport failure in the URL-loading domain.
PlatformError transportError(QNetworkReply::NetworkError error);
PlatformError timedOutError();
PlatformError cancelledError();

} // namespace brelic::storage
