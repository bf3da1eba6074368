/*
 * Sends library picks to the photo repository's upload queue and deletes each staged file after
 * its attempt. Lists from QML are first converted to URLs; from there uploadFromGallery and the
 * function returned by uploader share one coroutine, queuePicks. That coroutine has its own group
 * id and clock, so it carries on when the view model is gone. The repository is held by plain
 * pointer and must outlive the queueing.
 */
#include "UI/Screens/Camera/CameraViewModel.h"

#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Services.h"

#include <QDateTime>
#include <QFile>
#include <QJSValue>
#include <QPointer>

namespace brelic::ui {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Holds only copies, so it runs to its end when the flow has closed.
QCoro::Task<> queuePicks(PhotoRepository *photos, QString groupId, QList<QUrl> urls,
                         CameraViewModel::Clock clock, QPointer<CameraViewModel> owner)
{
    for (const QUrl &url : urls) {
        // Each pick its own queueing time, read just before it is queued.
        const qint64 queuedAt = clock();
        // A failure is not reported: the pick is dropped like the others.
        co_await photos->enqueueUpload(groupId, url, std::nullopt, queuedAt);
        // Done after the await, so the file stays in place for the whole attempt. A URL that is
        // not a local file leaves nothing to delete.
        if (url.isLocalFile())
            QFile::remove(url.toLocalFile());
    }
    // Null when the work came through uploader or the view model has gone; the queueing then ends
    // without a signal.
    if (owner)
        emit owner->galleryUploadsDone();
}

QUrl toUrl(const QVariant &item)
{
    if (item.metaType() == QMetaType::fromType<QUrl>())
        return item.toUrl();
    const QString text = item.toString();
    const QUrl url(text);
    return url.isRelative() ? QUrl::fromLocalFile(text) : url;
}

} // namespace

CameraViewModel::CameraViewModel(QObject *parent) : CameraViewModel(Services::instance(), parent) {}

CameraViewModel::CameraViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_photos(*services.photos), m_clock(&nowMs)
{
}

void CameraViewModel::setGroupId(const QString &groupId)
{
    if (m_groupId == groupId)
        return;
    m_groupId = groupId;
    emit groupIdChanged();
}

void CameraViewModel::uploadFromGallery(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    queuePicks(&m_photos, m_groupId, urls, m_clock, QPointer<CameraViewModel>(this));
}

CameraViewModel::Uploader CameraViewModel::uploader() const
{
    // Takes the group id and clock as they are now, so a later setGroupId does not send these
    // picks to another group.
    return [photos = &m_photos, groupId = m_groupId, clock = m_clock](QList<QUrl> urls) {
        if (!urls.isEmpty())
            queuePicks(photos, groupId, std::move(urls), clock, {});
    };
}

void CameraViewModel::discardCapture(const QUrl &capture)
{
    if (capture.isLocalFile())
        QFile::remove(capture.toLocalFile());
}

void CameraViewModel::uploadFromGallery(const QVariant &urls)
{
    QVariant value = urls;
    // A JavaScript array can arrive wrapped in a QJSValue and must be unwrapped before its type
    // can be tested.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    QList<QUrl> list;
    if (value.metaType() == QMetaType::fromType<QList<QUrl>>()) {
        list = value.value<QList<QUrl>>();
    } else {
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            const QUrl url = toUrl(item);
            // Unusable entries are skipped and the others still go; if none remain, the overload
            // called below returns without queueing.
            if (url.isValid() && !url.isEmpty())
                list.append(url);
        }
    }
    uploadFromGallery(list);
}

} // namespace brelic::ui
