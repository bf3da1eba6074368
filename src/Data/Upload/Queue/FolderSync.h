#pragma once

#include <QString>

namespace brelic {

// Makes a rename or a new entry in the folder survive a crash: renaming a
// synced file into place is durable only once the folder itself is synced.
// Errors are ignored.
void syncFolder(const QString &directory);

} // namespace brelic
