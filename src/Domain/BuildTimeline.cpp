/*
 * Sorts photos newest first and groups them into calendar days of the system time zone. Both
 * builders run the same steps: orderedEntries sorts small pairs of time and index, dayStarts marks
 * where each day begins among them, and the output then looks the photos up by index. dayStarts
 * relies on the sorted order, as it compares a day only with the one before. Times are
 * milliseconds since the epoch.
 */
#include "Domain/BuildTimeline.h"

#include "Core/TimeFormat.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <vector>

namespace brelic::BuildTimeline {

namespace {

// Moves surrogates above U+E000..U+FFFF so code-unit order becomes scalar order.
inline char16_t scalarRank(char16_t u)
{
    // U+E000..U+FFFF lands on 0xD800..0xF7FF and surrogates on 0xF800..0xFFFF, so the ranks stay
    // distinct and fit 16 bits. For example, U+1F600 starts with unit 0xD83D, below U+FF5E; their
    // ranks 0xF83D and 0xF75E put U+1F600 above, as its scalar value requires.
    if (u >= 0xD800)
        return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
    return u;
}

struct Entry {
    qint64 key;
    qsizetype index;
};

const Photo &photoIn(const QList<Photo> &photos, qsizetype i)
{
    return photos.at(i);
}

// Lets orderedEntries serve both list types; the pointers must not be null.
const Photo &photoIn(const PhotoList &photos, qsizetype i)
{
    return *photos.at(i);
}

// Indexes of photos in timeline order; sorting small entries keeps the big
// Photo values still until the result is copied out once.
template <typename List>
std::vector<Entry> orderedEntries(const List &photos)
{
    std::vector<Entry> entries;
    entries.reserve(size_t(photos.size()));
    for (qsizetype i = 0; i < photos.size(); ++i)
        entries.push_back({timeOf(photoIn(photos, i)), i});
    // The same order as comesBefore, with the times read once into key; the two have to change
    // together. Photos equal in both time and id keep their input order.
    std::stable_sort(entries.begin(), entries.end(), [&photos](const Entry &a, const Entry &b) {
        if (a.key != b.key)
            return a.key > b.key;
        return compareByScalarValues(photoIn(photos, a.index).id, photoIn(photos, b.index).id) > 0;
    });
    return entries;
}

QString keyOf(const QDate &date)
{
    // Invalid dates all share the key "0000-000".
    const int year = date.isValid() ? date.year() : 0;
    const int day = date.isValid() ? date.dayOfYear() : 0;
    return QString::asprintf("%04d-%03d", year, day);
}

// The local calendar day around one instant, remembered so that the photos of
// one day (adjacent once sorted) need no further date arithmetic.
struct DayCache {
    explicit DayCache(const QTimeZone &z) : zone(z) {}

    const QTimeZone &zone;
    // A start above the end makes contains false for every instant, which forces the first load.
    qint64 start = 1;
    qint64 end = 0; // empty until first use
    QString key;

    bool contains(qint64 t) const { return t >= start && t < end; }

    void load(qint64 t)
    {
        const QDate date = QDateTime::fromMSecsSinceEpoch(t, zone).date();
        key = keyOf(date);
        // Without a usable day range the cache holds just this instant.
        start = t;
        // One instant is the range from t up to but not including t + 1. At the largest qint64 the
        // addition would overflow, so the range stays empty and the next lookup loads again.
        end = t < std::numeric_limits<qint64>::max() ? t + 1 : t;
        if (date.isValid()) {
            const QDateTime first = date.startOfDay(zone);
            // The next day's start is looked up rather than reached by adding 24 hours, as a day
            // can last 23 or 25 hours when the clocks change.
            const QDateTime next = date.addDays(1).startOfDay(zone);
            if (first.isValid() && next.isValid()) {
                const qint64 s = first.toMSecsSinceEpoch();
                const qint64 e = next.toMSecsSinceEpoch();
                // A range without t in it would answer for the wrong day, so the single instant is
                // kept instead.
                if (s <= t && t < e) {
                    start = s;
                    end = e;
                }
            }
        }
    }
};

struct DayStart {
    size_t entry;
    QString key;
};

// Where each day starts among entries in timeline order.
std::vector<DayStart> dayStarts(const std::vector<Entry> &entries, const QTimeZone &zone)
{
    std::vector<DayStart> days;
    DayCache day(zone);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!day.contains(entries[i].key))
            day.load(entries[i].key);
        // A fresh load need not mean a new day: with single-instant ranges, photos of one day can
        // each cause a load, so the keys decide.
        if (days.empty() || day.key != days.back().key)
            days.push_back({i, day.key});
    }
    return days;
}

} // namespace

qint64 timeOf(const Photo &photo)
{
    return photo.capturedAt.value_or(photo.createdAt);
}

bool comesBefore(const Photo &a, const Photo &b)
{
    const qint64 ta = timeOf(a);
    const qint64 tb = timeOf(b);
    if (ta != tb)
        return ta > tb;
    return compareByScalarValues(a.id, b.id) > 0;
}

QString dayKey(qint64 t, const QTimeZone &zone)
{
    return keyOf(QDateTime::fromMSecsSinceEpoch(t, zone).date());
}

int compareByScalarValues(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ua = pa[i].unicode();
        const char16_t ub = pb[i].unicode();
        if (ua != ub) {
            const char16_t ra = scalarRank(ua);
            const char16_t rb = scalarRank(ub);
            return ra < rb ? -1 : 1;
        }
    }
    if (a.size() == b.size())
        return 0;
    // One string is a prefix of the other here: "ab" comes before "abc".
    return a.size() < b.size() ? -1 : 1;
}

QList<Photo> orderedPhotos(const QList<Photo> &photos)
{
    QList<Photo> result;
    result.reserve(photos.size());
    for (const Entry &e : orderedEntries(photos))
        result.append(photos.at(e.index));
    return result;
}

QList<Photo> orderedPhotosOf(const PhotoList &photos)
{
    QList<Photo> result;
    result.reserve(photos.size());
    for (const Entry &e : orderedEntries(photos))
        result.append(*photos.at(e.index));
    return result;
}

QList<TimelineItem> build(const QList<Photo> &photos, qint64 now)
{
    QList<TimelineItem> items;
    if (photos.isEmpty())
        return items;
    const std::vector<Entry> entries = orderedEntries(photos);
    // One zone object for the whole build: converting through the local time
    // makes the C library re-check the zone file on every call.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const std::vector<DayStart> days = dayStarts(entries, zone);

    // Allocated once: growing a list of photo rows copies every photo.
    items.reserve(qsizetype(entries.size() + days.size()));
    auto next = days.cbegin();
    // With three photos, two of them on the first day, days holds entries 0 and 2, and the list
    // becomes header, photo, photo, header, photo: the 3 + 2 rows reserved.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (next != days.cend() && next->entry == i) {
            items.append(TimelineItem::header(TimeFormat::sectionLabel(entries[i].key, now, zone), next->key));
            ++next;
        }
        items.append(TimelineItem::item(photos.at(entries[i].index)));
    }
    return items;
}

QList<std::pair<TimelineHeader, PhotoList>> buildDays(const PhotoList &photos, qint64 now)
{
    QList<std::pair<TimelineHeader, PhotoList>> out;
    if (photos.isEmpty())
        return out;
    const std::vector<Entry> entries = orderedEntries(photos);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const std::vector<DayStart> days = dayStarts(entries, zone);
    out.reserve(qsizetype(days.size()));
    for (size_t d = 0; d < days.size(); ++d) {
        const size_t first = days[d].entry;
        // A day runs up to the next day's first entry, the last day to the end: starts 0 and 2
        // among 5 entries give 0 to 1 and 2 to 4.
        const size_t end = d + 1 < days.size() ? days[d + 1].entry : entries.size();
        PhotoList day;
        day.reserve(qsizetype(end - first));
        for (size_t i = first; i < end; ++i)
            day.append(photos.at(entries[i].index));
        out.append({TimelineHeader{TimeFormat::sectionLabel(entries[first].key, now, zone), days[d].key},
                    std::move(day)});
    }
    return out;
}

} // namespace brelic::BuildTimeline
