// The roll repository itself: roll creation, invite-code reservation and the
// administration commands it hands on.
#include "Data/Repository/Group/FirestoreGroupRepository.h"

#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Core/InviteCodes.h"
#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Repository/Schema.h"

namespace brelic {

namespace R = DocumentReaders;
using docdb::Value;
using docdb::ValueList;

namespace {

// Stores an explicit null, so the field is present in the document even when there is no text.
Value orNull(const std::optional<QString> &text)
{
    return text ? Value(*text) : Value(nullptr);
}

} // namespace

// m_admin gets the member m_nowMillis because the parameter has been moved from by then. Members
// are initialised in declaration order, so m_nowMillis has to be declared before m_admin.
FirestoreGroupRepository::FirestoreGroupRepository(docdb::DocumentDatabase &db, auth::AuthClient &auth,
                                                   ImageStore &store, const ImageProcessor &processor,
                                                   NowFunction nowMillis)
    : m_db(db), m_auth(auth), m_nowMillis(std::move(nowMillis)), m_admin(db, auth, store, processor, m_nowMillis)
{
}

// An empty clock function is allowed and means the device's clock.
qint64 FirestoreGroupRepository::now() const
{
    return m_nowMillis ? m_nowMillis() : deviceNowMillis();
}

// Checks the name, gathers what the documents need, then writes five of them in one batch: group,
// member, membership, invite and activity. They refer to each other by roll id and code, so a part
// of them alone would be a broken roll. The optional cover follows once the roll exists.
QCoro::Task<Result<Group>> FirestoreGroupRepository::createGroup(QString name, std::optional<QString> description,
                                                                 std::optional<QUrl> coverUrl)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<Group>> {
        const QString uid = user.uid;
        const QString trimmedName = text::trimSpaces(name);
        if (trimmedName.isEmpty())
            co_return AppError::validation(QStringLiteral("Give your group a name"));
        // Measured after trimming, so spaces around the name don't count, and a name of exactly
        // kMaxNameLength passes.
        if (text::graphemeLength(trimmedName) > kMaxNameLength)
            co_return AppError::validation(QStringLiteral("That name is a bit long"));
        // A blank description counts as none: "  " is stored as null, " Trip " as "Trip".
        std::optional<QString> trimmedDescription;
        if (description) {
            const QString trimmed = text::trimSpaces(*description);
            if (!trimmed.isEmpty())
                trimmedDescription = trimmed;
        }

        Group group;
        // The creator's name and photo come from the profile document, not from the account. A
        // profile without them does not stop the creation: the name becomes "Someone" and the
        // photo null.
        const docdb::DocumentSnapshot profile = co_await m_db.get(schema::user(uid));
        const std::optional<QString> creatorName = R::str(profile, QStringLiteral("name"));
        const std::optional<QString> creatorPhotoUrl = R::str(profile, QStringLiteral("photoUrl"));

        // Asking for a new document's id writes nothing. The id is needed up front because the
        // member, membership, invite and activity documents are placed by it or store it.
        const QString gid = schema::groups().document().id();
        // The code is both the key of the invite document and the group's inviteCode, so both must
        // come from this one call. If it fails, the batch is never built.
        const QString code = co_await m_admin.reserveInviteCode();
        // Device time for the returned Group alone; the documents get the server's time at commit,
        // so the two can differ slightly until the roll is read again.
        const qint64 createdAt = now();

        const Value serverTime = Value::serverTimestamp();
        const QString actorName = creatorName.value_or(QStringLiteral("Someone"));
        // Holds one entry or none, for the creator is the sole member at this point.
        ValueList recentPhotos;
        if (creatorPhotoUrl)
            recentPhotos.append(*creatorPhotoUrl);

        auto batch = m_db.batch();
        // memberCount starts at 1 for the member document set next in the same batch; one without
        // the other would make the count wrong.
        batch.set(schema::group(gid), {
                                          {QStringLiteral("name"), trimmedName},
                                          {QStringLiteral("description"), orNull(trimmedDescription)},
                                          {QStringLiteral("coverPhotoUrl"), nullptr},
                                          {QStringLiteral("createdBy"), uid},
                                          {QStringLiteral("createdAt"), serverTime},
                                          {QStringLiteral("lastActivityAt"), serverTime},
                                          {QStringLiteral("memberCount"), 1},
                                          {QStringLiteral("photoCount"), 0},
                                          {QStringLiteral("inviteCode"), code},
                                          {QStringLiteral("inviteExpiresAt"), nullptr},
                                          {QStringLiteral("recentMemberPhotos"), recentPhotos},
                                      });
        // name and photoUrl are copies of the profile's. fanOutProfileChange updates them here
        // when the person changes either.
        batch.set(schema::member(gid, uid), {
                                                {QStringLiteral("name"), actorName},
                                                {QStringLiteral("photoUrl"), orNull(creatorPhotoUrl)},
                                                {QStringLiteral("role"), toStored(MemberRole::admin)},
                                                {QStringLiteral("joinedAt"), serverTime},
                                                {QStringLiteral("photoCount"), 0},
                                            });
        // Leads from the person to the roll. Both fanOutProfileChange and account deletion find a
        // person's rolls through these documents, so a roll without one would be passed over by
        // both.
        batch.set(schema::membership(uid, gid), {
                                                    {QStringLiteral("groupId"), gid},
                                                    {QStringLiteral("role"), toStored(MemberRole::admin)},
                                                    {QStringLiteral("joinedAt"), serverTime},
                                                });
        // Repeats the group's name, description, cover and counts under the code. They must start
        // out equal to the group document: here memberCount 1, photoCount 0 and no expiry in both.
        batch.set(schema::invite(code), {
                                            {QStringLiteral("groupId"), gid},
                                            {QStringLiteral("groupName"), trimmedName},
                                            {QStringLiteral("description"), orNull(trimmedDescription)},
                                            {QStringLiteral("coverPhotoUrl"), nullptr},
                                            {QStringLiteral("memberCount"), 1},
                                            {QStringLiteral("photoCount"), 0},
                                            {QStringLiteral("createdBy"), uid},
                                            {QStringLiteral("createdAt"), serverTime},
                                            {QStringLiteral("expiresAt"), nullptr},
                                            {QStringLiteral("revoked"), false},
                                        });
        // document() without an id makes a fresh one, so entries don't overwrite each other. The
        // names are copies from the moment of creation, and a later rename by fanOutProfileChange
        // does not reach them.
        batch.set(schema::activity(gid).document(), {
                                                        {QStringLiteral("type"), toStored(ActivityType::groupCreated)},
                                                        {QStringLiteral("groupName"), trimmedName},
                                                        {QStringLiteral("actorId"), uid},
                                                        {QStringLiteral("actorName"), actorName},
                                                        {QStringLiteral("actorPhotoUrl"), orNull(creatorPhotoUrl)},
                                                        {QStringLiteral("createdAt"), serverTime},
                                                    });
        // If the commit fails, the exception skips everything below, so no Group is returned and
        // no cover is uploaded for a roll that does not exist.
        co_await batch.commit();

        // Filled from the values just written instead of a second read. A field added to the group
        // document above has to be set here as well, or the caller sees its default.
        group.id = gid;
        group.name = trimmedName;
        group.description = trimmedDescription;
        group.createdBy = uid;
        group.createdAt = createdAt;
        group.lastActivityAt = createdAt;
        group.memberCount = 1;
        group.photoCount = 0;
        group.inviteCode = code;
        if (creatorPhotoUrl)
            group.recentMemberPhotos.append(*creatorPhotoUrl);

        if (coverUrl) {
            // The roll is complete without a cover: a failed cover is not a failed creation.
            const Result<QString> cover = co_await m_admin.uploadCover(group.id, *coverUrl);
            // After a failed cover the Group is still returned as a success, with coverPhotoUrl
            // left unset; that is how the caller can tell.
            if (cover.isOk())
                group.coverPhotoUrl = cover.value();
        }
        co_return Group(group);
    });
}

rx::Stream<bool> FirestoreGroupRepository::observeDeparture(QString groupId) const
{
    return m_admin.observeDeparture(std::move(groupId));
}

// Fits the LeaveRoll function of the account repository. Account deletion stops at the first error
// such a function returns, so an error from here can keep an account from being deleted.
QCoro::Task<Result<void>> FirestoreGroupRepository::leaveGroup(QString groupId)
{
    return m_admin.leaveGroup(std::move(groupId));
}

QCoro::Task<Result<void>> FirestoreGroupRepository::deleteGroup(QString groupId)
{
    return m_admin.deleteGroup(std::move(groupId));
}

QCoro::Task<Result<void>> FirestoreGroupRepository::updateGroup(QString groupId, std::optional<QString> name,
                                                                 std::optional<QString> description)
{
    // The texts go on as they came: the trimming and length check of createGroup are not applied
    // on this path, and nullopt stays distinct from an empty text.
    return m_admin.updateGroup(std::move(groupId), std::move(name), std::move(description));
}

QCoro::Task<Result<QString>> FirestoreGroupRepository::updateCoverPhoto(QString groupId, QUrl url)
{
    return m_admin.updateCoverPhoto(std::move(groupId), std::move(url));
}

QCoro::Task<Result<void>> FirestoreGroupRepository::removeMember(QString groupId, QString uid)
{
    return m_admin.removeMember(std::move(groupId), std::move(uid));
}

QCoro::Task<Result<QString>> FirestoreGroupRepository::regenerateInviteCode(QString groupId,
                                                                            std::optional<qint64> expiresAt)
{
    return m_admin.regenerateInviteCode(std::move(groupId), expiresAt);
}

QCoro::Task<Result<void>> FirestoreGroupRepository::revokeInvite(QString groupId)
{
    return m_admin.revokeInvite(std::move(groupId));
}

} // namespace brelic
