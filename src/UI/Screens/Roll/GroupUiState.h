#pragma once

#include "Core/AppError.h"
#include "UI/Screens/Roll/BulkProgress.h"
#include "Domain/Group.h"
#include "Domain/Member.h"
#include "Domain/PendingUpload.h"
#include "Domain/Photo.h"
#include "Domain/PhotoFilter.h"
#include "Domain/TimelineDays.h"
#include "Domain/TimelineItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// Everything the roll screen shows of one roll.
struct GroupUiState {
    Q_GADGET
    QML_VALUE_TYPE(groupUiState)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool hasGroup READ hasGroup)
    Q_PROPERTY(QString groupName READ groupName)
    Q_PROPERTY(QString groupDescription READ groupDescription)
    Q_PROPERTY(qint64 photoCount READ photoCount)
    Q_PROPERTY(qint64 memberCount READ memberCount)
    Q_PROPERTY(QString myUid READ myUidText)
    Q_PROPERTY(bool isAdmin MEMBER isAdmin)
    Q_PROPERTY(bool hasMore MEMBER hasMore)
    Q_PROPERTY(bool accessRevoked MEMBER accessRevoked)
    Q_PROPERTY(int filterKind READ filterKind)
    Q_PROPERTY(QString filterUid READ filterUid)
    Q_PROPERTY(QString filterName READ filterName)
    Q_PROPERTY(QString filterCode READ filterCode)
    Q_PROPERTY(int selectedCount READ selectedCount)
    Q_PROPERTY(QStringList selectedIds READ selectedIdList)
    Q_PROPERTY(bool selecting READ selecting)
    Q_PROPERTY(int deletableCount READ deletableCount)
    Q_PROPERTY(int failedCount READ failedCount)
    Q_PROPERTY(bool hasBulk READ hasBulk)
    Q_PROPERTY(int bulkAction READ bulkAction)
    Q_PROPERTY(int bulkDone READ bulkDone)
    Q_PROPERTY(int bulkTotal READ bulkTotal)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(QVariantList memberList READ memberList)
    Q_PROPERTY(int photoTotal READ photoTotal)

public:
    std::optional<Group> group;
    // The timeline, when the state is not built by day; see timelineItems().
    QList<TimelineItem> timeline;
    // The timeline by day, when the state is built with it; rows built from a
    // day that did not change are kept.
    SharedTimelineDays days;
    // The photos in timeline order, when the state is not built by day; see
    // orderedPhotos().
    QList<Photo> photos;
    QList<Member> members;
    QList<PendingUpload> pendingUploads;
    std::optional<QString> myUid;
    bool isAdmin = false;
    bool hasMore = false;
    bool isLoading = true;
    PhotoFilter filter;
    // Only ids of photos shown.
    QSet<QString> selectedIds;
    std::optional<BulkProgress> bulkProgress;
    // Signed in, the roll exists (or existed while shown and was deleted)
    // and the person is no longer in it, though not through a leave or
    // deletion of their own on this device.
    bool accessRevoked = false;
    std::optional<AppError> transientError;

    bool operator==(const GroupUiState &) const = default;

    // The timeline and its photos, from `days` when the state is built by
    // day: laying every photo out flat again for each change would cost a
    // large roll more than the change itself.
    QList<TimelineItem> timelineItems() const;
    QList<Photo> orderedPhotos() const;
    bool hasPhotos() const;
    template <typename F>
    void forEachPhoto(F &&f) const
    {
        if (days.days.isEmpty()) {
            for (const Photo &photo : photos)
                f(photo);
            return;
        }
        for (const auto &day : days.days) {
            for (const Photo &photo : day->photos)
                f(photo);
        }
    }
    // The selected photos in `photos` order.
    QList<Photo> selectedPhotos() const;
    // Admins may delete every selected photo, others only their own.
    bool mayDelete(const Photo &photo) const;
    int deletableCount() const;
    int failedCount() const;

    bool hasGroup() const { return group.has_value(); }
    QString groupName() const { return group ? group->name : QString(); }
    QString groupDescription() const { return group ? group->description.value_or(QString()) : QString(); }
    qint64 photoCount() const { return group ? group->photoCount : 0; }
    qint64 memberCount() const { return group ? group->memberCount : 0; }
    QString myUidText() const { return myUid.value_or(QString()); }
    // 0 all, 1 starred, 2 one uploader.
    int filterKind() const;
    QString filterUid() const { return filter.uid(); }
    QString filterName() const { return filter.name(); }
    QString filterCode() const;
    int selectedCount() const { return int(selectedIds.size()); }
    QStringList selectedIdList() const;
    bool selecting() const { return !selectedIds.isEmpty(); }
    bool hasBulk() const { return bulkProgress.has_value(); }
    int bulkAction() const { return bulkProgress ? int(bulkProgress->action) : 0; }
    int bulkDone() const { return bulkProgress ? bulkProgress->done : 0; }
    int bulkTotal() const { return bulkProgress ? bulkProgress->total : 0; }
    bool hasError() const { return transientError.has_value(); }
    // The error's own sentence, or the screen's fallback.
    QString errorMessage() const;
    QVariantList memberList() const;
    int photoTotal() const;
};

} // namespace brelic::ui
