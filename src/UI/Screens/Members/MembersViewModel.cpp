/*
 * Feeds the members screen: three streams of one roll and the command error are combined into one
 * MembersUiState, which assign puts into the list model and the state. Setting a group id starts
 * the streams, and only the first non-empty id counts. Removals run as coroutines, and their
 * outcome goes through m_status, whose error stream leads back into the state.
 */
#include "UI/Screens/Members/MembersViewModel.h"

#include "Core/Reactive/Combine.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

namespace brelic::ui {

MembersViewModel::MembersViewModel(QObject *parent) : MembersViewModel(Services::instance(), parent) {}

MembersViewModel::MembersViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_groups(*services.groups), m_auth(*services.auth)
{
}

MembersViewModel::~MembersViewModel()
{
    // Before the model goes: nothing queued for this object runs after it.
    m_subscription.cancel();
}

void MembersViewModel::setGroupId(const QString &groupId)
{
    // One roll per view model: the screen makes a new one for another roll.
    if (!m_subscription.isEmpty() || groupId.isEmpty())
        return;
    m_groupId = groupId;
    emit groupIdChanged();
    start();
}

void MembersViewModel::start()
{
    // The mapping captures the repository alone, so it touches no field of the view model before
    // receiveOn.
    AuthRepository *auth = &m_auth;
    // Mapped where the value arrived; only the finished state moves.
    auto roll = rx::combineLatest(m_groups.observeGroup(m_groupId), m_groups.observeMembers(m_groupId),
                                  m_groups.observeMembership(m_groupId),
                                  [auth](std::optional<Group> group, QList<Member> members, std::optional<Member> own) {
                                      MembersUiState state;
                                      state.group = std::move(group);
                                      state.members = MembersUiState::ordered(std::move(members));
                                      state.myUid = auth->currentUid();
                                      // No membership gives false, as does a role other than
                                      // admin.
                                      state.isAdmin = own && own->role == MemberRole::admin;
                                      state.isLoading = false;
                                      return state;
                                  });
    auto states = rx::combineLatest(roll, m_status.error(), [](MembersUiState state, std::optional<AppError> error) {
        state.error = std::move(error);
        return state;
    });
    m_subscription = states.receiveOn(this).subscribe([this](MembersUiState state) { assign(std::move(state)); });
}

void MembersViewModel::assign(MembersUiState next)
{
    // Rows first, so whoever handles stateChanged finds the list and the state in step.
    m_model.update(next.members, next.myUid, next.isAdmin);
    m_state = std::move(next);
    emit stateChanged();
}

void MembersViewModel::removeMember(const QString &uid)
{
    if (m_groupId.isEmpty() || m_removing.contains(uid))
        return;
    runRemoval(uid);
}

// Takes uid by value: the coroutine needs its own copy, as the caller's string may be gone after
// the co_await.
QCoro::Task<> MembersViewModel::runRemoval(QString uid)
{
    m_removing.insert(uid);
    const std::optional<Result<void>> result = co_await whileAlive(this, m_groups.removeMember(m_groupId, uid));
    // No result means the view model is gone, so no member may be touched from here.
    if (!result)
        co_return;
    // Cleared on failure too, so the same person can be tried again.
    m_removing.remove(uid);
    m_status.record(*result);
}

void MembersViewModel::dismissError()
{
    m_status.clearError();
}

} // namespace brelic::ui
