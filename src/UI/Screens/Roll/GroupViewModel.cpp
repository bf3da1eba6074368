#include "UI/Screens/Roll/GroupViewModel.h"

#include "Domain/TimelineDays.h"
#include "Domain/PhotoFilterCodec.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Repositories/UploadQueueRepository.h"
#include "Domain/Services.h"
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Core/Reactive/Combine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QCoroTimer>

#include <chrono>
#include <memory>

#include <tuple>

namespace brelic::ui {

// ---- the view model ----------------------------------------------------------------

namespace {

qint64 nowMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// What the five streams give, before the screen's own cells are laid over it.
struct Delivered {
    std::optional<Group> group;
    PhotoPage page;
    QList<Member> members;
    QList<PendingUpload> pending;
};

} // namespace

GroupViewModel::GroupViewModel(QObject *parent) : GroupViewModel(Services::instance(), parent) {}

GroupViewModel::GroupViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_photos(*services.photos), m_queue(*services.uploadQueue), m_auth(*services.auth),
      m_groups(*services.groups), m_capturesDir(services.capturesDir)
{
    m_rows.show(m_state);
}

GroupViewModel::~GroupViewModel()
{
    // Before the rows go: nothing queued for this object runs after it.
    m_subscription.cancel();
}

void GroupViewModel::setGroupId(const QString &groupId)
{
    // One roll per view model: the screen makes a new one for another roll.
    if (!m_subscription.isEmpty() || groupId.isEmpty())
        return;
    m_groupId = groupId;
    emit groupIdChanged();
    start();
}

void GroupViewModel::start()
{
    const QString gid = m_groupId;
    PhotoRepository *photoRepo = &m_photos;
    AuthRepository *auth = &m_auth;

    // Each filter starts from the first page; only the latest filter's query is followed.
    auto pages = m_filter.stream().switchMap([photoRepo, gid](PhotoFilter filter) {
        photoRepo->resetPagination(gid);
        return photoRepo->observePhotos(gid, std::move(filter));
    });

    auto delivered = rx::combineLatest(
        m_groups.observeGroup(gid), pages, m_groups.observeMembers(gid), m_queue.observePendingForGroup(gid),
        [](std::optional<Group> group, PhotoPage page, QList<Member> members, QList<PendingUpload> pending) {
            return Delivered{std::move(group), std::move(page), std::move(members), std::move(pending)};
        });

    // A membership that ends through the person's own leave or deletion on
    // this device is no removal: the screens close without a word. A roll
    // that was here and is deleted by someone else is one.
    auto sawRoll = std::make_shared<bool>(false);
    // Followed across pages and live changes, so only the days a change touches are redone.
    auto byDay = std::make_shared<TimelineDays>();
    auto stageOne = rx::combineLatest(delivered, m_groups.observeMembership(gid), m_groups.observeDeparture(gid),
                                      [auth, sawRoll, byDay](Delivered d, std::optional<Member> own, bool departing) {
        GroupUiState state;
        state.myUid = auth->currentUid();
        state.days.days = byDay->update(d.page.photos, nowMillis());
        if (own) {
            state.isAdmin = own->role == MemberRole::admin;
            state.accessRevoked = false;
        } else {
            state.isAdmin = false;
            state.accessRevoked = (d.group.has_value() || *sawRoll) && state.myUid.has_value() && !departing;
        }
        *sawRoll = *sawRoll || d.group.has_value();
        state.hasMore = d.page.hasMore;
        state.isLoading = false;
        state.group = std::move(d.group);
        state.members = std::move(d.members);
        state.pendingUploads = std::move(d.pending);
        return state;
    });

    auto withCells = rx::combineLatest(
        stageOne, m_error.stream(), m_filter.stream(), m_selection.stream(),
        [](GroupUiState state, std::optional<AppError> error, PhotoFilter filter, QSet<QString> selection) {
            state.transientError = std::move(error);
            state.filter = std::move(filter);
            // The cell keeps ids whose photos left; they count again if the photo returns.
            QSet<QString> shown;
            if (!selection.isEmpty()) {
                state.forEachPhoto([&](const Photo &photo) {
                    if (selection.contains(photo.id))
                        shown.insert(photo.id);
                });
            }
            state.selectedIds = std::move(shown);
            return state;
        });

    auto states = rx::combineLatest(withCells, m_bulk.stream(),
                                    [](GroupUiState state, std::optional<BulkProgress> bulk) {
                                        state.bulkProgress = bulk;
                                        return state;
                                    });

    m_subscription = states.receiveOn(this).subscribe([this](GroupUiState state) { assign(std::move(state)); });
}

void GroupViewModel::assign(GroupUiState next)
{
    m_rows.show(next);
    m_state = std::move(next);
    emit stateChanged();
}

// ---- filter and selection ---------------------------------------------------------

void GroupViewModel::setFilter(const PhotoFilter &filter)
{
    if (filter == m_filter.value())
        return;
    m_selection.send({});
    m_filter.send(filter);
}

void GroupViewModel::setFilterCode(const QString &code)
{
    setFilter(PhotoFilterCodec::decode(code));
}

void GroupViewModel::setFilterAll()
{
    setFilter(PhotoFilter::all());
}

void GroupViewModel::setFilterFavorites()
{
    setFilter(PhotoFilter::favorites());
}

void GroupViewModel::setFilterUploader(const QString &uid, const QString &name)
{
    setFilter(PhotoFilter::byUploader(uid, name));
}

void GroupViewModel::toggleSelection(const QString &photoId)
{
    QSet<QString> selection = m_selection.value();
    if (selection.contains(photoId))
        selection.remove(photoId);
    else
        selection.insert(photoId);
    m_selection.send(std::move(selection));
}

void GroupViewModel::selectAll()
{
    QSet<QString> all;
    m_state.forEachPhoto([&](const Photo &photo) { all.insert(photo.id); });
    m_selection.send(std::move(all));
}

void GroupViewModel::clearSelection()
{
    m_selection.send({});
}

void GroupViewModel::clearError()
{
    m_error.send(std::nullopt);
}

// ---- bulk actions ------------------------------------------------------------------

void GroupViewModel::saveSelectionToDevice()
{
    QList<Photo> photos = m_state.selectedPhotos();
    if (photos.isEmpty())
        return;
    runSave(std::move(photos));
}

QCoro::Task<> GroupViewModel::runSave(QList<Photo> photos)
{
    QPointer<GroupViewModel> self(this);
    PhotoRepository *photoRepo = &m_photos;
    const quint64 run = ++m_saves;
    m_reportingSave = run;
    m_bulk.send(BulkProgress{BulkAction::saving, 0, int(photos.size())});

    // Reports come on the repository's context; they are applied on the GUI
    // thread, and only while this save is the one reporting: a report queued
    // before the end must not bring the bar back after it.
    QObject *gui = QCoreApplication::instance();
    PhotoRepository::Progress onProgress = [self, run, gui](int done, int total) {
        QMetaObject::invokeMethod(
            gui,
            [self, run, done, total] {
                if (self && self->m_reportingSave == run)
                    self->m_bulk.send(BulkProgress{BulkAction::saving, done, total});
            },
            Qt::QueuedConnection);
    };
    const Result<int> result = co_await photoRepo->downloadAllToGallery(std::move(photos), std::move(onProgress));
    if (!self)
        co_return;
    if (m_reportingSave == run)
        m_reportingSave = 0;
    m_bulk.send(std::nullopt);
    if (!result) {
        m_error.send(result.error());
        co_return;
    }
    m_selection.send({});
    emit saved(result.value());
}

void GroupViewModel::deleteSelection()
{
    QList<QString> ids;
    for (const Photo &photo : m_state.selectedPhotos()) {
        if (m_state.mayDelete(photo))
            ids.append(photo.id);
    }
    if (ids.isEmpty())
        return;
    runDelete(std::move(ids));
}

QCoro::Task<> GroupViewModel::runDelete(QList<QString> ids)
{
    QPointer<GroupViewModel> self(this);
    PhotoRepository *photoRepo = &m_photos;
    const QString gid = m_groupId;
    m_bulk.send(BulkProgress{BulkAction::deleting, 0, int(ids.size())});
    const Result<int> result = co_await photoRepo->deletePhotos(gid, std::move(ids));
    if (!self)
        co_return;
    m_bulk.send(std::nullopt);
    if (!result) {
        m_error.send(result.error());
        co_return;
    }
    m_selection.send({});
    emit deleted(result.value());
}

// ---- paging and uploads -----------------------------------------------------------

void GroupViewModel::loadOlder()
{
    if (m_loadingMore || !m_state.hasMore || m_groupId.isEmpty())
        return;
    m_loadingMore = true;
    runLoadOlder();
}

QCoro::Task<> GroupViewModel::runLoadOlder()
{
    QPointer<GroupViewModel> self(this);
    PhotoRepository *photoRepo = &m_photos;
    const QString gid = m_groupId;
    // The request goes out from the event loop, as a started task would: every
    // call made before then in this turn finds the flag set.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await photoRepo->loadOlder(gid);
    if (self)
        m_loadingMore = false;
}

void GroupViewModel::uploadPicks(const QList<QUrl> &picks)
{
    if (picks.isEmpty() || m_groupId.isEmpty())
        return;
    runPicks(&m_photos, m_groupId, m_capturesDir, picks);
}

void GroupViewModel::uploadFromGallery(const QStringList &files)
{
    QList<QUrl> urls;
    urls.reserve(files.size());
    for (const QString &file : files) {
        const QUrl url(file);
        urls.append(url.isLocalFile() ? url : QUrl::fromLocalFile(file));
    }
    uploadFromGallery(urls, std::nullopt);
}

void GroupViewModel::uploadFromGallery(const QList<QUrl> &files, const std::optional<QString> &caption)
{
    if (files.isEmpty() || m_groupId.isEmpty())
        return;
    runUploads(&m_photos, m_groupId, files, caption);
}

// Holds nothing of the view model: it runs to its end when the screen goes.
QCoro::Task<> GroupViewModel::runUploads(PhotoRepository *photos, QString groupId, QList<QUrl> files,
                                         std::optional<QString> caption)
{
    for (const QUrl &file : std::as_const(files)) {
        const qint64 capturedAt = nowMillis();
        co_await photos->enqueueUpload(groupId, file, caption, capturedAt);
        QFile::remove(file.toLocalFile());
    }
}

QCoro::Task<> GroupViewModel::runPicks(PhotoRepository *photos, QString groupId, QString capturesDir,
                                       QList<QUrl> picks)
{
    const QStringList staged = co_await PhotoPicking::stage(std::move(picks), std::move(capturesDir));
    if (staged.isEmpty())
        co_return;
    QList<QUrl> files;
    files.reserve(staged.size());
    for (const QString &path : staged)
        files.append(QUrl::fromLocalFile(path));
    co_await runUploads(photos, std::move(groupId), std::move(files), std::nullopt);
}

void GroupViewModel::retryFailed()
{
    runRetry(&m_queue);
}

QCoro::Task<> GroupViewModel::runRetry(UploadQueueRepository *queue)
{
    co_await queue->retryAllFailed();
}

void GroupViewModel::cancelUpload(const QString &id)
{
    runCancel(&m_queue, id);
}

QCoro::Task<> GroupViewModel::runCancel(UploadQueueRepository *queue, QString id)
{
    co_await queue->cancel(std::move(id));
}

} // namespace brelic::ui
