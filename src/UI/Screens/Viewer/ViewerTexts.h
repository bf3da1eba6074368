#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace brelic::ui {

// The viewer's texts and the small rules behind its bars and gestures.
class ViewerTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double dismissThreshold READ dismissThreshold CONSTANT)

public:
    using QObject::QObject;
    static ViewerTexts *create(QQmlEngine *, QJSEngine *) { return new ViewerTexts; }

    // How far a dismiss drag must go, in points (the double nearest 1280/11).
    static constexpr double kDismissThreshold = 1280.0 / 11.0;
    double dismissThreshold() const { return kDismissThreshold; }

    // The photo's time as the top bar shows it, against the clock now.
    Q_INVOKABLE QString relativeTime(qint64 shownAt) const;
    static QString relativeTime(qint64 shownAt, qint64 now);
    // "3 / 12" for the third of twelve.
    Q_INVOKABLE QString positionText(int position, int total) const;
    // "Starred by N"; empty when nobody starred the photo.
    Q_INVOKABLE QString starredByText(int count) const;
    Q_INVOKABLE QString starLabel(bool isFavorite) const;
    Q_INVOKABLE QString starAccessibleName(bool isFavorite) const;

    // The "More" menu: [{action, label, destructive}], action one of
    // "slideshow", "caption", "delete", "report".
    Q_INVOKABLE QVariantList menuEntries(bool isSlideshowRunning, bool canEditCaption, bool hasCaption,
                                         bool canDelete) const;

    // The five chips: [{key, glyph, count, showsCount, mine}].
    Q_INVOKABLE QVariantList reactionChips(const QVariantMap &counts, const QString &myReaction) const;

    // Dismiss drag: 0..1 of the threshold, and whether a release closes.
    Q_INVOKABLE double dismissProgress(double offset) const;
    Q_INVOKABLE bool dismissCloses(double offset) const;
    // The drag's vertical offset after a move: a drag that began vertically
    // follows the finger; one that began sideways is left to the pager.
    Q_INVOKABLE double dismissOffset(double dx, double dy, double current) const;

    // Every page change within the last three photos asks for older ones.
    Q_INVOKABLE bool asksForOlder(int index, int count) const;
};

} // namespace brelic::ui
