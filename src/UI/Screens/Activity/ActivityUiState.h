#pragma once

#include "Domain/ActivityEvent.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The feed as the repository last delivered it, newest first.
struct ActivityUiState {
    Q_GADGET
    QML_VALUE_TYPE(activityUiState)
    Q_PROPERTY(bool isEmpty READ isEmpty)
    Q_PROPERTY(int count READ count)

public:
    QList<ActivityEvent> events;

    bool operator==(const ActivityUiState &) const = default;

    bool isEmpty() const { return events.isEmpty(); }
    int count() const { return int(events.size()); }
};

} // namespace brelic::ui
