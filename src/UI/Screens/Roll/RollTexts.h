#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The first word of a person's name: split at " " only (tabs and line breaks
// do not split), empty pieces dropped; a text with no piece comes back as it is.
QString firstWord(const QString &text);

// The roll screen's texts that follow a rule. Counts are plain decimal
// numbers; "photo" only for exactly 1.
namespace rollText {
QString photos(qint64 count);                 // "1 photo", "0 photos"
QString emptyFilterTitle(int filterKind, const QString &name);
QString failedBanner(qint64 count);           // "2 photos didn't upload"
QString savedSnack(qint64 count);             // "Saved 1 photo to your photos"
QString deletedSnack(qint64 count);           // "Deleted 3 photos"
QString deleteTitle(qint64 count);            // "Delete 1 photo?"
QString deleteMessage(qint64 skipped);
QString heroCaption(qint64 starCount, const QString &uploaderName);
QString headerCounts(qint64 photoCount, qint64 memberCount); // "12 exposures · 3 friends"
QString selectionCount(qint64 count);         // "3 selected"
// action: 0 saving, 1 deleting.
QString bulkText(int action, qint64 done, qint64 total);
double bulkFraction(qint64 done, qint64 total);
// The uploader chip: "You" for the signed-in person's own filter.
QString uploaderChip(const QString &myUid, const QString &filterUid, const QString &filterName);
// What a photo tile is announced as.
QString photoLabel(const QString &caption, const QString &uploaderName);
// A pending tile's ring value, clamped to 0...1.
double pendingProgress(double progress);
} // namespace rollText

// The same rules for the roll area's views.
class RollTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString firstWord(const QString &text) { return ui::firstWord(text); }
    Q_INVOKABLE static QString photos(qint64 count) { return rollText::photos(count); }
    Q_INVOKABLE static QString emptyFilterTitle(int filterKind, const QString &name)
    {
        return rollText::emptyFilterTitle(filterKind, name);
    }
    Q_INVOKABLE static QString failedBanner(qint64 count) { return rollText::failedBanner(count); }
    Q_INVOKABLE static QString savedSnack(qint64 count) { return rollText::savedSnack(count); }
    Q_INVOKABLE static QString deletedSnack(qint64 count) { return rollText::deletedSnack(count); }
    Q_INVOKABLE static QString deleteTitle(qint64 count) { return rollText::deleteTitle(count); }
    Q_INVOKABLE static QString deleteMessage(qint64 skipped) { return rollText::deleteMessage(skipped); }
    Q_INVOKABLE static QString heroCaption(qint64 starCount, const QString &uploaderName)
    {
        return rollText::heroCaption(starCount, uploaderName);
    }
    Q_INVOKABLE static QString headerCounts(qint64 photoCount, qint64 memberCount)
    {
        return rollText::headerCounts(photoCount, memberCount);
    }
    Q_INVOKABLE static QString selectionCount(qint64 count) { return rollText::selectionCount(count); }
    Q_INVOKABLE static QString bulkText(int action, qint64 done, qint64 total)
    {
        return rollText::bulkText(action, done, total);
    }
    Q_INVOKABLE static double bulkFraction(qint64 done, qint64 total) { return rollText::bulkFraction(done, total); }
    Q_INVOKABLE static QString uploaderChip(const QString &myUid, const QString &filterUid,
                                            const QString &filterName)
    {
        return rollText::uploaderChip(myUid, filterUid, filterName);
    }
    Q_INVOKABLE static QString photoLabel(const QString &caption, const QString &uploaderName)
    {
        return rollText::photoLabel(caption, uploaderName);
    }
    Q_INVOKABLE static double pendingProgress(double progress) { return rollText::pendingProgress(progress); }
};

} // namespace brelic::ui
