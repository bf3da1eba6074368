/*
 * Turns the upload store's rows into the signed-in user's list of unfinished uploads and passes
 * retry and cancel back to the store. Reading is a stream: the current user id selects the rows,
 * which are filtered, sorted and converted again at each change. Writing runs on a worker thread,
 * and its effect reaches the screens through the store's stream, not through the command's result.
 */
#include "Data/Repository/UploadQueue/LocalUploadQueueRepository.h"

#include "Backend/Auth/AuthClient.h"
#include "Data/Listeners/ServiceStreams.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Upload/Queue/GuiThread.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>

namespace brelic {

namespace {

void markCancelled(UploadQueueStore *store, QString id)
{
    store->setState(id, UploadState::cancelled, std::nullopt);
}

void requeueFailed(UploadQueueStore *store, QString uid)
{
    store->requeueAllFailed(uid);
}

QList<PendingUpload> inGroup(QList<PendingUpload> list, const QString &groupId)
{
    list.removeIf([&](const PendingUpload &p) { return p.groupId != groupId; });
    return list;
}

} // namespace

LocalUploadQueueRepository::LocalUploadQueueRepository(UploadQueueStore &store, auth::AuthClient &auth,
                                                       std::function<void()> restartScheduler)
    : m_store(store), m_auth(auth), m_restartScheduler(std::move(restartScheduler))
{
}

PendingUpload LocalUploadQueueRepository::toPending(const UploadRow &row)
{
    PendingUpload p;
    p.id = row.id;
    p.groupId = row.groupId;
    p.localUri = row.localUri;
    p.caption = row.caption;
    p.capturedAt = row.capturedAt;
    p.createdAt = row.createdAt;
    p.state = row.state;
    p.progress = row.progress;
    p.attemptCount = row.attemptCount;
    p.errorMessage = row.errorMessage;
    return p;
}

QList<PendingUpload> LocalUploadQueueRepository::pendingOf(const QList<UploadRow> &rows, const QString &uid)
{
    QList<UploadRow> mine;
    for (const UploadRow &r : rows) {
        if (r.ownerUid == uid && r.state != UploadState::completed && r.state != UploadState::cancelled)
            mine.append(r);
    }
    // Stable, so rows created in the same millisecond or otherwise equal in createdAt keep the
    // store's order. Rows queued at 30, completed at 20 and failed at 10 come out as 10, 30.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const UploadRow &a, const UploadRow &b) { return a.createdAt < b.createdAt; });
    QList<PendingUpload> out;
    out.reserve(mine.size());
    for (const UploadRow &r : mine)
        out.append(toPending(r));
    return out;
}

rx::Stream<QList<PendingUpload>> LocalUploadQueueRepository::observePending() const
{
    const rx::Stream<QList<UploadRow>> rows = m_store.subject();
    // switchMap drops the former user's rows when the id changes, so a list of one account cannot
    // arrive after another has signed in. The lambda captures the row stream and not the
    // repository.
    return uidStream(m_auth).switchMap([rows](std::optional<QString> uid) -> rx::Stream<QList<PendingUpload>> {
        if (!uid)
            return rx::just(QList<PendingUpload>{});
        return rows.map([owner = *uid](QList<UploadRow> list) { return pendingOf(list, owner); });
    });
}

rx::Stream<QList<PendingUpload>> LocalUploadQueueRepository::observePendingForGroup(QString groupId) const
{
    return observePending().map([groupId](QList<PendingUpload> list) { return inGroup(std::move(list), groupId); });
}

QCoro::Task<Result<void>> LocalUploadQueueRepository::retryAllFailed()
{
    return repository::asSignedInUser(m_auth, [this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        // Copied before the coroutine suspends, so that nothing after the co_await reads the
        // repository through this.
        const std::function<void()> restart = m_restartScheduler;
        // The file write stays off the GUI thread.
        co_await QtConcurrent::run(&requeueFailed, &m_store, user.uid);
        // Comes after the requeue has finished, so the restarted scheduler finds the rows already
        // queued again.
        runOnGuiThread(restart);
        co_return Result<void>::ok();
    });
}

// Needs no signed-in user. The row is marked cancelled rather than removed here, and pendingOf
// then leaves it out of the lists.
QCoro::Task<void> LocalUploadQueueRepository::cancel(QString id)
{
    // The file write stays off the GUI thread.
    co_await QtConcurrent::run(&markCancelled, &m_store, id);
}

} // namespace brelic
