#pragma once

#include "Core/Reactive/Cancellable.h"
#include "UI/Screens/Home/HomeUiState.h"
#include "UI/Screens/Home/RollListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brelic {
struct Services;
class UploadQueueRepository;
} // namespace brelic

namespace brelic::ui {

// The home tab: who is signed in, their rolls and their uploads.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::HomeUiState state READ state NOTIFY stateChanged)
    Q_PROPERTY(brelic::ui::RollListModel *rolls READ rolls CONSTANT)

public:
    // Over the services registered at start.
    explicit HomeViewModel(QObject *parent = nullptr);
    explicit HomeViewModel(const Services &services, QObject *parent = nullptr);
    ~HomeViewModel() override;

    const HomeUiState &state() const { return m_state; }
    RollListModel *rolls() const { return m_rolls; }

    // Puts every failed upload of the user back into the queue. The counts
    // follow through the queue's own stream; a failed retry shows nothing.
    Q_INVOKABLE void retryFailedUploads();

signals:
    void stateChanged();

private:
    void assign(HomeUiState state);
    QCoro::Task<void> retry();

    UploadQueueRepository &m_uploadQueue;
    HomeUiState m_state;
    RollListModel *m_rolls;
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
