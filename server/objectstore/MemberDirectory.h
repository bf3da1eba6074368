#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brelic::objectstore {

// Roll membership as the backend folder's document database holds it, read
// through read-only connections: the access check never takes the
// database's write lock, so an app committing (or holding a transaction)
// does not hold up the store. Connections are pooled; each serves one
// request at a time.
class MemberDirectory {
public:
    explicit MemberDirectory(QString backendDir);
    ~MemberDirectory();

    MemberDirectory(const MemberDirectory &) = delete;
    MemberDirectory &operator=(const MemberDirectory &) = delete;

    // Whether groups/{gid}/members/{uid} exists; none when the database
    // cannot be read.
    std::optional<bool> isMember(const QString &gid, const QString &uid);

private:
    struct Connection;

    QString m_databasePath;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

} // namespace brelic::objectstore
