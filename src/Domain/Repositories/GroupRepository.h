#pragma once

#include "Core/Result.h"
#include "Domain/ActivityEvent.h"
#include "Domain/Group.h"
#include "Domain/Member.h"
#include "Core/Reactive/Stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace brelic {

// Rolls, their members and invites, and the activity feed.
class GroupRepository {
public:
    virtual ~GroupRepository() = default;

    virtual rx::Stream<QList<Group>> observeMyGroups() const = 0;
    virtual rx::Stream<std::optional<Group>> observeGroup(QString groupId) const = 0;
    virtual rx::Stream<QList<Member>> observeMembers(QString groupId) const = 0;
    // The signed-in person's own membership of the roll.
    virtual rx::Stream<std::optional<Member>> observeMembership(QString groupId) const = 0;
    virtual rx::Stream<QList<ActivityEvent>> observeActivity(int limit) const = 0;
    // True while the signed-in person's own leave or deletion of the roll,
    // started on this device, runs or once it succeeded (until they join it
    // again here): the end of their membership is then no removal.
    virtual rx::Stream<bool> observeDeparture(QString groupId) const = 0;

    virtual QCoro::Task<Result<Group>> createGroup(QString name, std::optional<QString> description,
                                                   std::optional<QUrl> coverUrl) = 0;
    virtual QCoro::Task<Result<GroupPreview>> previewByInviteCode(QString code) = 0;
    virtual QCoro::Task<Result<Group>> joinByInviteCode(QString code) = 0;
    virtual QCoro::Task<Result<void>> leaveGroup(QString groupId) = 0;
    virtual QCoro::Task<Result<void>> deleteGroup(QString groupId) = 0;
    virtual QCoro::Task<Result<void>> updateGroup(QString groupId, std::optional<QString> name,
                                                  std::optional<QString> description) = 0;
    // Yields the cover's URL.
    virtual QCoro::Task<Result<QString>> updateCoverPhoto(QString groupId, QUrl url) = 0;
    virtual QCoro::Task<Result<void>> removeMember(QString groupId, QString uid) = 0;
    // Yields the new code; expiresAt in milliseconds since 1970, none for never.
    virtual QCoro::Task<Result<QString>> regenerateInviteCode(QString groupId, std::optional<qint64> expiresAt) = 0;
    virtual QCoro::Task<Result<void>> revokeInvite(QString groupId) = 0;
};

} // namespace brelic
