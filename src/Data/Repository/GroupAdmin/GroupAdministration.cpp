/*
 * Carries out leaving, deleting and administering a roll across its documents and stored images.
 * Public commands run inside asSignedInUser or mapFailures; the steps beneath them throw, and
 * those wrappers turn the exception into a failed Result. Leaving and deleting both go through
 * depart, which marks the departure before the first write and takes the mark back on failure;
 * observeDeparture reads those marks, and joined clears them. The last member to leave takes the
 * deletion path. A roll's invite holds copies of its name and cover, so changes to the roll are
 * written first and then copied there.
 */
#include "Data/Repository/GroupAdmin/GroupAdministration.h"

#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Core/InviteCodes.h"
#include "Core/Reactive/Combine.h"
#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Listeners/ServiceStreams.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/ImageStore.h"
#include "Images/ImageProcessor.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <memory>

namespace brelic {

using docdb::DocumentSnapshot;
using docdb::Timestamp;
using docdb::Value;
using docdb::ValueMap;
namespace readers = DocumentReaders;

namespace {

// Field names of the shared documents.
namespace field {
const QString actorId = QStringLiteral("actorId");
const QString actorName = QStringLiteral("actorName");
const QString coverPhotoUrl = QStringLiteral("coverPhotoUrl");
const QString createdAt = QStringLiteral("createdAt");
const QString createdBy = QStringLiteral("createdBy");
const QString description = QStringLiteral("description");
const QString expiresAt = QStringLiteral("expiresAt");
const QString groupId = QStringLiteral("groupId");
const QString groupName = QStringLiteral("groupName");
const QString inviteCode = QStringLiteral("inviteCode");
const QString inviteExpiresAt = QStringLiteral("inviteExpiresAt");
const QString joinedAt = QStringLiteral("joinedAt");
const QString lastActivityAt = QStringLiteral("lastActivityAt");
const QString memberCount = QStringLiteral("memberCount");
const QString name = QStringLiteral("name");
const QString photoCount = QStringLiteral("photoCount");
const QString revoked = QStringLiteral("revoked");
const QString role = QStringLiteral("role");
const QString storagePath = QStringLiteral("storagePath");
const QString thumbnailStoragePath = QStringLiteral("thumbnailStoragePath");
const QString type = QStringLiteral("type");
} // namespace field

// Compared with the upper-cased stored role, and written as it stands when a member inherits the
// roll.
const QString kAdmin = QStringLiteral("ADMIN");
const QString kMemberLeft = QStringLiteral("MEMBER_LEFT");
const QString kSomeone = QStringLiteral("Someone");
constexpr int kCodeLength = 6;
// Used once kCodeLookups candidates in a row were taken. The longer code is returned without a
// lookup.
constexpr int kFallbackCodeLength = 9;
constexpr int kCodeLookups = 8;
// The same limit as FirestoreGroupRepository::kMaxNameLength; the two are separate constants and
// have to be changed together.
constexpr int kMaxNameLength = 50;

// Ignores case, so "admin" and "ADMIN" both count. A member document without a role is not an
// admin.
bool holdsAdminRole(const DocumentSnapshot &member)
{
    const auto role = readers::str(member, field::role);
    return role && text::upper(*role) == kAdmin;
}

// Keeps the order of the snapshot, which leaveOrThrow relies on when it takes the first entry of
// an ordered read as heir. Member documents are keyed by uid, so the document id is what is
// compared.
QList<DocumentSnapshot> othersThan(const docdb::QuerySnapshot &members, const QString &uid)
{
    QList<DocumentSnapshot> others;
    for (const DocumentSnapshot &doc : members.documents) {
        if (doc.id != uid)
            others.append(doc);
    }
    return others;
}

// A trimmed roll name, or the refusal the person sees.
std::optional<AppError> nameProblem(const QString &trimmed)
{
    if (trimmed.isEmpty())
        return AppError::validation(QStringLiteral("Give your group a name"));
    // Counts what a reader sees as one character, so an emoji made of several code points counts
    // once. 50 characters pass and 51 are refused.
    if (text::graphemeLength(trimmed) > kMaxNameLength)
        return AppError::validation(QStringLiteral("That name is a bit long"));
    return std::nullopt;
}

// The outcome of planChanges. When problem is set the other two must not be used; newName is kept
// apart from fields because the invite needs the name under another key.
struct RollChanges {
    ValueMap fields;
    std::optional<QString> newName;
    std::optional<AppError> problem;
};

// Works out the fields to write without touching the database. An absent argument means the field
// is left as it is, which differs from a blank one: a blank name is refused, a blank description
// clears the stored one.
RollChanges planChanges(const std::optional<QString> &name, const std::optional<QString> &description)
{
    RollChanges out;
    if (name) {
        const QString trimmed = text::trimSpaces(*name);
        out.problem = nameProblem(trimmed);
        // Returns before the description is looked at, so a refused name blocks the whole update
        // and not just its own field.
        if (out.problem)
            return out;
        out.newName = trimmed;
        out.fields.insert(field::name, trimmed);
    }
    if (description) {
        const QString trimmed = text::trimSpaces(*description);
        // A blank description is stored as null, which still makes fields non-empty; updateGroup
        // therefore writes it and does not take it for no change.
        out.fields.insert(field::description, trimmed.isEmpty() ? Value() : Value(trimmed));
    }
    return out;
}

// Photo records are written by any member, so the object paths they name are
// only trusted inside this roll's own folder; anything else could make an
// admin's deletion remove another roll's pictures or someone's avatar.
bool isObjectOfRoll(const QString &path, const QString &groupId)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The length is tested first, which keeps at(0) and at(1) in range. For roll "g1",
    // "groups/g1/a.jpg" passes, while "groups/g1" names no object and "groups/g2/a.jpg" belongs to
    // another roll.
    if (parts.size() < 3 || parts.at(0) != QLatin1String("groups") || parts.at(1) != groupId)
        return false;
    for (const QString &part : parts) {
        // A dot segment could lead out of the folder although the first two parts match, as in
        // "groups/g1/../g2/a.jpg".
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Copies into an invite are a courtesy: their failure changes nothing for the caller.
QCoro::Task<void> updateQuietly(docdb::DocumentDatabase *db, docdb::DocumentReference ref, ValueMap fields)
{
    // The write is still awaited, so the caller goes on only when it has ended, whether it
    // succeeded or not.
    try {
        co_await db->update(ref, fields);
    } catch (...) {
    }
}

// Carries either a finished image or the exception that prevented it; error is null on success.
struct PreparedCover {
    ProcessedImage image;
    std::exception_ptr error;
};

// Decoding and re-encoding is CPU work for a pool thread, never the caller's.
QFuture<PreparedCover> prepareCoverOffThread(const ImageProcessor *processor, const QUrl &url)
{
    // The url is copied into the task, but the processor is only pointed to and has to live until
    // the task ends.
    return QtConcurrent::run([processor, url] {
        PreparedCover out;
        try {
            out.image = processor->prepareCover(url);
        } catch (...) {
            // The exception travels as a plain value. Thrown out of the task, one that is not a
            // QException would arrive as QUnhandledException, and the caller would lose the
            // original type.
            out.error = std::current_exception();
        }
        return out;
    });
}

// Removal inside one transaction, so a member already gone (or removed by
// another admin at the same moment) never costs the roll a second decrement.
std::function<void(docdb::Transaction &)> removalBody(const QString &groupId, const QString &callerUid,
                                                      const QString &uid)
{
    // Both reads come before the first write, as Firestore transactions require. The body works on
    // captured copies and touches nothing but tx, so it can be run again after a conflict.
    return [groupId, callerUid, uid](docdb::Transaction &tx) {
        const DocumentSnapshot caller = tx.get(schema::member(groupId, callerUid));
        // The role is checked here and not through requireAdmin, so the check and the removal
        // belong to the same transaction.
        if (!caller.exists || !holdsAdminRole(caller))
            throw AppErrorException(AppError::permissionDenied());
        const DocumentSnapshot target = tx.get(schema::member(groupId, uid));
        // Returning without a write makes the removal of someone already gone a success that
        // leaves memberCount unchanged.
        if (!target.exists)
            return;
        tx.remove(schema::member(groupId, uid));
        tx.remove(schema::membership(uid, groupId));
        tx.update(schema::group(groupId), {{field::memberCount, Value::increment(-1)},
                                           {field::lastActivityAt, Value::serverTimestamp()}});
    };
}

} // namespace

GroupAdministration::GroupAdministration(docdb::DocumentDatabase &db, auth::AuthClient &auth, ImageStore &store,
                                         const ImageProcessor &processor, std::function<qint64()> nowMillis)
    : m_db(db), m_auth(auth), m_store(store), m_processor(processor), m_nowMillis(std::move(nowMillis))
{
    if (!m_nowMillis)
        m_nowMillis = deviceNowMillis;
}

// Throws instead of returning an answer, so a command that awaits it stops there and none of its
// later writes run. Someone who is not in the roll gets the same refusal as a member without the
// role.
QCoro::Task<void> GroupAdministration::requireAdmin(QString groupId, QString uid)
{
    const DocumentSnapshot me = co_await m_db.get(schema::member(groupId, uid));
    if (!me.exists || !holdsAdminRole(me))
        throw AppErrorException(AppError::permissionDenied());
}

// ---- leaving -----------------------------------------------------------------

QCoro::Task<Result<void>> GroupAdministration::depart(QString groupId, DepartureSteps steps)
{
    // Shared frame for leaving and deleting: it marks the departure, runs the given steps and
    // keeps the mark when they succeed. The mark is what lets a watcher tell the person's own
    // leaving from a removal by an admin, which sets none.
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        // Before the first write reaches any listener.
        const Departure departure{user.uid, groupId};
        setDeparting(departure, true);
        try {
            co_await steps(user.uid, groupId);
        } catch (...) {
            // The person is still in the roll as far as this call knows, so the mark must go
            // before the error is passed on; otherwise a later removal by an admin would look like
            // their own doing.
            setDeparting(departure, false);
            throw;
        }
        co_return Result<void>();
    });
}

QCoro::Task<Result<void>> GroupAdministration::leaveGroup(QString groupId)
{
    return depart(groupId, [this](QString uid, QString gid) { return leaveOrThrow(uid, gid); });
}

// Takes one of three ways: nothing to do for someone who is not a member, deletion of the roll for
// its last member, and otherwise one batch that removes the person and, if needed, names a new
// admin.
QCoro::Task<void> GroupAdministration::leaveOrThrow(QString callerUid, QString groupId)
{
    const QString uid = callerUid;
    const QString gid = groupId;
    const DocumentSnapshot me = co_await m_db.get(schema::member(gid, uid));
    if (!me.exists) {
        // The mark set by depart is taken back because this call made no one leave. The command
        // still succeeds, so leaving twice is no error.
        setDeparting(Departure{uid, gid}, false);
        co_return;
    }
    const QString actorName = readers::str(me, field::name).value_or(kSomeone);
    const bool wasAdmin = holdsAdminRole(me);

    // Unordered: an order by "joinedAt" skips members lacking the field,
    // and the leaver would then delete a roll others are still in.
    const docdb::QuerySnapshot everyone = co_await m_db.get(schema::members(gid));
    const QList<DocumentSnapshot> others = othersThan(everyone, uid);

    // Judged by the member documents themselves and not by the memberCount field. This way needs
    // no admin role, as there is nobody else left to keep the roll for.
    if (others.isEmpty()) {
        // The caller's own membership entry goes with the roll document.
        co_await deleteGroupInternal(gid, uid);
        co_return;
    }

    // The feed names the roll the person left.
    const DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
    const QString groupName = readers::str(roll, field::name).value_or(QString());

    std::optional<QString> heir;
    // An heir is needed only if the leaver was an admin and no other admin remains. If A leaves, C
    // joined at 5 and B at 10, C takes over; if B is already an admin, no role changes.
    if (wasAdmin && std::none_of(others.begin(), others.end(), holdsAdminRole)) {
        // The longest-standing member takes over; only when nobody else has
        // a joining time is the heir one of the others in read order.
        const docdb::QuerySnapshot ordered = co_await m_db.get(schema::members(gid).orderBy(field::joinedAt));
        const QList<DocumentSnapshot> byJoining = othersThan(ordered, uid);
        heir = byJoining.isEmpty() ? others.first().id : byJoining.first().id;
    }

    // Removal, count, heir and feed event are committed together, so the roll is at no point left
    // with members but without the admin it had.
    docdb::WriteBatch batch = m_db.batch();
    batch.remove(schema::member(gid, uid));
    batch.remove(schema::membership(uid, gid));
    batch.update(schema::group(gid),
                 {{field::memberCount, Value::increment(-1)}, {field::lastActivityAt, Value::serverTimestamp()}});
    if (heir) {
        // The role is held in the member document and in the heir's index entry; both change here
        // so that the two agree.
        batch.update(schema::member(gid, *heir), {{field::role, kAdmin}});
        batch.update(schema::membership(*heir, gid), {{field::role, kAdmin}});
    }
    batch.set(schema::activity(gid).document(), {{field::type, kMemberLeft},
                                                 {field::groupName, groupName},
                                                 {field::actorId, uid},
                                                 {field::actorName, actorName},
                                                 {field::createdAt, Value::serverTimestamp()}});
    co_await batch.commit();
}

// ---- deletion ----------------------------------------------------------------

QCoro::Task<Result<void>> GroupAdministration::deleteGroup(QString groupId)
{
    return depart(groupId, [this](QString uid, QString gid) -> QCoro::Task<void> {
        // Runs inside depart, so a refusal throws and takes the departure mark back. Leaving as
        // the last member calls deleteGroupInternal directly and skips this check.
        co_await requireAdmin(gid, uid);
        co_await deleteGroupInternal(gid, uid);
    });
}

// Removes the stored images first and the documents after them, because the photo records are what
// name the images. A failed image removal is passed over, while a failed read or batch throws and
// ends the deletion.
QCoro::Task<void> GroupAdministration::deleteGroupInternal(QString groupId, QString callerUid)
{
    const QString gid = groupId;
    const QString caller = callerUid;

    const docdb::QuerySnapshot photos = co_await m_db.get(schema::photos(gid));
    for (const DocumentSnapshot &photo : photos.documents) {
        for (const QString &field : {field::storagePath, field::thumbnailStoragePath}) {
            const auto path = readers::str(photo, field);
            // Only the object is skipped; the photo record itself is still deleted with the other
            // documents below.
            if (!path || !isObjectOfRoll(*path, gid))
                continue;
            try {
                co_await m_store.remove(*path);
            } catch (...) {
                // The object stays behind; the roll still goes.
            }
        }
    }

    // While the caller is still a member: the store lets only members remove
    // a roll's objects.
    try {
        co_await m_store.remove(schema::coverObject(gid));
    } catch (...) {
        // An orphan cover costs storage, nothing else.
    }

    const docdb::QuerySnapshot members = co_await m_db.get(schema::members(gid));
    const docdb::QuerySnapshot activity = co_await m_db.get(schema::activity(gid));
    const DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
    // Read while the roll document still exists, since it is the only place here that tells which
    // invite belongs to the roll.
    const auto inviteCode = readers::str(roll, field::inviteCode);

    // The roll stays reachable until the deletion is over: every membership
    // entry (what lists the roll on its members' home screens) goes in the
    // last batches, and the caller's entry and member document (their admin
    // rights) in the very last one, beside the roll document. A deletion that
    // stops half-way can then be found and run again.
    QList<docdb::DocumentReference> refs;
    for (const auto *list : {&photos.documents, &activity.documents}) {
        for (const DocumentSnapshot &doc : *list)
            refs.append(docdb::document(doc.path));
    }
    if (inviteCode)
        refs.append(schema::invite(*inviteCode));
    for (const DocumentSnapshot &member : members.documents) {
        // The caller's documents are held back for the final group; adding them here would take
        // away their rights while other deletions are still to come.
        if (member.id == caller)
            continue;
        refs.append(docdb::document(member.path));
        refs.append(schema::membership(member.id, gid));
    }
    // Index of the first of the three references that must share a batch: the caller's index
    // entry, the caller's member document and the roll.
    const qsizetype lastOnes = refs.size();
    refs.append(schema::membership(caller, gid));
    refs.append(schema::member(gid, caller));
    refs.append(schema::group(gid));

    // Suppose batches of 10 and 9 references before the last three. The first end is 10, which
    // would cut into the three, so it drops to 9; the second batch then takes all three. With 5
    // references before them, all 8 fit in one batch. kDeleteBatchSize has to be at least 3, or
    // start would stop moving at lastOnes.
    for (qsizetype start = 0; start < refs.size();) {
        qsizetype end = std::min<qsizetype>(start + kDeleteBatchSize, refs.size());
        // Never split the last ones from the roll document.
        if (end < refs.size() && end > lastOnes)
            end = lastOnes;
        docdb::WriteBatch batch = m_db.batch();
        for (qsizetype i = start; i < end; ++i)
            batch.remove(refs.at(i));
        // Each batch is awaited before the next one is built. This order is what keeps the roll
        // document until everything before it is gone.
        co_await batch.commit();
        start = end;
    }
}

rx::Stream<bool> GroupAdministration::observeDeparture(QString groupId) const
{
    const QString gid = groupId;
    // Combines the current user with the set of marks. The uid is part of the mark, so after a
    // change of account the departures of the previous user do not count for the new one.
    return rx::combineLatest(uidStream(m_auth), m_departures.stream(),
                             [gid](std::optional<QString> uid, QSet<Departure> departures) {
                                 return uid.has_value() && departures.contains(Departure{*uid, gid});
                             })
        .removeDuplicates();
}

// Ends the mark a successful departure leaves behind. For someone who had not left before there is
// no mark, and nothing is sent.
void GroupAdministration::joined(const QString &uid, const QString &groupId)
{
    setDeparting(Departure{uid, groupId}, false);
}

void GroupAdministration::setDeparting(const Departure &departure, bool departing)
{
    // Sent under the lock: subscribers see the changes in the order they were made.
    std::lock_guard lock(m_departuresLock);
    // Works on a copy and sends the whole new set. Reading, changing and sending all happen under
    // the lock, so two departures at the same time cannot overwrite each other.
    QSet<Departure> departures = m_departures.value();
    // The wanted state already holds, so subscribers are not woken. This also makes clearing a
    // mark twice harmless, as when leaving finds no membership.
    if (departures.contains(departure) == departing)
        return;
    if (departing)
        departures.insert(departure);
    else
        departures.remove(departure);
    m_departures.send(std::move(departures));
}

// ---- administration ----------------------------------------------------------

QCoro::Task<Result<void>> GroupAdministration::updateGroup(QString groupId, std::optional<QString> name,
                                                           std::optional<QString> description)
{
    return repository::asSignedInUser(
        m_auth, [this, gid = groupId, name, description](auth::AuthUser user) -> QCoro::Task<Result<void>> {
            // Planned before any database call, so a bad name is refused without a read and before
            // the role is looked at.
            const RollChanges planned = planChanges(name, description);
            if (planned.problem)
                co_return AppError(*planned.problem);
            const ValueMap changes = planned.fields;
            const std::optional<QString> newName = planned.newName;
            // Reached when neither argument was given. The call succeeds here without asking for
            // the admin role, as nothing will be written.
            if (changes.isEmpty())
                co_return Result<void>();

            co_await requireAdmin(gid, user.uid);
            co_await m_db.update(schema::group(gid), changes);
            // The invite shows its own copy of the name, so a rename has to reach it too. The roll
            // is already updated at this point, and the copy cannot undo that.
            if (newName) {
                const DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
                const auto code = readers::str(roll, field::inviteCode);
                if (code) {
                    // On failure the invite keeps showing the old name.
                    ValueMap rename;
                    rename.insert(field::groupName, *newName);
                    co_await updateQuietly(&m_db, schema::invite(*code), rename);
                }
            }
            co_return Result<void>();
        });
}

QCoro::Task<Result<QString>> GroupAdministration::updateCoverPhoto(QString groupId, QUrl url)
{
    return repository::asSignedInUser(m_auth,
                                      [this, gid = groupId, url](auth::AuthUser user) -> QCoro::Task<Result<QString>> {
                                          // The role is checked before the image is decoded, so
                                          // someone without the right causes neither the CPU work
                                          // nor an upload.
                                          co_await requireAdmin(gid, user.uid);
                                          const QString coverUrl = co_await uploadCoverOrThrow(gid, url);
                                          co_return coverUrl;
                                      });
}

QCoro::Task<Result<QString>> GroupAdministration::uploadCover(QString groupId, QUrl url)
{
    // The same upload without the signed-in user and admin check of updateCoverPhoto; a caller has
    // to have settled the right to change the roll. Failures still come back as a Result.
    return repository::mapFailures([this, gid = groupId, url]() -> QCoro::Task<Result<QString>> {
        const QString coverUrl = co_await uploadCoverOrThrow(gid, url);
        co_return coverUrl;
    });
}

// Prepares the image on a pool thread, uploads it, records its address in the roll and then copies
// that address to the invite. Errors up to and including the roll update are thrown; later ones
// are swallowed.
QCoro::Task<QString> GroupAdministration::uploadCoverOrThrow(QString groupId, QUrl url)
{
    const QString gid = groupId;
    const PreparedCover prepared = co_await prepareCoverOffThread(&m_processor, url);
    // Thrown again here, inside the coroutine, so the caller's wrapper sees the same exception the
    // processor raised.
    if (prepared.error)
        std::rethrow_exception(prepared.error);

    // The upload has to finish first, so the roll never gets the address of an image that is not
    // stored yet. The object path depends on the roll id alone and is the one deleteGroupInternal
    // removes.
    const QString coverUrl = co_await m_store.upload(schema::coverObject(gid), prepared.image.bytes);
    ValueMap cover;
    cover.insert(field::coverPhotoUrl, coverUrl);
    co_await m_db.update(schema::group(gid), cover);

    // Best effort: on failure the invite preview keeps its old cover.
    try {
        // This try covers the read of the roll; updateQuietly already swallows its own failure.
        // Without it, a failed read would report an error although the new cover is in place.
        const DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
        const auto code = readers::str(roll, field::inviteCode);
        if (code)
            co_await updateQuietly(&m_db, schema::invite(*code), cover);
    } catch (...) {
    }
    co_return QString(coverUrl);
}

QCoro::Task<Result<void>> GroupAdministration::removeMember(QString groupId, QString uid)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        // An admin removing themselves here would skip the choice of an heir and the deletion of
        // an emptied roll, both of which leaveOrThrow takes care of.
        if (uid == user.uid)
            co_return AppError::validation(QStringLiteral("Use Leave group instead"));
        co_await m_db.runTransactionBody(removalBody(groupId, user.uid, uid));
        co_return Result<void>();
    });
}

// Looks for a code no invite uses and gives up after kCodeLookups tries, so the number of reads is
// bounded. Nothing is written here: the code is taken only when regenerateInviteCode commits its
// batch.
QCoro::Task<QString> GroupAdministration::reserveInviteCode()
{
    for (int tries = 0; tries < kCodeLookups; ++tries) {
        const QString candidate = InviteCodes::generate(kCodeLength);
        const DocumentSnapshot taken = co_await m_db.get(schema::invite(candidate));
        // Any existing document rules the candidate out, including a revoked or expired invite, so
        // an old code does not come back to life for another roll.
        if (!taken.exists)
            co_return candidate;
    }
    co_return InviteCodes::generate(kFallbackCodeLength);
}

// Replaces the roll's invite with a new one and returns the new code. The admin check comes first,
// so a refused caller uses up no lookups.
QCoro::Task<Result<QString>> GroupAdministration::regenerateInviteCode(QString groupId, std::optional<qint64> expiresAt)
{
    return repository::asSignedInUser(
        m_auth, [this, gid = groupId, expiry = expiresAt](auth::AuthUser user) -> QCoro::Task<Result<QString>> {
            const QString uid = user.uid;
            co_await requireAdmin(gid, uid);
            const DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
            const auto oldCode = readers::str(roll, field::inviteCode);
            const QString code = co_await reserveInviteCode();

            // Exact milliseconds: going through a double could shift the expiry by one.
            const Value expiryValue = expiry ? Value(Timestamp::fromMillis(*expiry)) : Value();
            const auto description = readers::str(roll, field::description);
            const auto cover = readers::str(roll, field::coverPhotoUrl);

            // The new invite, the roll's pointer to it and the revocation of the old one are
            // committed together. If the commit fails, the old code stays in force and the new one
            // does not exist.
            docdb::WriteBatch batch = m_db.batch();
            // Name, description, cover and counts are copied because the preview is built from
            // this document alone. The counts are those of this moment: joining raises memberCount
            // in the roll, not in the invite.
            batch.set(schema::invite(code), {{field::groupId, gid},
                                             {field::groupName, readers::str(roll, field::name).value_or(QString())},
                                             {field::description, description ? Value(*description) : Value()},
                                             {field::coverPhotoUrl, cover ? Value(*cover) : Value()},
                                             {field::memberCount, readers::longInteger(roll, field::memberCount, 0)},
                                             {field::photoCount, readers::longInteger(roll, field::photoCount, 0)},
                                             {field::createdBy, uid},
                                             {field::createdAt, Value::serverTimestamp()},
                                             {field::expiresAt, expiryValue},
                                             {field::revoked, false}});
            batch.update(schema::group(gid), {{field::inviteCode, code}, {field::inviteExpiresAt, expiryValue}});
            if (oldCode)
                batch.update(schema::invite(*oldCode), {{field::revoked, true}});
            co_await batch.commit();
            co_return code;
        });
}

QCoro::Task<Result<void>> GroupAdministration::revokeInvite(QString groupId)
{
    return repository::asSignedInUser(m_auth, [this, gid = groupId](auth::AuthUser user) -> QCoro::Task<Result<void>> {
        co_await requireAdmin(gid, user.uid);
        const DocumentSnapshot roll = co_await m_db.get(schema::group(gid));
        const auto code = readers::str(roll, field::inviteCode);
        // A roll without a code has nothing to revoke, and the command counts as done.
        if (!code)
            co_return Result<void>();
        docdb::WriteBatch batch = m_db.batch();
        // The invite is marked and not deleted, so a person using the code is told that it has
        // expired and not that it is invalid.
        batch.update(schema::invite(*code), {{field::revoked, true}});
        // In the same batch as the revocation, so the roll does not go on offering a code that
        // checkInvite already refuses.
        batch.update(schema::group(gid),
                     {{field::inviteCode, QString()}, {field::inviteExpiresAt, Value()}});
        co_await batch.commit();
        co_return Result<void>();
    });
}

} // namespace brelic
