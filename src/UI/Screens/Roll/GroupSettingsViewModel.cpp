/*
 * Keeps the settings state in step with the roll and runs the commands that change it. The
 * repository's streams, the command status and the finished flag are merged into one stream, whose
 * subscription alone writes m_state. A command passes through run, which queues it, startPending,
 * which launches the queue on the next turn of the event loop, and runTask, which records the
 * outcome and counts down. Outcomes reach the screen through the merged stream.
 */
#include "UI/Screens/Roll/GroupSettingsViewModel.h"

#include "Core/Reactive/Combine.h"
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Domain/Member.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace brelic::ui {

namespace {

// The upload, then the staged file goes whatever the outcome.
QCoro::Task<Result<void>> uploadCoverAndRemove(GroupRepository *groups, QString groupId, QUrl url)
{
    // The parameters are held by value because the view model may be gone before the upload ends.
    Result<QString> uploaded = co_await groups->updateCoverPhoto(groupId, url);
    // Only a local url names a file that can be removed here. This comes before the outcome is
    // checked, so the early return cannot skip it.
    if (url.isLocalFile())
        QFile::remove(url.toLocalFile());
    if (!uploaded)
        co_return uploaded.error();
    co_return Result<void>::ok();
}

// The new code reaches the screen through the roll itself.
QCoro::Task<Result<void>> newInviteCode(GroupRepository *groups, QString groupId, std::optional<qint64> expiresAt)
{
    // Only success or failure is passed on; the code in the result is dropped.
    Result<QString> made = co_await groups->regenerateInviteCode(groupId, expiresAt);
    if (!made)
        co_return made.error();
    co_return Result<void>::ok();
}

// Taking the operation by value keeps it and its captures in the coroutine's frame until the work
// ends. Its result is dropped, as no screen is left to show it.
QCoro::Task<> runDetached(GroupSettingsViewModel::Operation operation)
{
    co_await operation();
}

} // namespace

GroupSettingsViewModel::GroupSettingsViewModel(QObject *parent) : GroupSettingsViewModel(Services::instance(), parent)
{
}

// Holds a reference to the repository, which must outlive this object and the commands it leaves
// running.
GroupSettingsViewModel::GroupSettingsViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_groups(*services.groups), m_capturesDir(services.capturesDir)
{
}

// m_pending holds just the commands that startPending has not taken yet, so none is started twice.
GroupSettingsViewModel::~GroupSettingsViewModel()
{
    // Before the state goes: nothing queued for this object runs after it.
    m_subscription.cancel();
    // What was asked for is done even when the screen has gone meanwhile.
    for (const Pending &pending : std::as_const(m_pending))
        runDetached(pending.operation);
}

void GroupSettingsViewModel::setGroupId(const QString &groupId)
{
    // One roll per view model: the screen makes a new one for another roll.
    if (!m_groupId.isEmpty() || groupId.isEmpty())
        return;
    m_groupId = groupId;
    emit groupIdChanged();
    start();
}

// Merges in three steps, each filling its own fields of the state: the roll and the admin flag,
// then saving and error, then finished.
void GroupSettingsViewModel::start()
{
    auto roll = rx::combineLatest(m_groups.observeGroup(m_groupId), m_groups.observeMembership(m_groupId),
                                  [](std::optional<Group> group, std::optional<Member> own) {
                                      GroupSettingsUiState state;
                                      state.group = std::move(group);
                                      // No member record for the person counts as not being an
                                      // admin.
                                      state.isAdmin = own && own->role == MemberRole::admin;
                                      return state;
                                  });
    auto partial = rx::combineLatest(roll, m_status.busy(), m_status.error(),
                                     [](GroupSettingsUiState state, bool saving, std::optional<AppError> error) {
                                         state.isSaving = saving;
                                         state.error = std::move(error);
                                         return state;
                                     });
    auto states = rx::combineLatest(partial, m_finished.stream(), [](GroupSettingsUiState state, bool finished) {
        state.finished = finished;
        return state;
    });
    // The state is replaced before the signal, so a handler that reads it sees the new values.
    m_subscription = states.receiveOn(this).subscribe([this](GroupSettingsUiState state) {
        m_state = std::move(state);
        emit stateChanged();
    });
}

// The status turns busy only in startPending, so a rename and a new description asked for in one
// turn both pass this check. The first finds the queue empty and sets the timer; the second just
// joins the queue.
void GroupSettingsViewModel::run(bool finishOnSuccess, Operation operation)
{
    if (m_groupId.isEmpty() || m_status.isBusy())
        return;
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, &GroupSettingsViewModel::startPending);
    m_pending.append({finishOnSuccess, std::move(operation)});
}

void GroupSettingsViewModel::startPending()
{
    // Emptying the queue lets a later run set a new timer, and keeps the destructor from starting
    // this batch again.
    const QList<Pending> batch = std::exchange(m_pending, {});
    // Every command of the turn is under way before any outcome lands, even
    // one the repository refuses at once; the screen saves until the last ends.
    m_running = static_cast<int>(batch.size());
    // Count and busy flag are set before the loop because a task may end at once. With two
    // commands the count goes 2, 1, 0; counting as they start would reach 0 after the first.
    m_status.begin();
    for (const Pending &pending : batch)
        runTask(pending.finishOnSuccess, pending.operation);
}

QCoro::Task<> GroupSettingsViewModel::runTask(bool finishOnSuccess, Operation operation)
{
    // An empty optional means the view model went away during the wait, so no member may be
    // touched after it.
    const std::optional<Result<void>> result = co_await whileAlive(this, operation());
    if (!result)
        co_return;
    if (!*result)
        m_status.fail(result->error());
    else if (finishOnSuccess)
        m_finished.send(true);
    // Failed commands count down too, or the screen would stay saving.
    if (--m_running == 0)
        m_status.setBusy(false);
}

// Like the other commands, captures copies and a plain repository pointer instead of this, because
// the destructor may start the operation and it then outlives the object. The nullopt stands for
// the description, which is not being changed.
void GroupSettingsViewModel::rename(const QString &name)
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(false, [groups, gid, name] { return groups->updateGroup(gid, name, std::nullopt); });
}

// An empty description is passed on as an empty text, unlike the nullopt that stands for the name.
void GroupSettingsViewModel::updateDescription(const QString &description)
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(false, [groups, gid, description] { return groups->updateGroup(gid, std::nullopt, description); });
}

void GroupSettingsViewModel::updateCover(const QUrl &url)
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(false, [groups, gid, url] { return uploadCoverAndRemove(groups, gid, url); });
}

void GroupSettingsViewModel::regenerateInvite(std::optional<qint64> expiresAt)
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(false, [groups, gid, expiresAt] { return newInviteCode(groups, gid, expiresAt); });
}

void GroupSettingsViewModel::revokeInvite()
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(false, [groups, gid] { return groups->revokeInvite(gid); });
}

// Passing true raises finished on success; after a failure the screen gets the error instead.
void GroupSettingsViewModel::leaveGroup()
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(true, [groups, gid] { return groups->leaveGroup(gid); });
}

void GroupSettingsViewModel::deleteGroup()
{
    GroupRepository *groups = &m_groups;
    const QString gid = m_groupId;
    run(true, [groups, gid] { return groups->deleteGroup(gid); });
}

void GroupSettingsViewModel::clearError()
{
    m_status.clearError();
}

// An empty selection changes nothing.
void GroupSettingsViewModel::onCoverPicked(const QList<QUrl> &items)
{
    if (items.isEmpty())
        return;
    stageCover({items.first()});
}

QCoro::Task<> GroupSettingsViewModel::stageCover(QList<QUrl> items)
{
    // The coroutine does not keep the view model alive, so this pointer tells after the wait
    // whether it still exists.
    QPointer<GroupSettingsViewModel> self(this);
    const QStringList staged = co_await PhotoPicking::stage(std::move(items), m_capturesDir);
    // A staged copy nobody will upload is not left in the captures folder.
    if (!self || staged.isEmpty() || m_status.isBusy()) {
        for (const QString &path : staged)
            QFile::remove(path);
        co_return;
    }
    // From here the upload owns the staged file and removes it when done.
    updateCover(QUrl::fromLocalFile(staged.first()));
}

} // namespace brelic::ui
