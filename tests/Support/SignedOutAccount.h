#pragma once

// An account repository nobody ever signs in to: for tests of what only
// follows the current user (the root view model keeping links, say).
#include "Domain/Repositories/AuthRepository.h"
#include "Core/Reactive/Reactive.h"

namespace brelic::testing {

class SignedOutAccount final : public AuthRepository {
public:
    rx::Stream<std::optional<User>> currentUser() const override { return rx::just(std::optional<User>()); }
    std::optional<QString> currentUid() const override { return std::nullopt; }
    QCoro::Task<Result<User>> signInWithEmail(QString, QString) override { co_return AppError::unknown(); }
    QCoro::Task<Result<User>> signUpWithEmail(QString, QString, QString) override { co_return AppError::unknown(); }
    QCoro::Task<Result<User>> signInWithGoogle(QString, QString) override { co_return AppError::unknown(); }
    QCoro::Task<Result<User>> signInAnonymously() override { co_return AppError::unknown(); }
    QCoro::Task<Result<User>> linkAnonymousToEmail(QString, QString, QString) override { co_return AppError::unknown(); }
    QCoro::Task<Result<void>> sendPasswordReset(QString) override { co_return AppError::unknown(); }
    QCoro::Task<Result<void>> signOut() override { co_return AppError::unknown(); }
    QCoro::Task<Result<void>> deleteAccount() override { co_return AppError::unknown(); }
    QCoro::Task<Result<void>> ensureProfile() override { co_return AppError::unknown(); }
};

} // namespace brelic::testing
