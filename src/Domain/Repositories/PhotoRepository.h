#pragma once

#include "Core/Result.h"
#include "Domain/Enums.h"
#include "Domain/Photo.h"
#include "Domain/PhotoFilter.h"
#include "Core/Reactive/Stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace brelic {

// A roll's photos: the paged window, photo commands, uploads and saving.
class PhotoRepository {
public:
    using Progress = std::function<void(int done, int total)>;

    virtual ~PhotoRepository() = default;

    virtual rx::Stream<PhotoPage> observePhotos(QString groupId, PhotoFilter filter) const = 0;
    virtual rx::Stream<std::optional<Photo>> observePhoto(QString groupId, QString photoId) const = 0;
    // Widens the roll's page window; never fails.
    virtual QCoro::Task<void> loadOlder(QString groupId) = 0;
    virtual void resetPagination(QString groupId) = 0;

    // Yields the queue row's id; capturedAt in milliseconds since 1970.
    virtual QCoro::Task<Result<QString>> enqueueUpload(QString groupId, QUrl localUrl, std::optional<QString> caption,
                                                       qint64 capturedAt) = 0;
    virtual QCoro::Task<Result<void>> deletePhoto(QString groupId, QString photoId) = 0;
    // Yields how many were deleted.
    virtual QCoro::Task<Result<int>> deletePhotos(QString groupId, QList<QString> photoIds) = 0;
    virtual QCoro::Task<Result<void>> setCaption(QString groupId, QString photoId, std::optional<QString> caption) = 0;
    virtual QCoro::Task<Result<void>> setReaction(QString groupId, QString photoId,
                                                  std::optional<Reaction> reaction) = 0;
    virtual QCoro::Task<Result<void>> setFavorite(QString groupId, QString photoId, bool favorite) = 0;
    virtual QCoro::Task<Result<void>> reportPhoto(QString groupId, QString photoId, QString reason) = 0;
    virtual QCoro::Task<Result<void>> downloadToGallery(Photo photo) = 0;
    // Yields how many were saved.
    virtual QCoro::Task<Result<int>> downloadAllToGallery(QList<Photo> photos, Progress onProgress) = 0;
    // Yields the URL of a local copy.
    virtual QCoro::Task<Result<QUrl>> prepareForSharing(Photo photo) = 0;
};

} // namespace brelic
