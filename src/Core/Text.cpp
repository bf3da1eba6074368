/*
 * Classifies and trims spaces, walks text by user-perceived characters, and compares and hashes
 * text by canonical equivalence. The grapheme functions share one walker, which borrows a
 * per-thread ICU iterator and passes each cluster's end to a callback that can stop the walk.
 * equal() and hash() must use the same normal form, or texts that compare equal could land in
 * different hash buckets.
 */
#include "Core/Text.h"

#include <QTextBoundaryFinder>

#include <unicode/ubrk.h>

#include <limits>
#include <memory>

namespace brelic::text {

bool isSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isWhiteSpace(QChar c)
{
    return c.isSpace();
}

// Moves an index in from each end while `pred` holds; the bounds checks leave an empty range when
// every character matches. For trimSpaces("\t a\n ") begin stops at 2 and end at 4, giving "a\n",
// because the line break is no space.
template <class Pred>
static QString trimBy(const QString &s, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && pred(s.at(begin)))
        ++begin;
    while (end > begin && pred(s.at(end - 1)))
        --end;
    // Nothing to cut, so the implicitly shared string goes back without a new allocation.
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
    // The empty text never enters the loop and so counts as blank.
    for (QChar c : s) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

namespace {

struct BreakIteratorClose {
    void operator()(UBreakIterator *it) const { ubrk_close(it); }
};

// Opening an iterator builds its rule tables, so each thread keeps one.
UBreakIterator *threadCharacterIterator()
{
    thread_local const std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator *it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            ubrk_close(it);
            it = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(it);
    }();
    // The thread keeps ownership, so callers must not close the iterator. It is null when ICU
    // could not open one.
    return iterator.get();
}

// Calls `atEnd(offset)` at the end of each user-perceived character until it
// returns false. Qt's own finder follows older rules (it splits an emoji from
// a following flag); it only stands in when ICU cannot be used.
template <class AtEnd>
void forEachGrapheme(const QString &s, AtEnd atEnd)
{
    if (s.isEmpty())
        return;
    // Shared by every walk on this thread, so `atEnd` must not start another walk: that would
    // replace the text under this one.
    UBreakIterator *it = threadCharacterIterator();
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes a 32-bit length, so the size is checked before the cast.
    if (it && s.size() <= std::numeric_limits<int32_t>::max())
        ubrk_setText(it, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()), &status);
    if (!it || s.size() > std::numeric_limits<int32_t>::max() || U_FAILURE(status)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
        // The finder gives -1 past the last boundary, which ends the loop.
        for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
            if (!atEnd(end))
                return;
        }
        return;
    }
    ubrk_first(it);
    // The start offset 0 is not reported, only ends: "e", U+0301, "x" gives 2, then 3.
    for (int32_t end = ubrk_next(it); end != UBRK_DONE; end = ubrk_next(it)) {
        if (!atEnd(qsizetype(end)))
            break;
    }
    // The iterator must not keep pointing into a text that may go away.
    ubrk_setText(it, nullptr, 0, &status);
}

} // namespace

qsizetype graphemeLength(const QString &s)
{
    qsizetype count = 0;
    forEachGrapheme(s, [&](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QList<qsizetype> graphemeBoundaries(const QString &s)
{
    QList<qsizetype> ends;
    forEachGrapheme(s, [&](qsizetype end) {
        ends.append(end);
        return true;
    });
    return ends;
}

QString firstGrapheme(const QString &s)
{
    return leftGraphemes(s, 1);
}

QString leftGraphemes(const QString &s, qsizetype count)
{
    if (count <= 0)
        return {};
    qsizetype taken = 0;
    // Stays the full length if the walk runs out before `count`. With ends 2, 3, 5 and a count of
    // 2, the second call sets it to 3 and stops.
    qsizetype cut = s.size();
    forEachGrapheme(s, [&](qsizetype end) {
        if (++taken < count)
            return true;
        cut = end;
        return false;
    });
    return s.left(cut);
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
    // Both sides must pass: U+00E9 alone does, but its equivalent "e" plus U+0301 does not, and
    // the two must still compare equal.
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
    // NFC would leave such a text unchanged, so this gives the same hash as the full path.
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
    // The seed and length start the chain, and combine() makes the order of the elements count.
    size_t h = combine(seed, static_cast<size_t>(list.size()));
    for (const QString &s : list)
        h = combine(h, hash(s));
    return h;
}

} // namespace brelic::text
