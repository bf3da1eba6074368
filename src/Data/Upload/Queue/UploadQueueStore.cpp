/*
 * Keeps the upload rows in memory under one mutex and mirrors them to a JSON file. A change takes
 * the lock, edits the list, saves it and queues the new list in each live sink; only after the
 * lock is released are the sinks drained, so a subscriber may call back into the store. Readers of
 * the rows take the same lock and return copies. The core is held by shared_ptr and captured by
 * the streams from subject(), so a stream stays usable after the store object is gone.
 */
#include "Data/Upload/Queue/UploadQueueStore.h"

#include "Data/Upload/Queue/FolderSync.h"
#include "Data/Upload/Queue/UploadQueueFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace brelic {

using RowList = QList<UploadRow>;

// The directory, the path and unreadableAtStart are set by the constructor and not changed
// afterwards, which is why their getters read them without the lock.
struct detail::UploadQueueCore {
    QString directory;
    QString path;
    bool unreadableAtStart = false;
    // The unreadable file still sits where the next save would go.
    bool setAsidePending = false;

    // Guards the rows, the sinks and the id counter, and setAsidePending once construction is
    // over. It is not recursive, so no helper that runs under it may lock it again.
    mutable std::mutex mutex;
    RowList rows;
    std::map<quint64, rx::Sink<RowList>> sinks;
    quint64 nextSinkId = 0;
};

namespace {

// Keeps an unreadable queue file under a name no later save uses, so whatever
// it held can still be recovered by hand.
bool setUnreadableFileAside(const QString &directory, const QString &path)
{
    // The file may have gone since the start. Then there is nothing to keep, and the save can go
    // ahead.
    if (!QFileInfo::exists(path))
        return true;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    // The stamp counts whole seconds, so two files set aside within one second would share a name.
    // The first try has no suffix, the next ones add -1, -2 and so on up to -999.
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? QStringLiteral("upload_queue.unreadable-%1.json").arg(stamp)
                                    : QStringLiteral("upload_queue.unreadable-%1-%2.json").arg(stamp).arg(n);
        const QString target = QDir(directory).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(path, target)) {
            syncFolder(directory);
            return true;
        }
        // The rename failed. If the source is gone the place is free and that is enough; if it is
        // still there, the next name is tried.
        if (!QFileInfo::exists(path))
            return true;
    }
    return false;
}

// Under the lock. The file always holds a complete list: a new file is
// written and synced beside it, then renamed over it.
bool save(detail::UploadQueueCore &core)
{
    // Encoding comes before any disk work: a row that cannot be encoded fails the save while the
    // old file, and an unreadable one waiting to be moved, stay as they are.
    const auto bytes = uploadqueuefile::encode(core.rows);
    if (!bytes)
        return false;
    if (core.setAsidePending) {
        if (!setUnreadableFileAside(core.directory, core.path))
            return false;
        // Cleared only after the move worked, so that a failed move is tried again by the next
        // save and the unreadable file is not overwritten.
        core.setAsidePending = false;
    }
    QSaveFile file(core.path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, must not replace the complete file. Cancelling drops the
    // new content and leaves the old file in place.
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // The rename changes the folder's entries, not just the file's content, so the folder is
    // synced as well.
    syncFolder(core.directory);
    return true;
}

// Queues the list to every subscriber under the lock (so deliveries keep the
// order of the changes); the caller drains them after releasing it.
std::vector<rx::Sink<RowList>> enqueueToSubscribers(detail::UploadQueueCore &core)
{
    // Copies of the sinks, so the caller can drain them without the lock even if another thread
    // unsubscribes and erases the map entry meanwhile.
    std::vector<rx::Sink<RowList>> targets;
    targets.reserve(core.sinks.size());
    for (auto it = core.sinks.begin(); it != core.sinks.end();) {
        // Ended subscriptions are cleared out here. erase() returns the next position, so this
        // branch must not advance the iterator itself.
        if (!it->second.isActive()) {
            it = core.sinks.erase(it);
            continue;
        }
        it->second.enqueue(core.rows);
        targets.push_back(it->second);
        ++it;
    }
    return targets;
}

// Progress is what changes most often (every report of an upload in
// flight) and matters least after a crash: the next start turns every
// uploading row back into a queued one with progress 0. It stays in memory
// and reaches the file with the next change that is saved.
enum class Write { saved, inMemory };

// The common path of the changing methods. The edit is not rolled back when the save fails: it
// stays in memory, is published, and goes to the file with the next save that works. For an
// in-memory change the result is false, because no save was tried.
template <typename F>
bool change(detail::UploadQueueCore &core, F &&apply, Write write = Write::saved)
{
    std::vector<rx::Sink<RowList>> targets;
    bool saved = false;
    {
        std::lock_guard lock(core.mutex);
        apply(core.rows);
        saved = write == Write::saved && save(core);
        targets = enqueueToSubscribers(core);
    }
    // Draining runs subscriber code. Under the lock, a subscriber that reads the store would
    // deadlock.
    for (const auto &sink : targets)
        sink.drain();
    return saved;
}

template <typename F>
bool changeFirst(detail::UploadQueueCore &core, const QString &id, F &&apply, Write write = Write::saved)
{
    return change(
        core,
        [&](RowList &rows) {
            auto it = std::find_if(rows.begin(), rows.end(), [&](const UploadRow &r) { return r.id == id; });
            if (it != rows.end())
                apply(*it);
        },
        write);
}

// The old rows must go before the new one is appended, or the new one would be removed with them.
// The row also moves to the end: replacing A in A, B, C gives B, C, A.
void replaceRow(RowList &rows, UploadRow row)
{
    rows.removeIf([&](const UploadRow &r) { return r.id == row.id; });
    rows.append(std::move(row));
}

} // namespace

// No lock is needed, since no other thread can reach the core yet. A failed open, a read error and
// a failed decode end alike: no rows and both flags set.
UploadQueueStore::UploadQueueStore(const QString &directory) : d(std::make_shared<detail::UploadQueueCore>())
{
    QDir().mkpath(directory);
    d->directory = QDir(directory).absolutePath();
    d->path = QDir(d->directory).filePath(QString::fromLatin1(kFileName));

    QFile file(d->path);
    // No file is the normal first start, not an unreadable one, so both flags stay false.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        d->unreadableAtStart = d->setAsidePending = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so the error is checked first; otherwise
    // part of a file could be taken for all of it.
    if (file.error() != QFileDevice::NoError) {
        d->unreadableAtStart = d->setAsidePending = true;
        return;
    }
    if (auto rows = uploadqueuefile::decode(bytes))
        d->rows = std::move(*rows);
    else
        d->unreadableAtStart = d->setAsidePending = true;
}

UploadQueueStore::~UploadQueueStore() = default;

QString UploadQueueStore::stagingDirectory(const QString &applicationSupportDir)
{
    return QDir(applicationSupportDir).filePath(QString::fromLatin1(kStagingFolderName));
}

QString UploadQueueStore::filePath() const
{
    return d->path;
}

bool UploadQueueStore::startedFromUnreadableFile() const
{
    return d->unreadableAtStart;
}

bool UploadQueueStore::upsert(UploadRow row)
{
    // Moving out of the captured row is sound because change() calls the lambda exactly once.
    return change(*d, [&](RowList &rows) { replaceRow(rows, std::move(row)); });
}

// Does not use change(), which keeps and publishes an edit even when the save fails.
bool UploadQueueStore::upsertSaved(UploadRow row)
{
    std::vector<rx::Sink<RowList>> targets;
    {
        std::lock_guard lock(d->mutex);
        // A QList copy shares its data until one side is modified, so this costs little before the
        // edit below.
        const RowList before = d->rows;
        replaceRow(d->rows, std::move(row));
        if (!save(*d)) {
            // save() returns false only while the old file is still in place, so restoring the
            // list undoes the whole change. Nothing has been queued to subscribers yet.
            d->rows = before;
            return false;
        }
        targets = enqueueToSubscribers(*d);
    }
    for (const auto &sink : targets)
        sink.drain();
    return true;
}

std::optional<UploadRow> UploadQueueStore::getById(const QString &id) const
{
    std::lock_guard lock(d->mutex);
    for (const UploadRow &r : d->rows) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}

QList<UploadRow> UploadQueueStore::claimBatch(qsizetype limit) const
{
    RowList active;
    {
        std::lock_guard lock(d->mutex);
        for (const UploadRow &r : d->rows) {
            if (r.isActive())
                active.append(r);
        }
    }
    // The sort works on a private copy, so the lock is already released. Rows with equal createdAt
    // keep their insertion order.
    std::stable_sort(active.begin(), active.end(),
                     [](const UploadRow &a, const UploadRow &b) { return a.createdAt < b.createdAt; });
    // With 3 active rows, a limit of 2 gives 2 rows, 5 gives all 3, and a negative limit gives
    // none.
    if (limit < active.size())
        active.resize(std::max<qsizetype>(limit, 0));
    return active;
}

qint64 UploadQueueStore::countActive() const
{
    std::lock_guard lock(d->mutex);
    return std::count_if(d->rows.cbegin(), d->rows.cend(), [](const UploadRow &r) { return r.isActive(); });
}

QStringList UploadQueueStore::allLocalUris() const
{
    std::lock_guard lock(d->mutex);
    QStringList uris;
    uris.reserve(d->rows.size());
    for (const UploadRow &r : d->rows)
        uris.append(r.localUri);
    return uris;
}

QList<UploadRow> UploadQueueStore::rows() const
{
    std::lock_guard lock(d->mutex);
    return d->rows;
}

bool UploadQueueStore::setState(const QString &id, UploadState state, std::optional<QString> error)
{
    return changeFirst(*d, id, [&](UploadRow &r) {
        r.state = state;
        r.errorMessage = std::move(error);
    });
}

bool UploadQueueStore::setProgress(const QString &id, float fraction)
{
    // The result of changeFirst() is ignored because it is false for an in-memory change.
    changeFirst(*d, id, [&](UploadRow &r) { r.progress = fraction; }, Write::inMemory);
    // Only a finite number can be written later.
    return std::isfinite(fraction);
}

bool UploadQueueStore::startAttempt(const QString &id)
{
    return changeFirst(*d, id, [](UploadRow &r) {
        r.state = UploadState::uploading;
        r.errorMessage.reset();
        r.progress = 0.0f;
    });
}

bool UploadQueueStore::complete(const QString &id)
{
    return remove(id);
}

QStringList UploadQueueStore::removeCompleted()
{
    QStringList uris;
    std::vector<rx::Sink<RowList>> targets;
    {
        std::lock_guard lock(d->mutex);
        // Without as_const the loop would call the non-const begin(), which copies the list when
        // its data is shared with a snapshot given out earlier.
        for (const UploadRow &r : std::as_const(d->rows)) {
            if (r.state == UploadState::completed)
                uris.append(r.localUri);
        }
        if (uris.isEmpty())
            return uris;
        d->rows.removeIf([](const UploadRow &r) { return r.state == UploadState::completed; });
        save(*d);
        targets = enqueueToSubscribers(*d);
    }
    for (const auto &sink : targets)
        sink.drain();
    return uris;
}

bool UploadQueueStore::incrementAttempts(const QString &id)
{
    return changeFirst(*d, id, [](UploadRow &r) { r.attemptCount += 1; });
}

bool UploadQueueStore::setRemotePhotoId(const QString &id, const QString &photoId)
{
    return changeFirst(*d, id, [&](UploadRow &r) { r.remotePhotoId = photoId; });
}

bool UploadQueueStore::requeueAllFailed(const QString &uid)
{
    return change(*d, [&](RowList &rows) {
        for (UploadRow &r : rows) {
            if (r.ownerUid == uid && r.state == UploadState::failed) {
                r.state = UploadState::queued;
                r.errorMessage.reset();
                // Counting starts again from 0, so failures from before the requeue are not
                // carried over.
                r.attemptCount = 0;
            }
        }
    });
}

bool UploadQueueStore::remove(const QString &id)
{
    return change(*d, [&](RowList &rows) { rows.removeIf([&](const UploadRow &r) { return r.id == id; }); });
}

namespace {
// An attempt that never ended: the row waits again as it was before it.
void requeueIfUploading(UploadRow &r)
{
    // The row found by id may be in any state. One that has already failed or completed keeps its
    // outcome.
    if (r.state == UploadState::uploading) {
        r.state = UploadState::queued;
        r.progress = 0.0f;
    }
}
} // namespace

bool UploadQueueStore::recoverInterrupted()
{
    return change(*d, [](RowList &rows) {
        for (UploadRow &r : rows)
            requeueIfUploading(r);
    });
}

bool UploadQueueStore::recoverInterrupted(const QString &id)
{
    return changeFirst(*d, id, &requeueIfUploading);
}

rx::Stream<QList<UploadRow>> UploadQueueStore::subject() const
{
    // Runs once per subscription. Registering the sink and queuing the current list happen under
    // one lock, so no change can fall between them and be missed or arrive ahead of the first
    // list.
    return rx::Stream<RowList>([core = d](rx::Sink<RowList> sink) {
        quint64 id = 0;
        {
            std::lock_guard lock(core->mutex);
            id = ++core->nextSinkId;
            core->sinks.emplace(id, sink);
            sink.enqueue(core->rows);
        }
        sink.drain();
        // The handle holds the core weakly, so an unused cancellation does not keep the queue
        // alive. Erasing an id that was already cleared out does nothing.
        return rx::Cancellable([weak = std::weak_ptr<detail::UploadQueueCore>(core), id] {
            if (auto c = weak.lock()) {
                std::lock_guard lock(c->mutex);
                c->sinks.erase(id);
            }
        });
    });
}

} // namespace brelic
