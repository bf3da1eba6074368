/*
 * Keeps accounts and password reset requests in an SQLite database that several processes may
 * share. Each operation prepares a Statement, binds its values, steps it once and turns an
 * unexpected result code into a PlatformError through fail(). The three lookups go through
 * selectOne(), which rebuilds a Row from the stored columns. Uniqueness is left to the table's
 * constraints, so two processes cannot both claim one address between a check and a write. All
 * calls share the connection m_db.
 */
#include "Backend/Auth/AccountStore.h"

#include "Core/PlatformError.h"

#include <QFile>

#include <sqlite3.h>

namespace brelic::auth {

namespace {

// Runs at every opening, hence IF NOT EXISTS. SQLite treats NULLs in a UNIQUE column as distinct,
// so accounts without an email or a Google subject can exist side by side.
constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  uid TEXT PRIMARY KEY NOT NULL,
  email TEXT,
  email_key TEXT UNIQUE,
  password_hash TEXT,
  display_name TEXT,
  photo_url TEXT,
  is_anonymous INTEGER NOT NULL,
  google_subject TEXT UNIQUE,
  created_at_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS password_resets(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  uid TEXT,
  requested_at_ms INTEGER NOT NULL
);
)sql";

// selectOne() reads these by position, 0 for uid to 7 for created_at_ms, so a change of order here
// must be made there too.
constexpr const char *kColumns =
    "uid, email, password_hash, display_name, photo_url, is_anonymous, google_subject, created_at_ms";

// One prepared statement, finalized on every path out.
class Statement {
public:
    Statement(sqlite3 *db, const QByteArray &sql) : m_db(db)
    {
        // On failure m_stmt stays null and only m_rc tells why, so callers check prepareResult()
        // before they bind.
        m_rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int prepareResult() const { return m_rc; }

    // Indexes count from 1, matching ?1 in the SQL. An absent value becomes NULL, while a present
    // but empty one is stored as empty text.
    void bind(int index, const std::optional<QString> &value)
    {
        if (!value) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        const QByteArray utf8 = value->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is gone when this method
        // returns, before step() runs.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindBytes(int index, const QByteArray &value)
    {
        // No password is stored as NULL; bytes() turns that back into an empty array.
        if (value.isEmpty())
            sqlite3_bind_null(m_stmt, index);
        else
            sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }

    int step() { return sqlite3_step(m_stmt); }

    // Columns count from 0, unlike bind indexes. The text is fetched before its length, so that
    // the length is that of the UTF-8 form.
    std::optional<QString> text(int column) const
    {
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
            return std::nullopt;
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray bytes(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return data ? QByteArray(data, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

[[noreturn]] void throwEmailInUse()
{
    throw PlatformError(ErrorDomain::Auth, AuthCode::EmailAlreadyInUse,
                        QStringLiteral("The email address is already in use by another account."));
}

} // namespace

AccountStore::AccountStore(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so callers must never use one
    // store from two threads at the same time.
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the destructor does not
        // run after a constructor throws, so it is closed here.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        fail(rc, "open the account store");
    }
    // Other processes of the same backend write here too; wait for them briefly.
    sqlite3_busy_timeout(m_db, 5000);
    char *message = nullptr;
    int execRc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (execRc == SQLITE_OK)
        execRc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (execRc != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        fail(execRc, "prepare the account store");
    }
}

AccountStore::~AccountStore()
{
    sqlite3_close_v2(m_db);
}

QString AccountStore::emailKey(const QString &email)
{
    return email.toCaseFolded();
}

// Never returns normally. The low byte of a result code is its primary code: the extended read
// error 266 (10 + 256) gives 10, SQLITE_IOERR, and so becomes NetworkError. A lock that outlasts
// the 5000 ms busy timeout arrives as SQLITE_BUSY and ends the same way.
void AccountStore::fail(int rc, const char *what)
{
    // A folder that is locked or cannot be read is this stand-in's network
    // failure; everything else is internal.
    const int primary = rc & 0xff;
    const bool unreachable = primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR
                             || primary == SQLITE_CANTOPEN || primary == SQLITE_PROTOCOL;
    // The engine's message may quote values; only the code leaves this class.
    throw PlatformError(ErrorDomain::Auth, unreachable ? AuthCode::NetworkError : AuthCode::InternalError,
                        QStringLiteral("Could not %1 (%2).").arg(QLatin1String(what), QLatin1String(sqlite3_errstr(rc))));
}

// The column name in where goes straight into the SQL, so it must be a fixed name from this class;
// the value is bound. The callers pass columns that are unique, so one step finds the only
// possible row.
std::optional<AccountStore::Row> AccountStore::selectOne(const char *where, const QString &value)
{
    Statement st(m_db, QByteArray("SELECT ") + kColumns + " FROM accounts WHERE " + where + " = ?1");
    if (st.prepareResult() != SQLITE_OK)
        fail(st.prepareResult(), "read an account");
    st.bind(1, std::optional<QString>(value));
    const int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        fail(rc, "read an account");
    Row row;
    row.user.uid = st.text(0).value_or(QString());
    row.user.email = st.text(1);
    row.passwordHash = st.bytes(2);
    row.user.displayName = st.text(3);
    row.user.photoUrl = st.text(4);
    row.user.isAnonymous = st.integer(5) != 0;
    row.googleSubject = st.text(6);
    row.user.creationTimeMillis = st.integer(7);
    // Providers are not stored but derived from which credentials the row holds, password first.
    // An account with neither has an empty list.
    if (!row.passwordHash.isEmpty())
        row.user.providers << kPasswordProviderId;
    if (row.googleSubject)
        row.user.providers << kGoogleProviderId;
    return row;
}

std::optional<AccountStore::Row> AccountStore::byUid(const QString &uid)
{
    return selectOne("uid", uid);
}

std::optional<AccountStore::Row> AccountStore::byEmail(const QString &email)
{
    return selectOne("email_key", emailKey(email));
}

std::optional<AccountStore::Row> AccountStore::byGoogleSubject(const QString &subject)
{
    return selectOne("google_subject", subject);
}

void AccountStore::insert(const Row &row)
{
    Statement st(m_db, "INSERT INTO accounts(uid, email, email_key, password_hash, display_name, photo_url, "
                       "is_anonymous, google_subject, created_at_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (st.prepareResult() != SQLITE_OK)
        fail(st.prepareResult(), "create an account");
    st.bind(1, std::optional<QString>(row.user.uid));
    st.bind(2, row.user.email);
    // The key is NULL exactly when the email is, which keeps accounts without an address clear of
    // the UNIQUE check.
    st.bind(3, row.user.email ? std::optional<QString>(emailKey(*row.user.email)) : std::nullopt);
    st.bindBytes(4, row.passwordHash);
    st.bind(5, row.user.displayName);
    st.bind(6, row.user.photoUrl);
    st.bind(7, qint64(row.user.isAnonymous ? 1 : 0));
    st.bind(8, row.googleSubject);
    st.bind(9, row.user.creationTimeMillis);
    const int rc = st.step();
    if (rc == SQLITE_CONSTRAINT)
        throwEmailInUse();
    if (rc != SQLITE_DONE)
        fail(rc, "create an account");
}

// Turns an existing account into one with a password while keeping its uid, profile, Google
// subject and creation time. A single UPDATE sets all four columns, so a clash over the address
// leaves the row as it was.
void AccountStore::attachPassword(const QString &uid, const QString &email, const QByteArray &passwordHash)
{
    Statement st(m_db, "UPDATE accounts SET email = ?2, email_key = ?3, password_hash = ?4, is_anonymous = 0 "
                       "WHERE uid = ?1");
    if (st.prepareResult() != SQLITE_OK)
        fail(st.prepareResult(), "link a credential");
    st.bind(1, std::optional<QString>(uid));
    st.bind(2, std::optional<QString>(email));
    st.bind(3, std::optional<QString>(emailKey(email)));
    st.bindBytes(4, passwordHash);
    const int rc = st.step();
    if (rc == SQLITE_CONSTRAINT)
        throwEmailInUse();
    if (rc != SQLITE_DONE)
        fail(rc, "link a credential");
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the row count is what reveals a
    // missing account. SQLite counts matched rows even if their values stay the same.
    if (sqlite3_changes(m_db) == 0)
        throw PlatformError(ErrorDomain::Auth, AuthCode::UserNotFound, QStringLiteral("The account no longer exists."));
}

// An absent argument leaves its column alone. With a displayName of "Ada" and no photoUrl, ?2 is 1
// and ?3 is "Ada", while ?4 is 0, so photo_url keeps its value. The flags are needed because a
// bound NULL alone could not say "unchanged". An empty string is written as such; neither column
// can be set back to NULL here.
void AccountStore::updateProfile(const QString &uid, const std::optional<QString> &displayName,
                                 const std::optional<QString> &photoUrl)
{
    Statement st(m_db, "UPDATE accounts SET "
                       "display_name = CASE WHEN ?2 THEN ?3 ELSE display_name END, "
                       "photo_url = CASE WHEN ?4 THEN ?5 ELSE photo_url END WHERE uid = ?1");
    if (st.prepareResult() != SQLITE_OK)
        fail(st.prepareResult(), "update a profile");
    st.bind(1, std::optional<QString>(uid));
    st.bind(2, qint64(displayName ? 1 : 0));
    st.bind(3, displayName);
    st.bind(4, qint64(photoUrl ? 1 : 0));
    st.bind(5, photoUrl);
    const int rc = st.step();
    if (rc != SQLITE_DONE)
        fail(rc, "update a profile");
    if (sqlite3_changes(m_db) == 0)
        throw PlatformError(ErrorDomain::Auth, AuthCode::UserNotFound, QStringLiteral("The account no longer exists."));
}

// An unknown uid is not an error here but gives false. Rows in password_resets that carry the uid
// remain.
bool AccountStore::remove(const QString &uid)
{
    Statement st(m_db, "DELETE FROM accounts WHERE uid = ?1");
    if (st.prepareResult() != SQLITE_OK)
        fail(st.prepareResult(), "delete an account");
    st.bind(1, std::optional<QString>(uid));
    const int rc = st.step();
    if (rc != SQLITE_DONE)
        fail(rc, "delete an account");
    return sqlite3_changes(m_db) > 0;
}

// Adds a row per call, so repeated requests are all kept. An absent uid is stored as NULL, and the
// email is kept as given, without emailKey().
void AccountStore::recordPasswordReset(const QString &email, const std::optional<QString> &uid,
                                       qint64 requestedAtMillis)
{
    Statement st(m_db, "INSERT INTO password_resets(email, uid, requested_at_ms) VALUES(?1, ?2, ?3)");
    if (st.prepareResult() != SQLITE_OK)
        fail(st.prepareResult(), "record a password reset");
    st.bind(1, std::optional<QString>(email));
    st.bind(2, uid);
    st.bind(3, requestedAtMillis);
    const int rc = st.step();
    if (rc != SQLITE_DONE)
        fail(rc, "record a password reset");
}

} // namespace brelic::auth
