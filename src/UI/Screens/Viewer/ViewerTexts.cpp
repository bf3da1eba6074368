/*
 * Builds the viewer's labels, menu and reaction chips, and decides how a dismiss drag behaves and
 * when older photos are wanted. Apart from the one-argument relativeTime, which reads the clock,
 * results depend on the arguments alone; the screen keeps the drag offset and passes it back in.
 */
#include "UI/Screens/Viewer/ViewerTexts.h"

#include "Core/TimeFormat.h"
#include "Domain/Enums.h"

#include <QDateTime>

#include <cmath>

namespace brelic::ui {

namespace {

QString glyphFor(Reaction reaction)
{
    switch (reaction) {
    case Reaction::heart:
        // The second code point is the variation selector that asks for the colour emoji form of
        // the heart.
        return QStringLiteral("\u2764\uFE0F");
    case Reaction::laugh:
        return QStringLiteral("\U0001F602");
    case Reaction::fire:
        return QStringLiteral("\U0001F525");
    case Reaction::cry:
        return QStringLiteral("\U0001F62D");
    case Reaction::thumbs:
        return QStringLiteral("\U0001F44D");
    }
    return {};
}

} // namespace

QString ViewerTexts::relativeTime(qint64 shownAt) const
{
    return relativeTime(shownAt, QDateTime::currentMSecsSinceEpoch());
}

QString ViewerTexts::relativeTime(qint64 shownAt, qint64 now)
{
    return TimeFormat::relative(shownAt, now);
}

QString ViewerTexts::positionText(int position, int total) const
{
    // The position counts from zero, and it is widened before adding 1 so the largest int cannot
    // overflow.
    return QStringLiteral("%1 / %2").arg(qint64(position) + 1).arg(total);
}

QString ViewerTexts::starredByText(int count) const
{
    return count > 0 ? QStringLiteral("Starred by %1").arg(count) : QString();
}

QString ViewerTexts::starLabel(bool isFavorite) const
{
    return isFavorite ? QStringLiteral("Starred") : QStringLiteral("Star");
}

QString ViewerTexts::starAccessibleName(bool isFavorite) const
{
    // The visible label names the state, while this one names what a tap will do.
    return isFavorite ? QStringLiteral("Remove star") : QStringLiteral("Star this photo");
}

QVariantList ViewerTexts::menuEntries(bool isSlideshowRunning, bool canEditCaption, bool hasCaption,
                                      bool canDelete) const
{
    auto entry = [](const char *action, const QString &label, bool destructive) {
        return QVariantMap{{QStringLiteral("action"), QString::fromLatin1(action)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("destructive"), destructive}};
    };
    // Slideshow comes first and report last whatever the rights. With caption rights but no
    // caption and no right to delete, the list is slideshow, "Add a caption", report.
    QVariantList entries;
    entries.append(entry("slideshow",
                         isSlideshowRunning ? QStringLiteral("Pause slideshow") : QStringLiteral("Play slideshow"),
                         false));
    if (canEditCaption)
        entries.append(
            entry("caption", hasCaption ? QStringLiteral("Edit caption") : QStringLiteral("Add a caption"), false));
    if (canDelete)
        entries.append(entry("delete", QStringLiteral("Delete photo"), true));
    entries.append(entry("report", QStringLiteral("Report photo"), false));
    return entries;
}

QVariantList ViewerTexts::reactionChips(const QVariantMap &counts, const QString &myReaction) const
{
    QVariantList chips;
    for (Reaction reaction : allReactions) {
        const QString key = toStored(reaction);
        // A reaction missing from the map reads as 0, so its chip is still listed, with showsCount
        // false.
        const qint64 count = counts.value(key).toLongLong();
        chips.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("glyph"), glyphFor(reaction)},
            {QStringLiteral("count"), QString::number(count)},
            {QStringLiteral("showsCount"), count >= 1},
            {QStringLiteral("mine"), !myReaction.isEmpty() && myReaction == key},
        });
    }
    return chips;
}

double ViewerTexts::dismissProgress(double offset) const
{
    // The sign is dropped, so up and down count alike: with a threshold near 116.4, an offset of
    // -58.2 gives about 0.5.
    return std::min(1.0, std::max(0.0, std::abs(offset) / kDismissThreshold));
}

bool ViewerTexts::dismissCloses(double offset) const
{
    // The comparison is strict: a drag of exactly the threshold shows full progress but does not
    // close.
    return std::abs(offset) > kDismissThreshold;
}

double ViewerTexts::dismissOffset(double dx, double dy, double current) const
{
    if (std::abs(dx) < std::abs(dy))
        return dy;
    // A non-zero current means the drag is already vertical and keeps following dy even when dx
    // grows larger. From 0, a move of dx 30, dy 20 stays at 0; from 12 it gives 20.
    return current != 0 ? dy : current;
}

bool ViewerTexts::asksForOlder(int index, int count) const
{
    // With 12 photos this holds from index 9 on; with three or fewer it holds for every index.
    return index >= count - 3;
}

} // namespace brelic::ui
