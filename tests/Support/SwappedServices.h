#pragma once

#include "Domain/Services.h"

namespace brelic::testing {

// The given services with one repository swapped for a wrapped one, for a
// view model that should reach the store through a decorator.
inline Services swapped(Services services, AuthRepository &auth)
{
    services.auth = &auth;
    return services;
}
inline Services swapped(Services services, UserRepository &users)
{
    services.users = &users;
    return services;
}
inline Services swapped(Services services, GroupRepository &groups)
{
    services.groups = &groups;
    return services;
}
inline Services swapped(Services services, PhotoRepository &photos)
{
    services.photos = &photos;
    return services;
}

} // namespace brelic::testing
