#pragma once

#include "Backend/Auth/AuthClient.h"
#include "Core/FirebaseErrorMapper.h"
#include "Core/Result.h"

#include <QCoroTask>

#include <optional>
#include <type_traits>

namespace brelic::repository {

// Runs a command's body, a coroutine that yields a Result, and turns
// whatever it throws into the AppError a user sees. The body is held here
// until it has finished, so a lambda may keep what it needs in its captures.
template <typename Body, typename... Args>
std::invoke_result_t<Body &, Args &...> mapFailures(Body body, Args... args)
{
    try {
        co_return co_await body(args...);
    } catch (...) {
        co_return FirebaseErrorMapper::mapCurrent();
    }
}

// The same for a command of the signed-in account, which the body is given;
// with nobody signed in, not-authenticated at once and the body never runs.
template <typename Body>
std::invoke_result_t<Body &, auth::AuthUser &> asSignedInUser(const auth::AuthClient &auth, Body body)
{
    const std::optional<auth::AuthUser> user = auth.currentUser();
    if (!user)
        co_return AppError::notAuthenticated();
    co_return co_await mapFailures(std::move(body), *user);
}

} // namespace brelic::repository
