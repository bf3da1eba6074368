/*
 * Reads typed fields from database documents and builds groups, members, previews and photos from
 * them. Each reader looks up one field, checks its stored type and gives a fallback, none or an
 * empty container when it does not fit. The mappers turn away a document that does not exist, then
 * fill their fields independently, so a damaged field costs only its own value. The exception is a
 * photo's image address, without which there is no photo.
 */
#include "Data/DocumentReaders.h"

#include "Core/Text.h"

#include <cmath>
#include <limits>

namespace brelic::DocumentReaders {

using docdb::Value;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

std::optional<Value> valueOf(const DocumentSnapshot &doc, const QString &field)
{
    return doc.field(field);
}

// Types other than timestamps go to numberToInteger(), which gives none for anything that is not a
// number.
std::optional<qint64> timeOf(const Value &v)
{
    if (v.type() == Value::Type::Timestamp)
        return timestampToMillis(v.toTimestamp());
    return numberToInteger(v);
}

} // namespace

std::optional<qint64> numberToInteger(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Integer:
        return value.toInteger();
    case Value::Type::Double: {
        const double d = value.toDouble();
        // NaN would fail both range checks below and reach the cast, which is undefined for it.
        // Infinities stop here too, so they give none instead of saturating.
        if (!std::isfinite(d))
            return std::nullopt;
        // 2^63 is exactly representable; anything at or beyond it saturates.
        if (d >= 9223372036854775808.0)
            return kMax;
        // Strictly less, because -2^63 itself fits. Both range checks must come before the cast.
        if (d < -9223372036854775808.0)
            return kMin;
        return static_cast<qint64>(std::trunc(d));
    }
    default:
        return std::nullopt;
    }
}

qint64 timestampToMillis(const docdb::Timestamp &t)
{
    // Keeps the sub-second part below one second, so a damaged value cannot shift the whole
    // seconds.
    const qint64 nanos = std::clamp<qint64>(t.nanoseconds, 0, 999'999'999);
    qint64 base = 0;
    // The addition runs only if the multiplication fitted. On overflow `base` holds a wrapped
    // value, so the sign of the seconds picks the limit.
    if (__builtin_mul_overflow(t.seconds, qint64(1000), &base) || __builtin_add_overflow(base, nanos / 1'000'000, &base))
        return t.seconds < 0 ? kMin : kMax;
    // The part below a millisecond, always counted forwards in time. For 1 s and 500'500'000 ns,
    // base is 1500 and frac 500'000, giving 1501. For -1 s with the same nanoseconds, base is -500
    // and already the rounded value of -499.5, so it stays.
    const qint64 frac = nanos % 1'000'000;
    // Halves away from zero: a negative time rounds a half down, a positive one up.
    const bool up = base >= 0 ? frac >= 500'000 : frac > 500'000;
    // At the largest value there is no room to round up.
    if (up && base < kMax)
        ++base;
    return base;
}

std::optional<QString> str(const DocumentSnapshot &doc, const QString &field)
{
    const auto v = valueOf(doc, field);
    if (!v || v->type() != Value::Type::String)
        return std::nullopt;
    QString s = v->toString();
    // A text of only line breaks passes, as isBlank() looks for spaces and tabs alone.
    if (text::isBlank(s))
        return std::nullopt;
    return s;
}

bool boolean(const DocumentSnapshot &doc, const QString &field, bool fallback)
{
    const auto v = valueOf(doc, field);
    if (!v || v->type() != Value::Type::Boolean)
        return fallback;
    return v->toBool();
}

qint64 integer(const DocumentSnapshot &doc, const QString &field, qint64 fallback)
{
    const auto v = valueOf(doc, field);
    if (!v)
        return fallback;
    // A value that is present but is no finite number also gives the fallback.
    return numberToInteger(*v).value_or(fallback);
}

qint64 longInteger(const DocumentSnapshot &doc, const QString &field, qint64 fallback)
{
    return integer(doc, field, fallback);
}

qint64 millis(const DocumentSnapshot &doc, const QString &field, qint64 fallback, const NowFunction &now)
{
    const auto v = valueOf(doc, field);
    if (!v) {
        // The flag belongs to the whole snapshot, so while it is set any missing time read here
        // becomes now, not just a field being written.
        if (doc.hasPendingWrites)
            return now ? now() : deviceNowMillis();
        return fallback;
    }
    // A present value of the wrong type gives the fallback even with writes pending.
    return timeOf(*v).value_or(fallback);
}

std::optional<qint64> millisOrNull(const DocumentSnapshot &doc, const QString &field)
{
    const auto v = valueOf(doc, field);
    if (!v)
        return std::nullopt;
    return timeOf(*v);
}

QList<QString> stringList(const DocumentSnapshot &doc, const QString &field)
{
    QList<QString> result;
    const auto v = valueOf(doc, field);
    if (!v || v->type() != Value::Type::Array)
        return result;
    // Elements of other types are skipped, so positions can shift against the stored array. Blank
    // and duplicate texts stay, unlike the blanks in str().
    for (const Value &element : v->toList()) {
        if (element.type() == Value::Type::String)
            result.append(element.toString());
    }
    return result;
}

QMap<QString, qint64> intMap(const DocumentSnapshot &doc, const QString &field)
{
    QMap<QString, qint64> result;
    const auto v = valueOf(doc, field);
    if (!v || v->type() != Value::Type::Map)
        return result;
    // Held in a local so that both iterators below belong to the same map.
    const docdb::ValueMap map = v->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto n = numberToInteger(it.value());
        // The test follows the cut to an integer: 2.7 is kept as 2, while 0.9 becomes 0 and is
        // dropped.
        if (n && *n >= 1)
            result.insert(it.key(), *n);
    }
    return result;
}

std::optional<Group> toGroup(const DocumentSnapshot &doc, const NowFunction &now)
{
    if (!doc.exists)
        return std::nullopt;
    Group g;
    g.id = doc.id;
    g.name = str(doc, QStringLiteral("name")).value_or(QStringLiteral("Untitled group"));
    g.description = str(doc, QStringLiteral("description"));
    g.coverPhotoUrl = str(doc, QStringLiteral("coverPhotoUrl"));
    g.createdBy = str(doc, QStringLiteral("createdBy")).value_or(QString());
    // Reads as now while the write is pending, otherwise 0 when missing, which
    // TimeFormat::relative() shows as the empty text.
    g.createdAt = millis(doc, QStringLiteral("createdAt"), 0, now);
    g.memberCount = integer(doc, QStringLiteral("memberCount"), 0);
    g.photoCount = integer(doc, QStringLiteral("photoCount"), 0);
    g.lastActivityAt = millis(doc, QStringLiteral("lastActivityAt"), 0, now);
    g.inviteCode = str(doc, QStringLiteral("inviteCode")).value_or(QString());
    // Stays none when missing, even with writes pending; now would read as an expiry at this
    // moment.
    g.inviteExpiresAt = millisOrNull(doc, QStringLiteral("inviteExpiresAt"));
    g.recentMemberPhotos = stringList(doc, QStringLiteral("recentMemberPhotos"));
    return g;
}

std::optional<Member> toMember(const DocumentSnapshot &doc, const NowFunction &now)
{
    if (!doc.exists)
        return std::nullopt;
    Member m;
    m.uid = doc.id;
    m.name = str(doc, QStringLiteral("name")).value_or(QStringLiteral("Someone"));
    m.photoUrl = str(doc, QStringLiteral("photoUrl"));
    const auto role = str(doc, QStringLiteral("role"));
    // Letter case does not matter, but spaces do: "Admin" matches and "admin " does not. Anything
    // unmatched or missing becomes a plain member, so damaged data never grants the admin role.
    m.role = role && text::upper(*role) == u"ADMIN" ? MemberRole::admin : MemberRole::member;
    m.joinedAt = millis(doc, QStringLiteral("joinedAt"), 0, now);
    m.photoCount = integer(doc, QStringLiteral("photoCount"), 0);
    return m;
}

std::optional<GroupPreview> toGroupPreview(const DocumentSnapshot &doc, bool alreadyMember)
{
    if (!doc.exists)
        return std::nullopt;
    GroupPreview p;
    // Taken from a field, not from the document's own id as in toGroup(); it is empty when the
    // field is missing.
    p.id = str(doc, QStringLiteral("groupId")).value_or(QString());
    p.name = str(doc, QStringLiteral("groupName")).value_or(QStringLiteral("A group"));
    p.description = str(doc, QStringLiteral("description"));
    p.coverPhotoUrl = str(doc, QStringLiteral("coverPhotoUrl"));
    p.memberCount = integer(doc, QStringLiteral("memberCount"), 0);
    p.photoCount = integer(doc, QStringLiteral("photoCount"), 0);
    p.alreadyMember = alreadyMember;
    return p;
}

std::optional<Photo> toPhoto(const DocumentSnapshot &doc, const QString &groupId, const NowFunction &now)
{
    if (!doc.exists)
        return std::nullopt;
    // Checked before anything is built, because the thumbnail falls back to it as well.
    const auto imageUrl = str(doc, QStringLiteral("imageUrl"));
    if (!imageUrl)
        return std::nullopt;
    Photo p;
    p.id = doc.id;
    // Comes from the caller; the document is not asked for its group.
    p.groupId = groupId;
    p.uploadedBy = str(doc, QStringLiteral("uploadedBy")).value_or(QString());
    p.uploaderName = str(doc, QStringLiteral("uploaderName")).value_or(QStringLiteral("Someone"));
    p.uploaderPhotoUrl = str(doc, QStringLiteral("uploaderPhotoUrl"));
    p.imageUrl = *imageUrl;
    // Without a thumbnail the full image stands in, so this is never blank.
    p.thumbnailUrl = str(doc, QStringLiteral("thumbnailUrl")).value_or(*imageUrl);
    p.storagePath = str(doc, QStringLiteral("storagePath")).value_or(QString());
    p.thumbnailStoragePath = str(doc, QStringLiteral("thumbnailStoragePath")).value_or(QString());
    p.caption = str(doc, QStringLiteral("caption"));
    p.width = integer(doc, QStringLiteral("width"), 0);
    p.height = integer(doc, QStringLiteral("height"), 0);
    p.sizeBytes = longInteger(doc, QStringLiteral("sizeBytes"), 0);
    p.createdAt = millis(doc, QStringLiteral("createdAt"), 0, now);
    // Stays none when unknown, so it cannot be mistaken for a real time the way 0 or now could.
    p.capturedAt = millisOrNull(doc, QStringLiteral("capturedAt"));
    p.reactionCounts = intMap(doc, QStringLiteral("reactionCounts"));
    p.favoritedBy = stringList(doc, QStringLiteral("favoritedBy"));
    return p;
}

} // namespace brelic::DocumentReaders
