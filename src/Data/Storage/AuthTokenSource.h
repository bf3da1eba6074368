#pragma once

#include <QString>
#include <QCoroTask>

#include <optional>

namespace brelic {

// What the object-store client needs of the authentication client: who is
// signed in, and that user's ID token. The composition root adapts the
// authentication client to this.
class AuthTokenSource {
public:
    virtual ~AuthTokenSource() = default;

    // The signed-in user's id, none when signed out. Safe from any thread.
    virtual std::optional<QString> currentUid() const = 0;

    // The signed-in user's ID token. Failures are thrown and reach the
    // client's callers unchanged.
    virtual QCoro::Task<QString> idToken(bool forceRefresh) = 0;
};

} // namespace brelic
