/*
 * Builds the store's URLs and turns its raw answers and transport codes into the values and errors
 * callers act on. storageRoot checks the configured text, and its result is the root that
 * objectUrl and signedUrlFrom extend. A failed answer goes first through errorStatus, which
 * settles the status and shortens the text, and then through storeError, which maps both to a
 * kind; a caller may look at the status between the two steps. No call depends on an earlier one
 * through shared state.
 */
#include "Data/Storage/StorageProtocol.h"

#include "Core/Text.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace brelic::storage {

std::optional<QUrl> storageRoot(const QString &baseUrl)
{
    // All trailing slashes go first, so that a base ending in "//" still gets exactly one slash
    // before "storage".
    QString text = baseUrl;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    text += QStringLiteral("/storage/v1");
    const QUrl url(text, QUrl::StrictMode);
    // A text without a scheme, such as "host/storage/v1", still parses as a valid relative URL, so
    // scheme and host need their own tests.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool mayCarryCredentials(const QUrl &url)
{
    // QUrl keeps scheme and host in lower case, so plain comparison is enough here.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

// Splits before encoding, because encoding the whole text would turn its separators into %2F.
// "a//b c" becomes "/a/b%20c"; a text without segments adds nothing.
QString encodedSegments(const QString &text)
{
    QString out;
    for (const QString &segment : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        out += QLatin1Char('/');
        out += QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return out;
}

} // namespace

// With kind "object", bucket "a/b" and path "x/y z" the result is the root plus
// "/object/a%2Fb/x/y%20z". Segments "." and ".." are not caught here, so callers check the path
// with isAddressablePath first.
QUrl objectUrl(const QUrl &root, const QString &kind, const QString &bucket, const QString &path)
{
    QString text = root.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    text += encodedSegments(kind);
    // The bucket is one component even if it held a "/".
    text += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(bucket));
    text += encodedSegments(path);
    // The text is already percent-encoded and plain ASCII. Parsing it as encoded keeps each escape
    // as it is instead of encoding its "%" again.
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

bool isAddressablePath(const QString &path)
{
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Only a whole segment counts: "a/..b" passes and "a/../b" does not. Percent-encoding
        // leaves dots unchanged, so it could not disarm such a segment later.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

namespace {

std::optional<QString> utf8Text(const QByteArray &body)
{
    // The stateless flag makes a sequence cut off at the end an error too. QString::fromUtf8 would
    // replace bad bytes silently, and the caller could not tell that the body was not text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString firstCharacters(const QString &s, int count)
{
    return text::leftGraphemes(s, count);
}

// Reads "statusCode" as text or as a number; any other form gives none, and errorStatus then keeps
// the HTTP status. HTTP 400 with {"statusCode":"404"} therefore ends as 404.
std::optional<qint64> statusFromBody(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue value = doc.object().value(QStringLiteral("statusCode"));
    if (value.isString()) {
        // The pattern must cover the whole text, because toLongLong alone would also accept
        // surrounding white space.
        static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
        const QString text = value.toString();
        if (!integer.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        // Digits that do not fit 64 bits pass the pattern but fail here, and so count as no
        // status.
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    if (value.isDouble()) {
        // A fraction is dropped, so 404.9 reads as 404.
        const double number = std::trunc(value.toDouble());
        // Out of range is junk, not a status: fall back to the HTTP one.
        if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    return std::nullopt;
}

} // namespace

ErrorStatus errorStatus(int httpStatus, const QByteArray &body)
{
    ErrorStatus result;
    // A body that is not UTF-8 leaves bodyText empty of a value, but the status is still worked
    // out below.
    if (auto text = utf8Text(body))
        result.bodyText = firstCharacters(*text, kBodyTextLimit);
    result.status = statusFromBody(body).value_or(httpStatus);
    return result;
}

ImageStoreError storeError(const QString &operation, qint64 status,
                           const std::optional<QString> &bodyText)
{
    using Kind = ImageStoreError::Kind;
    Kind kind = Kind::other;
    switch (status) {
    case 401: kind = Kind::notAuthenticated; break;
    case 403: kind = Kind::notAuthorized; break;
    case 404: kind = Kind::notFound; break;
    case 413: kind = Kind::tooLarge; break;
    case 507: kind = Kind::quota; break;
    case 400:
        // Status 400 alone says too little, so the text decides, in any letter case. Text from
        // errorStatus is already shortened, so the word counts only within that part.
        if (bodyText && bodyText->toLower().contains(QLatin1String("exceeded")))
            kind = Kind::tooLarge;
        break;
    default: break;
    }
    const QString message = QStringLiteral("Supabase ") + operation + QStringLiteral(" failed: HTTP ")
        + QString::number(status) + QLatin1Char(' ') + bodyText.value_or(QString());
    return ImageStoreError(kind, message);
}

std::optional<QString> signedUrlFrom(const QUrl &root, const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue value = doc.object().value(QStringLiteral("signedURL"));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    // The member is joined to the root as text, with exactly one slash between them, so its query
    // stays as the store wrote it. "/object/sign/b/x?token=t" becomes the root plus that same
    // text.
    QString rootText = root.toString(QUrl::FullyEncoded);
    while (rootText.endsWith(QLatin1Char('/')))
        rootText.chop(1);
    QString tail = value.toString();
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return rootText + QLatin1Char('/') + tail;
}

std::optional<float> progressFraction(qint64 sent, qint64 total)
{
    // This covers Qt's -1 for an unknown size and also keeps zero out of the division.
    if (total <= 0)
        return std::nullopt;
    // 50 of 200 gives 0.25; a count above the total is held at 1.
    const float fraction = static_cast<float>(sent) / static_cast<float>(total);
    return std::clamp(fraction, 0.0f, 1.0f);
}

PlatformError timedOutError()
{
    return PlatformError(ErrorDomain::Url, UrlCode::TimedOut, QStringLiteral("The request timed out."));
}

PlatformError cancelledError()
{
    return PlatformError(ErrorDomain::Url, UrlCode::Cancelled, QStringLiteral("cancelled"));
}

// Proxy failures share the error of the matching server failure.
PlatformError transportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return timedOutError();
    case QNetworkReply::OperationCanceledError:
        return cancelledError();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return PlatformError(ErrorDomain::Url, UrlCode::CannotConnectToHost,
                             QStringLiteral("Could not connect to the server."));
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return PlatformError(ErrorDomain::Url, UrlCode::CannotFindHost,
                             QStringLiteral("A server with the specified hostname could not be found."));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return PlatformError(ErrorDomain::Url, UrlCode::NetworkConnectionLost,
                             QStringLiteral("The network connection was lost."));
    case QNetworkReply::SslHandshakeFailedError:
        return PlatformError(ErrorDomain::Url, -1200,
                             QStringLiteral("An SSL error has occurred and a secure connection to the server cannot be made."));
    // Every code not listed above reads as being offline. Codes Qt derives from an HTTP status,
    // such as ContentNotFoundError, would land here too, so the mapping suits only replies without
    // a status.
    default:
        return PlatformError(ErrorDomain::Url, UrlCode::NotConnectedToInternet,
                             QStringLiteral("The Internet connection appears to be offline."));
    }
}

} // namespace brelic::storage
