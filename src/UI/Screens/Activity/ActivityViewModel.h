#pragma once

#include "Core/Reactive/Cancellable.h"
#include "UI/Screens/Activity/ActivityListModel.h"
#include "UI/Screens/Activity/ActivityUiState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brelic {
struct Services;
}

namespace brelic::ui {

// The activity tab's feed, kept up to date from the repository.
class ActivityViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::ActivityUiState state READ state NOTIFY stateChanged)
    Q_PROPERTY(brelic::ui::ActivityListModel *events READ model CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)

public:
    static constexpr int kLimit = 60;

    // Over the services registered at start.
    explicit ActivityViewModel(QObject *parent = nullptr);
    explicit ActivityViewModel(const Services &services, QObject *parent = nullptr);
    ~ActivityViewModel() override;

    const ActivityUiState &state() const { return m_state; }
    // The feed exactly as the repository last delivered it.
    const QList<ActivityEvent> &events() const { return m_state.events; }
    ActivityListModel *model() const { return m_model; }
    bool isEmpty() const { return m_state.isEmpty(); }

signals:
    // After every delivery, also of an equal list.
    void stateChanged();

private:
    ActivityUiState m_state;
    ActivityListModel *m_model;
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
