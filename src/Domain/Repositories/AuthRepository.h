#pragma once

#include "Core/Result.h"
#include "Domain/User.h"
#include "Core/Reactive/Stream.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brelic {

// The signed-in account. Commands never throw: service errors arrive mapped
// into the AppError of their Result.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // The signed-in person's profile as the account reports it, none when
    // signed out. Never fails.
    virtual rx::Stream<std::optional<User>> currentUser() const = 0;
    virtual std::optional<QString> currentUid() const = 0;

    virtual QCoro::Task<Result<User>> signInWithEmail(QString email, QString password) = 0;
    virtual QCoro::Task<Result<User>> signUpWithEmail(QString name, QString email, QString password) = 0;
    virtual QCoro::Task<Result<User>> signInWithGoogle(QString idToken, QString accessToken) = 0;
    virtual QCoro::Task<Result<User>> signInAnonymously() = 0;
    virtual QCoro::Task<Result<User>> linkAnonymousToEmail(QString name, QString email, QString password) = 0;
    virtual QCoro::Task<Result<void>> sendPasswordReset(QString email) = 0;
    virtual QCoro::Task<Result<void>> signOut() = 0;
    virtual QCoro::Task<Result<void>> deleteAccount() = 0;
    virtual QCoro::Task<Result<void>> ensureProfile() = 0;
};

} // namespace brelic
