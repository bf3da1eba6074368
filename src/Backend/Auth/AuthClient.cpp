/*
 * Runs the account operations one at a time on a worker thread and hands each outcome back as an
 * awaitable task. An AuthClient method copies its arguments into a closure, Core::submit queues
 * it, and the closure works on the SQLite store and either returns a value or leaves an exception
 * in the future. A successful sign-in ends in setSession, which writes the session file, replaces
 * the current user and posts the change to the listeners. Reading the current user, managing
 * listeners and signing out run directly on the caller's thread, so a worker operation checks
 * again, under the session mutex, who is signed in before it refreshes or ends a session.
 */
#include "Backend/Auth/AuthClient.h"

#include "Backend/Auth/AccountStore.h"
#include "Backend/Auth/IdToken.h"
#include "Core/PlatformError.h"
#include "Backend/GoogleSignIn/GoogleToken.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <QCoroFuture>

#include <sodium.h>

#include <atomic>
#include <map>
#include <mutex>

Q_LOGGING_CATEGORY(lcAuth, "com.tavisto.shared.Auth")

namespace brelic::auth {

namespace {

// A cached ID token with less than this left is replaced rather than handed out, so a caller has
// at least this long to use a cached one.
constexpr qint64 kRefreshMarginSeconds = 300;
constexpr qint64 kGoogleSkewSeconds = 60;
constexpr int kUidLength = 28;

// Failures leave the worker operations as exceptions; submit carries them over to the awaiting
// caller.
[[noreturn]] void authFail(qint64 code, const QString &description)
{
    throw PlatformError(ErrorDomain::Auth, code, description);
}

[[noreturn]] void noUser()
{
    authFail(AuthCode::UserNotFound, QStringLiteral("There is no signed-in user."));
}

// The address form the hosted service accepts: one "@", a non-empty local
// part, a domain of non-empty dot-separated labels, nothing blank inside.
bool isValidEmail(const QString &email)
{
    // Lengths count UTF-16 units, both here and for the local part below.
    if (email.size() > 254)
        return false;
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at <= 0 || at > 64 || email.indexOf(QLatin1Char('@'), at + 1) != -1)
        return false;
    for (const QChar c : email) {
        // Format characters are invisible, for example a zero-width joiner; without this test two
        // addresses could look alike and still differ.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    const QString domain = email.mid(at + 1);
    if (domain.isEmpty())
        return false;
    // Splitting keeps empty parts, so "b..c" and "b." each yield an empty label and fail in the
    // loop, while "b" yields one label and fails the count.
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels) {
        if (label.isEmpty())
            return false;
    }
    return true;
}

void checkEmail(const QString &email)
{
    if (!isValidEmail(email))
        authFail(AuthCode::InvalidEmail, QStringLiteral("The email address is badly formatted."));
}

void checkPasswordStrength(const QString &password)
{
    // Counts code points, not UTF-16 units: three emoji outside the basic plane take six units in
    // a QString but count as 3 and are refused.
    if (password.toUcs4().size() < 6)
        authFail(AuthCode::WeakPassword, QStringLiteral("The password must be 6 characters long or more."));
}

// Draws each character independently from libsodium's random source, so sodium_init must have
// succeeded first. Nothing here checks for duplicates.
QString newUid()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    uid.reserve(kUidLength);
    // sizeof counts the terminating NUL, so the bound is 63 - 1 = 62 and the indexes run from 0 to
    // 61. randombytes_uniform avoids the bias that a plain modulo would give.
    for (int i = 0; i < kUidLength; ++i)
        uid += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return uid;
}

} // namespace

// Holds all state and does the work behind AuthClient. Closures on the pool keep a raw pointer to
// it, so it must outlive them; its destructor sees to that.
class AuthClient::Core {
public:
    // One registration. Shared ownership lets a queued delivery still read it after it has left
    // the map.
    struct Listener {
        StateListener callback;
        QObject *relay = nullptr;          // lives in the delivering thread; deleted later
        QPointer<QObject> context;
        // Tells "registered without a context" from "the context has been destroyed"; the QPointer
        // is null in both cases.
        bool hasContext = false;
        // Atomic because deliveries read it in the relay's thread without the mutex while another
        // thread may be removing the listener.
        std::atomic<bool> active{true};
    };

    // Shared with queued deliveries and context watchers, which may outlive the core.
    struct State {
        // Guards the fields below. It is not recursive, so code holding it must not call
        // current(), publish() or remove().
        mutable std::mutex mutex;
        std::optional<AuthUser> current;
        std::map<StateListenerHandle, std::shared_ptr<Listener>> listeners;
        // Handles count up from 1 and are not reused, so removing an old handle again cannot hit a
        // newer listener.
        StateListenerHandle nextHandle = 1;
        // The cached ID token and the account it belongs to. An empty uid means that nothing is
        // cached.
        QString tokenUid;
        QString token;
        qint64 tokenExpiresAt = 0;

        // Sends a copy of the user through the relay's event loop. Because the call is queued, the
        // callback never runs under the mutex that the posting code holds, and it may call back
        // into the client. The thread needs a running event loop for anything to arrive.
        void post(const std::shared_ptr<Listener> &listener, std::optional<AuthUser> user)
        {
            QMetaObject::invokeMethod(
                listener->relay,
                [listener, user = std::move(user)] {
                    // Skips deliveries that were already queued when the listener was removed.
                    if (!listener->active.load())
                        return;
                    if (listener->hasContext && !listener->context) {
                        listener->active = false;
                        return;
                    }
                    listener->callback(user);
                },
                Qt::QueuedConnection);
        }

        // Does nothing for an unknown handle, so an explicit removal and the destruction of the
        // context may both come here in either order.
        void remove(StateListenerHandle handle)
        {
            std::lock_guard lock(mutex);
            const auto it = listeners.find(handle);
            if (it == listeners.end())
                return;
            // Cleared before the entry goes, because queued deliveries hold their own reference
            // and would otherwise still call back. The relay is deleted through its own event loop
            // since this may run in another thread.
            it->second->active = false;
            it->second->relay->deleteLater();
            listeners.erase(it);
        }
    };

    Core(QString backendDir, QString profileDir, AuthClientOptions options)
        : m_backendDir(std::move(backendDir)), m_profileDir(std::move(profileDir)), m_options(std::move(options))
    {
        // One thread makes the operations run in the order they were queued and keeps the store on
        // a single thread. Without an expiry, that thread stays alive between operations.
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
        m_pool.setObjectName(QStringLiteral("com.tavisto.shared.auth"));
        // libsodium refuses limits below its minimums, so smaller configured values are raised;
        // otherwise hashing a password would fail each time.
        m_options.passwordOpsLimit = std::max<quint64>(m_options.passwordOpsLimit, crypto_pwhash_OPSLIMIT_MIN);
        m_options.passwordMemLimit = std::max<std::size_t>(m_options.passwordMemLimit, crypto_pwhash_MEMLIMIT_MIN);
        // Ids and hashes need the library's random source before the first operation.
        if (sodium_init() < 0)
            authFail(AuthCode::InternalError, QStringLiteral("The crypto library could not start."));
        // Open the store and restore the session before anyone can ask.
        submit<void>([this] { restoreSession(); }).waitForFinished();
    }

    ~Core()
    {
        // Queued closures use this object, and m_store and m_secret are destroyed before m_pool
        // because they are declared after it. Waiting here lets the remaining work finish while
        // they still exist; it also means that destruction can block.
        m_pool.waitForDone();
        std::lock_guard lock(m_state->mutex);
        for (auto &[handle, listener] : m_state->listeners) {
            listener->active = false;
            listener->relay->deleteLater();
        }
        m_state->listeners.clear();
    }

    // Queues fn and returns a future that finishes with its value or its exception. The promise is
    // held by a shared_ptr because the pool stores the closure in a copyable std::function, while
    // QPromise can only be moved.
    template <typename T, typename F>
    QFuture<T> submit(F fn)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        m_pool.start([this, promise, fn = std::move(fn)]() mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    fn();
                } else {
                    promise->addResult(fn());
                }
            } catch (const PlatformError &error) {
                // Only the code is logged; the description travels with the exception.
                qCInfo(lcAuth) << "operation failed with code" << error.code();
                promise->setException(std::current_exception());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Reached after success and failure alike, since both handlers store the exception
            // instead of letting it escape into the pool. Without it an awaiting caller would not
            // get a normal completion.
            promise->finish();
        });
        return future;
    }

    std::optional<AuthUser> current() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->current;
    }

    // Registers a callback and queues one first delivery with the current state, so the callback
    // does not run inside this call. With a context, deliveries arrive in the context's thread;
    // without one, in the thread that called this.
    StateListenerHandle addListener(StateListener callback, QObject *context)
    {
        auto listener = std::make_shared<Listener>();
        listener->callback = std::move(callback);
        listener->hasContext = context != nullptr;
        listener->context = context;
        listener->relay = new QObject;
        if (context) {
            // An object can only be pushed to another thread from the one it lives in, and only
            // without a parent; the relay has just been created here, so both hold.
            listener->relay->moveToThread(context->thread());
        }
        std::lock_guard lock(m_state->mutex);
        const StateListenerHandle handle = m_state->nextHandle++;
        m_state->listeners.emplace(handle, listener);
        if (context) {
            // The context may outlive the core, so the handler holds a weak reference and does
            // nothing once the state is gone. The direct connection removes the listener while the
            // context is being destroyed, not at some later turn of an event loop. With the relay
            // as receiver, the connection ends when the relay does.
            std::weak_ptr<State> weak = m_state;
            QObject::connect(context, &QObject::destroyed, listener->relay, [weak, handle] {
                if (auto state = weak.lock())
                    state->remove(handle);
            }, Qt::DirectConnection);
        }
        // Posted under the lock so that it lands before any later change.
        m_state->post(listener, m_state->current);
        return handle;
    }

    void removeListener(StateListenerHandle handle) { m_state->remove(handle); }

    // Any thread. Persists the session, then publishes it; notify for sign-in,
    // sign-out and deletion.
    void setSession(std::optional<AuthUser> user, bool notify)
    {
        std::lock_guard sessionLock(m_sessionMutex);
        // Clearing the file can throw, and then nothing is published: a failed sign-out leaves the
        // user signed in. A failure to write the file at sign-in is only logged, and the user is
        // published all the same.
        persistSession(user ? std::optional<QString>(user->uid) : std::nullopt);
        publish(std::move(user), notify);
    }

    // Replaces the current user in memory and leaves the file alone.
    void publish(std::optional<AuthUser> user, bool notify)
    {
        std::lock_guard lock(m_state->mutex);
        const QString uid = user ? user->uid : QString();
        // A cached token survives a profile change of the same account but not a change of
        // account. Signing out gives an empty uid here, which drops the token as well.
        if (uid != m_state->tokenUid) {
            m_state->token.clear();
            m_state->tokenUid.clear();
            m_state->tokenExpiresAt = 0;
        }
        m_state->current = std::move(user);
        if (!notify)
            return;
        // Posting while the lock is held gives the listeners the changes in the order in which
        // they were made.
        for (auto &[handle, listener] : m_state->listeners)
            m_state->post(listener, m_state->current);
    }

    // --- worker-thread operations ---

    AuthUser createUser(const QString &email, const QString &password)
    {
        checkEmail(email);
        checkPasswordStrength(password);
        AccountStore &s = store();
        if (s.byEmail(email))
            authFail(AuthCode::EmailAlreadyInUse, QStringLiteral("The email address is already in use by another account."));
        AccountStore::Row row;
        row.user.uid = newUid();
        row.user.email = email;
        row.user.creationTimeMillis = nowMillis();
        row.user.providers = {kPasswordProviderId};
        row.passwordHash = hashPassword(password);
        s.insert(row);
        qCInfo(lcAuth) << "created account" << row.user.uid;
        return signedIn(row.user);
    }

    AuthUser signIn(const QString &email, const QString &password)
    {
        checkEmail(email);
        const auto row = store().byEmail(email);
        if (!row)
            authFail(AuthCode::UserNotFound,
                     QStringLiteral("There is no user record corresponding to this identifier."));
        // An empty hash marks an account without a password, such as an anonymous or Google one;
        // it gives the same error as a wrong password.
        if (row->passwordHash.isEmpty() || !verifyPassword(row->passwordHash, password))
            authFail(AuthCode::WrongPassword, QStringLiteral("The password is invalid or the user does not have a password."));
        return signedIn(row->user);
    }

    AuthUser signInAnonymously()
    {
        AccountStore::Row row;
        row.user.uid = newUid();
        row.user.isAnonymous = true;
        row.user.creationTimeMillis = nowMillis();
        store().insert(row);
        return signedIn(row.user);
    }

    // Adds an e-mail and password to the signed-in account and keeps its uid. It reads the account
    // again afterwards, so that the published and returned user is what the store now holds.
    AuthUser linkWithEmail(const QString &email, const QString &password)
    {
        const auto user = current();
        if (!user)
            noUser();
        checkEmail(email);
        checkPasswordStrength(password);
        AccountStore &s = store();
        const auto row = s.byUid(user->uid);
        if (!row)
            noUser();
        if (!row->passwordHash.isEmpty())
            authFail(AuthCode::ProviderAlreadyLinked, QStringLiteral("This account already has a password."));
        // The account may keep its own address: one created through Google can add a password
        // under the e-mail it already has.
        if (const auto other = s.byEmail(email); other && other->user.uid != user->uid)
            authFail(AuthCode::EmailAlreadyInUse, QStringLiteral("The email address is already in use by another account."));
        s.attachPassword(user->uid, email, hashPassword(password));
        const auto updated = s.byUid(user->uid);
        if (!updated)
            noUser();
        // The same account, so no state change to announce; a sign-out that
        // came in meanwhile stays.
        std::lock_guard sessionLock(m_sessionMutex);
        if (const auto now = current(); now && now->uid == updated->user.uid)
            publish(updated->user, false);
        return updated->user;
    }

    // Finds the account by Google subject first and returns it as stored, without copying a newer
    // name or photo from the token. If the subject is unknown, any account that already has the
    // address blocks the sign-in; otherwise a new account is created.
    AuthUser signInWithGoogle(const QString &idToken, const QString &accessToken)
    {
        const qint64 now = nowMillis() / 1000;
        // Fetching the secret opens the store, so an unavailable backend folder is reported before
        // the token is looked at.
        const auto claims = google::verifyGoogleIdToken(secret(), idToken, now, kGoogleSkewSeconds);
        if (!claims)
            authFail(AuthCode::InvalidCredential, QStringLiteral("The supplied auth credential is malformed or has expired."));
        // The access token is optional, but one that is given must belong to the same subject as
        // the ID token.
        if (!accessToken.isEmpty()) {
            const auto subject = google::verifyGoogleAccessToken(secret(), accessToken, now, kGoogleSkewSeconds);
            if (!subject || *subject != claims->identity.subject)
                authFail(AuthCode::InvalidCredential, QStringLiteral("The supplied auth credential is malformed or has expired."));
        }
        AccountStore &s = store();
        if (const auto row = s.byGoogleSubject(claims->identity.subject))
            return signedIn(row->user);
        // An address that already has an account with a password is not taken
        // over by whoever presents a Google account with that address.
        if (s.byEmail(claims->identity.email))
            authFail(AuthCode::AccountExistsWithDifferentCredential,
                     QStringLiteral("An account already exists with the same email address but different sign-in credentials."));
        AccountStore::Row row;
        row.user.uid = newUid();
        row.user.email = claims->identity.email;
        row.user.displayName = claims->identity.name;
        row.user.photoUrl = claims->identity.pictureUrl;
        row.user.creationTimeMillis = nowMillis();
        row.user.providers = {kGoogleProviderId};
        row.googleSubject = claims->identity.subject;
        s.insert(row);
        qCInfo(lcAuth) << "created account" << row.user.uid;
        return signedIn(row.user);
    }

    AuthUser updateProfile(const std::optional<QString> &displayName, const std::optional<QString> &photoUrl)
    {
        const auto user = current();
        if (!user)
            noUser();
        AccountStore &s = store();
        s.updateProfile(user->uid, displayName, photoUrl);
        const auto row = s.byUid(user->uid);
        if (!row)
            noUser();
        // Only while the same account is still signed in.
        std::lock_guard sessionLock(m_sessionMutex);
        if (const auto now = current(); now && now->uid == row->user.uid)
            publish(row->user, false);
        return row->user;
    }

    // Returns the stored state of the signed-in account, or nothing when signed out. If the
    // session changed during the lookup, the newer session's user is returned and the row is
    // ignored.
    std::optional<AuthUser> reload()
    {
        const auto user = current();
        if (!user)
            return std::nullopt;
        const auto row = store().byUid(user->uid);
        std::lock_guard sessionLock(m_sessionMutex);
        const auto now = current();
        if (!now || now->uid != user->uid)
            return now;
        // The account is gone, so the session ends and the listeners hear of it before the error
        // is thrown. The mutex is already held here, so calling endSessionIf would deadlock.
        if (!row) {
            endSessionLocked();
            noUser();
        }
        publish(row->user, false);
        return row->user;
    }

    // An unknown address is recorded without a uid instead of being reported, so the caller cannot
    // tell from the outcome whether an account exists.
    void sendPasswordReset(const QString &email)
    {
        checkEmail(email);
        AccountStore &s = store();
        const auto row = s.byEmail(email);
        s.recordPasswordReset(email, row ? std::optional<QString>(row->user.uid) : std::nullopt, nowMillis());
    }

    void deleteCurrentUser()
    {
        const auto user = current();
        if (!user)
            noUser();
        // The row goes first: if this throws, the session stays. A row that was already missing is
        // not an error, and the session ends all the same.
        store().remove(user->uid);
        qCInfo(lcAuth) << "deleted account" << user->uid;
        endSessionIf(user->uid);
    }

    // Returns the cached token while it has enough time left, otherwise checks the account and
    // issues a new one. An account removed by another process is therefore noticed only at a
    // renewal or when forceRefresh is set.
    QString idToken(bool forceRefresh)
    {
        const auto user = current();
        if (!user)
            noUser();
        const qint64 now = nowMillis() / 1000;
        {
            std::lock_guard lock(m_state->mutex);
            // With an expiry at 1000, a call at 700 has exactly 300 seconds left and gets the
            // cached token; at 701 only 299 remain and a new one is issued. The block ends the
            // lock before the store is used, as endSessionIf takes the same mutex.
            if (!forceRefresh && m_state->tokenUid == user->uid
                && m_state->tokenExpiresAt - now >= kRefreshMarginSeconds)
                return m_state->token;
        }
        // A renewal asks the backend whether the account still exists.
        if (!store().byUid(user->uid)) {
            endSessionIf(user->uid);
            authFail(AuthCode::UserTokenExpired, QStringLiteral("The user's credential is no longer valid. The user must sign in again."));
        }
        const QString token = issueIdToken(secret(), user->uid, now, now + kIdTokenLifetimeSeconds);
        std::lock_guard lock(m_state->mutex);
        // The user may have signed out while the token was being made. The caller still gets it,
        // but it is not cached for a session that is no longer current.
        if (m_state->current && m_state->current->uid == user->uid) {
            m_state->tokenUid = user->uid;
            m_state->token = token;
            m_state->tokenExpiresAt = now + kIdTokenLifetimeSeconds;
        }
        return token;
    }

    void signOut()
    {
        setSession(std::nullopt, true);
        qCInfo(lcAuth) << "signed out";
    }

private:
    // Signs out when uid is still the signed-in account; whoever signed in
    // meanwhile stays signed in.
    void endSessionIf(const QString &uid)
    {
        std::lock_guard sessionLock(m_sessionMutex);
        if (const auto now = current(); now && now->uid == uid)
            endSessionLocked();
    }

    // Called with m_sessionMutex held.
    void endSessionLocked()
    {
        // If the file cannot be removed this throws, and the user is still signed in for this run.
        persistSession(std::nullopt);
        publish(std::nullopt, true);
    }

    // The common end of every sign-in: saves the session, tells the listeners and passes the user
    // through as the result.
    AuthUser signedIn(const AuthUser &user)
    {
        setSession(user, true);
        qCInfo(lcAuth) << "signed in" << user.uid;
        return user;
    }

    qint64 nowMillis() const
    {
        // A configured clock replaces the system clock for creation times, token checks and token
        // expiry alike.
        return m_options.clockMillis ? m_options.clockMillis() : QDateTime::currentMSecsSinceEpoch();
    }

    // Opened on first use, on the worker thread, so a broken backend folder
    // fails each operation instead of the construction.
    AccountStore &store()
    {
        // m_store is set only once everything has succeeded, so after a failure the next operation
        // tries again from the start. The secret must come first because that step creates the
        // folder the database goes into.
        if (!m_store) {
            const QString dir = QDir(m_backendDir).absoluteFilePath(QStringLiteral("auth"));
            try {
                m_secret = loadOrCreateSigningSecret(m_backendDir); // also creates the owner-only folder
            } catch (const PlatformError &error) {
                // An unreachable backend folder is this stand-in's network failure.
                qCWarning(lcAuth) << "backend folder unavailable, code" << error.code();
                authFail(AuthCode::NetworkError, QStringLiteral("The authentication backend is unavailable."));
            }
            m_store = std::make_unique<AccountStore>(dir + QStringLiteral("/accounts.sqlite3"));
        }
        return *m_store;
    }

    // Calls store() for its side effect of loading m_secret; read directly, the field could still
    // be empty.
    const QByteArray &secret()
    {
        store();
        return m_secret;
    }

    // The result holds the salt and the limits along with the hash, so later changes to the limits
    // do not invalidate stored passwords.
    QByteArray hashPassword(const QString &password) const
    {
        QByteArray utf8 = password.toUtf8();
        char out[crypto_pwhash_STRBYTES];
        const int rc = crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                         m_options.passwordOpsLimit, m_options.passwordMemLimit);
        // Wipes the UTF-8 copy before the result is checked, so the failing path clears it too.
        sodium_memzero(utf8.data(), size_t(utf8.size()));
        if (rc != 0)
            authFail(AuthCode::InternalError, QStringLiteral("The password could not be stored."));
        return QByteArray(out);
    }

    // Takes the salt and limits from the stored string, not from the current options. A malformed
    // hash also counts as a mismatch.
    static bool verifyPassword(const QByteArray &hash, const QString &password)
    {
        QByteArray utf8 = password.toUtf8();
        const int rc = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                                static_cast<unsigned long long>(utf8.size()));
        sodium_memzero(utf8.data(), size_t(utf8.size()));
        return rc == 0;
    }

    QString sessionPath() const
    {
        return QDir(m_profileDir).absoluteFilePath(QStringLiteral("auth/session.json"));
    }

    // Runs once, inside the constructor, before other threads can reach the object. A missing file
    // means signed out. Broken JSON or an unknown uid clears the file, whereas a store that cannot
    // be opened leaves it in place.
    void restoreSession()
    {
        QFile file(sessionPath());
        if (!file.open(QIODevice::ReadOnly))
            return;
        // A file above 64 KiB is cut off; JSON that no longer parses gives an empty object and so
        // an empty uid.
        const QJsonObject obj = QJsonDocument::fromJson(file.read(64 * 1024)).object();
        // Closed before the file may be removed below, since Windows refuses to delete an open
        // file.
        file.close();
        const QString uid = obj.value(QStringLiteral("uid")).toString();
        std::optional<AccountStore::Row> row;
        try {
            if (!uid.isEmpty())
                row = store().byUid(uid);
        } catch (const PlatformError &error) {
            // Keep the session for a later start; this one starts signed out.
            qCWarning(lcAuth) << "could not restore the session, code" << error.code();
            return;
        }
        if (!row) {
            std::lock_guard sessionLock(m_sessionMutex);
            try {
                persistSession(std::nullopt);
            } catch (const PlatformError &) {
            }
            return;
        }
        // No listener can exist yet; each gets this state as its first delivery when it is added.
        publish(row->user, false);
    }

    // Called with m_sessionMutex held.
    void persistSession(const std::optional<QString> &uid)
    {
        const QString path = sessionPath();
        if (!uid) {
            // A missing file counts as cleared. A file that stays behind has to be an error,
            // because the next start would sign the user in again.
            if (QFile::exists(path) && !QFile::remove(path))
                authFail(AuthCode::InternalError, QStringLiteral("The session could not be cleared."));
            return;
        }
        const QString dir = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(dir)) {
            qCWarning(lcAuth) << "could not keep the session on disk";
            return;
        }
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // QSaveFile writes to a temporary file and replaces the target on commit, so a crash
        // halfway leaves the previous session file intact. The permissions are narrowed before the
        // data is written.
        QSaveFile file(path);
        const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("uid"), *uid}}).toJson(QJsonDocument::Compact);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
            || file.write(data) != data.size() || !file.commit()) {
            // Signed in for this run all the same.
            qCWarning(lcAuth) << "could not keep the session on disk";
        }
    }

    QString m_backendDir;
    QString m_profileDir;
    AuthClientOptions m_options;
    QThreadPool m_pool;
    std::unique_ptr<AccountStore> m_store;   // worker thread only
    QByteArray m_secret;                     // worker thread only
    std::mutex m_sessionMutex;               // taken before m_state->mutex
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Blocks until the saved session has been restored, so currentUser() is meaningful straight away.
AuthClient::AuthClient(const QString &backendDir, const QString &profileDir, AuthClientOptions options,
                       QObject *parent)
    : QObject(parent), m_core(std::make_unique<Core>(backendDir, profileDir, std::move(options)))
{
}

// Defined here, where Core is complete, because unique_ptr needs the full type to delete it. Waits
// for operations that are still queued.
AuthClient::~AuthClient() = default;

// Can be called from any thread; returns a copy taken under the lock.
std::optional<AuthUser> AuthClient::currentUser() const
{
    return m_core->current();
}

StateListenerHandle AuthClient::addStateListener(StateListener listener, QObject *context)
{
    return m_core->addListener(std::move(listener), context);
}

void AuthClient::removeStateListener(StateListenerHandle handle)
{
    m_core->removeListener(handle);
}

namespace {

// GCC 12 releases a coroutine's by-value parameters once too often when a
// lambda inside the coroutine body captures them, so the operations below are
// plain functions that copy their arguments into the work item and only then
// hand the future to this coroutine, which captures nothing.
template <typename T>
QCoro::Task<T> awaitResult(QFuture<T> future)
{
    // Rethrows the exception that submit stored, so a failed operation throws where the task is
    // awaited.
    co_return co_await future;
}

QCoro::Task<void> awaitDone(QFuture<void> future)
{
    co_await future;
}

} // namespace

// The work is queued by the call itself, before the task is awaited. The same holds for the
// task-returning methods below.
QCoro::Task<AuthUser> AuthClient::createUser(QString email, QString password)
{
    Core *core = m_core.get();
    return awaitResult(core->submit<AuthUser>([core, email, password] { return core->createUser(email, password); }));
}

QCoro::Task<AuthUser> AuthClient::signIn(QString email, QString password)
{
    Core *core = m_core.get();
    return awaitResult(core->submit<AuthUser>([core, email, password] { return core->signIn(email, password); }));
}

QCoro::Task<AuthUser> AuthClient::signInAnonymously()
{
    Core *core = m_core.get();
    return awaitResult(core->submit<AuthUser>([core] { return core->signInAnonymously(); }));
}

QCoro::Task<AuthUser> AuthClient::linkWithEmail(QString email, QString password)
{
    Core *core = m_core.get();
    return awaitResult(core->submit<AuthUser>([core, email, password] { return core->linkWithEmail(email, password); }));
}

QCoro::Task<AuthUser> AuthClient::signInWithGoogle(QString idToken, QString accessToken)
{
    Core *core = m_core.get();
    return awaitResult(core->submit<AuthUser>(
        [core, idToken, accessToken] { return core->signInWithGoogle(idToken, accessToken); }));
}

QCoro::Task<AuthUser> AuthClient::updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl)
{
    Core *core = m_core.get();
    return awaitResult(core->submit<AuthUser>(
        [core, displayName, photoUrl] { return core->updateProfile(displayName, photoUrl); }));
}

QCoro::Task<std::optional<AuthUser>> AuthClient::reload()
{
    Core *core = m_core.get();
    return awaitResult(core->submit<std::optional<AuthUser>>([core] { return core->reload(); }));
}

QCoro::Task<void> AuthClient::sendPasswordReset(QString email)
{
    Core *core = m_core.get();
    return awaitDone(core->submit<void>([core, email] { core->sendPasswordReset(email); }));
}

QCoro::Task<void> AuthClient::deleteCurrentUser()
{
    Core *core = m_core.get();
    return awaitDone(core->submit<void>([core] { core->deleteCurrentUser(); }));
}

QCoro::Task<QString> AuthClient::getIdToken(bool forceRefresh)
{
    Core *core = m_core.get();
    return awaitResult(core->submit<QString>([core, forceRefresh] { return core->idToken(forceRefresh); }));
}

// Runs at once on the caller's thread and throws directly when the session file cannot be removed.
// It neither waits for queued operations nor cancels them, so a sign-in still in the queue will
// sign in afterwards.
void AuthClient::signOut()
{
    m_core->signOut();
}

} // namespace brelic::auth
