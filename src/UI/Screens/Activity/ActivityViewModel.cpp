/*
 * Subscribes on construction to the repository's activity feed and passes each delivery through
 * the list model into the state.
 */
#include "UI/Screens/Activity/ActivityViewModel.h"

#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"

namespace brelic::ui {

ActivityViewModel::ActivityViewModel(QObject *parent) : ActivityViewModel(Services::instance(), parent) {}

ActivityViewModel::ActivityViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_model(new ActivityListModel(this))
{
    m_subscription =
        services.groups->observeActivity(kLimit).receiveOn(this).subscribe([this](QList<ActivityEvent> events) {
            m_model->deliver(events);
            // Read back after deliver, so the state takes the rows the model now holds;
            // stateChanged comes last, when both are up to date.
            m_state.events = m_model->items();
            emit stateChanged();
        });
}

ActivityViewModel::~ActivityViewModel() = default;

} // namespace brelic::ui
