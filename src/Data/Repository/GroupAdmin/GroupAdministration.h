#pragma once

#include "Core/Result.h"
#include "Core/Reactive/Stream.h"
#include "Core/Reactive/Subjects.h"

#include <QCoroTask>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

namespace brelic {

class ImageProcessor;
class ImageStore;
namespace docdb { class DocumentDatabase; }
namespace auth { class AuthClient; }

// The roll commands that change who is in a roll and how it is set up:
// leaving, deletion, renaming, the cover, member removal and invites. The roll
// repository forwards its commands here; roll creation uses uploadCover().
//
// Holds no state besides its collaborators, which must outlive it (the
// composition root shares its one image processor), and the departures
// started through it. Commands never throw; every failure comes back as an
// AppError. Any thread may call it.
class GroupAdministration {
public:
    GroupAdministration(docdb::DocumentDatabase &db, auth::AuthClient &auth, ImageStore &store,
                        const ImageProcessor &processor, std::function<qint64()> nowMillis = {});

    QCoro::Task<Result<void>> leaveGroup(QString groupId);
    QCoro::Task<Result<void>> deleteGroup(QString groupId);
    QCoro::Task<Result<void>> updateGroup(QString groupId, std::optional<QString> name,
                                          std::optional<QString> description);
    // Yields the cover's URL.
    QCoro::Task<Result<QString>> updateCoverPhoto(QString groupId, QUrl url);
    QCoro::Task<Result<void>> removeMember(QString groupId, QString uid);
    // Yields the new code; expiresAt in milliseconds since 1970, none for never.
    QCoro::Task<Result<QString>> regenerateInviteCode(QString groupId, std::optional<qint64> expiresAt);
    QCoro::Task<Result<void>> revokeInvite(QString groupId);

    // Prepares the picked image as the roll's cover, stores it over the
    // previous one and points the roll (and, best effort, its current invite)
    // at it. Checks neither sign-in nor role: callers do.
    QCoro::Task<Result<QString>> uploadCover(QString groupId, QUrl url);

    // A code no invite uses yet, by look-up only: it is taken when the
    // caller's batch writes its invite. Shared with roll creation.
    QCoro::Task<QString> reserveInviteCode();

    // True while the signed-in person's leave or deletion of the roll,
    // started through this object, runs or after it succeeded: the end of
    // their membership is then their own doing, not an admin's. A failed one
    // no longer counts, nor one followed by joining the roll again here.
    rx::Stream<bool> observeDeparture(QString groupId) const;
    // uid is in the roll (again) through a join made here.
    void joined(const QString &uid, const QString &groupId);

    // Deletes at most this many documents per commit.
    static constexpr int kDeleteBatchSize = 450;

private:
    using Departure = QPair<QString, QString>; // uid, roll id
    void setDeparting(const Departure &departure, bool departing);
    // Runs a departure's steps for the signed-in account, which counts as
    // departing from before the first write until the steps fail.
    using DepartureSteps = std::function<QCoro::Task<void>(QString uid, QString groupId)>;
    QCoro::Task<Result<void>> depart(QString groupId, DepartureSteps steps);

    // callerUid: whose member document goes with the roll document in the
    // last batch, so that a deletion that stopped can be run again by them.
    // Every membership entry goes in the last batches: until then the roll
    // stays on its members' home screens.
    QCoro::Task<void> deleteGroupInternal(QString groupId, QString callerUid);
    QCoro::Task<void> leaveOrThrow(QString callerUid, QString groupId);
    QCoro::Task<QString> uploadCoverOrThrow(QString groupId, QUrl url);
    // Throws permissionDenied unless uid's member document holds the admin role.
    QCoro::Task<void> requireAdmin(QString groupId, QString uid);

    docdb::DocumentDatabase &m_db;
    auth::AuthClient &m_auth;
    ImageStore &m_store;
    const ImageProcessor &m_processor;
    std::function<qint64()> m_nowMillis;
    std::mutex m_departuresLock;
    rx::CurrentValueSubject<QSet<Departure>> m_departures{QSet<Departure>()};
};

} // namespace brelic
