/*
 * Covers the last part of an upload attempt: writing the database records for a photo whose images
 * are already stored, and turning a thrown error into an outcome. The write reads the member and
 * group first, copies their names and pictures into the new records, and commits everything in one
 * batch. Error sorting decides between a permanent outcome, with a text for the user, and one that
 * may be tried again.
 */
#include "Data/Upload/Worker/PhotoDocumentBatch.h"

#include "Core/FirebaseErrorMapper.h"
#include "Data/DocumentReaders.h"
#include "Data/Repository/Schema.h"
#include "Core/ImageStoreError.h"
#include "Core/Text.h"
#include "Core/PlatformError.h"


namespace brelic {

Q_LOGGING_CATEGORY(lcUploadWorker, "com.tavisto.shared.UploadWorker")

namespace PhotoDocumentBatch {

namespace {

using docdb::Value;
using docdb::ValueList;
using docdb::ValueMap;

const QString kSomeone = QStringLiteral("Someone");
const QString kCocoaDomain = QStringLiteral("NSCocoaErrorDomain");
constexpr qint64 kCocoaFileNoSuchFile = 260;

// Stores an explicit null for a missing text, so the field is present in the record either way.
Value textOrNull(const std::optional<QString> &text) { return text ? Value(*text) : Value(nullptr); }

// The error's own text, as it was thrown.
QString describe(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("unknown error");
    // An exception_ptr can only be inspected by throwing it again. The first matching handler
    // wins, so the specific types stand before std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const ImageStoreError &e) {
        return e.description();
    } catch (const PlatformError &e) {
        return e.localizedDescription();
    } catch (const AppErrorException &e) {
        return e.appError.message().value_or(AppError::kindName(e.appError.kind()));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// Domain and code are both compared, since a code has a meaning only within its domain.
bool isMissingFileError(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError &e) {
        return e.domain() == kCocoaDomain && e.code() == kCocoaFileNoSuchFile;
    } catch (...) {
    }
    return false;
}

} // namespace

QString cutCaption(const QString &caption)
{
    return text::leftGraphemes(caption, kCaptionLimit);
}

// The arguments are taken by value because the coroutine outlives the call expression: its frame
// needs its own copies across each co_await. The database is a plain pointer and must stay alive
// until the task ends.
QCoro::Task<void> writePhotoDocument(docdb::DocumentDatabase *db, UploadRow row, QString photoId,
                                     ProcessedUpload processed, StoredPhotoObjects objects)
{
    using DocumentReaders::str;
    // The caller must pass the same photoId on every attempt for a row. With a new id, the check
    // below could not find the record of an earlier attempt.
    const auto photoRef = schema::photo(row.groupId, photoId);

    // A record that exists was written by an earlier attempt whose answer got
    // lost; writing again would count the photo twice.
    const auto existing = co_await db->get(photoRef);
    if (existing.exists)
        co_return;

    const auto memberRef = schema::member(row.groupId, row.ownerUid);
    const auto groupRef = schema::group(row.groupId);
    const auto memberDoc = co_await db->get(memberRef);
    const auto groupDoc = co_await db->get(groupRef);

    // Missing documents give empty optionals instead of an error, and the fallbacks below fill in
    // for them.
    const std::optional<QString> memberName = memberDoc.exists ? str(memberDoc, QStringLiteral("name")) : std::nullopt;
    const std::optional<QString> memberPhoto =
        memberDoc.exists ? str(memberDoc, QStringLiteral("photoUrl")) : std::nullopt;
    const std::optional<QString> groupName = groupDoc.exists ? str(groupDoc, QStringLiteral("name")) : std::nullopt;
    const std::optional<QString> groupCover =
        groupDoc.exists ? str(groupDoc, QStringLiteral("coverPhotoUrl")) : std::nullopt;

    // The time found while processing the image wins; the row's own time is used only when there
    // is none. Both are epoch milliseconds.
    const qint64 capturedAt = processed.capturedAt.value_or(row.capturedAt);

    ValueMap photo;
    photo.insert(QStringLiteral("uploadedBy"), row.ownerUid);
    photo.insert(QStringLiteral("uploaderName"), memberName.value_or(kSomeone));
    photo.insert(QStringLiteral("uploaderPhotoUrl"), textOrNull(memberPhoto));
    photo.insert(QStringLiteral("imageUrl"), objects.fullUrl);
    photo.insert(QStringLiteral("thumbnailUrl"), objects.thumbUrl);
    photo.insert(QStringLiteral("storagePath"), objects.fullPath);
    photo.insert(QStringLiteral("thumbnailStoragePath"), objects.thumbPath);
    photo.insert(QStringLiteral("caption"),
                 row.caption ? Value(cutCaption(*row.caption)) : Value(nullptr));
    // Size and dimensions describe the processed full image, not the thumbnail or the staged file.
    photo.insert(QStringLiteral("width"), static_cast<qint64>(processed.full.width));
    photo.insert(QStringLiteral("height"), static_cast<qint64>(processed.full.height));
    photo.insert(QStringLiteral("sizeBytes"), static_cast<qint64>(processed.full.bytes.size()));
    photo.insert(QStringLiteral("createdAt"), Value::serverTimestamp());
    photo.insert(QStringLiteral("capturedAt"), docdb::Timestamp::fromMillis(capturedAt));
    photo.insert(QStringLiteral("reactionCounts"), ValueMap{});
    photo.insert(QStringLiteral("favoritedBy"), ValueList{});

    ValueMap group;
    // An increment instead of a number computed from the group read above: two uploads that both
    // saw 7 still bring the count to 9.
    group.insert(QStringLiteral("photoCount"), Value::increment(1));
    group.insert(QStringLiteral("lastActivityAt"), Value::serverTimestamp());
    // Only a group without a cover gets one, so a later photo does not replace the cover already
    // there.
    if (!groupCover)
        group.insert(QStringLiteral("coverPhotoUrl"), objects.thumbUrl);

    ValueMap member;
    member.insert(QStringLiteral("photoCount"), Value::increment(1));

    ValueMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("PHOTOS_ADDED"));
    entry.insert(QStringLiteral("groupName"), groupName.value_or(QString()));
    entry.insert(QStringLiteral("actorId"), row.ownerUid);
    entry.insert(QStringLiteral("actorName"), memberName.value_or(kSomeone));
    entry.insert(QStringLiteral("actorPhotoUrl"), textOrNull(memberPhoto));
    // One call writes one photo, so each activity entry counts 1.
    entry.insert(QStringLiteral("photoCount"), 1);
    entry.insert(QStringLiteral("previewPhotoUrl"), objects.thumbUrl);
    entry.insert(QStringLiteral("createdAt"), Value::serverTimestamp());

    // One batch keeps the photo, both counters and the activity entry together. The photo and the
    // entry are written whole with set(); the group and member use update() because their maps
    // hold just the fields that change.
    auto batch = db->batch();
    batch.set(photoRef, photo);
    batch.update(groupRef, group);
    batch.update(memberRef, member);
    batch.set(schema::activity(row.groupId).document(), entry);
    co_await batch.commit();
}

UploadOutcome classify(std::exception_ptr error)
{
    // Logged before mapping, while the original error's own text is still at hand.
    qCCritical(lcUploadWorker, "Upload attempt failed: %s", qUtf8Printable(describe(error)));

    const AppError mapped = FirebaseErrorMapper::map(error);
    // The kinds listed here are ones that repeating the upload would not cure. Other kinds leave
    // the switch and go on to the missing-file check.
    switch (mapped.kind()) {
    case AppError::Kind::validation:
        return UploadOutcome::permanent(mapped.text().value_or(QString()));
    case AppError::Kind::notAuthenticated:
    case AppError::Kind::permissionDenied:
        return UploadOutcome::permanent(QStringLiteral("You're no longer a member of this group"));
    case AppError::Kind::groupNotFound:
        return UploadOutcome::permanent(QStringLiteral("That group no longer exists"));
    case AppError::Kind::storageQuotaExceeded:
        return UploadOutcome::permanent(QStringLiteral("This group has run out of storage"));
    default:
        break;
    }
    // Looks at the original error, because the domain and code are read from the thrown
    // PlatformError and not from the mapped one.
    if (isMissingFileError(error))
        return UploadOutcome::permanent(QStringLiteral("That photo is no longer on this device"));
    const auto message = mapped.message();
    // An empty message counts as none, so the user does not get a blank error text.
    return UploadOutcome::retryable(message && !message->isEmpty() ? *message : QStringLiteral("Upload failed"));
}

} // namespace PhotoDocumentBatch

} // namespace brelic
