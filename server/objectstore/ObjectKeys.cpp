/*
 * Turns the decoded path of a request into a checked bucket and key, and a key back into URL form.
 * parseAddress decodes strictly, splits at slashes and passes the bucket and each key segment
 * through isSafeSegment, so one rule covers both.
 */
#include "ObjectKeys.h"

#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

namespace brelic::objectstore {

bool isSafeSegment(const QString &segment)
{
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        return false;
    // Counted in bytes, not characters: 128 two-byte letters make 256 and are refused.
    if (segment.toUtf8().size() > kMaxSegmentBytes)
        return false;
    for (const QChar c : segment) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == u'\\' || u == u'/')
            return false;
    }
    return true;
}

std::optional<ObjectAddress> parseAddress(const std::string &decoded)
{
    // 1280 bytes: a full key, a 255-byte bucket name and one slash.
    if (decoded.size() > static_cast<size_t>(kMaxKeyBytes) + 256)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArray::fromStdString(decoded));
    if (utf8.hasError())
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    for (const QString &part : parts) {
        if (!isSafeSegment(part))
            return std::nullopt;
    }
    ObjectAddress address{parts.first(), parts.mid(1).join(QLatin1Char('/'))};
    if (address.key.toUtf8().size() > kMaxKeyBytes)
        return std::nullopt;
    return address;
}

QString encodedKey(const QString &key)
{
    // Encoded piece by piece, since encoding the whole key would turn its slashes into %2F.
    QStringList out;
    for (const QString &segment : key.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return out.join(QLatin1Char('/'));
}

} // namespace brelic::objectstore
