#pragma once

#include "Domain/Enums.h"
#include "Domain/FieldEquality.h"
#include "Core/Reactive/Stream.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <tuple>

namespace brelic {

namespace detail {
struct UploadQueueCore;
}

// One photo waiting to be uploaded, as kept in the queue file.
struct UploadRow {
    QString id;        // upper-case UUID with hyphens
    QString groupId;
    QString ownerUid;  // only this user's worker uploads it
    QString localUri;  // absolute file-URL text of the staged image
    std::optional<QString> caption;
    qint64 capturedAt = 0; // epoch ms
    qint64 createdAt = 0;  // epoch ms; the queue's order key
    UploadState state = UploadState::queued;
    float progress = 0.0f;
    qint64 attemptCount = 0; // failures worth a retry
    std::optional<QString> errorMessage;
    std::optional<QString> remotePhotoId; // chosen by the first attempt, reused by later ones

    bool isActive() const { return state == UploadState::queued || state == UploadState::uploading; }

    auto fields() const
    {
        return std::tie(id, groupId, ownerUid, localUri, caption, capturedAt, createdAt, state, progress,
                        attemptCount, errorMessage, remotePhotoId);
    }

    BRELIC_VALUE_EQUALITY(UploadRow)
};

// The persistent upload queue: rows in insertion order, mirrored to
// <directory>/upload_queue.json (atomic replace, synced to disk) and
// published as a whole list after every change. All members are thread-safe
// and synchronous; the saving ones wait for the disk, so keep them off the
// GUI thread.
//
// Changing members return whether the file was saved; the in-memory change
// stands and is published either way. Progress alone is not written at once
// (see setProgress()).
class UploadQueueStore final {
public:
    static constexpr auto kFileName = "upload_queue.json";
    // Staged images live in this folder beside the queue file.
    static constexpr auto kStagingFolderName = "upload_queue";
    static QString stagingDirectory(const QString &applicationSupportDir);

    // Creates the directory if needed and reads the file. An unreadable
    // file gives an empty queue and is moved aside (kept) before the first
    // save replaces it.
    explicit UploadQueueStore(const QString &directory);
    ~UploadQueueStore();
    UploadQueueStore(const UploadQueueStore &) = delete;
    UploadQueueStore &operator=(const UploadQueueStore &) = delete;

    QString filePath() const;
    // True when the file existed at start but could not be read or decoded.
    // The staged-file sweep must not run then: the rows that refer to staged
    // files are unknown.
    bool startedFromUnreadableFile() const;

    // Removes every row with row.id, appends row at the end.
    bool upsert(UploadRow row);
    // As upsert(), but only when the file can be saved: otherwise nothing
    // changes, nothing is published and the result is false.
    bool upsertSaved(UploadRow row);
    std::optional<UploadRow> getById(const QString &id) const;
    // Active rows of every owner, stably sorted by createdAt, first `limit`.
    // Changes nothing.
    QList<UploadRow> claimBatch(qsizetype limit) const;
    qint64 countActive() const;
    // localUri of every row, any state or owner, in file order.
    QStringList allLocalUris() const;
    QList<UploadRow> rows() const;

    // Setters act on the first row with that id; with no such row they still
    // save and publish the unchanged list.
    bool setState(const QString &id, UploadState state, std::optional<QString> error);
    // Not clamped. Kept in memory and published; it reaches the file with
    // the next saved change. False when the fraction could not be written
    // (not a finite number).
    bool setProgress(const QString &id, float fraction);
    // An attempt starts: uploading, no error text, progress 0, in one change.
    bool startAttempt(const QString &id);
    // An attempt succeeded: the row leaves the queue in one saved change, so
    // no completed row is ever left in the file.
    bool complete(const QString &id);
    // Drops completed rows (left by an older version or run) and returns
    // their localUris. Saves and publishes only when it dropped any.
    QStringList removeCompleted();
    bool incrementAttempts(const QString &id);
    bool setRemotePhotoId(const QString &id, const QString &photoId);
    // The uid's failed rows become queued with no error and no attempts;
    // progress stays.
    bool requeueAllFailed(const QString &uid);
    // Removes every row with that id.
    bool remove(const QString &id);
    // Uploading rows become queued with progress 0; attempt count and error
    // text stay.
    bool recoverInterrupted();
    // The same for the first row with that id only.
    bool recoverInterrupted(const QString &id);

    // The current list at once, then the whole list after every change, on
    // the changing thread. Never fails. A subscriber never receives an older
    // list after a newer one.
    rx::Stream<QList<UploadRow>> subject() const;

private:
    std::shared_ptr<detail::UploadQueueCore> d;
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::UploadRow)
