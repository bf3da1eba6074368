/*
 * Builds the home screen's wording and its small layout rules as plain functions, then offers them
 * to QML through a singleton. The plain readout and activity functions take the weekday and the
 * current time as arguments, while the singleton's versions supply today's date and the device
 * clock. Phrases with a count share one helper that decides the plural.
 */
#include "UI/Screens/Home/HomeTexts.h"

#include "Core/Clock.h"
#include "Core/TimeFormat.h"

#include <QLocale>

#include <algorithm>

namespace brelic::ui {

namespace homeTexts {

QString counted(qint64 count, const QString &noun)
{
    // The plural is a bare "s", so a noun passed here must form its plural that way.
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString headerReadout(const QString &weekday, qint64 rollCount)
{
    return weekday + QStringLiteral(" · ") + counted(rollCount, QStringLiteral("roll"));
}

QString weekday(const QDate &date)
{
    return QLocale::system().toString(date, QStringLiteral("dddd"));
}

QString failedUploads(qint64 count)
{
    return counted(count, QStringLiteral("photo")) + QStringLiteral(" couldn't upload");
}

QString pendingUploads(qint64 count)
{
    return counted(count, QStringLiteral("photo")) + QStringLiteral(" waiting to upload");
}

QString rollCounts(qint64 photoCount, qint64 memberCount)
{
    return counted(photoCount, QStringLiteral("photo")) + QStringLiteral(" · ")
           + counted(memberCount, QStringLiteral("friend"));
}

QString lastActivity(qint64 lastActivityAt, qint64 now)
{
    // Zero and negative times count as no activity and never reach the relative formatter.
    return lastActivityAt >= 1 ? TimeFormat::relative(lastActivityAt, now) : QString();
}

TopSlot topSlot(qint64 failedCount, qint64 pendingCount)
{
    if (failedCount >= 1)
        return TopSlot::failed;
    if (pendingCount >= 1)
        return TopSlot::pending;
    return TopSlot::none;
}

bool showsList(bool isLoading, qint64 rollCount)
{
    return isLoading || rollCount > 0;
}

double entranceDelay(int position)
{
    // The position is held to 0 to 4: position 0 waits 0.24 s, 2 waits 0.48 s, and 4 and beyond
    // all wait 0.72 s.
    return std::min(std::max(position, 0), 4) * 0.12 + 0.24;
}

QList<qreal> sprocketRows(qreal height)
{
    QList<qreal> rows;
    if (height <= 8)
        return rows;
    // Strictly below the height: 40 gives 8 and 24, as the next dot would sit on the edge.
    for (qreal y = 8; y < height; y += 16)
        rows.append(y);
    return rows;
}

} // namespace homeTexts

QString HomeTexts::headerReadout(qint64 rollCount) const
{
    return homeTexts::headerReadout(homeTexts::weekday(QDate::currentDate()), rollCount);
}

QString HomeTexts::lastActivity(qint64 lastActivityAt) const
{
    return homeTexts::lastActivity(lastActivityAt, deviceNowMillis());
}

QVariantList HomeTexts::sprocketRows(qreal height) const
{
    QVariantList rows;
    for (qreal y : homeTexts::sprocketRows(height))
        rows.append(y);
    return rows;
}

int HomeTexts::topSlot(qint64 failedCount, qint64 pendingCount) const
{
    switch (homeTexts::topSlot(failedCount, pendingCount)) {
    case homeTexts::TopSlot::failed:
        return Failed;
    case homeTexts::TopSlot::pending:
        return Pending;
    case homeTexts::TopSlot::none:
        break;
    }
    return None;
}

} // namespace brelic::ui
