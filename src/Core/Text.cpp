#include "Core/Text.h"

#include <QTextBoundaryFinder>

namespace brelic::text {

bool isSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isWhiteSpace(QChar c)
{
    return c.isSpace();
}

template <class Pred>
static QString trimBy(const QString &s, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && pred(s.at(begin)))
        ++begin;
    while (end > begin && pred(s.at(end - 1)))
        --end;
    if (begin == 0 && end == s.size())
        return s;
    return s.mid(begin, end - begin);
}

QString trimSpaces(const QString &s)
{
    return trimBy(s, isSpace);
}

QString trimWhiteSpace(const QString &s)
{
    return trimBy(s, isWhiteSpace);
}

bool isBlank(const QString &s)
{
    for (QChar c : s) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

qsizetype graphemeLength(const QString &s)
{
    if (s.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString firstGrapheme(const QString &s)
{
    if (s.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    const qsizetype next = finder.toNextBoundary();
    return next <= 0 ? s : s.left(next);
}

// Below U+0300 there are no combining marks and no characters that change
// under NFC, so such texts are already normalised.
static bool isTriviallyNormal(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

bool equal(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isTriviallyNormal(a) && isTriviallyNormal(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool equal(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || equal(*a, *b);
}

bool equal(const QList<QString> &a, const QList<QString> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!equal(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

size_t hash(const QString &s, size_t seed)
{
    if (isTriviallyNormal(s))
        return qHash(s, seed);
    return qHash(s.normalized(QString::NormalizationForm_C), seed);
}

size_t hash(const std::optional<QString> &s, size_t seed)
{
    return s ? combine(hash(*s, seed), 1) : combine(seed, 0);
}

size_t hash(const QList<QString> &list, size_t seed)
{
    size_t h = combine(seed, static_cast<size_t>(list.size()));
    for (const QString &s : list)
        h = combine(h, hash(s));
    return h;
}

} // namespace brelic::text
