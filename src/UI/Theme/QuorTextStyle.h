#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// Face, size, wanted baseline distance and tracking of a text, all in points.
// Each call site builds the values it needs; there are no stored presets.
struct QuorTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(quorTextStyle)
    Q_PROPERTY(QString face MEMBER face)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    Q_PROPERTY(qreal tracking MEMBER tracking)

public:
    QString face;
    qreal size = 0;
    qreal lineHeight = 0;
    qreal tracking = 0;

    bool operator==(const QuorTextStyle &) const = default;
};

} // namespace brelic::ui
