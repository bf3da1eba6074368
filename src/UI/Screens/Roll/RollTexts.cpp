/*
 * Builds the roll screen's wording and small display values from plain counts, names and filter
 * codes. The functions keep no state, so equal input gives equal output. Phrases that count photos
 * go through one pluralising helper, and the hero caption and uploader chip shorten names with the
 * same first-word rule.
 */
#include "RollTexts.h"

#include "Domain/PhotoFilter.h"
#include "UI/Screens/Roll/GroupRows.h"

namespace brelic::ui {

QString firstWord(const QString &text)
{
    const auto pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? text : pieces.first();
}

namespace rollText {

namespace {

// Only exactly 1 takes the singular, so 0 gives "0 photos". Both words are read as Latin-1, so
// pass plain ASCII.
QString counted(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

QString photos(qint64 count)
{
    return counted(count, "photo", "photos");
}

QString emptyFilterTitle(int filterKind, const QString &name)
{
    // The ui:: prefix is needed: inside rollText this function's own name hides the one that takes
    // a filter. Unknown kinds read as the unfiltered roll.
    switch (filterKind) {
    case 1:
        return ui::emptyFilterTitle(PhotoFilter::favorites());
    case 2:
        return ui::emptyFilterTitle(PhotoFilter::byUploader(QString(), name));
    default:
        return ui::emptyFilterTitle(PhotoFilter::all());
    }
}

QString failedBanner(qint64 count)
{
    return photos(count) + QStringLiteral(" didn't upload");
}

QString savedSnack(qint64 count)
{
    return QStringLiteral("Saved ") + photos(count) + QStringLiteral(" to your photos");
}

QString deletedSnack(qint64 count)
{
    return QStringLiteral("Deleted ") + photos(count);
}

QString deleteTitle(qint64 count)
{
    return QStringLiteral("Delete ") + photos(count) + QLatin1Char('?');
}

QString deleteMessage(qint64 skipped)
{
    QString message = QStringLiteral("They're removed for everyone in the roll and can't be recovered.");
    // With nothing skipped the second paragraph is left out; 1 gives "1 of your selection was
    // uploaded by someone else".
    if (skipped > 0) {
        message += QStringLiteral("\n\n") + QString::number(skipped) + QStringLiteral(" of your selection ")
                   + (skipped == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                   + QStringLiteral(" uploaded by someone else and will be left alone.");
    }
    return message;
}

QString heroCaption(qint64 starCount, const QString &uploaderName)
{
    return (starCount > 0 ? QStringLiteral("Most starred · ") : QStringLiteral("Latest · "))
           + firstWord(uploaderName);
}

QString headerCounts(qint64 photoCount, qint64 memberCount)
{
    return counted(photoCount, "exposure", "exposures") + QStringLiteral(" · ")
           + counted(memberCount, "friend", "friends");
}

QString selectionCount(qint64 count)
{
    return QString::number(count) + QStringLiteral(" selected");
}

QString bulkText(int action, qint64 done, qint64 total)
{
    // Deleting shows the total alone, because runDelete sends its progress once, with 0 done. Any
    // other action reads as saving.
    if (action == int(BulkAction::deleting))
        return QStringLiteral("Deleting ") + QString::number(total) + QStringLiteral(" photos");
    return QStringLiteral("Saving ") + QString::number(done) + QStringLiteral(" of ") + QString::number(total)
           + QStringLiteral(" to your photos");
}

double bulkFraction(qint64 done, qint64 total)
{
    // An empty total would divide zero by zero. Converting before the division keeps the fraction:
    // 3 of 4 gives 0.75, not 0.
    return total == 0 ? 0.0 : double(done) / double(total);
}

QString uploaderChip(const QString &myUid, const QString &filterUid, const QString &filterName)
{
    // An empty uid stands for nobody signed in.
    if (!myUid.isEmpty() && myUid == filterUid)
        return QStringLiteral("You");
    return firstWord(filterName);
}

QString photoLabel(const QString &caption, const QString &uploaderName)
{
    return caption.isEmpty() ? QStringLiteral("Photo by ") + uploaderName : caption;
}

double pendingProgress(double progress)
{
    // Also maps NaN to 0.
    if (!(progress > 0.0))
        return 0.0;
    // Infinity also ends up as 1.
    return progress > 1.0 ? 1.0 : progress;
}

} // namespace rollText

} // namespace brelic::ui
