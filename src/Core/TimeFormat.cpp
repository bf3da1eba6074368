/*
 * Words a time relative to `now`, either by elapsed milliseconds or by calendar day. The overloads
 * with and without a zone share helpers in which a null zone pointer means the system's local
 * time.
 */
#include "Core/TimeFormat.h"

#include "Core/Text.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <limits>

namespace brelic::TimeFormat {

namespace {
QDateTime localDateTime(qint64 millis, const QTimeZone *zone = nullptr)
{
    return zone ? QDateTime::fromMSecsSinceEpoch(millis, *zone) : QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

QString absoluteDateIn(qint64 t, qint64 now, const QTimeZone *zone)
{
    const QDate date = localDateTime(t, zone).date();
    // Both years are taken in the same zone, since near New Year the year depends on it.
    const bool sameYear = date.year() == localDateTime(now, zone).date().year();
    return QLocale::system().toString(date, sameYear ? QStringLiteral("MMMM d") : QStringLiteral("MMMM d, yyyy"));
}

QString sectionLabelIn(qint64 t, qint64 now, const QTimeZone *zone)
{
    const QDate date = localDateTime(t, zone).date();
    const QDate today = localDateTime(now, zone).date();
    if (date == today)
        return QStringLiteral("TODAY");
    // At the edge of QDate's range this can be invalid. Using today instead keeps an invalid
    // `date` from matching as yesterday; a date equal to today has already returned.
    QDate yesterday = today.addDays(-1);
    if (!yesterday.isValid())
        yesterday = today;
    if (date == yesterday)
        return QStringLiteral("YESTERDAY");
    return text::upper(absoluteDateIn(t, now, zone));
}
} // namespace

QString relative(qint64 t, qint64 now)
{
    if (t < 1)
        return QString();
    // Saturate: a damaged time must not overflow the difference.
    qint64 d = 0;
    if (__builtin_sub_overflow(now, t, &d))
        d = now > t ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    // A time in the future gives a negative difference and also reads "just now".
    if (d < 60'000)
        return QStringLiteral("just now");
    // Division drops the remainder: 150'000 ms gives "2m ago".
    if (d < 3'600'000)
        return QString::number(d / 60'000) + QStringLiteral("m ago");
    if (d < 86'400'000)
        return QString::number(d / 3'600'000) + QStringLiteral("h ago");
    // Means 24 to 48 hours elapsed, not the previous calendar day, so it can differ from
    // sectionLabel().
    if (d < 172'800'000)
        return QStringLiteral("yesterday");
    if (d < 604'800'000)
        return QString::number(d / 86'400'000) + QStringLiteral("d ago");
    return absoluteDate(t, now);
}

QString absoluteDate(qint64 t, qint64 now)
{
    return absoluteDateIn(t, now, nullptr);
}

QString absoluteDate(qint64 t, qint64 now, const QTimeZone &zone)
{
    return absoluteDateIn(t, now, &zone);
}

QString sectionLabel(qint64 t, qint64 now)
{
    return sectionLabelIn(t, now, nullptr);
}

QString sectionLabel(qint64 t, qint64 now, const QTimeZone &zone)
{
    return sectionLabelIn(t, now, &zone);
}

} // namespace brelic::TimeFormat
