#pragma once

#include "Domain/Enums.h"
#include "Domain/FieldEquality.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

namespace brelic {

// One queued upload as the screens show it.
struct PendingUpload {
    QString id;
    QString groupId;
    QString localUri; // absolute file-URL text of the staged image
    std::optional<QString> caption;
    qint64 capturedAt = 0;
    qint64 createdAt = 0;
    UploadState state = UploadState::queued;
    float progress = 0.0f; // 0 to 1
    qint64 attemptCount = 0;
    std::optional<QString> errorMessage;

    auto fields() const
    {
        return std::tie(id, groupId, localUri, caption, capturedAt, createdAt, state, progress, attemptCount,
                        errorMessage);
    }

    BRELIC_VALUE_EQUALITY(PendingUpload)
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::PendingUpload)
