#include "CameraFlowPictures.h"

#include "Domain/Repositories/PhotoRepository.h"
#include "Support/ForwardingPhotoRepository.h"
#include "Support/SwappedServices.h"

#include <QCoroSignal>
#include <QDateTime>

namespace brelic::testing {

namespace {

// The real repository, except for the hand-over: held for good, or refused.
class StuckPhotos : public testing::ForwardingPhotoRepository {
public:
    StuckPhotos(PhotoRepository &real, std::optional<AppError> refusal)
        : ForwardingPhotoRepository(real), m_refusal(std::move(refusal))
    {
    }

    QCoro::Task<Result<QString>> enqueueUpload(QString, QUrl, std::optional<QString>, qint64) override
    {
        if (m_refusal)
            co_return *m_refusal;
        // m_never emits destroyed() only when this repository goes away, so until then the caller
        // stays waiting.
        co_await qCoro(&m_never, &QObject::destroyed);
        co_return AppError::unknown();
    }


private:
    std::optional<AppError> m_refusal;
    QObject m_never;
};

// A review over the shared services with `photos` for their photo repository.
ui::ReviewViewModel *review(PhotoRepository &photos, const QString &roll, const QUrl &photo, double capturedAt,
                            QObject *owner)
{
    auto *vm = new ui::ReviewViewModel(swapped(Services::instance(), photos), owner);
    vm->setGroupId(roll);
    vm->setPhotoUrl(photo);
    vm->setCapturedAt(qint64(capturedAt));
    // Keeps the QML engine from collecting the review; it lives until its owner is deleted.
    QJSEngine::setObjectOwnership(vm, QJSEngine::CppOwnership);
    return vm;
}

} // namespace

CameraFlowPictures::CameraFlowPictures() : m_fixture(std::make_unique<ScreenFixture>())
{
    // Needs the app-wide container, so the screen fixture is built first.
    m_files = std::make_unique<FlowFiles>();
    m_roll = m_fixture->myRoll(QStringLiteral("Lisbon")).value(QStringLiteral("id")).toString();
    PhotoRepository &real = *Services::instance().photos;
    m_held = std::make_unique<StuckPhotos>(real, std::nullopt);
    m_refusing = std::make_unique<StuckPhotos>(real, AppError::validation(QStringLiteral("Couldn't read that photo")));
}

QUrl CameraFlowPictures::capture()
{
    return m_files->capture(double(QDateTime::currentMSecsSinceEpoch()));
}

ui::ReviewViewModel *CameraFlowPictures::heldReview(const QUrl &photo, double capturedAt)
{
    return review(*m_held, m_roll, photo, capturedAt, this);
}

ui::ReviewViewModel *CameraFlowPictures::refusedReview(const QUrl &photo, double capturedAt)
{
    return review(*m_refusing, m_roll, photo, capturedAt, this);
}

} // namespace brelic::testing
