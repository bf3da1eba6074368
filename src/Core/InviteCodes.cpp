/*
 * Makes random invite codes, cleans up typed ones and reads them back out of links. fromLink runs
 * its input through normalise before checking length and alphabet, while isWellFormed is a
 * separate, looser check.
 */
#include "Core/InviteCodes.h"

#include "Core/Text.h"

#include <QRandomGenerator>

namespace brelic::InviteCodes {

namespace {
constexpr char16_t kAlphabet[] = u"ABCDEFGHJKLMNPQRTUVWXYZ2346789";
constexpr int kAlphabetSize = 30;
// The literal's terminating zero is counted too, hence 30 + 1 = 31.
static_assert(sizeof(kAlphabet) / sizeof(char16_t) == kAlphabetSize + 1);

bool inAlphabet(QChar c)
{
    for (int i = 0; i < kAlphabetSize; ++i) {
        if (kAlphabet[i] == c.unicode())
            return true;
    }
    return false;
}
} // namespace

const QList<QChar> &alphabet()
{
    static const QList<QChar> chars = [] {
        QList<QChar> list;
        for (int i = 0; i < kAlphabetSize; ++i)
            list.append(QChar(kAlphabet[i]));
        return list;
    }();
    return chars;
}

QString generate(int length)
{
    QString code;
    if (length <= 0)
        return code;
    code.reserve(length);
    QRandomGenerator *rng = QRandomGenerator::system();
    // The remainder picks the index: a draw of 65 gives 65 % 30 = 5, which is F.
    for (int i = 0; i < length; ++i)
        code.append(QChar(kAlphabet[rng->generate() % kAlphabetSize]));
    return code;
}

QString normalise(const QString &input)
{
    QString s = text::upper(text::trimWhiteSpace(input));
    s.removeIf([](QChar c) { return c == u' ' || c == u'-' || c == u'_'; });
    return s;
}

bool isWellFormed(const QString &code)
{
    // Without this an empty code would pass, as the loop would find nothing to reject.
    if (code.isEmpty())
        return false;
    for (QChar c : code) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

std::optional<QString> fromLink(const QString &input)
{
    QString s = text::trimWhiteSpace(input);
    while (s.endsWith(u'/'))
        s.chop(1);
    const QStringList pieces = s.split(u'/', Qt::SkipEmptyParts);
    // For "join/ab2-cd3/" the last piece is "ab2-cd3", which becomes "AB2CD3". Input of slashes
    // alone leaves no pieces, and the empty code then fails the length check.
    const QString code = normalise(pieces.isEmpty() ? QString() : pieces.last());
    if (code.size() != 6)
        return std::nullopt;
    // Stricter than isWellFormed: "ABCDE5" passes there but fails here because of the 5.
    for (QChar c : code) {
        if (!inAlphabet(c))
            return std::nullopt;
    }
    return code;
}

QString joinLink(const QString &code)
{
    return QStringLiteral("https://brelic.app/join/") + code;
}

} // namespace brelic::InviteCodes
