#pragma once

#include <QString>

#include <functional>

namespace brelic::objectstore {

enum class Access { Read, Write, Delete };

// What the hosted store's rules allow a signed-in account: its own avatar
// for every operation and any avatar for reading; objects of a roll only
// for that roll's members; nothing else. `isMember(gid)` asks the document
// database and is called only for roll objects.
bool mayAccess(const QString &uid, const QString &key, Access access,
               const std::function<bool(const QString &gid)> &isMember);

} // namespace brelic::objectstore
