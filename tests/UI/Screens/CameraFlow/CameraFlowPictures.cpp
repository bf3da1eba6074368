/*
 * Supplies review view models whose hand-over of a photo does not succeed. The constructor creates
 * the roll "Lisbon" and two wrappers over the container's photo repository, one that holds an
 * upload and one that refuses it with a validation error. capture() provides a photo URL stamped
 * with the present time; heldReview() or refusedReview() then builds a review of such a URL over
 * the matching wrapper.
 */
#include "CameraFlowPictures.h"

#include "Domain/Repositories/PhotoRepository.h"
#include "Support/ForwardingPhotoRepository.h"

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
        // m_never is destroyed together with this repository, so without a refusal the upload
        // stays pending as long as the repository exists.
        co_await qCoro(&m_never, &QObject::destroyed);
        co_return AppError::unknown();
    }


private:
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
    // Ownership stays with the C++ parent, so the QML engine does not delete the view model.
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
