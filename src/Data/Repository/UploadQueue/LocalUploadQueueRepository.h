#pragma once

#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Domain/Repositories/UploadQueueRepository.h"

#include <functional>

namespace brelic {

namespace auth {
class AuthClient;
}

// The screens' view of the device's upload queue: the signed-in user's
// unfinished uploads, retry of the failed ones, and cancel.
//
// Store and client must outlive the repository and every subscription of its
// streams (the composition root keeps them for the life of the process).
class LocalUploadQueueRepository final : public UploadQueueRepository {
public:
    // restartScheduler is the scheduler's restartNow(), called on the GUI thread.
    LocalUploadQueueRepository(UploadQueueStore &store, auth::AuthClient &auth,
                               std::function<void()> restartScheduler);

    // Queued, uploading and failed rows of the signed-in user, oldest first;
    // an empty list while nobody is signed in. A new list at every change of
    // the queue, also when it looks the same.
    rx::Stream<QList<PendingUpload>> observePending() const override;
    rx::Stream<QList<PendingUpload>> observePendingForGroup(QString groupId) const override;
    QCoro::Task<Result<void>> retryAllFailed() override;
    QCoro::Task<void> cancel(QString id) override;

    // A row as the screens see it (owner and photo id are left out).
    static PendingUpload toPending(const UploadRow &row);
    // The unfinished rows of one owner, stably sorted by creation time.
    static QList<PendingUpload> pendingOf(const QList<UploadRow> &rows, const QString &uid);

private:
    UploadQueueStore &m_store;
    auth::AuthClient &m_auth;
    std::function<void()> m_restartScheduler;
};

} // namespace brelic
