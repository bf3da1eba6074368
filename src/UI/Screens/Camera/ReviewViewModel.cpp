#include "UI/Screens/Camera/ReviewViewModel.h"

#include "Core/Text.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

#include <QFile>

#include <cmath>

namespace brelic::ui {

namespace {

// The hand-over itself holds nothing of the view model, so a review closed
// meanwhile still gets its capture queued and then deleted.
QCoro::Task<Result<QString>> queueAndDelete(PhotoRepository *photos, QString groupId, QUrl photoUrl,
                                            std::optional<QString> caption, qint64 capturedAt)
{
    Result<QString> queued = co_await photos->enqueueUpload(groupId, photoUrl, caption, capturedAt);
    // The queue holds its own copy; a capture that will not go away is left.
    if (queued && photoUrl.isLocalFile())
        QFile::remove(photoUrl.toLocalFile());
    co_return queued;
}

} // namespace

ReviewViewModel::ReviewViewModel(QObject *parent) : ReviewViewModel(Services::instance(), parent) {}

ReviewViewModel::ReviewViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_photos(*services.photos)
{
}

void ReviewViewModel::setGroupId(const QString &groupId)
{
    if (m_groupId == groupId)
        return;
    m_groupId = groupId;
    emit groupIdChanged();
}

void ReviewViewModel::setPhotoUrl(const QUrl &url)
{
    if (m_photoUrl == url)
        return;
    m_photoUrl = url;
    emit photoUrlChanged();
}

void ReviewViewModel::setCapturedAt(qint64 capturedAt)
{
    if (m_capturedAt == capturedAt)
        return;
    m_capturedAt = capturedAt;
    emit capturedAtChanged();
}

void ReviewViewModel::setCapturedAtValue(double capturedAt)
{
    setCapturedAt(std::isfinite(capturedAt) ? std::llround(capturedAt) : 0);
}

void ReviewViewModel::onCaptionChange(const QString &caption)
{
    // A paste past the limit is refused, not cut: the field snaps back.
    if (text::graphemeLength(caption) <= ReviewUiState::kCaptionLimit)
        m_state.caption = caption;
    publish();
}

void ReviewViewModel::shareToGroup()
{
    // Queued is final: the capture is gone, a second hand-over could only fail.
    if (m_submitting || m_state.isSubmitting || m_state.shared)
        return;
    m_submitting = true;
    m_state.isSubmitting = true;
    publish();
    m_state.error.reset();
    publish();
    // The caption as it is now; later edits do not reach this hand-over.
    const QString trimmed = text::trimWhiteSpace(m_state.caption);
    std::optional<QString> caption;
    if (!trimmed.isEmpty())
        caption = trimmed;
    submit(m_groupId, m_photoUrl, std::move(caption), m_capturedAt);
}

QCoro::Task<> ReviewViewModel::submit(QString groupId, QUrl photoUrl, std::optional<QString> caption, qint64 capturedAt)
{
    const std::optional<Result<QString>> outcome =
        co_await whileAlive(this, queueAndDelete(&m_photos, groupId, photoUrl, caption, capturedAt));
    if (!outcome)
        co_return;
    const Result<QString> &queued = *outcome;
    m_submitting = false;
    m_state.isSubmitting = false;
    publish();
    if (queued) {
        m_state.shared = true;
    } else {
        m_state.error = queued.error();
    }
    publish();
}

} // namespace brelic::ui
