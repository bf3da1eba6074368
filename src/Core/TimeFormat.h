#pragma once

#include <QString>

class QTimeZone;

// Texts for points in time (milliseconds since 1970), in the device's time
// zone and locale at the time of the call.
namespace brelic::TimeFormat {

// "just now", "5m ago", "3h ago", "yesterday", "4d ago", else the absolute date;
// the empty text for t < 1 (a missing time).
QString relative(qint64 t, qint64 now);

// "MMMM d" in now's year, else "MMMM d, yyyy", with the system locale's month names.
QString absoluteDate(qint64 t, qint64 now);

// "TODAY", "YESTERDAY" or the absolute date in capitals.
QString sectionLabel(qint64 t, qint64 now);

// The same in a given zone, for callers that convert many times: looking up the
// device's zone on every conversion is far slower than holding one zone object.
QString absoluteDate(qint64 t, qint64 now, const QTimeZone &zone);
QString sectionLabel(qint64 t, qint64 now, const QTimeZone &zone);

} // namespace brelic::TimeFormat
