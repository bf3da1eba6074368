/*
 * Adapts the authentication client to the token source interface by forwarding both calls; it
 * caches nothing, so each call sees the client's current user.
 */
#pragma once

#include "Data/Storage/AuthTokenSource.h"
#include "Backend/Auth/AuthClient.h"

namespace brelic {

// The authentication client as the object-store client sees it.
class AuthClientTokenSource : public AuthTokenSource {
public:
    // Keeps only a reference: the client must outlive this object.
    explicit AuthClientTokenSource(auth::AuthClient &client) : m_client(client) {}

    std::optional<QString> currentUid() const override
    {
        const auto user = m_client.currentUser();
        return user ? std::optional<QString>(user->uid) : std::nullopt;
    }
    QCoro::Task<QString> idToken(bool forceRefresh) override { return m_client.getIdToken(forceRefresh); }

private:
    auth::AuthClient &m_client;
};

} // namespace brelic
