/*
 * Writes a photo filter as one text and reads it back. encode leaves the uid as it stands and
 * percent-encodes the name, and decode splits the two at the first colon after the prefix. A uid
 * must therefore be non-blank and free of colons to come back unchanged. Input that decode does
 * not recognize falls back to the filter for all photos.
 */
#include "Domain/PhotoFilterCodec.h"

#include "Core/Text.h"

#include <QStringDecoder>

namespace brelic::PhotoFilterCodec {

namespace {

// Decides by Unicode category, not by ASCII range, so "é" stays readable in the output while a
// space, a hyphen, a colon and the percent sign itself are escaped.
bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

const QString kPrefix = QStringLiteral("by:");

} // namespace

QString percentEncodeName(const QString &name)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = name.at(i).unicode();
        qsizetype len = 1;
        // A surrogate pair is joined first, because the category and the UTF-8 bytes belong to the
        // whole character. U+1F600 becomes %F0%9F%98%80.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !name.at(i + 1).isLowSurrogate())
                return name;
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            len = 2;
        } else if (QChar::isLowSurrogate(c)) {
            return name;
        }
        if (isAlphanumeric(c)) {
            out.append(name.mid(i, len));
        } else {
            const QByteArray bytes = name.mid(i, len).toUtf8();
            for (char b : bytes) {
                // char may be signed, and a byte such as 0xC2 would then give a negative index
                // into hex.
                const auto u = static_cast<unsigned char>(b);
                out.append(u'%');
                out.append(QChar(hex[u >> 4]));
                out.append(QChar(hex[u & 0xF]));
            }
        }
        i += len;
    }
    return out;
}

// Gathers plain runs and escaped bytes in one UTF-8 buffer and decodes it at the end, since one
// character may span several escapes. "a%20b" becomes the bytes 61 20 62 and then "a b".
QString percentDecodeName(const QString &name)
{
    if (!name.contains(u'%'))
        return name;
    QByteArray bytes;
    bytes.reserve(name.size());
    const qsizetype n = name.size();
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(name).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (name.at(i) != u'%')
            continue;
        // Two digits must follow the percent sign: "%4" has length 2 and fails at i = 0, while
        // "%41" passes.
        if (i + 2 >= n)
            return name;
        const int hi = hexValue(name.at(i + 1).unicode());
        const int lo = hexValue(name.at(i + 2).unicode());
        if (hi < 0 || lo < 0)
            return name;
        flushRun(i);
        bytes.append(char((hi << 4) | lo));
        i += 2;
        runStart = i + 1;
    }
    flushRun(n);
    // Stateless makes a sequence cut off at the end, such as a lone %C3, an error instead of input
    // to be continued. The conversion runs on assignment to the QString, so hasError() has to be
    // asked afterwards.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return name;
    return decoded;
}

QString encode(const PhotoFilter &filter)
{
    switch (filter.kind()) {
    case PhotoFilter::Kind::all: return QStringLiteral("all");
    case PhotoFilter::Kind::favorites: return QStringLiteral("fav");
    case PhotoFilter::Kind::byUploader: return kPrefix + filter.uid() + u':' + percentEncodeName(filter.name());
    }
    return QStringLiteral("all");
}

PhotoFilter decode(const std::optional<QString> &input)
{
    if (!input || *input == u"all")
        return PhotoFilter::all();
    if (*input == u"fav")
        return PhotoFilter::favorites();
    if (!input->startsWith(kPrefix))
        return PhotoFilter::all();
    // "by:u1:Ann%20Lee" leaves "u1:Ann%20Lee", which splits into uid "u1" and name "Ann Lee".
    // Without a second colon the whole rest is the uid and the name is empty.
    const QString rest = input->mid(kPrefix.size());
    const qsizetype colon = rest.indexOf(u':');
    const QString uid = colon < 0 ? rest : rest.left(colon);
    const QString name = colon < 0 ? QString() : rest.mid(colon + 1);
    if (text::isBlank(uid))
        return PhotoFilter::all();
    return PhotoFilter::byUploader(uid, percentDecodeName(name));
}

} // namespace brelic::PhotoFilterCodec
