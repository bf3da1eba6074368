#pragma once

#include "Backend/GoogleSignIn/AccountChooser.h"

#include <QList>
#include <QString>

namespace brelic::google {

// The Google accounts this backend has seen, offered by the account chooser
// (as a phone offers the accounts signed in on it). Kept in the backend folder.
namespace KnownAccounts {

// Oldest first; an unreadable file is an empty list.
QList<GoogleAccountChoice> load(const QString &backendDir);
// Adds the account, or updates the name of one with the same e-mail (case aside).
bool remember(const QString &backendDir, const GoogleAccountChoice &account);

} // namespace KnownAccounts

} // namespace brelic::google
