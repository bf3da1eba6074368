/*
 * Each override passes its arguments to one wrapped AuthRepository and returns the stream, task or
 * value it gets back, unchanged. None of the bodies is a coroutine, so the caller awaits the real
 * object's own task and no extra step comes between. Calls the real object makes on itself do not
 * come back through this class, so an override sees only calls made on the decorator.
 */
#pragma once

#include "Domain/Repositories/AuthRepository.h"

namespace brelic::testing {

// The real account repository behind a decorator: forwards everything.
// Fault-injecting and counting decorators derive from it and override only
// what they change.
class ForwardingAuthRepository : public AuthRepository {
public:
    explicit ForwardingAuthRepository(AuthRepository &real) : m_real(real) {}

    rx::Stream<std::optional<User>> currentUser() const override { return m_real.currentUser(); }
    std::optional<QString> currentUid() const override { return m_real.currentUid(); }
    QCoro::Task<Result<User>> signInWithEmail(QString e, QString p) override { return m_real.signInWithEmail(e, p); }
    QCoro::Task<Result<User>> signUpWithEmail(QString n, QString e, QString p) override
    {
        return m_real.signUpWithEmail(n, e, p);
    }
    QCoro::Task<Result<User>> signInWithGoogle(QString i, QString a) override { return m_real.signInWithGoogle(i, a); }
    QCoro::Task<Result<User>> signInAnonymously() override { return m_real.signInAnonymously(); }
    QCoro::Task<Result<User>> linkAnonymousToEmail(QString n, QString e, QString p) override
    {
        return m_real.linkAnonymousToEmail(n, e, p);
    }
    QCoro::Task<Result<void>> sendPasswordReset(QString e) override { return m_real.sendPasswordReset(e); }
    QCoro::Task<Result<void>> signOut() override { return m_real.signOut(); }
    QCoro::Task<Result<void>> deleteAccount() override { return m_real.deleteAccount(); }
    QCoro::Task<Result<void>> ensureProfile() override { return m_real.ensureProfile(); }

protected:
    // Held by reference and not owned, so the real repository must outlive this object. Protected,
    // so that an override can still reach it.
    AuthRepository &m_real;
};

} // namespace brelic::testing
