#pragma once

#include "Backend/Auth/AuthUser.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;

namespace brelic::auth {

// The accounts of one backend folder in an SQLite file that several processes
// share (WAL). Not thread-safe: the client uses it from its own thread only.
// Failures throw PlatformError.
class AccountStore {
public:
    struct Row {
        AuthUser user;
        QByteArray passwordHash;              // argon2id string; empty without a password
        std::optional<QString> googleSubject;
    };

    explicit AccountStore(const QString &path);
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    // The key under which e-mails are unique: case does not count.
    static QString emailKey(const QString &email);

    std::optional<Row> byUid(const QString &uid);
    std::optional<Row> byEmail(const QString &email);
    std::optional<Row> byGoogleSubject(const QString &subject);

    // Throws EmailAlreadyInUse when the e-mail (or the Google subject) is taken.
    void insert(const Row &row);
    // Gives an existing account an e-mail and password. Throws EmailAlreadyInUse
    // when another account has the e-mail.
    void attachPassword(const QString &uid, const QString &email, const QByteArray &passwordHash);
    void updateProfile(const QString &uid, const std::optional<QString> &displayName,
                       const std::optional<QString> &photoUrl);
    // True when a row was removed.
    bool remove(const QString &uid);
    void recordPasswordReset(const QString &email, const std::optional<QString> &uid, qint64 requestedAtMillis);

private:
    std::optional<Row> selectOne(const char *where, const QString &value);
    [[noreturn]] void fail(int rc, const char *what);

    sqlite3 *m_db = nullptr;
};

} // namespace brelic::auth
