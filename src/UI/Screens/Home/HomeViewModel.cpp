/*
 * Joins the signed-in user's profile, the rolls and the pending uploads into one home state. Each
 * combined value goes through HomeUiState::from() to assign(), which updates the row model and
 * then the state. Retrying goes straight to the upload queue and changes nothing here.
 */
#include "UI/Screens/Home/HomeViewModel.h"

#include "Core/Reactive/Combine.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/UploadQueueRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Domain/Services.h"

namespace brelic::ui {

HomeViewModel::HomeViewModel(QObject *parent) : HomeViewModel(Services::instance(), parent) {}

HomeViewModel::HomeViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_uploadQueue(*services.uploadQueue), m_rolls(new RollListModel(this))
{
    // A local pointer for the lambda to copy, since it runs after this constructor's arguments are
    // gone.
    UserRepository *users = services.users;
    // A new sign-in state drops the previous profile listener.
    auto profile =
        services.auth->currentUser().switchMap([users](std::optional<User> user) -> rx::Stream<std::optional<User>> {
            if (user)
                return users->observeUser(user->uid);
            // Signed out must still deliver a value: combineLatest waits for one from each source.
            return rx::just(std::optional<User>());
        });
    m_subscription =
        rx::combineLatest(std::move(profile), services.groups->observeMyGroups(), m_uploadQueue.observePending())
            .receiveOn(this)
            .subscribe([this](std::tuple<std::optional<User>, QList<Group>, QList<PendingUpload>> v) {
                auto &[user, groups, pending] = v;
                assign(HomeUiState::from(std::move(user), std::move(groups), pending));
            });
}

HomeViewModel::~HomeViewModel() = default;

void HomeViewModel::assign(HomeUiState state)
{
    // The list model first, so a screen reacting to the state finds the rows in place.
    m_rolls->deliver(state.groups);
    // Moved only now, because deliver() reads the groups out of it.
    m_state = std::move(state);
    emit stateChanged();
}

void HomeViewModel::retryFailedUploads()
{
    // A QCoro task starts at once, so the dropped task still runs; the caller does not wait for
    // it.
    retry();
}

QCoro::Task<void> HomeViewModel::retry()
{
    UploadQueueRepository &queue = m_uploadQueue;
    co_await queue.retryAllFailed();
}

} // namespace brelic::ui
