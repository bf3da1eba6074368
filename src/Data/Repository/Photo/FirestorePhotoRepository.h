#pragma once

#include "Domain/Repositories/PhotoRepository.h"
#include "Core/Reactive/Subjects.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace brelic {

class ImageStore;
class PhotoLibrary;
namespace docdb { class DocumentDatabase; class Query; }
namespace auth { class AuthClient; }

// The photo side of the data layer over the document database, the object
// store and the device's photo library. Created once; the database, the
// authentication client, the store and the library must outlive it and every
// subscription of its streams.
//
// Observations never fail; commands never throw. Observations and paging may
// be used from any thread and deliver on the application's thread; a thread
// that awaits a command needs an event loop, as every awaiting thread does.
class FirestorePhotoRepository final : public PhotoRepository {
public:
    // What queueing an upload runs: roll id, local file, caption, capture time
    // (ms since 1970); yields the queue row's id.
    using Enqueue = std::function<QCoro::Task<Result<QString>>(QString groupId, QUrl localUrl,
                                                                std::optional<QString> caption, qint64 capturedAt)>;

    // sharedDir: where copies prepared for sharing go (Caches/"shared").
    FirestorePhotoRepository(docdb::DocumentDatabase &db, auth::AuthClient &auth, ImageStore &imageStore,
                             PhotoLibrary &library, QString sharedDir, Enqueue enqueue);
    ~FirestorePhotoRepository() override;

    // The page window starts at this many photos and grows by as many.
    static constexpr int kPageSize = 60;
    // Full-size images above this many bytes are refused.
    static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;
    // Captions keep at most this many characters.
    static constexpr int kMaxCaptionLength = 140;

    rx::Stream<PhotoPage> observePhotos(QString groupId, PhotoFilter filter) const override;
    rx::Stream<std::optional<Photo>> observePhoto(QString groupId, QString photoId) const override;
    QCoro::Task<void> loadOlder(QString groupId) override;
    void resetPagination(QString groupId) override;

    QCoro::Task<Result<QString>> enqueueUpload(QString groupId, QUrl localUrl, std::optional<QString> caption,
                                               qint64 capturedAt) override;
    QCoro::Task<Result<void>> deletePhoto(QString groupId, QString photoId) override;
    QCoro::Task<Result<int>> deletePhotos(QString groupId, QList<QString> photoIds) override;
    QCoro::Task<Result<void>> setCaption(QString groupId, QString photoId, std::optional<QString> caption) override;
    QCoro::Task<Result<void>> setReaction(QString groupId, QString photoId, std::optional<Reaction> reaction) override;
    QCoro::Task<Result<void>> setFavorite(QString groupId, QString photoId, bool favorite) override;
    QCoro::Task<Result<void>> reportPhoto(QString groupId, QString photoId, QString reason) override;
    QCoro::Task<Result<void>> downloadToGallery(Photo photo) override;
    QCoro::Task<Result<int>> downloadAllToGallery(QList<Photo> photos, Progress onProgress) override;
    QCoro::Task<Result<QUrl>> prepareForSharing(Photo photo) override;

    // A caption as it is stored: trimmed of white space at both ends and cut
    // to its first 140 characters; none when nothing is left.
    static std::optional<QString> normalizedCaption(const std::optional<QString> &caption);

private:
    using Window = rx::CurrentValueSubject<int>;

    std::shared_ptr<Window> windowFor(const QString &groupId) const;
    docdb::Query baseQuery(const QString &groupId, const PhotoFilter &filter) const;
    std::optional<QString> currentUid() const;
    // Throws what the object store throws.
    QCoro::Task<QByteArray> downloadFull(QString storagePath);

    docdb::DocumentDatabase &m_db;
    auth::AuthClient &m_auth;
    ImageStore &m_imageStore;
    PhotoLibrary &m_library;
    const QString m_sharedDir;
    const Enqueue m_enqueue;

    mutable std::mutex m_windowLock;
    mutable QHash<QString, std::shared_ptr<Window>> m_windowSizes;
};

} // namespace brelic
