#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

namespace homeTexts {

// "1 roll", "0 rolls", "12 photos": the count in plain digits, the noun, and
// "s" unless the count is exactly 1.
QString counted(qint64 count, const QString &noun);
// The header's readout before Readout capitalises it: "Monday · 3 rolls".
QString headerReadout(const QString &weekday, qint64 rollCount);
// The full weekday name of `date` in the system locale.
QString weekday(const QDate &date);
// "2 photos couldn't upload"
QString failedUploads(qint64 count);
// "1 photo waiting to upload"
QString pendingUploads(qint64 count);
// A card's counts line: "12 photos · 3 friends".
QString rollCounts(qint64 photoCount, qint64 memberCount);
// The card badge's text against `now`; empty when the roll has no activity time.
QString lastActivity(qint64 lastActivityAt, qint64 now);

// What sits between the header and the cards: failures win over the pending count.
enum class TopSlot { none, failed, pending };
TopSlot topSlot(qint64 failedCount, qint64 pendingCount);
// The list (header, cards, bottom bar) shows while loading and while there
// are rolls; otherwise the empty home does.
bool showsList(bool isLoading, qint64 rollCount);
// Seconds before the card at `position` starts its entrance.
double entranceDelay(int position);
// Centres (y) of the perforation dots down each side of a card `height` high.
QList<qreal> sprocketRows(qreal height);

} // namespace homeTexts

// The home texts and rules for QML, so views (and picture fixtures) stay thin.
class HomeTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum TopSlot { None, Failed, Pending };
    Q_ENUM(TopSlot)

    explicit HomeTexts(QObject *parent = nullptr) : QObject(parent) {}

    // Reads today's weekday at each call: the header computes it when drawn.
    Q_INVOKABLE QString headerReadout(qint64 rollCount) const;
    Q_INVOKABLE QString failedUploads(qint64 count) const { return homeTexts::failedUploads(count); }
    Q_INVOKABLE QString pendingUploads(qint64 count) const { return homeTexts::pendingUploads(count); }
    Q_INVOKABLE QString rollCounts(qint64 photoCount, qint64 memberCount) const
    {
        return homeTexts::rollCounts(photoCount, memberCount);
    }
    // Against the device clock at the time of the call.
    Q_INVOKABLE QString lastActivity(qint64 lastActivityAt) const;
    Q_INVOKABLE int topSlot(qint64 failedCount, qint64 pendingCount) const;
    Q_INVOKABLE bool showsList(bool isLoading, qint64 rollCount) const
    {
        return homeTexts::showsList(isLoading, rollCount);
    }
    Q_INVOKABLE double entranceDelay(int position) const { return homeTexts::entranceDelay(position); }
    Q_INVOKABLE QVariantList sprocketRows(qreal height) const;
};

} // namespace brelic::ui
