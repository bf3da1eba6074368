#pragma once

#include "Core/Result.h"
#include "Domain/PendingUpload.h"
#include "Core/Reactive/Stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brelic {

// The device's own queue of uploads.
class UploadQueueRepository {
public:
    virtual ~UploadQueueRepository() = default;

    virtual rx::Stream<QList<PendingUpload>> observePending() const = 0;
    virtual rx::Stream<QList<PendingUpload>> observePendingForGroup(QString groupId) const = 0;
    virtual QCoro::Task<Result<void>> retryAllFailed() = 0;
    // id: the queue row's id.
    virtual QCoro::Task<void> cancel(QString id) = 0;
};

} // namespace brelic
