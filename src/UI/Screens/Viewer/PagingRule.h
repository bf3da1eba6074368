#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace brelic::ui {

// Where a horizontal swipe over the pager lands: on the next or previous page
// when it went past a fifth of the width or was flung faster than 500 px/s,
// else back on the page it started from.
class PagingRule : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static PagingRule *create(QQmlEngine *, QJSEngine *) { return new PagingRule; }

    static constexpr double kDistanceFraction = 0.2;
    static constexpr double kFlingSpeed = 500;  // px/s

    // +1 for the next page, -1 for the previous one, 0 to stay. A drag to the
    // left (negative dx or velocity) goes on to the next page.
    static int step(double dx, double velocity, double width);
    // The page a swipe from `from` settles on, within 0 .. count - 1.
    static int settle(int from, int count, double dx, double velocity, double width);

    Q_INVOKABLE int settledIndex(int from, int count, double dx, double velocity, double width) const {
        return settle(from, count, dx, velocity, width);
    }
};

}  // namespace brelic::ui
