/*
 * Each call goes to the method of the same name on one wrapped PhotoRepository, and its stream,
 * task or plain return comes back as is. Paging state and uploads are left to the real object; the
 * decorator stores only the reference to it.
 */
#pragma once

#include "Domain/Repositories/PhotoRepository.h"

namespace brelic::testing {

// The real photo repository behind a decorator: forwards everything.
// Fault-injecting and watching decorators derive from it and override only
// what they change.
class ForwardingPhotoRepository : public PhotoRepository {
public:
    explicit ForwardingPhotoRepository(PhotoRepository &real) : m_real(real) {}

    rx::Stream<PhotoPage> observePhotos(QString g, PhotoFilter f) const override { return m_real.observePhotos(g, f); }
    rx::Stream<std::optional<Photo>> observePhoto(QString g, QString p) const override
    {
        return m_real.observePhoto(g, p);
    }
    // The task carries no Result, unlike the other tasks here, so an override cannot report a
    // failure through its return value.
    QCoro::Task<void> loadOlder(QString g) override { return m_real.loadOlder(g); }
    void resetPagination(QString g) override { m_real.resetPagination(g); }
    QCoro::Task<Result<QString>> enqueueUpload(QString g, QUrl url, std::optional<QString> caption,
                                               qint64 capturedAt) override
    {
        return m_real.enqueueUpload(g, url, caption, capturedAt);
    }
    QCoro::Task<Result<void>> deletePhoto(QString g, QString p) override { return m_real.deletePhoto(g, p); }
    // Passed on as one call and not split into deletePhoto() calls. With three ids, an override of
    // deletePhoto() is called zero times here, so a decorator that watches deletions needs both.
    QCoro::Task<Result<int>> deletePhotos(QString g, QList<QString> p) override { return m_real.deletePhotos(g, p); }
    QCoro::Task<Result<void>> setCaption(QString g, QString p, std::optional<QString> c) override
    {
        return m_real.setCaption(g, p, c);
    }
    QCoro::Task<Result<void>> setReaction(QString g, QString p, std::optional<Reaction> r) override
    {
        return m_real.setReaction(g, p, r);
    }
    QCoro::Task<Result<void>> setFavorite(QString g, QString p, bool f) override { return m_real.setFavorite(g, p, f); }
    QCoro::Task<Result<void>> reportPhoto(QString g, QString p, QString r) override
    {
        return m_real.reportPhoto(g, p, r);
    }
    QCoro::Task<Result<void>> downloadToGallery(Photo p) override { return m_real.downloadToGallery(p); }
    QCoro::Task<Result<int>> downloadAllToGallery(QList<Photo> p, Progress on) override
    {
        // The callback is handed to the real repository, so its progress reports bypass the
        // decorator unless an override wraps it.
        return m_real.downloadAllToGallery(p, on);
    }
    QCoro::Task<Result<QUrl>> prepareForSharing(Photo p) override { return m_real.prepareForSharing(p); }

protected:
    // Borrowed, so it must stay alive as long as the decorator is used.
    PhotoRepository &m_real;
};

} // namespace brelic::testing
