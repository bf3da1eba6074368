#pragma once

#include "Backend/Auth/AuthClient.h"

namespace brelic::testing {

// libsodium's smallest argon2id cost: tests sign up many accounts.
inline auth::AuthClientOptions cheapHashing()
{
    auth::AuthClientOptions options;
    options.passwordOpsLimit = 1;
    options.passwordMemLimit = 8u * 1024u * 1024u;
    return options;
}

} // namespace brelic::testing
