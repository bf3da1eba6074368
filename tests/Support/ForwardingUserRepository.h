#pragma once

#include "Domain/Repositories/UserRepository.h"

namespace brelic::testing {

// The real profile repository behind a decorator: forwards everything.
// Fault-injecting decorators derive from it and override only what they change.
class ForwardingUserRepository : public UserRepository {
public:
    explicit ForwardingUserRepository(UserRepository &real) : m_real(real) {}

    rx::Stream<std::optional<User>> observeUser(QString uid) const override { return m_real.observeUser(uid); }
    rx::Stream<NotificationPrefs> observeNotificationPrefs() const override
    {
        return m_real.observeNotificationPrefs();
    }
    QCoro::Task<Result<void>> updateDisplayName(QString name) override { return m_real.updateDisplayName(name); }
    QCoro::Task<Result<QString>> updateProfilePhoto(QUrl url) override { return m_real.updateProfilePhoto(url); }
    QCoro::Task<Result<void>> updateNotificationPrefs(NotificationPrefs prefs) override
    {
        return m_real.updateNotificationPrefs(prefs);
    }

protected:
    UserRepository &m_real;
};

} // namespace brelic::testing
