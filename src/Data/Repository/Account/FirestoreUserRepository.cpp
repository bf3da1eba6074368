/*
 * Serves a profile as live streams and writes changes to it one field at a time. Snapshots pass
 * through userFrom or prefsFrom, which fill in defaults for missing fields. A new name or photo
 * goes to the account, then to the profile document, then to the member documents; a failure in
 * the first two steps stops the rest, while the last is best effort. Writes merge into the
 * document, so fields they don't name keep their values. Notification switches touch the profile
 * document alone.
 */
#include "Data/Repository/Account/FirestoreUserRepository.h"

#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Listeners/ServiceStreams.h"
#include "Data/Repository/Account/ProfileFanOut.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Repository/Schema.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <exception>

namespace brelic {

namespace {

using docdb::DocumentSnapshot;
using docdb::Value;
using docdb::ValueMap;

// A missing document gives nullopt, a sparse one a User with defaults: with just the name "Ann"
// stored, the e-mail is empty, there is no photo, createdAt is 0 and isAnonymous is false.
std::optional<User> userFrom(const DocumentSnapshot &doc)
{
    if (!doc.exists)
        return std::nullopt;
    User user;
    user.uid = doc.id;
    user.name = DocumentReaders::str(doc, QStringLiteral("name")).value_or(QStringLiteral("Someone"));
    user.email = DocumentReaders::str(doc, QStringLiteral("email")).value_or(QString());
    user.photoUrl = DocumentReaders::str(doc, QStringLiteral("photoUrl"));
    user.createdAt = DocumentReaders::millis(doc, QStringLiteral("createdAt"), 0);
    user.isAnonymous = DocumentReaders::boolean(doc, QStringLiteral("isAnonymous"), false);
    return user;
}

// Inside a stored map, a switch is off only when it holds the boolean false. A map with just
// reactions = false gives reactions off and the other three on, and a value of another type also
// reads as on. Without a map the struct's own defaults apply.
NotificationPrefs prefsFrom(const DocumentSnapshot &doc)
{
    NotificationPrefs prefs;
    const auto field = doc.exists ? doc.fields.value(QStringLiteral("notificationPrefs")) : Value();
    if (field.type() != Value::Type::Map)
        return prefs;
    const ValueMap map = field.toMap();
    const auto read = [&map](const QString &key) {
        const Value value = map.value(key);
        return value.type() == Value::Type::Boolean ? value.toBool() : true;
    };
    prefs.newPhotos = read(QStringLiteral("newPhotos"));
    prefs.reactions = read(QStringLiteral("reactions"));
    prefs.memberJoined = read(QStringLiteral("memberJoined"));
    prefs.invites = read(QStringLiteral("invites"));
    return prefs;
}

// The image processor throws; the error crosses the thread as a value.
struct PreparedAvatar {
    ProcessedImage image;
    std::exception_ptr error;
};

// Decoding and encoding take a while: off the caller's thread.
QFuture<PreparedAvatar> prepareAvatarOffThread(const ImageProcessor *processor, QUrl url)
{
    // The worker holds a bare pointer, so the processor must live until the future finishes; the
    // URL is copied. An exception that is no QException would leave QtConcurrent as
    // QUnhandledException, hiding its type from later handlers, hence the catch inside.
    return QtConcurrent::run([processor, url] {
        PreparedAvatar out;
        try {
            out.image = processor->prepareAvatar(url);
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
}

// Built outside the coroutines: GCC 12 cannot compile braced maps inside them.
ValueMap oneField(const QString &key, Value value)
{
    ValueMap map;
    map.insert(key, std::move(value));
    return map;
}

// The keys must match those prefsFrom reads: a switch stored under another key would read back as
// on.
ValueMap switchesOf(const NotificationPrefs &prefs)
{
    ValueMap switches;
    switches.insert(QStringLiteral("newPhotos"), prefs.newPhotos);
    switches.insert(QStringLiteral("reactions"), prefs.reactions);
    switches.insert(QStringLiteral("memberJoined"), prefs.memberJoined);
    switches.insert(QStringLiteral("invites"), prefs.invites);
    return oneField(QStringLiteral("notificationPrefs"), switches);
}

// The account takes only a valid URL; an empty text clears its photo.
QString accountPhotoText(const QString &signedUrl)
{
    // A relative text such as "avatars/me.png" gives an empty string, while an absolute "https:"
    // address comes back unchanged.
    const QUrl url(signedUrl, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? signedUrl : QString();
}

} // namespace

FirestoreUserRepository::FirestoreUserRepository(docdb::DocumentDatabase &firestore, auth::AuthClient &auth,
                                                 ImageStore &imageStore, const ImageProcessor &imageProcessor)
    : m_firestore(firestore), m_auth(auth), m_imageStore(imageStore), m_imageProcessor(imageProcessor)
{
}

rx::Stream<std::optional<User>> FirestoreUserRepository::observeUser(QString uid) const
{
    return snapshots(m_firestore, schema::user(uid), false).stream().map(&userFrom).orElse(std::nullopt);
}

rx::Stream<NotificationPrefs> FirestoreUserRepository::observeNotificationPrefs() const
{
    // The lambda may run long after this call, so it captures the database, which outlives the
    // stream, and not the repository.
    docdb::DocumentDatabase *db = &m_firestore;
    // A change of uid drops the previous account's listener, so one person's switches are not
    // shown to the next. Signed out means defaults, without a listener.
    return uidStream(m_auth).switchMap([db](const std::optional<QString> &uid) -> rx::Stream<NotificationPrefs> {
        if (!uid)
            return rx::just(NotificationPrefs{});
        return snapshots(*db, schema::user(*uid), false).stream().map(&prefsFrom).orElse(NotificationPrefs{});
    });
}

QCoro::Task<Result<void>> FirestoreUserRepository::updateDisplayName(QString name)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser account) -> QCoro::Task<Result<void>> {
        const QString uid = account.uid;
        const QString trimmed = text::trimSpaces(name);
        if (trimmed.isEmpty())
            co_return AppError::validation(QStringLiteral("Names can't be empty"));
        // The account must get the name too: signing in by e-mail rewrites the document's name
        // from the account, so a name kept in the document alone would be undone then.
        co_await m_auth.updateProfile(trimmed, std::nullopt);
        co_await m_firestore.set(schema::user(uid), oneField(QStringLiteral("name"), trimmed), true);
        co_await fanOutProfileChange(&m_firestore, uid, trimmed, std::nullopt);
        co_return Result<void>::ok();
    });
}

QCoro::Task<Result<QString>> FirestoreUserRepository::updateProfilePhoto(QUrl url)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser account) -> QCoro::Task<Result<QString>> {
        const QString uid = account.uid;
        PreparedAvatar prepared = co_await prepareAvatarOffThread(&m_imageProcessor, url);
        // Rethrown on the coroutine's side, so a bad image takes the same way out as a failed
        // upload, before anything is stored.
        if (prepared.error)
            std::rethrow_exception(prepared.error);
        const QString signedUrl = co_await m_imageStore.upload(schema::avatarObject(uid), prepared.image.bytes);
        // The upload comes first because it yields the URL. If that URL is cleared for the
        // account, the document still gets it below, and upsertProfile keeps a stored photo when
        // the account has none.
        co_await m_auth.updateProfile(std::nullopt, accountPhotoText(signedUrl));
        co_await m_firestore.set(schema::user(uid), oneField(QStringLiteral("photoUrl"), signedUrl), true);
        co_await fanOutProfileChange(&m_firestore, uid, std::nullopt, signedUrl);
        co_return signedUrl;
    });
}

QCoro::Task<Result<void>> FirestoreUserRepository::updateNotificationPrefs(NotificationPrefs prefs)
{
    // The map is built as the closure is created, outside the coroutine body, for the compiler
    // reason given above oneField.
    return repository::asSignedInUser(
        m_auth, [this, data = switchesOf(prefs)](auth::AuthUser account) -> QCoro::Task<Result<void>> {
            co_await m_firestore.set(schema::user(account.uid), data, true);
            co_return Result<void>::ok();
        });
}

} // namespace brelic
