#pragma once

#include "Domain/Photo.h"
#include "Domain/TimelineItem.h"

#include <QList>
#include <QString>

#include <utility>

class QTimeZone;

namespace brelic::BuildTimeline {

// Photos newest first by capture time (creation time when not captured), ties
// by id, larger first (compared by Unicode scalar values). Stable.
QList<Photo> orderedPhotos(const QList<Photo> &photos);
QList<Photo> orderedPhotosOf(const PhotoList &photos);

// The ordered photos with a header before each calendar day of the device's
// time zone. Day keys ("2024-005") do not depend on now; labels do.
QList<TimelineItem> build(const QList<Photo> &photos, qint64 now);

// build()'s days for shared photos: each day's header and its photos in
// timeline order, the same objects as given.
QList<std::pair<TimelineHeader, PhotoList>> buildDays(const PhotoList &photos, qint64 now);

// The time a photo is placed by: capture time, else creation time.
qint64 timeOf(const Photo &photo);

// Whether `a` comes before `b` in timeline order.
bool comesBefore(const Photo &a, const Photo &b);

// The day key ("2024-005") of an instant in `zone`.
QString dayKey(qint64 t, const QTimeZone &zone);

// Compares by Unicode scalar values (UTF-16 code-unit order differs above U+D7FF).
int compareByScalarValues(const QString &a, const QString &b);

} // namespace brelic::BuildTimeline
