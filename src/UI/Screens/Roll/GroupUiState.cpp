/*
 * Derives what the roll screen shows from its state: photos, selection, permissions, counts and
 * texts. Photos come from the days when there are any and from the flat lists otherwise, so the
 * methods that read them must make the same choice. The selection methods build on selectedPhotos.
 */
#include "UI/Screens/Roll/GroupUiState.h"

#include "Domain/PhotoFilterCodec.h"

namespace brelic::ui {

QList<TimelineItem> GroupUiState::timelineItems() const
{
    return days.days.isEmpty() ? timeline : TimelineDays::items(days.days);
}

QList<Photo> GroupUiState::orderedPhotos() const
{
    return days.days.isEmpty() ? photos : TimelineDays::orderedPhotos(days.days);
}

bool GroupUiState::hasPhotos() const
{
    // A day always has a photo.
    return days.days.isEmpty() ? !photos.isEmpty() : true;
}

// Days of 4 and 7 photos give 11.
int GroupUiState::photoTotal() const
{
    if (days.days.isEmpty())
        return int(photos.size());
    qsizetype count = 0;
    for (const auto &day : days.days)
        count += day->photos.size();
    return int(count);
}

// Goes through the photos and not the ids, so a selected id without a photo here is left out, also
// from deletableCount and selectedIdList.
QList<Photo> GroupUiState::selectedPhotos() const
{
    QList<Photo> out;
    if (selectedIds.isEmpty())
        return out;
    forEachPhoto([&](const Photo &photo) {
        if (selectedIds.contains(photo.id))
            out.append(photo);
    });
    return out;
}

// An admin may delete any photo, others just their own; while the person's uid is unknown, a
// non-admin may delete none.
bool GroupUiState::mayDelete(const Photo &photo) const
{
    return isAdmin || (myUid && photo.uploadedBy == *myUid);
}

int GroupUiState::deletableCount() const
{
    int count = 0;
    for (const Photo &photo : selectedPhotos()) {
        if (mayDelete(photo))
            ++count;
    }
    return count;
}

int GroupUiState::failedCount() const
{
    int count = 0;
    for (const PendingUpload &upload : pendingUploads) {
        if (upload.state == UploadState::failed)
            ++count;
    }
    return count;
}

// The numbers are written out so that reordering the enum does not change them for readers. The
// last return only serves a value outside the enum.
int GroupUiState::filterKind() const
{
    switch (filter.kind()) {
    case PhotoFilter::Kind::all:
        return 0;
    case PhotoFilter::Kind::favorites:
        return 1;
    case PhotoFilter::Kind::byUploader:
        return 2;
    }
    return 0;
}

QString GroupUiState::filterCode() const
{
    return PhotoFilterCodec::encode(filter);
}

QStringList GroupUiState::selectedIdList() const
{
    QStringList ids;
    for (const Photo &photo : selectedPhotos())
        ids.append(photo.id);
    return ids;
}

// Empty means no error; an error without a message of its own gets the fallback.
QString GroupUiState::errorMessage() const
{
    if (!transientError)
        return {};
    return transientError->message().value_or(QStringLiteral("That didn't work"));
}

// Readers find the values by these key names, so a rename must reach them too. A missing photo url
// becomes an empty text, and isMe is false for everyone until the person's uid is known.
QVariantList GroupUiState::memberList() const
{
    QVariantList out;
    out.reserve(members.size());
    for (const Member &member : members) {
        out.append(QVariantMap{
            {QStringLiteral("uid"), member.uid},
            {QStringLiteral("name"), member.name},
            {QStringLiteral("photoUrl"), member.photoUrl.value_or(QString())},
            {QStringLiteral("isAdmin"), member.role == MemberRole::admin},
            {QStringLiteral("isMe"), myUid.has_value() && *myUid == member.uid},
        });
    }
    return out;
}

} // namespace brelic::ui
