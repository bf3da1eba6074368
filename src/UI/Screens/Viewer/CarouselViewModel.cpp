#include "UI/Screens/Viewer/CarouselViewModel.h"

#include "Domain/BuildTimeline.h"
#include "Domain/Member.h"
#include "Domain/PhotoFilterCodec.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Services.h"
#include "Core/Reactive/Combine.h"

#include <QPointer>

namespace brelic::ui {

// ---- the state --------------------------------------------------------------

int CarouselUiState::indexOf(const QString &photoId) const
{
    for (qsizetype i = 0; i < photos.size(); ++i) {
        if (photos.at(i).id == photoId)
            return int(i);
    }
    return -1;
}

QString CarouselUiState::idAt(int index) const
{
    return index >= 0 && index < photos.size() ? photos.at(index).id : QString();
}

const Photo *CarouselUiState::current(const QString &photoId) const
{
    if (photos.isEmpty())
        return nullptr;
    const int at = indexOf(photoId);
    return &photos.at(at >= 0 ? at : 0);
}

QString CarouselUiState::seedId(const QString &initialPhotoId) const
{
    if (photos.isEmpty())
        return {};
    return !initialPhotoId.isEmpty() && indexOf(initialPhotoId) >= 0 ? initialPhotoId : photos.first().id;
}

bool CarouselUiState::canDelete(const Photo &photo) const
{
    return (myUid && *myUid == photo.uploadedBy) || isAdmin;
}

bool CarouselUiState::canEditCaption(const Photo &photo) const
{
    return myUid && *myUid == photo.uploadedBy;
}

bool CarouselUiState::isFavorite(const Photo &photo) const
{
    return myUid && photo.favoritedBy.contains(*myUid);
}

QVariantMap CarouselUiState::currentPhoto(const QString &photoId) const
{
    const Photo *photo = current(photoId);
    if (!photo)
        return {{QStringLiteral("present"), false}};
    QVariantMap counts;
    for (auto it = photo->reactionCounts.cbegin(); it != photo->reactionCounts.cend(); ++it)
        counts.insert(it.key(), it.value());
    const int position = indexOf(photo->id);
    return {
        {QStringLiteral("present"), true},
        {QStringLiteral("id"), photo->id},
        {QStringLiteral("imageUrl"), photo->imageUrl},
        {QStringLiteral("thumbnailUrl"), photo->thumbnailUrl},
        {QStringLiteral("uploadedBy"), photo->uploadedBy},
        {QStringLiteral("uploaderName"), photo->uploaderName},
        {QStringLiteral("uploaderPhotoUrl"), photo->uploaderPhotoUrl.value_or(QString())},
        {QStringLiteral("caption"), photo->caption.value_or(QString())},
        // Untrimmed on purpose: a caption of spaces is a caption.
        {QStringLiteral("hasCaption"), photo->caption && !photo->caption->isEmpty()},
        {QStringLiteral("shownAt"), photo->capturedAt.value_or(photo->createdAt)},
        {QStringLiteral("reactionCounts"), counts},
        {QStringLiteral("starCount"), int(photo->favoritedBy.size())},
        {QStringLiteral("isFavorite"), isFavorite(*photo)},
        {QStringLiteral("canDelete"), canDelete(*photo)},
        {QStringLiteral("canEditCaption"), canEditCaption(*photo)},
        {QStringLiteral("position"), position < 0 ? 0 : position},
        {QStringLiteral("total"), count()},
    };
}

// ---- the event --------------------------------------------------------------

QString CarouselEvent::kindName() const
{
    switch (kind) {
    case Kind::none:
        return {};
    case Kind::saved:
        return QStringLiteral("saved");
    case Kind::shareReady:
        return QStringLiteral("shareReady");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::deleted:
        return QStringLiteral("deleted");
    }
    return {};
}

QString CarouselEvent::snackText() const
{
    if (kind == Kind::saved)
        return text;
    if (kind == Kind::failed)
        return (error ? error->message() : std::nullopt).value_or(QStringLiteral("That didn't work"));
    return {};
}

// ---- the pages --------------------------------------------------------------

CarouselPhotoModel::CarouselPhotoModel(QObject *parent)
    : KeyedListModel<Photo>([](const Photo &p) { return p.id; }, parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &CarouselPhotoModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CarouselPhotoModel::countChanged);
}

QUrl CarouselPhotoModel::address(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

QString CarouselPhotoModel::accessibleName(const Photo &photo)
{
    if (photo.caption && !photo.caption->isEmpty())
        return *photo.caption;
    return QStringLiteral("Photo by ") + photo.uploaderName;
}

QVariant CarouselPhotoModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Photo &photo = at(index.row());
    switch (role) {
    case PhotoIdRole:
        return photo.id;
    case ImageUrlRole:
        return address(photo.imageUrl);
    case ThumbnailUrlRole:
        return address(photo.thumbnailUrl);
    case Qt::DisplayRole:
    case AccessibleNameRole:
        return accessibleName(photo);
    default:
        return {};
    }
}

QHash<int, QByteArray> CarouselPhotoModel::roleNames() const
{
    return {
        {PhotoIdRole, "photoId"},
        {ImageUrlRole, "imageUrl"},
        {ThumbnailUrlRole, "thumbnailUrl"},
        {AccessibleNameRole, "accessibleName"},
    };
}

// ---- the view model ---------------------------------------------------------

CarouselViewModel::CarouselViewModel(QObject *parent) : CarouselViewModel(Services::instance(), parent) {}

CarouselViewModel::CarouselViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_auth(*services.auth), m_groups(*services.groups), m_photos(*services.photos)
{
}

CarouselViewModel::~CarouselViewModel()
{
    // Nothing queued for this object runs after it.
    m_stateSubscription.cancel();
    m_reactionSubscription.cancel();
}

void CarouselViewModel::componentComplete()
{
    m_complete = true;
    if (!m_groupId.isEmpty())
        start();
}

void CarouselViewModel::setGroupId(const QString &id)
{
    if (m_started || id == m_groupId)
        return;
    m_groupId = id;
    emit argumentsChanged();
    // A screen given its roll after it was built starts then.
    if (m_complete && !m_groupId.isEmpty())
        start();
}

void CarouselViewModel::setInitialPhotoId(const QString &id)
{
    if (m_started)
        return;
    m_initialPhotoId = id.isEmpty() ? std::nullopt : std::optional(id);
    emit argumentsChanged();
}

void CarouselViewModel::setFilterRaw(const QString &raw)
{
    if (m_started || raw == m_filterRaw)
        return;
    m_filterRaw = raw;
    emit argumentsChanged();
}

void CarouselViewModel::setStartsInSlideshow(bool on)
{
    if (m_started || on == m_startsInSlideshow)
        return;
    m_startsInSlideshow = on;
    emit argumentsChanged();
}

void CarouselViewModel::start()
{
    // One opening per view model: its arguments are fixed from here on.
    if (m_started)
        return;
    m_started = true;
    m_currentPhotoId.send(m_initialPhotoId);

    const PhotoFilter filter = PhotoFilterCodec::decode(m_filterRaw);
    AuthRepository *auth = &m_auth;
    auto states = rx::combineLatest(m_photos.observePhotos(m_groupId, filter), m_groups.observeMembership(m_groupId),
                                    [auth](PhotoPage page, std::optional<Member> own) {
                                        CarouselUiState state;
                                        state.photos = BuildTimeline::orderedPhotos(page.photos);
                                        state.myUid = auth->currentUid();
                                        state.isAdmin = own && own->role == MemberRole::admin;
                                        state.isLoading = false;
                                        state.hasMoreToLoad = page.hasMore;
                                        return state;
                                    });
    m_stateSubscription =
        states.receiveOn(this).subscribe([this](CarouselUiState state) { assign(std::move(state)); });

    PhotoRepository *photos = &m_photos;
    const QString groupId = m_groupId;
    auto reactions = m_currentPhotoId.stream().switchMap([photos, groupId](std::optional<QString> id) {
        if (!id)
            return rx::just(std::optional<Reaction>());
        return photos->observePhoto(groupId, *id).map([](std::optional<Photo> photo) -> std::optional<Reaction> {
            if (!photo || !photo->myReaction)
                return std::nullopt;
            return fromStored<Reaction>(*photo->myReaction);
        });
    });
    m_reactionSubscription = reactions.receiveOn(this).subscribe([this](std::optional<Reaction> reaction) {
        m_currentReaction = reaction;
        emit currentReactionChanged();
    });
}

void CarouselViewModel::assign(CarouselUiState next)
{
    m_model.apply(next.photos);
    m_state = std::move(next);
    emit stateChanged();
}

void CarouselViewModel::raise(CarouselEvent event)
{
    m_event = std::move(event);
    emit eventChanged();
}

void CarouselViewModel::clearEvent()
{
    if (!m_event)
        return;
    m_event.reset();
    emit eventChanged();
}

const Photo *CarouselViewModel::listed(const QString &photoId) const
{
    const int at = m_state.indexOf(photoId);
    return at >= 0 ? &m_state.photos.at(at) : nullptr;
}

void CarouselViewModel::setCurrentPhotoId(const QString &photoId)
{
    m_currentPhotoId.send(photoId.isEmpty() ? std::nullopt : std::optional(photoId));
}

bool CarouselViewModel::canDelete(const QString &photoId) const
{
    const Photo *photo = listed(photoId);
    return photo && m_state.canDelete(*photo);
}

// ---- commands ---------------------------------------------------------------

void CarouselViewModel::loadOlder()
{
    runLoadOlder();
}

QCoro::Task<> CarouselViewModel::runLoadOlder()
{
    co_await m_photos.loadOlder(m_groupId);
}

void CarouselViewModel::toggleReaction(const QString &photoId, const QString &reaction)
{
    if (const auto parsed = fromStored<Reaction>(reaction))
        toggleReaction(photoId, *parsed);
}

void CarouselViewModel::toggleReaction(const QString &photoId, Reaction reaction)
{
    // The reaction known here belongs to the photo reported as on screen; for
    // any other photo the tap can only set the reaction.
    const bool onScreen = m_currentPhotoId.value() == std::optional(photoId);
    const bool same = onScreen && m_currentReaction == reaction;
    runReaction(photoId, same ? std::nullopt : std::optional(reaction));
}

QCoro::Task<> CarouselViewModel::runReaction(QString photoId, std::optional<Reaction> reaction)
{
    // A failure shows nowhere: the photo's listener keeps the stored reaction.
    co_await m_photos.setReaction(m_groupId, std::move(photoId), reaction);
}

void CarouselViewModel::setCaption(const QString &photoId, const QVariant &caption)
{
    std::optional<QString> text;
    if (caption.isValid() && !caption.isNull())
        text = caption.toString();
    runCaption(photoId, std::move(text));
}

QCoro::Task<> CarouselViewModel::runCaption(QString photoId, std::optional<QString> caption)
{
    co_await m_photos.setCaption(m_groupId, std::move(photoId), std::move(caption));
}

void CarouselViewModel::deletePhoto(const QString &photoId)
{
    runDelete(photoId);
}

QCoro::Task<> CarouselViewModel::runDelete(QString photoId)
{
    QPointer<CarouselViewModel> self(this);
    const Result<void> result = co_await m_photos.deletePhoto(m_groupId, std::move(photoId));
    if (!self)
        co_return;
    raise(result ? CarouselEvent::deleted() : CarouselEvent::failed(result.error()));
}

void CarouselViewModel::download(const QString &photoId)
{
    if (const Photo *photo = listed(photoId))
        runDownload(*photo);
}

QCoro::Task<> CarouselViewModel::runDownload(Photo photo)
{
    QPointer<CarouselViewModel> self(this);
    const Result<void> result = co_await m_photos.downloadToGallery(std::move(photo));
    if (!self)
        co_return;
    raise(result ? CarouselEvent::saved(QString::fromUtf8(kSavedText)) : CarouselEvent::failed(result.error()));
}

void CarouselViewModel::share(const QString &photoId)
{
    if (const Photo *photo = listed(photoId))
        runShare(*photo);
}

QCoro::Task<> CarouselViewModel::runShare(Photo photo)
{
    QPointer<CarouselViewModel> self(this);
    const std::optional<QString> caption = photo.caption;
    const Result<QUrl> result = co_await m_photos.prepareForSharing(std::move(photo));
    if (!self)
        co_return;
    raise(result ? CarouselEvent::shareReady(result.value(), caption) : CarouselEvent::failed(result.error()));
}

void CarouselViewModel::toggleFavorite(const QString &photoId)
{
    const Photo *photo = listed(photoId);
    if (!photo)
        return;
    // Signed out, the tap can only ask to add the star.
    const bool favorite = !m_state.myUid || !photo->favoritedBy.contains(*m_state.myUid);
    runFavorite(photoId, favorite);
}

QCoro::Task<> CarouselViewModel::runFavorite(QString photoId, bool favorite)
{
    co_await m_photos.setFavorite(m_groupId, std::move(photoId), favorite);
}

void CarouselViewModel::report(const QString &photoId, const QString &reason)
{
    runReport(photoId, reason);
}

QCoro::Task<> CarouselViewModel::runReport(QString photoId, QString reason)
{
    QPointer<CarouselViewModel> self(this);
    const Result<void> result = co_await m_photos.reportPhoto(m_groupId, std::move(photoId), std::move(reason));
    if (!self)
        co_return;
    // A report that was not recorded must not thank the person for it.
    raise(result ? CarouselEvent::saved(QString::fromUtf8(kReportedText)) : CarouselEvent::failed(result.error()));
}

} // namespace brelic::ui
