#pragma once

#include "Domain/ActivityEvent.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The feed's sentence for one entry ("Maya added 3 photos to Goa").
QString describeActivity(const ActivityEvent &event);

// A feed row's time for QML, against the clock when the row is built.
class ActivityTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ActivityTexts(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString relativeTime(qint64 createdAt) const;
};

} // namespace brelic::ui
