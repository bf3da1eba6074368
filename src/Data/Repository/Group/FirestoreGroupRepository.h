#pragma once

#include "Core/Clock.h"
#include "Data/Repository/GroupAdmin/GroupAdministration.h"
#include "Domain/Repositories/GroupRepository.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace brelic {

class ImageProcessor;
class ImageStore;
namespace docdb { class DocumentDatabase; }
namespace auth { class AuthClient; }

// The roll repository: rolls, their members, the per-user membership index,
// invite codes and the activity feed in the document database, with covers
// in the object store. Leaving, deletion and administration are the work of
// GroupAdministration, which this class forwards to.
//
// The database, the authentication client, the store and the image processor
// must outlive the repository and every subscription of its streams (the
// composition root keeps all of them for the life of the process). Streams
// never fail and deliver on the application's thread, whichever thread
// subscribes; commands never throw. Holds no mutable state besides the
// departures GroupAdministration keeps under its lock, so any thread may call it.
class FirestoreGroupRepository final : public GroupRepository {
public:
    // nowMillis: the device clock when empty; tests pass a fixed one.
    // processor: the composition root's shared one, for covers.
    FirestoreGroupRepository(docdb::DocumentDatabase &db, auth::AuthClient &auth, ImageStore &store,
                             const ImageProcessor &processor, NowFunction nowMillis = {});

    rx::Stream<QList<Group>> observeMyGroups() const override;
    rx::Stream<std::optional<Group>> observeGroup(QString groupId) const override;
    rx::Stream<QList<Member>> observeMembers(QString groupId) const override;
    rx::Stream<std::optional<Member>> observeMembership(QString groupId) const override;
    rx::Stream<QList<ActivityEvent>> observeActivity(int limit) const override;
    rx::Stream<bool> observeDeparture(QString groupId) const override;

    QCoro::Task<Result<Group>> createGroup(QString name, std::optional<QString> description,
                                           std::optional<QUrl> coverUrl) override;
    QCoro::Task<Result<GroupPreview>> previewByInviteCode(QString code) override;
    QCoro::Task<Result<Group>> joinByInviteCode(QString code) override;

    QCoro::Task<Result<void>> leaveGroup(QString groupId) override;
    QCoro::Task<Result<void>> deleteGroup(QString groupId) override;
    QCoro::Task<Result<void>> updateGroup(QString groupId, std::optional<QString> name,
                                          std::optional<QString> description) override;
    QCoro::Task<Result<QString>> updateCoverPhoto(QString groupId, QUrl url) override;
    QCoro::Task<Result<void>> removeMember(QString groupId, QString uid) override;
    QCoro::Task<Result<QString>> regenerateInviteCode(QString groupId, std::optional<qint64> expiresAt) override;
    QCoro::Task<Result<void>> revokeInvite(QString groupId) override;

    // Names longer than this many user-perceived characters are refused.
    static constexpr int kMaxNameLength = 50;

private:
    struct InviteCheck;

    // Reads and checks the invite for uid; throws AppErrorException or the database's error.
    QCoro::Task<InviteCheck> checkInvite(QString code, QString uid);
    QCoro::Task<Group> joinOrThrow(QString code, QString uid);

    qint64 now() const;

    docdb::DocumentDatabase &m_db;
    auth::AuthClient &m_auth;
    NowFunction m_nowMillis;
    GroupAdministration m_admin;
};

} // namespace brelic
