/*
 * Serves a roll's photos as live streams, carries out changes to them, and copies full images to
 * the device's photo library or to a folder for sharing. Lists follow one window size per roll:
 * loadOlder() and resetPagination() send a new limit, and the open lists of that roll swap their
 * listener in response. Most commands run inside repository::asSignedInUser or
 * repository::mapFailures and come back as a Result, while the free functions at the top build the
 * data they write. The commands for several photos call their single-photo counterparts one after
 * another.
 */
#include "Data/Repository/Photo/FirestorePhotoRepository.h"

#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Core/FirebaseErrorMapper.h"
#include "Core/PlatformError.h"
#include "Core/Reactive/Combine.h"
#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Listeners/ServiceStreams.h"
#include "Data/Repository/Photo/PhotoLibrary.h"
#include "Data/Repository/Photo/PhotoPageReader.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/ImageStore.h"

#include <QDir>
#include <QFuture>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

namespace brelic {

namespace {

using docdb::Value;
using docdb::ValueMap;
namespace readers = DocumentReaders;

const QString kUploadedBy = QStringLiteral("uploadedBy");
const QString kPhotoCount = QStringLiteral("photoCount");
const QString kStoragePath = QStringLiteral("storagePath");
const QString kThumbnailStoragePath = QStringLiteral("thumbnailStoragePath");
// Field of a reaction document. Its text is also the name of the counter under reactionCounts on
// the photo, so the two must stay the same.
const QString kKey = QStringLiteral("key");
const QString kCreatedAt = QStringLiteral("createdAt");

// Domain and code that prepareForSharing() puts on a failed file write, so that it travels as a
// PlatformError with the text from writeSharedCopy().
const QString kFileErrorDomain = QStringLiteral("NSCocoaErrorDomain");
constexpr qint64 kFileWriteFailed = 512;

// Depends on the id alone: photo "abc" becomes Brelic_abc.jpg each time, so sharing a photo again
// replaces its earlier copy instead of adding another.
QString fileNameFor(const QString &photoId) { return QStringLiteral("Brelic_") + photoId + QStringLiteral(".jpg"); }

// The id becomes part of a file name, so it must be one plain segment.
std::optional<AppError> invalidPhotoId(const QString &photoId)
{
    // An empty reason means the id is acceptable. Otherwise the reason goes through the same
    // mapper as a database error, so callers get an ordinary AppError.
    const QString reason = docdb::invalidSegmentReason(photoId);
    if (reason.isEmpty())
        return std::nullopt;
    return FirebaseErrorMapper::map(PlatformError(ErrorDomain::Firestore, FirestoreCode::InvalidArgument, reason));
}

// Builds the transaction body that moves a person's reaction from the stored key to newKey and
// shifts the photo's counters by the difference. Going from "a" to "b" takes one off a, adds one
// to b and overwrites the reaction document; no newKey takes one off a and removes the document.
std::function<void(docdb::Transaction &)> reactionChange(const QString &groupId, const QString &photoId,
                                                         const QString &uid, const std::optional<QString> &newKey)
{
    // Captured by copy, because the body runs after this function has returned. It touches nothing
    // but tx, so running it again leaves no trace outside the transaction.
    return [groupId, photoId, uid, newKey](docdb::Transaction &tx) {
        const auto reactionRef = schema::reaction(groupId, photoId, uid);
        // Read inside the transaction and before any write, so the counter taken down is the one
        // the stored reaction really added to. A person without a reaction yields no key.
        const auto oldKey = readers::str(tx.get(reactionRef), kKey);
        // Covers the same key chosen twice and a removal with nothing stored. Without this return,
        // both increments for an unchanged key would fall on one map entry and no longer cancel
        // out.
        if (oldKey == newKey)
            return;
        ValueMap counts;
        // In an update, a dotted path addresses one entry of the nested map, so the counters of
        // other reactions keep their values.
        const QString prefix = QStringLiteral("reactionCounts.");
        if (oldKey)
            counts.insert(prefix + *oldKey, Value::increment(-1));
        if (newKey)
            counts.insert(prefix + *newKey, Value::increment(1));
        tx.update(schema::photo(groupId, photoId), counts);
        if (newKey)
            tx.set(reactionRef, {{kKey, *newKey}, {kCreatedAt, Value::serverTimestamp()}});
        else
            tx.remove(reactionRef);
    };
}

// Field maps are built outside the coroutines: GCC 12 miscompiles braced
// lists of string literals inside a coroutine body.
ValueMap countDown() { return {{kPhotoCount, Value::increment(-1)}}; }

// A missing caption is written as an empty Value instead of being left out, since an update keeps
// fields it doesn't name and the old caption would stay.
ValueMap captionFields(const std::optional<QString> &caption)
{
    return {{QStringLiteral("caption"), caption ? Value(*caption) : Value()}};
}

// Union and removal change just this person's entry on the server. Repeating either has no further
// effect, and favorites set by others at the same time survive, so no read or transaction is
// needed.
ValueMap favoriteFields(const QString &uid, bool favorite)
{
    const docdb::ValueList me{Value(uid)};
    return {{QStringLiteral("favoritedBy"), favorite ? Value::arrayUnion(me) : Value::arrayRemove(me)}};
}

ValueMap reportFields(const QString &groupId, const QString &photoId, const QString &uid, const QString &reason)
{
    return {
        {QStringLiteral("groupId"), groupId},
        {QStringLiteral("photoId"), photoId},
        {QStringLiteral("reportedBy"), uid},
        {QStringLiteral("reason"), reason},
        {kCreatedAt, Value::serverTimestamp()},
    };
}

// Yields why the copy could not be written; empty on success.
QString writeSharedCopy(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    // mkpath also succeeds when the folder already exists, so this can run before each copy.
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder for shared copies couldn't be created.");
    // QSaveFile writes to a temporary file and puts it in place on commit. If opening, writing or
    // committing fails, an earlier copy under this name stays whole. The size comparison keeps a
    // short write from being committed.
    QSaveFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("The file \u201C%1\u201D couldn't be saved: %2").arg(fileName, file.errorString());
    return {};
}

// Runs the disk work on Qt's thread pool. The job holds its own copies of the arguments, so it
// doesn't depend on the caller's frame; the byte array is implicitly shared, which keeps that
// cheap.
QFuture<QString> writeSharedCopyInBackground(QString folder, QString fileName, QByteArray bytes)
{
    return QtConcurrent::run([folder, fileName, bytes] { return writeSharedCopy(folder, fileName, bytes); });
}

} // namespace

// Neither the folder nor the callback is checked here: writeSharedCopy() creates the folder when
// first needed, and enqueueUpload() answers with an error if enqueue is empty.
FirestorePhotoRepository::FirestorePhotoRepository(docdb::DocumentDatabase &db, auth::AuthClient &auth,
                                                   ImageStore &imageStore, PhotoLibrary &library, QString sharedDir,
                                                   Enqueue enqueue)
    : m_db(db), m_auth(auth), m_imageStore(imageStore), m_library(library), m_sharedDir(std::move(sharedDir)),
      m_enqueue(std::move(enqueue))
{
}

FirestorePhotoRepository::~FirestorePhotoRepository() = default;

// Trims first, so blanks at the start don't use up the length limit, then cuts by graphemes, so a
// character made of several code units is not split. "  hi  " becomes "hi"; a caption of blanks
// becomes none.
std::optional<QString> FirestorePhotoRepository::normalizedCaption(const std::optional<QString> &caption)
{
    if (!caption)
        return std::nullopt;
    const QString cut = text::leftGraphemes(text::trimWhiteSpace(*caption), kMaxCaptionLength);
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

std::optional<QString> FirestorePhotoRepository::currentUid() const
{
    const auto user = m_auth.currentUser();
    if (!user)
        return std::nullopt;
    return user->uid;
}

// ---- observations -----------------------------------------------------------

std::shared_ptr<FirestorePhotoRepository::Window> FirestorePhotoRepository::windowFor(const QString &groupId) const
{
    // The lock covers the map alone. Callers use the window after it is released, which the shared
    // pointer allows.
    std::lock_guard lock(m_windowLock);
    // The first request for a roll inserts a null pointer here, which is then filled with a window
    // of one page. Later requests get the same window, so all lists of the roll grow together.
    auto &window = m_windowSizes[groupId];
    if (!window)
        window = std::make_shared<Window>(kPageSize);
    return window;
}

// Newest first and without a limit, which observePhotos() adds. The account is read at the time of
// the call.
docdb::Query FirestorePhotoRepository::baseQuery(const QString &groupId, const PhotoFilter &filter) const
{
    const auto uid = currentUid();
    docdb::Query query = schema::photos(groupId);
    switch (filter.kind()) {
    case PhotoFilter::Kind::all:
        break;
    case PhotoFilter::Kind::favorites:
        if (uid)
            query = query.whereArrayContains(QStringLiteral("favoritedBy"), *uid);
        break;
    case PhotoFilter::Kind::byUploader:
        query = query.whereEqualTo(kUploadedBy, filter.uid());
        break;
    }
    return query.orderBy(kCreatedAt, docdb::Direction::Descending);
}

rx::Stream<PhotoPage> FirestorePhotoRepository::observePhotos(QString groupId, PhotoFilter filter) const
{
    // A plain pointer doesn't keep the repository alive, so a stream from here must not outlive
    // it.
    const FirestorePhotoRepository *self = this;
    // One reader across the window's listeners, so a wider window reads only the new page.
    auto reader = std::make_shared<PhotoPageReader>(groupId);
    // Every window value replaces the listener by one for the newest N photos.
    return windowFor(groupId)->stream().switchMap([self, groupId, filter, reader](int limit) {
        // Built anew for each window value, so the favorites filter uses the account signed in at
        // that moment. Signing in or out does not by itself rebuild the query.
        const docdb::Query query = self->baseQuery(groupId, filter).limit(limit);
        return snapshots(self->m_db, query, false)
            .stream()
            .map([reader, limit](const docdb::QuerySnapshot &snapshot) { return reader->read(snapshot, limit); })
            .orElse(PhotoPage{});
    });
}

// Joins the photo document with the signed-in person's own reaction, which lives in a separate
// document. Signed out, the photo is passed on without one.
rx::Stream<std::optional<Photo>> FirestorePhotoRepository::observePhoto(QString groupId, QString photoId) const
{
    auto photo = snapshots(m_db, schema::photo(groupId, photoId), false)
                     .stream()
                     .map([groupId](const docdb::DocumentSnapshot &doc) { return readers::toPhoto(doc, groupId); })
                     .orElse(std::nullopt);
    // The user is taken once: signing in or out later does not rebuild the stream.
    const auto uid = currentUid();
    if (!uid)
        return photo;
    auto reaction = snapshots(m_db, schema::reaction(groupId, photoId, *uid), false)
                        .stream()
                        .map([](const docdb::DocumentSnapshot &doc) { return readers::str(doc, kKey); })
                        .orElse(std::nullopt);
    return rx::combineLatest(std::move(photo), std::move(reaction),
                             [](std::optional<Photo> current, std::optional<QString> key) {
                                 // A photo that is gone stays empty, even if a reaction document
                                 // still yields a key.
                                 if (current)
                                     current->myReaction = std::move(key);
                                 return current;
                             });
}

// Widens the window by one page for every open list of the roll, whatever its filter: two calls
// after a reset make it three pages. The task finishes once the new size is sent, not when the
// older photos have arrived.
QCoro::Task<void> FirestorePhotoRepository::loadOlder(QString groupId)
{
    const auto window = windowFor(groupId);
    window->send(window->value() + kPageSize);
    co_return;
}

void FirestorePhotoRepository::resetPagination(QString groupId)
{
    // Sent even when the window is already at one page, so open lists query again.
    windowFor(groupId)->send(kPageSize);
}

// ---- commands ---------------------------------------------------------------

QCoro::Task<Result<QString>> FirestorePhotoRepository::enqueueUpload(QString groupId, QUrl localUrl,
                                                                     std::optional<QString> caption,
                                                                     qint64 capturedAt)
{
    if (!m_enqueue)
        co_return AppError::unknown(QStringLiteral("Uploads are not available"));
    co_return co_await m_enqueue(groupId, localUrl, caption, capturedAt);
}

// Allowed for the uploader and for admins of the roll. Image objects go first and documents last,
// so if the commit fails the photo is still listed and the deletion can be run again.
QCoro::Task<Result<void>> FirestorePhotoRepository::deletePhoto(QString groupId, QString photoId)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        const QString uid = user.uid;
        const auto doc = co_await m_db.get(schema::photo(groupId, photoId));
        // Ends a repeated deletion before the batch, so the counters are not taken down again for
        // a photo already gone.
        if (!doc.exists)
            co_return AppError::photoNotFound();
        const auto uploadedBy = readers::str(doc, kUploadedBy);
        // A photo with no readable uploader matches nobody, which leaves its deletion to admins.
        if (!uploadedBy || *uploadedBy != uid) {
            const auto member = co_await m_db.get(schema::member(groupId, uid));
            const auto role = readers::str(member, QStringLiteral("role"));
            // The role is compared in upper case, so "admin" and "ADMIN" both count. Someone
            // without a member document has no role and is refused.
            if (!role || text::upper(*role) != QLatin1String("ADMIN"))
                co_return AppError::permissionDenied();
        }

        // An uploader who has left has no member document to count down; an
        // update of it would fail the whole batch and keep the photo forever.
        bool uploaderIsMember = false;
        // The uploader's id is stored data about to become a path segment, so one that doesn't fit
        // is treated as not being a member.
        if (uploadedBy && docdb::invalidSegmentReason(*uploadedBy).isEmpty())
            uploaderIsMember = (co_await m_db.get(schema::member(groupId, *uploadedBy))).exists;

        // The stored paths come from a document any member can write: only this
        // photo's own objects are deleted, never whatever else a path names.
        const auto full = readers::str(doc, kStoragePath);
        if (full && *full == schema::fullObject(groupId, photoId)) {
            // Best effort: an object that is already gone, perhaps from an earlier attempt, must
            // not keep the photo's document from being deleted.
            try {
                co_await m_imageStore.remove(*full);
            } catch (...) {
            }
        }
        const auto thumb = readers::str(doc, kThumbnailStoragePath);
        if (thumb && *thumb == schema::thumbObject(groupId, photoId)) {
            try {
                co_await m_imageStore.remove(*thumb);
            } catch (...) {
            }
        }

        // One commit keeps the counters in step with the photo. With 12 photos in the roll and 3
        // by this uploader, the photo disappears and the counts become 11 and 2 together, or
        // nothing changes.
        auto batch = m_db.batch();
        batch.remove(schema::photo(groupId, photoId));
        batch.update(schema::group(groupId), countDown());
        if (uploaderIsMember)
            batch.update(schema::member(groupId, *uploadedBy), countDown());
        co_await batch.commit();
        co_return Result<void>();
    });
}

// A failure doesn't stop the rest. Two deletions out of three yield 2 and drop the error; if all
// fail, the last error is returned; an empty list yields 0.
QCoro::Task<Result<int>> FirestorePhotoRepository::deletePhotos(QString groupId, QList<QString> photoIds)
{
    int deleted = 0;
    std::optional<AppError> lastError;
    for (const QString &photoId : photoIds) {
        const auto result = co_await deletePhoto(groupId, photoId);
        if (result)
            ++deleted;
        else
            lastError = result.error();
    }
    if (deleted > 0 || !lastError)
        co_return deleted;
    co_return *lastError;
}

QCoro::Task<Result<void>> FirestorePhotoRepository::setCaption(QString groupId, QString photoId,
                                                               std::optional<QString> caption)
{
    // The caption is normalized while the lambda is built, so the stored text already respects the
    // length limit, and a blank one clears the field.
    return repository::asSignedInUser(
        m_auth,
        [this, groupId, photoId, stored = normalizedCaption(caption)](auth::AuthUser) -> QCoro::Task<Result<void>> {
            co_await m_db.update(schema::photo(groupId, photoId), captionFields(stored));
            co_return Result<void>();
        });
}

QCoro::Task<Result<void>> FirestorePhotoRepository::setReaction(QString groupId, QString photoId,
                                                                std::optional<Reaction> reaction)
{
    // Stays empty when no reaction is given, which reactionChange() takes as withdrawing the
    // present one.
    std::optional<QString> newKey;
    if (reaction)
        newKey = toStored(*reaction);
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        co_await m_db.runTransactionBody(reactionChange(groupId, photoId, user.uid, newKey));
        co_return Result<void>();
    });
}

QCoro::Task<Result<void>> FirestorePhotoRepository::setFavorite(QString groupId, QString photoId, bool favorite)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        co_await m_db.update(schema::photo(groupId, photoId), favoriteFields(user.uid, favorite));
        co_return Result<void>();
    });
}

QCoro::Task<Result<void>> FirestorePhotoRepository::reportPhoto(QString groupId, QString photoId, QString reason)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        // document() without an id names a new document, so reporting a photo twice stores two
        // reports.
        co_await m_db.set(schema::reports().document(), reportFields(groupId, photoId, user.uid, reason));
        co_return Result<void>();
    });
}

// ---- saving and sharing -------------------------------------------------------

QCoro::Task<QByteArray> FirestorePhotoRepository::downloadFull(QString storagePath)
{
    return m_imageStore.download(std::move(storagePath), kMaxDownloadBytes);
}

// Runs through mapFailures alone, so this method itself asks for no signed-in user.
QCoro::Task<Result<void>> FirestorePhotoRepository::downloadToGallery(Photo photo)
{
    return repository::mapFailures([this, photo]() -> QCoro::Task<Result<void>> {
        const QString photoId = photo.id;
        // Checked before the download, so an unusable id costs no transfer.
        if (const auto invalid = invalidPhotoId(photoId))
            co_return *invalid;
        const QByteArray bytes = co_await downloadFull(photo.storagePath);
        // Asked only after a successful download.
        const auto access = co_await m_library.requestAddAuthorization();
        // Limited access is enough, since the photo is only added and nothing in the library is
        // read.
        if (access != PhotoLibrary::Authorization::authorized && access != PhotoLibrary::Authorization::limited)
            co_return AppError::validation(QStringLiteral("Allow Brelic to add to your photos in Settings"));
        bool saved = true;
        // A failed save gets its own message below, instead of whatever mapFailures would make of
        // the exception. Errors from the download still go that way.
        try {
            co_await m_library.addPhoto(bytes, fileNameFor(photoId));
        } catch (...) {
            saved = false;
        }
        if (!saved)
            co_return AppError::unknown(QStringLiteral("Couldn't save to your photos"));
        co_return Result<void>();
    });
}

QCoro::Task<Result<int>> FirestorePhotoRepository::downloadAllToGallery(QList<Photo> photos, Progress onProgress)
{
    const int total = int(photos.size());
    int saved = 0;
    int handled = 0;
    std::optional<AppError> lastError;
    // One photo at a time, so at most one full-size image is held at once.
    for (const Photo &photo : photos) {
        const auto result = co_await downloadToGallery(photo);
        if (result)
            ++saved;
        else
            lastError = result.error();
        // Counts failures too, so progress reaches the total: with three photos and the second
        // failing, onProgress gets 1, 2 and 3 of 3, and the result is 2.
        ++handled;
        if (onProgress)
            onProgress(handled, total);
    }
    // An error is returned only if nothing was saved. An empty list yields 0 without any progress
    // call.
    if (saved > 0 || !lastError)
        co_return saved;
    co_return *lastError;
}

QCoro::Task<Result<QUrl>> FirestorePhotoRepository::prepareForSharing(Photo photo)
{
    return repository::mapFailures([=, this]() -> QCoro::Task<Result<QUrl>> {
        const QString photoId = photo.id;
        if (const auto invalid = invalidPhotoId(photoId))
            co_return *invalid;
        const QByteArray bytes = co_await downloadFull(photo.storagePath);
        const QString fileName = fileNameFor(photoId);
        // Awaiting the future suspends this coroutine while the pool thread writes, so the calling
        // thread isn't blocked by the disk.
        const QString failure = co_await writeSharedCopyInBackground(m_sharedDir, fileName, bytes);
        // The background job reports failure as text; throwing it here, inside mapFailures, turns
        // it into an AppError like the other failures.
        if (!failure.isEmpty())
            throw PlatformError(kFileErrorDomain, kFileWriteFailed, failure);
        // Must combine folder and name just as writeSharedCopy() does, or the URL would point at
        // no file.
        co_return QUrl::fromLocalFile(QDir(m_sharedDir).filePath(fileName));
    });
}

} // namespace brelic
