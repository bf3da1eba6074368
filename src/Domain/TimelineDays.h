#pragma once

#include "Domain/Photo.h"
#include "Domain/TimelineItem.h"

#include <QDate>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace brelic {

// One day of a roll's timeline: its header and its photos in timeline order.
struct TimelineDay {
    QString key;
    QString label;
    PhotoList photos;
    bool operator==(const TimelineDay &) const = default;
};

// A timeline split by day, newest day first. A day that did not change keeps
// its object from one update to the next, so what is built from it can be kept.
using TimelineDayList = QList<std::shared_ptr<const TimelineDay>>;

// A state's timeline by day. Equal when the days are, most often because
// they are the same objects.
struct SharedTimelineDays {
    TimelineDayList days;
    bool operator==(const SharedTimelineDays &other) const
    {
        return std::equal(days.cbegin(), days.cend(), other.days.cbegin(), other.days.cend(),
                          [](const auto &a, const auto &b) { return a == b || *a == *b; });
    }
};

// Follows a changing list of photos and keeps its timeline by day: a change
// costs what it changes (a page appended, one photo arriving, leaving or
// edited) instead of a sort of every photo. The days are exactly what
// BuildTimeline::build gives for the same photos and time.
class TimelineDays {
public:
    // Makes the days those of `photos` (in any order) at `now`.
    const TimelineDayList &update(const PhotoList &photos, qint64 now);
    const TimelineDayList &days() const { return m_published; }

    // The days as BuildTimeline::build and BuildTimeline::orderedPhotos give them.
    static QList<TimelineItem> items(const TimelineDayList &days);
    static QList<Photo> orderedPhotos(const TimelineDayList &days);
    static TimelineDayList split(const QList<TimelineItem> &timeline);

private:
    void rebuild(const PhotoList &photos, qint64 now);
    TimelineDay &editable(qsizetype day);
    // The day holding `photo`'s time, or where a new one goes (`found` false).
    qsizetype findDay(qint64 t, const QString &key, bool *found) const;
    void remove(const SharedPhoto &photo);
    void insert(const SharedPhoto &photo, qint64 now);
    void relabel(qint64 now);

    PhotoList m_input;
    std::vector<std::shared_ptr<TimelineDay>> m_days;
    // Days copied during the current update, free to change in place.
    std::vector<const TimelineDay *> m_fresh;
    TimelineDayList m_published;
    QDate m_today;
};

} // namespace brelic
