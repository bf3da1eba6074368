#pragma once

#include "Backend/Auth/AuthUser.h"

#include <QObject>
#include <QString>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelic::auth {

struct AuthClientOptions {
    // argon2id cost of new password hashes; defaults are libsodium's
    // "interactive" limits. Existing hashes carry their own cost.
    quint64 passwordOpsLimit = 2;
    std::size_t passwordMemLimit = 64u * 1024u * 1024u;
    // Wall clock in milliseconds since 1970; the system clock when empty.
    std::function<qint64()> clockMillis;
};

using StateListener = std::function<void(const std::optional<AuthUser> &)>;
using StateListenerHandle = quint64;

// The embedded stand-in for the hosted authentication client. Accounts live in
// <backendDir>/auth/accounts.sqlite3 (shared by every process of the backend);
// the signed-in session lives in <profileDir>/auth/session.json and is
// restored at construction.
//
// Work runs on a thread of the client's own; each operation completes on the
// thread that awaits it. Failures are PlatformError in "FIRAuthErrorDomain".
// Destroying the client waits for running operations.
class AuthClient : public QObject {
    Q_OBJECT
public:
    AuthClient(const QString &backendDir, const QString &profileDir, AuthClientOptions options = {},
               QObject *parent = nullptr);
    ~AuthClient() override;

    // The signed-in account, or none. Thread-safe; already updated when a
    // state listener hears of the change.
    std::optional<AuthUser> currentUser() const;

    // Calls listener once soon with the current account, then at every
    // sign-in, sign-out and deletion. Calls arrive through the event loop of
    // context's thread (of the calling thread without context) and stop when
    // context is destroyed. Never called under the client's lock.
    StateListenerHandle addStateListener(StateListener listener, QObject *context = nullptr);
    // From any thread, also from inside the listener; no call starts afterwards.
    void removeStateListener(StateListenerHandle handle);

    QCoro::Task<AuthUser> createUser(QString email, QString password);
    QCoro::Task<AuthUser> signIn(QString email, QString password);
    QCoro::Task<AuthUser> signInAnonymously();
    // Turns the signed-in guest into an e-mail account with the same uid.
    QCoro::Task<AuthUser> linkWithEmail(QString email, QString password);
    // Signs in with a credential of the Google sign-in client; the account is
    // created on first use.
    QCoro::Task<AuthUser> signInWithGoogle(QString idToken, QString accessToken);
    // Sets what is given, leaves the rest. Not a sign-in: listeners are not called.
    QCoro::Task<AuthUser> updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl);
    // Re-reads the signed-in account; signs out when it no longer exists.
    QCoro::Task<std::optional<AuthUser>> reload();
    // Recorded in the backend folder, since no mail leaves this machine.
    QCoro::Task<void> sendPasswordReset(QString email);
    QCoro::Task<void> deleteCurrentUser();
    // Signed with the backend secret; valid one hour, renewed with less than
    // five minutes left or when forced.
    QCoro::Task<QString> getIdToken(bool forceRefresh = false);

    // Synchronous. Throws PlatformError when the session cannot be cleared
    // from the device profile; the account then stays signed in.
    void signOut();

private:
    class Core;
    std::unique_ptr<Core> m_core;
};

} // namespace brelic::auth
