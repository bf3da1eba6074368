#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Text helpers shared by every layer. QString::trimmed() is none of these:
// it also strips line breaks where only spaces should go.
namespace brelic::text {

// Tab or a Unicode space separator (Zs). Line breaks are not spaces.
bool isSpace(QChar c);
// QChar::isSpace: Zs, Zl, Zp, U+0009..U+000D and U+0085.
bool isWhiteSpace(QChar c);

// Removes tabs and Zs characters from both ends; line breaks stay.
QString trimSpaces(const QString &s);
// Removes every white-space character (line breaks included) from both ends.
QString trimWhiteSpace(const QString &s);
// Empty once trimmed of spaces ("  " and "\t" are blank, "\n" is not).
bool isBlank(const QString &s);

// User-perceived characters (extended grapheme clusters, as ICU's character
// break iterator finds them): a ZWJ family, a flag, an emoji with skin tone
// each count 1.
qsizetype graphemeLength(const QString &s);
// Where each user-perceived character ends, as UTF-16 offsets in order.
QList<qsizetype> graphemeBoundaries(const QString &s);
// The first user-perceived character, or the empty text.
QString firstGrapheme(const QString &s);
// The first `count` user-perceived characters; the whole text when it has fewer.
QString leftGraphemes(const QString &s, qsizetype count);
// Locale-independent full case mapping ("ß" becomes "SS").
inline QString upper(const QString &s) { return s.toUpper(); }

// Canonical equivalence: equal after NFC normalisation. Raw equality is tried
// first, and texts whose characters cannot combine are never normalised.
bool equal(const QString &a, const QString &b);
bool equal(const std::optional<QString> &a, const std::optional<QString> &b);
bool equal(const QList<QString> &a, const QList<QString> &b);
template <class V>
bool equal(const QMap<QString, V> &a, const QMap<QString, V> &b)
{
    if (a.size() != b.size())
        return false;
    bool inOrder = true;
    for (auto ia = a.cbegin(), ib = b.cbegin(); ia != a.cend(); ++ia, ++ib) {
        if (!(ia.value() == ib.value()) || !equal(ia.key(), ib.key())) {
            inOrder = false;
            break;
        }
    }
    if (inOrder)
        return true;
    // Equivalent keys in different forms may sort apart: match each entry by key.
    for (auto ia = a.cbegin(); ia != a.cend(); ++ia) {
        bool found = false;
        for (auto ib = b.cbegin(); ib != b.cend() && !found; ++ib)
            found = equal(ia.key(), ib.key()) && ia.value() == ib.value();
        if (!found)
            return false;
    }
    return true;
}

inline size_t combine(size_t seed, size_t h)
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Hashes consistent with equal(): canonically equivalent texts hash alike.
size_t hash(const QString &s, size_t seed = 0);
size_t hash(const std::optional<QString> &s, size_t seed = 0);
size_t hash(const QList<QString> &list, size_t seed = 0);
template <class V>
size_t hash(const QMap<QString, V> &map, size_t seed = 0)
{
    // Order-independent: equivalent keys may sort differently in two maps.
    size_t sum = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        sum += combine(hash(it.key()), qHash(it.value()));
    return combine(seed, sum);
}

template <class... H>
size_t hashCombine(size_t seed, H... hashes)
{
    size_t h = seed;
    ((h = combine(h, static_cast<size_t>(hashes))), ...);
    return h;
}

} // namespace brelic::text
