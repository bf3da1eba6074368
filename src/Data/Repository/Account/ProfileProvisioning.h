#pragma once

#include "Domain/User.h"
#include "Backend/Auth/AuthUser.h"
#include "Backend/DocumentDb/DocumentDatabase.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Keeping users/{uid} in step with the signed-in account. Used by the account
// repository only; failures are thrown as the database reports them.
namespace brelic::provisioning {

// The display name when it is not blank (untrimmed), else the first
// non-empty piece of the e-mail between "@" signs, else "Guest".
QString fallbackName(const auth::AuthUser &account);

// The account as a User, without any database access.
User toDomain(const auth::AuthUser &account);

// Creates or refreshes the profile from the account. A usable stored photo
// stays when the account has none; createdAt is written only for a new
// document. Gives the User the caller sees.
QCoro::Task<User> upsertProfile(docdb::DocumentDatabase *db, auth::AuthUser account,
                                std::optional<QString> overrideName, bool markPermanent);

// Writes the profile only when the document still does not exist when the
// write commits, so a profile written meanwhile (the name chosen at sign-up)
// is never replaced by this one. True when it wrote.
QCoro::Task<bool> createProfileIfMissing(docdb::DocumentDatabase *db, auth::AuthUser account,
                                         std::optional<QString> overrideName);

} // namespace brelic::provisioning
