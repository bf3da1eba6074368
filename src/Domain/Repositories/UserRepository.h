#pragma once

#include "Core/Result.h"
#include "Domain/NotificationPrefs.h"
#include "Domain/User.h"
#include "Core/Reactive/Stream.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace brelic {

// Profiles of people and the signed-in person's own settings.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    virtual rx::Stream<std::optional<User>> observeUser(QString uid) const = 0;
    virtual rx::Stream<NotificationPrefs> observeNotificationPrefs() const = 0;

    virtual QCoro::Task<Result<void>> updateDisplayName(QString name) = 0;
    // url: a picked local image; yields the stored photo's URL.
    virtual QCoro::Task<Result<QString>> updateProfilePhoto(QUrl url) = 0;
    virtual QCoro::Task<Result<void>> updateNotificationPrefs(NotificationPrefs prefs) = 0;
};

} // namespace brelic
