/*
 * Builds document references and object paths from ids, without reading or writing anything and
 * without keeping state between calls. Deeper references are made from the parent's function, so a
 * change to group() moves what hangs below it in the database. Object paths spell out their
 * segments themselves and do not follow such a change.
 */
#pragma once

#include "Backend/DocumentDb/Reference.h"

#include <QString>

// Where every shared document and object lives. Ids are passed through as
// segments; the database client refuses a bad one instead of addressing
// another document.
namespace brelic::schema {

inline docdb::DocumentReference user(const QString &uid)
{
    return docdb::collection(QStringLiteral("users")).document(uid);
}
inline docdb::CollectionReference memberships(const QString &uid)
{
    return user(uid).collection(QStringLiteral("memberships"));
}
// The user's side of belonging to a group, users/u1/memberships/g1. The group's side is
// groups/g1/members/u1, from member(), which takes the two ids in the opposite order.
inline docdb::DocumentReference membership(const QString &uid, const QString &gid)
{
    return memberships(uid).document(gid);
}
inline docdb::CollectionReference groups() { return docdb::collection(QStringLiteral("groups")); }
inline docdb::DocumentReference group(const QString &gid) { return groups().document(gid); }
inline docdb::CollectionReference members(const QString &gid)
{
    return group(gid).collection(QStringLiteral("members"));
}
inline docdb::DocumentReference member(const QString &gid, const QString &uid) { return members(gid).document(uid); }
inline docdb::CollectionReference photos(const QString &gid)
{
    return group(gid).collection(QStringLiteral("photos"));
}
inline docdb::DocumentReference photo(const QString &gid, const QString &pid) { return photos(gid).document(pid); }
inline docdb::CollectionReference reactions(const QString &gid, const QString &pid)
{
    return photo(gid, pid).collection(QStringLiteral("reactions"));
}
// The user id names the document, so a user has at most one reaction per photo:
// groups/g1/photos/p1/reactions/u1.
inline docdb::DocumentReference reaction(const QString &gid, const QString &pid, const QString &uid)
{
    return reactions(gid, pid).document(uid);
}
inline docdb::CollectionReference activity(const QString &gid)
{
    return group(gid).collection(QStringLiteral("activity"));
}
inline docdb::DocumentReference invite(const QString &code)
{
    return docdb::collection(QStringLiteral("invites")).document(code);
}
inline docdb::CollectionReference reports() { return docdb::collection(QStringLiteral("reports")); }

// Object paths in the bucket.
inline QString coverObject(const QString &gid) { return QStringLiteral("groups/%1/covers/cover.jpg").arg(gid); }
// Full image and thumbnail share the photo's id: g1 and p1 give groups/g1/full/p1.jpg and
// groups/g1/thumbs/p1.jpg. One arg() call takes both ids and replaces them in a single pass, so a
// "%2" inside an id stays as it is.
inline QString fullObject(const QString &gid, const QString &pid)
{
    return QStringLiteral("groups/%1/full/%2.jpg").arg(gid, pid);
}
inline QString thumbObject(const QString &gid, const QString &pid)
{
    return QStringLiteral("groups/%1/thumbs/%2.jpg").arg(gid, pid);
}
inline QString avatarObject(const QString &uid) { return QStringLiteral("avatars/%1.jpg").arg(uid); }

} // namespace brelic::schema
