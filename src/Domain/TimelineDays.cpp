/*
 * Keeps a roll's photos grouped into days, newest day first, and updates the groups in place when
 * the photo list changes. update compares the new list with the previous one, then either rebuilds
 * everything or removes and inserts just the photos that differ. Published days are shared with
 * readers, so a day is copied before its first change in an update, and m_fresh records which days
 * are already private copies. No day is ever left empty, because the search reads each day's first
 * photo.
 */
#include "Domain/TimelineDays.h"

#include "Core/SameEnds.h"
#include "Core/TimeFormat.h"
#include "Domain/BuildTimeline.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <functional>

namespace brelic {

namespace {

// Beyond this many photos changed at once a fresh sort is cheaper than
// placing each one.
constexpr qsizetype kMaxPlaced = 256;

QDate dateAt(qint64 t, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(t, zone).date();
}

} // namespace

const TimelineDayList &TimelineDays::update(const PhotoList &photos, qint64 now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = dateAt(now, zone);
    // A list that still shares its data with the last input cannot differ from it, so only a new
    // date could change the result, through the labels.
    if (photos.isSharedWith(m_input) && today == m_today)
        return m_published;

    // The photos between the common head and the common tail are what changed.
    const qsizetype oldCount = m_input.size();
    const qsizetype newCount = photos.size();
    const auto [head, tail] = sameEnds(m_input, photos, std::equal_to<SharedPhoto>());
    // If A B C D becomes A X C D, head is 1 and tail is 2, which leaves 4 - 1 - 2 = 1 photo
    // removed and 1 added. A photo with any changed field counts as both.
    const qsizetype removed = oldCount - head - tail;
    const qsizetype added = newCount - head - tail;

    if (m_input.isEmpty() || removed + added > kMaxPlaced) {
        rebuild(photos, now);
    } else {
        m_fresh.clear();
        for (qsizetype i = head; i < oldCount - tail; ++i)
            remove(m_input.at(i));
        for (qsizetype i = head; i < newCount - tail; ++i)
            insert(photos.at(i), now);
        if (today != m_today)
            relabel(now);
        // From here on the days are shared through m_published, so none may still pass as private.
        m_fresh.clear();
        m_published.clear();
        m_published.reserve(qsizetype(m_days.size()));
        for (const auto &day : m_days)
            m_published.append(day);
    }
    // Stored last, because the removal loop above still reads the old list.
    m_input = photos;
    m_today = today;
    return m_published;
}

void TimelineDays::rebuild(const PhotoList &photos, qint64 now)
{
    m_published.clear();
    m_days.clear();
    const auto days = BuildTimeline::buildDays(photos, now);
    m_published.reserve(days.size());
    m_days.reserve(size_t(days.size()));
    for (const auto &[header, dayPhotos] : days) {
        auto day = std::make_shared<TimelineDay>(TimelineDay{header.key, header.label, dayPhotos});
        // The published days are shared from here on: changes copy them first.
        m_days.push_back(day);
        m_published.append(std::move(day));
    }
}

// A day is appended while empty and filled through the shared pointer afterwards. Photos that come
// before the first header are dropped.
TimelineDayList TimelineDays::split(const QList<TimelineItem> &timeline)
{
    TimelineDayList days;
    std::shared_ptr<TimelineDay> day;
    for (const TimelineItem &item : timeline) {
        if (const TimelineHeader *header = item.headerData()) {
            day = std::make_shared<TimelineDay>(TimelineDay{header->key, header->label, {}});
            days.append(day);
        } else if (day) {
            day->photos.append(*item.photo());
        }
    }
    return days;
}

QList<TimelineItem> TimelineDays::items(const TimelineDayList &days)
{
    qsizetype count = 0;
    for (const auto &day : days)
        count += 1 + day->photos.size();
    QList<TimelineItem> out;
    out.reserve(count);
    for (const auto &day : days) {
        out.append(TimelineItem::header(day->label, day->key));
        for (const SharedPhoto &photo : day->photos)
            out.append(TimelineItem::item(*photo));
    }
    return out;
}

QList<Photo> TimelineDays::orderedPhotos(const TimelineDayList &days)
{
    qsizetype count = 0;
    for (const auto &day : days)
        count += day->photos.size();
    QList<Photo> out;
    out.reserve(count);
    for (const auto &day : days) {
        for (const SharedPhoto &photo : day->photos)
            out.append(*photo);
    }
    return out;
}

// Copies the day on its first change in this update and returns the same copy on later calls. The
// copy replaces the slot, so references taken into the old day do not see the change.
TimelineDay &TimelineDays::editable(qsizetype day)
{
    std::shared_ptr<TimelineDay> &slot = m_days[size_t(day)];
    if (std::find(m_fresh.cbegin(), m_fresh.cend(), slot.get()) == m_fresh.cend()) {
        slot = std::make_shared<TimelineDay>(*slot);
        m_fresh.push_back(slot.get());
    }
    return *slot;
}

// Binary search that relies on days being ordered newest first and never empty. With newest photos
// at 300, 200 and 100 and t = 250, index is 1: the photo belongs to day 0 or day 1 if a key
// matches, and otherwise a new day goes in at 1.
qsizetype TimelineDays::findDay(qint64 t, const QString &key, bool *found) const
{
    // The first day whose newest photo is not newer than t; t's day is that
    // one or the one before it.
    const auto at = std::partition_point(m_days.cbegin(), m_days.cend(), [t](const auto &day) {
        return BuildTimeline::timeOf(*day->photos.first()) > t;
    });
    const qsizetype index = at - m_days.cbegin();
    *found = true;
    if (index > 0 && m_days[size_t(index - 1)]->key == key)
        return index - 1;
    if (at != m_days.cend() && (*at)->key == key)
        return index;
    *found = false;
    return index;
}

void TimelineDays::remove(const SharedPhoto &photo)
{
    const qint64 t = BuildTimeline::timeOf(photo);
    bool found = false;
    const qsizetype index = findDay(t, BuildTimeline::dayKey(t, QTimeZone::systemTimeZone()), &found);
    if (!found)
        return;
    const PhotoList &photos = m_days[size_t(index)]->photos;
    // The bounds narrow the search to photos of equal rank in the order, and find then picks the
    // one that is equal in every field.
    const auto from = std::lower_bound(photos.cbegin(), photos.cend(), photo, BuildTimeline::comesBefore);
    const auto to = std::upper_bound(from, photos.cend(), photo, BuildTimeline::comesBefore);
    const auto it = std::find(from, to, photo);
    if (it == to)
        return;
    // Kept as an index because editable may replace the day, and the iterators belong to the old
    // list.
    const qsizetype at = it - photos.cbegin();
    TimelineDay &day = editable(index);
    day.photos.removeAt(at);
    if (day.photos.isEmpty()) {
        // The pointer must leave m_fresh before the day is freed, or a later day at the same
        // address would be taken for a private copy.
        m_fresh.erase(std::find(m_fresh.begin(), m_fresh.end(), &day));
        m_days.erase(m_days.begin() + index);
    }
}

void TimelineDays::insert(const SharedPhoto &photo, qint64 now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 t = BuildTimeline::timeOf(photo);
    const QString key = BuildTimeline::dayKey(t, zone);
    bool found = false;
    const qsizetype index = findDay(t, key, &found);
    if (!found) {
        auto day = std::make_shared<TimelineDay>(TimelineDay{key, TimeFormat::sectionLabel(t, now, zone), {photo}});
        // A new day has no readers yet, so it counts as fresh and needs no copy. The pointer is
        // taken before the move empties day.
        m_fresh.push_back(day.get());
        m_days.insert(m_days.begin() + index, std::move(day));
        return;
    }
    TimelineDay &day = editable(index);
    // After equals, as a stable sort keeps them.
    const auto at = std::upper_bound(day.photos.cbegin(), day.photos.cend(), photo, BuildTimeline::comesBefore);
    day.photos.insert(at - day.photos.cbegin(), photo);
}

// Labels depend on the current date, so they are recomputed when it changes. Only days whose label
// differs are copied, and the others stay shared.
void TimelineDays::relabel(qint64 now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (qsizetype i = 0; i < qsizetype(m_days.size()); ++i) {
        const QString label = TimeFormat::sectionLabel(BuildTimeline::timeOf(*m_days[size_t(i)]->photos.first()), now, zone);
        if (label != m_days[size_t(i)]->label)
            editable(i).label = label;
    }
}

} // namespace brelic
