/*
 * Answers the viewer's questions about its photos: where one stands, which to show, and what this
 * user may do with it. Pages are tracked by photo id, not by index, so a position is looked up
 * again in the current list each time. When the id is no longer there, the first photo takes its
 * place. currentPhoto gathers these answers into one map for QML.
 */
#include "UI/Screens/Viewer/CarouselUiState.h"

namespace brelic::ui {

int CarouselUiState::indexOf(const QString &photoId) const
{
    // A linear search; if an id occurred twice, the first would win.
    for (qsizetype i = 0; i < photos.size(); ++i) {
        if (photos.at(i).id == photoId)
            return int(i);
    }
    return -1;
}

QString CarouselUiState::idAt(int index) const
{
    // An index of -1, as indexOf gives for an unknown id, leads to an empty id.
    return index >= 0 && index < photos.size() ? photos.at(index).id : QString();
}

const Photo *CarouselUiState::current(const QString &photoId) const
{
    if (photos.isEmpty())
        return nullptr;
    const int at = indexOf(photoId);
    // Points into the photos list, so it must not be kept once that list changes. Null only when
    // the list is empty.
    return &photos.at(at >= 0 ? at : 0);
}

QString CarouselUiState::seedId(const QString &initialPhotoId) const
{
    if (photos.isEmpty())
        return {};
    // An initial id that is empty or not in the list gives way to the first photo's id.
    return !initialPhotoId.isEmpty() && indexOf(initialPhotoId) >= 0 ? initialPhotoId : photos.first().id;
}

bool CarouselUiState::canDelete(const Photo &photo) const
{
    // An admin may delete any photo, even when myUid is not set.
    return (myUid && *myUid == photo.uploadedBy) || isAdmin;
}

bool CarouselUiState::canEditCaption(const Photo &photo) const
{
    // Stricter than canDelete: being an admin is not enough to change someone else's caption.
    return myUid && *myUid == photo.uploadedBy;
}

bool CarouselUiState::isFavorite(const Photo &photo) const
{
    return myUid && photo.favoritedBy.contains(*myUid);
}

QVariantMap CarouselUiState::currentPhoto(const QString &photoId) const
{
    const Photo *photo = current(photoId);
    // With no photo the map has this single key, so QML must check "present" before it reads the
    // others.
    if (!photo)
        return {{QStringLiteral("present"), false}};
    // The counts are copied into a QVariantMap, which QML can read as a plain object.
    QVariantMap counts;
    for (auto it = photo->reactionCounts.cbegin(); it != photo->reactionCounts.cend(); ++it)
        counts.insert(it.key(), it.value());
    // Looked up by the id of the photo found, not by photoId: for an id that has left the list,
    // current falls back to the first photo and the position is 0, not -1. Positions start at 0.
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

} // namespace brelic::ui
