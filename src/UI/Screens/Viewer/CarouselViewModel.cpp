/*
 * Feeds the full-screen viewer from two streams and carries out its photo commands. Setters accept
 * arguments until start() runs, which happens once, when the component is complete and the group
 * id is not empty. From then on photos and membership merge into one CarouselUiState that assign()
 * puts into the list model and m_state, while m_currentPhotoId drives a second stream for the
 * person's reaction. Commands run as coroutines on the photo repository; delete, download, share
 * and report leave their outcome in the single m_event slot, which clearEvent() empties.
 */
#include "UI/Screens/Viewer/CarouselViewModel.h"

#include "Core/Reactive/Combine.h"
#include "Domain/BuildTimeline.h"
#include "Domain/Member.h"
#include "Domain/PhotoFilterCodec.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

namespace brelic::ui {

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

// QML calls this once the initial property values are set, so start() reads the final filter and
// first photo. Without a group id the streams wait for setGroupId.
void CarouselViewModel::componentComplete()
{
    m_complete = true;
    if (!m_groupId.isEmpty())
        start();
}

// After completion, a non-empty id starts the streams at once and freezes the other arguments, so
// those must be set before this one.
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
    // An empty id becomes nullopt, which the reaction stream takes as no photo instead of looking
    // one up under an empty id.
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
    // The subject holds this value, so the reaction subscription made below begins with the
    // initial photo.
    m_currentPhotoId.send(m_initialPhotoId);

    const PhotoFilter filter = PhotoFilterCodec::decode(m_filterRaw);
    AuthRepository *auth = &m_auth;
    auto states = rx::combineLatest(m_photos.observePhotos(m_groupId, filter), m_groups.observeMembership(m_groupId),
                                    [auth](PhotoPage page, std::optional<Member> own) {
                                        CarouselUiState state;
                                        state.photos = BuildTimeline::orderedPhotosOf(page.photos);
                                        // The uid is read each time this lambda runs and is not
                                        // observed, so a change of account shows only with the
                                        // next photo page or membership value.
                                        state.myUid = auth->currentUid();
                                        state.isAdmin = own && own->role == MemberRole::admin;
                                        // The default state is loading; the first combined value
                                        // turns that off, even when it holds no photos.
                                        state.isLoading = false;
                                        state.hasMoreToLoad = page.hasMore;
                                        return state;
                                    });
    m_stateSubscription = states.receiveOn(this).subscribe([this](CarouselUiState state) { assign(std::move(state)); });

    PhotoRepository *photos = &m_photos;
    const QString groupId = m_groupId;
    // switchMap drops the former photo's stream when a new id arrives, so a late update for the
    // photo just left cannot overwrite the current reaction. No id, a missing photo and a photo
    // without a reaction all yield nullopt.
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
    // The model takes the photos before the move empties next, and before stateChanged, so
    // handlers of that signal find the list model and m_state in step.
    m_model.apply(next.photos);
    m_state = std::move(next);
    emit stateChanged();
}

// There is one slot and no queue: an event raised before the screen clears the last one replaces
// it.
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

// The pointer leads into m_state.photos and holds only until the next assign(), so it must not be
// kept across a co_await.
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
    // With heart stored on the photo on screen, tapping heart sends nullopt and removes it, while
    // tapping fire sends fire and replaces it.
    const bool same = onScreen && m_currentReaction == reaction;
    runReaction(photoId, same ? std::nullopt : std::optional(reaction));
}

// Parameters are taken by value because the caller's strings may be gone while the coroutine is
// suspended.
QCoro::Task<> CarouselViewModel::runReaction(QString photoId, std::optional<Reaction> reaction)
{
    // A failure shows nowhere: the photo's listener keeps the stored reaction.
    co_await m_photos.setReaction(m_groupId, std::move(photoId), reaction);
}

void CarouselViewModel::setCaption(const QString &photoId, const QVariant &caption)
{
    // Only an invalid or null variant clears the caption; an empty string is passed on as a text.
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
    // Two layers come back: the outer optional is empty when there is no longer a view model to
    // report to, and the inner Result tells whether the deletion worked. The outer one must be
    // tested first, since raise() touches members.
    const std::optional<Result<void>> result =
        co_await whileAlive(this, m_photos.deletePhoto(m_groupId, std::move(photoId)));
    if (!result)
        co_return;
    raise(*result ? CarouselEvent::deleted() : CarouselEvent::failed(result->error()));
}

void CarouselViewModel::download(const QString &photoId)
{
    // The photo is copied into the coroutine, so a new state arriving during the download cannot
    // pull it away. An id that is not listed does nothing.
    if (const Photo *photo = listed(photoId))
        runDownload(*photo);
}

QCoro::Task<> CarouselViewModel::runDownload(Photo photo)
{
    const std::optional<Result<void>> result = co_await whileAlive(this, m_photos.downloadToGallery(std::move(photo)));
    if (!result)
        co_return;
    raise(*result ? CarouselEvent::saved(QString::fromUtf8(kSavedText)) : CarouselEvent::failed(result->error()));
}

void CarouselViewModel::share(const QString &photoId)
{
    if (const Photo *photo = listed(photoId))
        runShare(*photo);
}

QCoro::Task<> CarouselViewModel::runShare(Photo photo)
{
    // The caption is copied out first because the photo is moved into the call below, and the
    // share event still needs it.
    const std::optional<QString> caption = photo.caption;
    const std::optional<Result<QUrl>> result = co_await whileAlive(this, m_photos.prepareForSharing(std::move(photo)));
    if (!result)
        co_return;
    raise(*result ? CarouselEvent::shareReady(result->value(), caption) : CarouselEvent::failed(result->error()));
}

void CarouselViewModel::toggleFavorite(const QString &photoId)
{
    const Photo *photo = listed(photoId);
    if (!photo)
        return;
    // Signed out, the tap can only ask to add the star.
    const bool favorite = !m_state.myUid || !photo->favoritedBy.contains(*m_state.myUid);
    // The new value is derived from the list as last delivered: a uid found in favoritedBy sends
    // false, any other sends true. Nothing is changed locally.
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
    const std::optional<Result<void>> result =
        co_await whileAlive(this, m_photos.reportPhoto(m_groupId, std::move(photoId), std::move(reason)));
    if (!result)
        co_return;
    // A report that was not recorded must not thank the person for it.
    raise(*result ? CarouselEvent::saved(QString::fromUtf8(kReportedText)) : CarouselEvent::failed(result->error()));
}

} // namespace brelic::ui
