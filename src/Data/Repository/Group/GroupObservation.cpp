// The live streams of the roll repository: the user's rolls, one roll, its
// members, the caller's own membership and the activity feed.
#include "Data/Repository/Group/FirestoreGroupRepository.h"

#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Listeners/ServiceStreams.h"
#include "Data/Repository/Schema.h"
#include "Core/Reactive/Combine.h"

#include <algorithm>

namespace brelic {

namespace R = DocumentReaders;

namespace {

const QString kCreatedAt = QStringLiteral("createdAt");

// The roll ids of the membership index, in the order the database gives them;
// duplicates are kept.
QList<QString> rollIds(const docdb::QuerySnapshot &snapshot)
{
    // The document id stands in for an entry that has no groupId field, so an entry "g1" without
    // the field still yields "g1" and is not dropped from the list.
    QList<QString> ids;
    ids.reserve(snapshot.documents.size());
    for (const auto &doc : snapshot.documents)
        ids.append(R::str(doc, QStringLiteral("groupId")).value_or(doc.id));
    return ids;
}

// A failing index listener counts as a user in no roll.
rx::Stream<QList<QString>> membershipIds(docdb::DocumentDatabase *db, const QString &uid)
{
    return snapshots(*db, schema::memberships(uid), false).stream().map(&rollIds).orElse(QList<QString>());
}

// Turns one feed document into an event and never refuses it: a missing field gets a default or
// stays empty. The roll id is passed in because the entries written on joining and leaving do not
// store it; it is known only from the feed being read.
ActivityEvent readActivity(const docdb::DocumentSnapshot &doc, const QString &groupId, const NowFunction &now)
{
    ActivityEvent e;
    e.id = doc.id;
    e.groupId = groupId;
    e.groupName = R::str(doc, QStringLiteral("groupName")).value_or(QString());
    const auto type = R::str(doc, QStringLiteral("type"));
    // The stored text is upper-cased before the lookup, so "member_left" and "MEMBER_LEFT" mean
    // the same. A missing type and one this build has no value for both become unknown, and the
    // event is still shown to the caller.
    e.type = type ? fromStored<ActivityType>(text::upper(*type)).value_or(ActivityType::unknown)
                  : ActivityType::unknown;
    e.actorId = R::str(doc, QStringLiteral("actorId")).value_or(QString());
    e.actorName = R::str(doc, QStringLiteral("actorName")).value_or(QStringLiteral("Someone"));
    e.actorPhotoUrl = R::str(doc, QStringLiteral("actorPhotoUrl"));
    e.createdAt = R::millis(doc, kCreatedAt, 0, now);
    e.photoCount = R::integer(doc, QStringLiteral("photoCount"), 0);
    e.previewPhotoUrl = R::str(doc, QStringLiteral("previewPhotoUrl"));
    e.reactionKey = R::str(doc, QStringLiteral("reactionKey"));
    return e;
}

// Follows the signed-in user and, for each, the membership index: every uid
// change and every index snapshot rebuilds the per-roll streams.
template <typename T, typename PerIds>
rx::Stream<QList<T>> overMyRolls(auth::AuthClient &auth, docdb::DocumentDatabase *db, PerIds perIds)
{
    // Two nested switches: a new uid replaces the index listener, and a new index snapshot
    // replaces the streams built by perIds. Results for the previous user therefore stop as soon
    // as another one signs in.
    return uidStream(auth).switchMap([db, perIds](std::optional<QString> uid) -> rx::Stream<QList<T>> {
        if (!uid)
            return rx::just(QList<T>());
        return membershipIds(db, *uid).switchMap([perIds](QList<QString> ids) -> rx::Stream<QList<T>> {
            // An empty index is answered here, so perIds can count on at least one id and never
            // has to combine an empty list of streams.
            if (ids.isEmpty())
                return rx::just(QList<T>());
            return perIds(ids);
        });
    });
}

} // namespace

rx::Stream<QList<Group>> FirestoreGroupRepository::observeMyGroups() const
{
    // The lambdas capture the database pointer and a copy of the clock instead of this, so a
    // running stream does not reach back into the repository object.
    docdb::DocumentDatabase *db = &m_db;
    const NowFunction now = m_nowMillis;
    return overMyRolls<Group>(m_auth, db, [db, now](const QList<QString> &ids) {
        QList<rx::Stream<std::optional<Group>>> perRoll;
        perRoll.reserve(ids.size());
        for (const QString &id : ids) {
            // Each roll gets its own listener and its own fallback. A roll that fails or cannot be
            // read becomes an empty optional, and the other rolls keep updating.
            perRoll.append(snapshots(*db, schema::group(id), false)
                               .stream()
                               .map([now](const docdb::DocumentSnapshot &doc) { return R::toGroup(doc, now); })
                               .orElse(std::nullopt));
        }
        // Combines the newest value of every roll, so a change in one roll rebuilds the whole
        // list. The empty entries are dropped only here, since the combination needs one slot for
        // each id.
        return rx::combineLatestAll(perRoll).map([](const QList<std::optional<Group>> &rolls) {
            QList<Group> present;
            present.reserve(rolls.size());
            for (const auto &roll : rolls) {
                if (roll)
                    present.append(*roll);
            }
            // Latest activity first. The sort is stable so that rolls with the same time keep
            // their index order and do not swap places between updates.
            std::stable_sort(present.begin(), present.end(), [](const Group &a, const Group &b) {
                return a.lastActivityAt > b.lastActivityAt;
            });
            return present;
        });
    });
}

rx::Stream<std::optional<Group>> FirestoreGroupRepository::observeGroup(QString groupId) const
{
    const NowFunction now = m_nowMillis;
    // An empty optional stands both for a roll that cannot be read as a Group and for a failed
    // listener; a subscriber cannot tell the two apart.
    return snapshots(m_db, schema::group(groupId), false)
        .stream()
        .map([now](const docdb::DocumentSnapshot &doc) { return R::toGroup(doc, now); })
        .orElse(std::nullopt);
}

rx::Stream<QList<Member>> FirestoreGroupRepository::observeMembers(QString groupId) const
{
    const NowFunction now = m_nowMillis;
    // Longest-standing members come first. The order is also a filter: a document without joinedAt
    // does not match the query and is not listed.
    return snapshots(m_db, schema::members(groupId).orderBy(QStringLiteral("joinedAt"), docdb::Direction::Ascending),
                     false)
        .stream()
        .map([now](const docdb::QuerySnapshot &snapshot) {
            QList<Member> members;
            members.reserve(snapshot.documents.size());
            for (const auto &doc : snapshot.documents) {
                if (auto member = R::toMember(doc, now))
                    members.append(std::move(*member));
            }
            return members;
        })
        .orElse(QList<Member>());
}

rx::Stream<std::optional<Member>> FirestoreGroupRepository::observeMembership(QString groupId) const
{
    docdb::DocumentDatabase *db = &m_db;
    const NowFunction now = m_nowMillis;
    // Switches on the uid because the member document is keyed by it. Signed out, not a member and
    // a failed listener all give an empty optional.
    return uidStream(m_auth).switchMap(
        [db, groupId, now](std::optional<QString> uid) -> rx::Stream<std::optional<Member>> {
            if (!uid)
                return rx::just(std::optional<Member>());
            return snapshots(*db, schema::member(groupId, *uid), false)
                .stream()
                .map([now](const docdb::DocumentSnapshot &doc) { return R::toMember(doc, now); })
                .orElse(std::nullopt);
        });
}

rx::Stream<QList<ActivityEvent>> FirestoreGroupRepository::observeActivity(int limit) const
{
    docdb::DocumentDatabase *db = &m_db;
    const NowFunction now = m_nowMillis;
    // Every roll is asked for up to limit events, since the newest ones overall may all come from
    // a single roll. With a limit of 20 and three rolls, up to 60 events are merged and then cut
    // to 20.
    return overMyRolls<ActivityEvent>(m_auth, db, [db, now, limit](const QList<QString> &ids) {
        QList<rx::Stream<QList<ActivityEvent>>> perRoll;
        perRoll.reserve(ids.size());
        for (const QString &id : ids) {
            // A limit below 1 makes the query invalid: that roll then adds nothing.
            const auto query = schema::activity(id).orderBy(kCreatedAt, docdb::Direction::Descending).limit(limit);
            perRoll.append(snapshots(*db, query, false)
                               .stream()
                               .map([id, now](const docdb::QuerySnapshot &snapshot) {
                                   QList<ActivityEvent> events;
                                   events.reserve(snapshot.documents.size());
                                   for (const auto &doc : snapshot.documents) {
                                       if (doc.exists)
                                           events.append(readActivity(doc, id, now));
                                   }
                                   return events;
                               })
                               .orElse(QList<ActivityEvent>()));
        }
        return rx::combineLatestAll(perRoll).map([limit](const QList<QList<ActivityEvent>> &lists) {
            QList<ActivityEvent> all;
            for (const auto &list : lists)
                all.append(list);
            // The lists arrive sorted one by one but are joined roll after roll, so the merged
            // list has to be sorted again before the cut; otherwise the cut would keep the first
            // rolls instead of the newest events.
            std::stable_sort(all.begin(), all.end(), [](const ActivityEvent &a, const ActivityEvent &b) {
                return a.createdAt > b.createdAt;
            });
            // A negative limit also enters this branch, as even an empty list is longer than -1;
            // the max keeps resize from getting a negative size.
            if (all.size() > limit)
                all.resize(std::max(0, limit));
            return all;
        });
    });
}

} // namespace brelic
