// Invite preview and joining: both read the invite the same way; joining a
// roll one is not yet in writes the membership in one batch.
#include "Data/Repository/Group/FirestoreGroupRepository.h"

#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Core/InviteCodes.h"
#include "Data/DocumentReaders.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Repository/Schema.h"

namespace brelic {

namespace R = DocumentReaders;
using docdb::Value;

// What checkInvite hands on once an invite has passed: the document itself, for the copies of roll
// data it holds, the roll it leads to, and whether the uid is already in that roll.
struct FirestoreGroupRepository::InviteCheck {
    docdb::DocumentSnapshot invite;
    QString groupId;
    bool alreadyMember = false;
};

// Reads the invite first and the membership second, and reports each refusal by throwing. Because
// the invite is judged first, someone who is already a member gets the same refusal for a revoked
// or expired code as anyone else. The code must already be in the form usableCode returns.
QCoro::Task<FirestoreGroupRepository::InviteCheck> FirestoreGroupRepository::checkInvite(QString code, QString uid)
{
    const docdb::DocumentSnapshot invite = co_await m_db.get(schema::invite(code));
    if (!invite.exists)
        throw AppErrorException(AppError::invalidInviteCode());
    // An invite without the field counts as not revoked. Revoked and expired invites give the same
    // error, so the person is not told which of the two it was.
    if (R::boolean(invite, QStringLiteral("revoked"), false))
        throw AppErrorException(AppError::inviteExpired());
    // An expiry equal to now is still valid; none never expires.
    const std::optional<qint64> expiresAt = R::millisOrNull(invite, QStringLiteral("expiresAt"));
    // Both sides are in milliseconds: with now() at 5000, an expiry of 4999 is refused and one of
    // 5000 passes.
    if (expiresAt && *expiresAt < now())
        throw AppErrorException(AppError::inviteExpired());
    const std::optional<QString> groupId = R::str(invite, QStringLiteral("groupId"));
    if (!groupId)
        throw AppErrorException(AppError::invalidInviteCode());

    // The membership is looked up under the roll the invite names, so this read cannot run beside
    // the first one.
    const docdb::DocumentSnapshot member = co_await m_db.get(schema::member(*groupId, uid));
    InviteCheck check;
    check.invite = invite;
    check.groupId = *groupId;
    check.alreadyMember = member.exists;
    co_return InviteCheck(check);
}

namespace {

// The code in document-id form, or none when it can name no invite. A code
// with anything but A-Z and 0-9 is refused before it reaches a path.
std::optional<QString> usableCode(const QString &input)
{
    // Normalising comes before the check, so the check judges the same text that later becomes the
    // document id.
    const QString code = InviteCodes::normalise(input);
    if (!InviteCodes::isWellFormed(code))
        return std::nullopt;
    return code;
}

} // namespace

QCoro::Task<Result<GroupPreview>> FirestoreGroupRepository::previewByInviteCode(QString code)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<GroupPreview>> {
        const std::optional<QString> normalised = usableCode(code);
        if (!normalised)
            co_return AppError::invalidInviteCode();
        // A refusal thrown in here leaves the lambda as an exception; asSignedInUser is what turns
        // it into a failed Result.
        const InviteCheck check = co_await checkInvite(*normalised, user.uid);
        // The preview is built from the invite alone and the roll document is not read. That is
        // why GroupAdministration copies a new name or cover into the invite.
        const std::optional<GroupPreview> preview = R::toGroupPreview(check.invite, check.alreadyMember);
        if (!preview)
            co_return AppError::invalidInviteCode();
        co_return GroupPreview(*preview);
    });
}

// Adds the uid to the roll if it is not in it yet, then reads the roll back. Refusals and database
// errors are thrown, for joinByInviteCode to pass through asSignedInUser.
QCoro::Task<Group> FirestoreGroupRepository::joinOrThrow(QString code, QString uid)
{
    const InviteCheck check = co_await checkInvite(code, uid);
    const QString gid = check.groupId;

    // Skipped for an existing member: running it again would raise memberCount, reset the role to
    // member and post a second joining event.
    if (!check.alreadyMember) {
        const docdb::DocumentSnapshot profile = co_await m_db.get(schema::user(uid));
        const std::optional<QString> joinerName = R::str(profile, QStringLiteral("name"));
        const std::optional<QString> joinerPhotoUrl = R::str(profile, QStringLiteral("photoUrl"));
        const Value photo = joinerPhotoUrl ? Value(*joinerPhotoUrl) : Value(nullptr);
        const QString actorName = joinerName.value_or(QStringLiteral("Someone"));
        const Value serverTime = Value::serverTimestamp();

        // The count is changed by an increment and not by writing a number read earlier, so two
        // people who join at the same moment are both counted.
        docdb::ValueMap rollUpdate{
            {QStringLiteral("memberCount"), Value::increment(1)},
            {QStringLiteral("lastActivityAt"), serverTime},
        };
        // A union adds the address only if the list does not hold it yet. Without a photo the list
        // is left alone, so no null gets into it.
        if (joinerPhotoUrl)
            rollUpdate.insert(QStringLiteral("recentMemberPhotos"), Value::arrayUnion({*joinerPhotoUrl}));

        // The member document, the index entry, the roll's counters and the feed event go in
        // together. If the commit fails, none of them is written, and the index cannot list a roll
        // whose member document is missing.
        auto batch = m_db.batch();
        batch.set(schema::member(gid, uid), {
                                                {QStringLiteral("name"), actorName},
                                                {QStringLiteral("photoUrl"), photo},
                                                {QStringLiteral("role"), toStored(MemberRole::member)},
                                                {QStringLiteral("joinedAt"), serverTime},
                                                {QStringLiteral("photoCount"), 0},
                                            });
        // The role is stored here as well as in the member document, so a change of role has to
        // write both, as leaveOrThrow does for an heir.
        batch.set(schema::membership(uid, gid), {
                                                    {QStringLiteral("groupId"), gid},
                                                    {QStringLiteral("role"), toStored(MemberRole::member)},
                                                    {QStringLiteral("joinedAt"), serverTime},
                                                });
        batch.update(schema::group(gid), rollUpdate);
        batch.set(schema::activity(gid).document(),
                  {
                      {QStringLiteral("type"), toStored(ActivityType::memberJoined)},
                      {QStringLiteral("groupName"),
                       R::str(check.invite, QStringLiteral("groupName")).value_or(QString())},
                      {QStringLiteral("actorId"), uid},
                      {QStringLiteral("actorName"), actorName},
                      {QStringLiteral("actorPhotoUrl"), photo},
                      {QStringLiteral("createdAt"), serverTime},
                  });
        co_await batch.commit();
    }

    // Joining twice simply opens the roll.
    const docdb::DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
    // Read after the commit, so the returned roll already includes the new member. An invite can
    // outlive its roll, which ends here as groupNotFound.
    const std::optional<Group> group = R::toGroup(roll, m_nowMillis);
    if (!group)
        throw AppErrorException(AppError::groupNotFound());
    co_return Group(*group);
}

QCoro::Task<Result<Group>> FirestoreGroupRepository::joinByInviteCode(QString code)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<Group>> {
        const std::optional<QString> normalised = usableCode(code);
        if (!normalised)
            co_return AppError::invalidInviteCode();
        // If this throws, the line that clears the departure is not reached, and a roll the person
        // left stays marked as left.
        const Group group = co_await joinOrThrow(*normalised, user.uid);
        // A later removal from the roll is an admin's again.
        m_admin.joined(user.uid, group.id);
        co_return group;
    });
}

} // namespace brelic
