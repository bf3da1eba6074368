#pragma once

#include "Domain/Repositories/AuthRepository.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"

#include <functional>

namespace brelic {

// The account: sign-in in all its forms, guest upgrade, password reset,
// sign-out and deletion, and the profile document every signed-in account
// must have. Holds no mutable state; calls may overlap.
class FirebaseAuthRepository final : public AuthRepository {
public:
    // Leaves one roll as the signed-in person (the roll repository's
    // leaveGroup). Account deletion leaves every roll first, so that nobody is
    // left a member of a roll with an account behind it that no longer exists.
    using LeaveRoll = std::function<QCoro::Task<Result<void>>(QString groupId)>;

    // Both clients and whatever leaveRoll uses must outlive the repository.
    FirebaseAuthRepository(auth::AuthClient &auth, docdb::DocumentDatabase &firestore, LeaveRoll leaveRoll);

    rx::Stream<std::optional<User>> currentUser() const override;
    std::optional<QString> currentUid() const override;

    QCoro::Task<Result<User>> signInWithEmail(QString email, QString password) override;
    QCoro::Task<Result<User>> signUpWithEmail(QString name, QString email, QString password) override;
    QCoro::Task<Result<User>> signInWithGoogle(QString idToken, QString accessToken) override;
    QCoro::Task<Result<User>> signInAnonymously() override;
    QCoro::Task<Result<User>> linkAnonymousToEmail(QString name, QString email, QString password) override;
    QCoro::Task<Result<void>> sendPasswordReset(QString email) override;
    QCoro::Task<Result<void>> signOut() override;
    QCoro::Task<Result<void>> deleteAccount() override;
    QCoro::Task<Result<void>> ensureProfile() override;

private:
    QCoro::Task<User> provisionProfile(auth::AuthUser account, std::optional<QString> overrideName,
                                       bool markPermanent);
    // The deletion of the account `uid`, which was signed in when it began.
    QCoro::Task<Result<void>> deleteSignedIn(QString uid);

    auth::AuthClient &m_auth;
    docdb::DocumentDatabase &m_firestore;
    LeaveRoll m_leaveRoll;
    rx::Stream<std::optional<User>> m_currentUser;
};

} // namespace brelic
