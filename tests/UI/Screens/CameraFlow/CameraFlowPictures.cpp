#include "CameraFlowPictures.h"

#include "Domain/Repositories/PhotoRepository.h"

#include <QCoroSignal>
#include <QDateTime>

namespace brelic::testing {

namespace {

// The real repository, except for the hand-over: held for good, or refused.
class StuckPhotos : public PhotoRepository {
public:
    StuckPhotos(PhotoRepository &real, std::optional<AppError> refusal) : m_real(real), m_refusal(std::move(refusal))
    {
    }

    QCoro::Task<Result<QString>> enqueueUpload(QString, QUrl, std::optional<QString>, qint64) override
    {
        if (m_refusal)
            co_return *m_refusal;
        co_await qCoro(&m_never, &QObject::destroyed);
        co_return AppError::unknown();
    }

    rx::Stream<PhotoPage> observePhotos(QString g, PhotoFilter f) const override { return m_real.observePhotos(g, f); }
    rx::Stream<std::optional<Photo>> observePhoto(QString g, QString p) const override
    {
        return m_real.observePhoto(g, p);
    }
    QCoro::Task<void> loadOlder(QString g) override { return m_real.loadOlder(g); }
    void resetPagination(QString g) override { m_real.resetPagination(g); }
    QCoro::Task<Result<void>> deletePhoto(QString g, QString p) override { return m_real.deletePhoto(g, p); }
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
        return m_real.downloadAllToGallery(p, on);
    }
    QCoro::Task<Result<QUrl>> prepareForSharing(Photo p) override { return m_real.prepareForSharing(p); }

private:
    PhotoRepository &m_real;
    std::optional<AppError> m_refusal;
    QObject m_never;
};

} // namespace

CameraFlowPictures::CameraFlowPictures() : m_fixture(std::make_unique<ScreenFixture>())
{
    m_files = std::make_unique<FlowFiles>();
    m_roll = m_fixture->myRoll(QStringLiteral("Lisbon")).value(QStringLiteral("id")).toString();
    PhotoRepository &real = AppContainer::shared().photoRepository();
    m_held = std::make_unique<StuckPhotos>(real, std::nullopt);
    m_refusing = std::make_unique<StuckPhotos>(real, AppError::validation(QStringLiteral("Couldn't read that photo")));
}

QUrl CameraFlowPictures::capture()
{
    return m_files->capture(double(QDateTime::currentMSecsSinceEpoch()));
}

ui::ReviewViewModel *CameraFlowPictures::heldReview(const QUrl &photo, double capturedAt)
{
    auto *vm = new ui::ReviewViewModel(*m_held, m_roll, photo, qint64(capturedAt), this);
    QJSEngine::setObjectOwnership(vm, QJSEngine::CppOwnership);
    return vm;
}

ui::ReviewViewModel *CameraFlowPictures::refusedReview(const QUrl &photo, double capturedAt)
{
    auto *vm = new ui::ReviewViewModel(*m_refusing, m_roll, photo, qint64(capturedAt), this);
    QJSEngine::setObjectOwnership(vm, QJSEngine::CppOwnership);
    return vm;
}

} // namespace brelic::testing
