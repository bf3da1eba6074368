#pragma once

#include "Core/Clock.h"
#include "Core/Result.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace brelic {

class UploadQueueStore;
namespace auth {
class AuthClient;
}

// The one way into the upload pipeline: stages a copy of the image, records
// a queued row and makes sure the scheduler runs. The photo repository
// forwards its enqueueUpload here.
//
// Store and client must outlive every running enqueue (the composition root
// keeps all three for the life of the process).
class PhotoUploadQueueing {
public:
    static constexpr int kMaxCaptionLength = 140;

    // startScheduler is called on the GUI thread after each enqueue (the
    // scheduler's startIfNeeded). now defaults to the device clock.
    PhotoUploadQueueing(UploadQueueStore &store, auth::AuthClient &auth, QString stagingDir,
                        std::function<void()> startScheduler, NowFunction now = {});

    // The new row's id. The caller's file is copied and may be deleted once
    // this returns.
    QCoro::Task<Result<QString>> enqueue(QString groupId, QUrl localUrl, std::optional<QString> caption,
                                         qint64 capturedAt);

    // Trimmed of white space and line breaks, at most 140 user-perceived
    // characters; empty becomes none.
    static std::optional<QString> normalizeCaption(const std::optional<QString> &caption);

private:
    UploadQueueStore &m_store;
    auth::AuthClient &m_auth;
    QString m_stagingDir;
    std::function<void()> m_startScheduler;
    NowFunction m_now;
};

} // namespace brelic
