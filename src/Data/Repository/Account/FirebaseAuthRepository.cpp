/*
 * Signs people in and out and keeps the users document in step with the account. A sign-in checks
 * its input where there is some, changes the auth account, then hands the AuthUser it got back to
 * provisioning, which takes the uid, e-mail and photo from it. Refused input is co_returned as an
 * AppError, while client calls are awaited inside the wrappers from RepositoryCall. Who is signed
 * in is asked of the auth client anew, never cached here, so deletion can notice a change between
 * its awaits. Deletion runs the other way round: rolls, profile, account, with the profile put
 * back if the last step fails.
 */
#include "Data/Repository/Account/FirebaseAuthRepository.h"

#include "Core/FirebaseErrorMapper.h"
#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Listeners/ServiceStreams.h"
#include "Data/Repository/Account/ProfileFanOut.h"
#include "Data/Repository/Account/ProfileProvisioning.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Repository/Schema.h"

#include <exception>

namespace brelic {

namespace {

const QString kGuest = QStringLiteral("Guest");
const QString kSomeone = QStringLiteral("Someone");

AppError invalidEmail() { return AppError::validation(QStringLiteral("Enter a valid email")); }

// The e-mail is tested first, so a bad e-mail with a short password reports the e-mail.
std::optional<AppError> validateEmailPassword(const QString &email, const QString &password)
{
    // Just a presence check: "ann" and a text of spaces are refused, a lone "@" passes. The
    // trimmed copy stays local, so callers trim again before handing the e-mail to the client.
    const QString trimmed = text::trimSpaces(email);
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@')))
        return invalidEmail();
    // The password is counted and later sent untrimmed, so spaces count: "abc" plus three spaces
    // makes 6 and passes.
    if (text::graphemeLength(password) < 6)
        return AppError::weakPassword(QStringLiteral("Password must be at least 6 characters"));
    return std::nullopt;
}

// The result is used as the override name when a profile is recreated. For a guest it beats a
// display name the account may have; nullopt lets fallbackName choose.
std::optional<QString> guestName(const auth::AuthUser &account)
{
    return account.isAnonymous ? std::optional<QString>(kGuest) : std::nullopt;
}

} // namespace

FirebaseAuthRepository::FirebaseAuthRepository(auth::AuthClient &auth, docdb::DocumentDatabase &firestore,
                                               LeaveRoll leaveRoll)
    : m_auth(auth), m_firestore(firestore), m_leaveRoll(std::move(leaveRoll))
{
    Q_ASSERT(m_leaveRoll);
    // Built once, and each currentUser() call returns this stream. The mapping captures nothing
    // and reads no document, so the name it shows is the account's, not the one stored in the
    // profile.
    m_currentUser = userStream(m_auth).map([](const std::optional<auth::AuthUser> &account) -> std::optional<User> {
        if (!account)
            return std::nullopt;
        return provisioning::toDomain(*account);
    });
}

rx::Stream<std::optional<User>> FirebaseAuthRepository::currentUser() const
{
    return m_currentUser;
}

// Asks the client at the moment of the call, which is what lets deleteSignedIn compare uids after
// every await.
std::optional<QString> FirebaseAuthRepository::currentUid() const
{
    if (const auto account = m_auth.currentUser())
        return account->uid;
    return std::nullopt;
}

QCoro::Task<User> FirebaseAuthRepository::provisionProfile(auth::AuthUser account,
                                                           std::optional<QString> overrideName, bool markPermanent)
{
    // The database client already works off the caller's thread.
    return provisioning::upsertProfile(&m_firestore, std::move(account), std::move(overrideName), markPermanent);
}

QCoro::Task<Result<User>> FirebaseAuthRepository::signInWithEmail(QString email, QString password)
{
    // The strings are copied into the closure because this function is no coroutine: it can return
    // before the body finishes, and references to its parameters would then dangle.
    return repository::mapFailures([=, this]() -> QCoro::Task<Result<User>> {
        if (const auto error = validateEmailPassword(email, password))
            co_return *error;
        const auth::AuthUser account = co_await m_auth.signIn(text::trimSpaces(email), password);
        // Without an override the stored name is rewritten from the account at each sign-in: an
        // account called "Ann" puts "Ann" back into the document.
        User user = co_await provisionProfile(account, std::nullopt, false);
        co_return user;
    });
}

QCoro::Task<Result<User>> FirebaseAuthRepository::signUpWithEmail(QString name, QString email, QString password)
{
    return repository::mapFailures([=, this]() -> QCoro::Task<Result<User>> {
        const QString trimmedName = text::trimSpaces(name);
        if (trimmedName.isEmpty())
            co_return AppError::validation(QStringLiteral("What should we call you?"));
        if (const auto error = validateEmailPassword(email, password))
            co_return *error;
        co_await m_auth.createUser(text::trimSpaces(email), password);
        // createUser takes no name, so the account gets it in a second call. The same name goes to
        // provisioning as the override, so the document does not depend on what the returned
        // account says.
        const auth::AuthUser named = co_await m_auth.updateProfile(trimmedName, std::nullopt);
        User user = co_await provisionProfile(named, trimmedName, false);
        co_return user;
    });
}

QCoro::Task<Result<User>> FirebaseAuthRepository::signInWithGoogle(QString idToken, QString accessToken)
{
    return repository::mapFailures([=, this]() -> QCoro::Task<Result<User>> {
        const auth::AuthUser account = co_await m_auth.signInWithGoogle(idToken, accessToken);
        User user = co_await provisionProfile(account, std::nullopt, false);
        // The account gets a name to show; the profile keeps what provisioning wrote.
        if (text::trimSpaces(user.name).isEmpty())
            co_await m_auth.updateProfile(kSomeone, std::nullopt);
        co_return user;
    });
}

QCoro::Task<Result<User>> FirebaseAuthRepository::signInAnonymously()
{
    return repository::mapFailures([this]() -> QCoro::Task<Result<User>> {
        const auth::AuthUser account = co_await m_auth.signInAnonymously();
        User user = co_await provisionProfile(account, kGuest, false);
        co_return user;
    });
}

QCoro::Task<Result<User>> FirebaseAuthRepository::linkAnonymousToEmail(QString name, QString email,
                                                                        QString password)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser current) -> QCoro::Task<Result<User>> {
        // Tested before the input, so a permanent account gets this answer even when the e-mail is
        // bad too.
        if (!current.isAnonymous)
            co_return AppError::validation(QStringLiteral("This account is already permanent"));
        if (const auto error = validateEmailPassword(email, password))
            co_return *error;
        // The form checks the name; an empty one is written as it is.
        const QString trimmedName = text::trimSpaces(name);
        // Linking comes before the writes: if it fails, the guest's name, profile and member
        // documents are still as they were.
        co_await m_auth.linkWithEmail(text::trimSpaces(email), password);
        const auth::AuthUser named = co_await m_auth.updateProfile(trimmedName, std::nullopt);
        // markPermanent stores isAnonymous as false even if the account returned by updateProfile
        // still says it is a guest.
        const User user = co_await provisionProfile(named, trimmedName, true);
        // The rolls joined as a guest still call this person "Guest": the new
        // name reaches them as a rename does.
        co_await fanOutProfileChange(&m_firestore, user.uid, user.name, std::nullopt);
        co_return user;
    });
}

QCoro::Task<Result<void>> FirebaseAuthRepository::sendPasswordReset(QString email)
{
    return repository::mapFailures([=, this]() -> QCoro::Task<Result<void>> {
        // Trimming cannot remove an "@", so the raw text can be tested here and trimmed just for
        // the call.
        if (!email.contains(QLatin1Char('@')))
            co_return invalidEmail();
        co_await m_auth.sendPasswordReset(text::trimSpaces(email));
        co_return Result<void>::ok();
    });
}

QCoro::Task<Result<void>> FirebaseAuthRepository::signOut()
{
    return repository::mapFailures([this]() -> QCoro::Task<Result<void>> {
        m_auth.signOut();
        co_return Result<void>::ok();
    });
}

QCoro::Task<Result<void>> FirebaseAuthRepository::deleteAccount()
{
    return repository::asSignedInUser(m_auth, [this](auth::AuthUser account) -> QCoro::Task<Result<void>> {
        co_return co_await deleteSignedIn(account.uid);
    });
}

QCoro::Task<Result<void>> FirebaseAuthRepository::deleteSignedIn(QString accountUid)
{
    const QString uid = accountUid;
    // First leave every roll as leaving does (hand-over, or deleting the roll
    // when nobody else is in it); any failure stops before anything is deleted.
    QStringList rolls;
    // The ids are collected before the first roll is left, so the loop walks a fixed list whatever
    // leaving does to the memberships.
    const docdb::QuerySnapshot memberships = co_await m_firestore.get(docdb::Query(schema::memberships(uid)));
    for (const auto &doc : memberships.documents)
        rolls.append(DocumentReaders::str(doc, QStringLiteral("groupId")).value_or(doc.id));
    for (const QString &gid : std::as_const(rolls)) {
        // m_leaveRoll takes no uid and acts for whoever is signed in, and each await leaves time
        // for a sign-out or a switch. With rolls a and b, a switch during a stops here before b is
        // left for the wrong person.
        if (currentUid() != uid)
            co_return AppError::notAuthenticated();
        if (!m_leaveRoll)
            break;
        const Result<void> left = co_await m_leaveRoll(gid);
        if (!left)
            co_return left.error();
    }

    // Whoever is signed in now is the account that gets deleted.
    if (currentUid() != uid)
        co_return AppError::notAuthenticated();
    // The profile goes while the account still exists, so a failed account deletion can be
    // answered by writing it again below.
    co_await m_firestore.remove(schema::user(uid));

    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // profile is restored after the handler has ended.
    std::exception_ptr failure;
    try {
        co_await m_auth.deleteCurrentUser();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return Result<void>::ok();

    // The account is still signed in: give it back the profile it just lost.
    if (const auto still = m_auth.currentUser(); still && still->uid == uid) {
        try {
            // Creates instead of overwriting, so a profile that ensureProfile wrote in the
            // meantime stays as it is.
            co_await provisioning::createProfileIfMissing(&m_firestore, *still, guestName(*still));
        } catch (...) {
            // The deletion's own failure is what the caller hears about.
        }
    }
    // Reached whether or not the profile was restored, since the account was not deleted either
    // way. Rolls already left are not rejoined.
    co_return FirebaseErrorMapper::map(failure);
}

QCoro::Task<Result<void>> FirebaseAuthRepository::ensureProfile()
{
    return repository::asSignedInUser(m_auth, [this](auth::AuthUser account) -> QCoro::Task<Result<void>> {
        // A plain read settles the usual case without a transaction. A "missing" answer may be out
        // of date by the time of the write, so createProfileIfMissing checks again itself.
        const docdb::DocumentSnapshot doc = co_await m_firestore.get(schema::user(account.uid));
        if (doc.exists)
            co_return Result<void>::ok();
        // A sign-up may be writing its profile right now: never replace it
        // with the fallback name.
        co_await provisioning::createProfileIfMissing(&m_firestore, account, guestName(account));
        co_return Result<void>::ok();
    });
}

} // namespace brelic
