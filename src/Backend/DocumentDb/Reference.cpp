/*
 * Builds references and queries out of path strings and checks them on the way. Nothing throws: a
 * failed check leaves its reason in m_error, and whatever is derived from that object carries the
 * reason along. Later checks run only while m_error is empty, so the first mistake is the one
 * reported. Full paths are checked segment by segment, while child references check just the id
 * they add.
 */
#include "Backend/DocumentDb/Reference.h"

#include <QRandomGenerator>

namespace brelic::docdb {

namespace {
const QLatin1Char kSlash('/');

// Splits a full path; an empty string means the whole path is fine.
QString checkPath(const QString &path, bool wantDocument)
{
    if (path.isEmpty())
        return QStringLiteral("The path is empty");
    // Empty parts are kept by the split, so a leading, trailing or doubled slash shows up as an
    // empty id: "groups//g1" gives "groups", "" and "g1".
    const QStringList segments = path.split(kSlash);
    for (const QString &segment : segments) {
        const QString reason = invalidSegmentReason(segment);
        if (!reason.isEmpty())
            return QStringLiteral("Invalid path \"%1\": %2").arg(path, reason);
    }
    // Collections and documents alternate along a path, beginning with a collection. "groups/g1"
    // has two segments and is a document; "groups/g1/photos" has three and is a collection.
    const bool isDocument = segments.size() % 2 == 0;
    if (isDocument != wantDocument) {
        return wantDocument
            ? QStringLiteral("Invalid document path \"%1\": it names a collection").arg(path)
            : QStringLiteral("Invalid collection path \"%1\": it names a document").arg(path);
    }
    return {};
}

// Field names may be dotted to reach into maps, so each part needs a name: "counts.heart" passes,
// while ".a", "a." and "a..b" do not.
QString checkField(const QString &field)
{
    if (field.isEmpty())
        return QStringLiteral("A field path is empty");
    for (const QString &part : field.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return QStringLiteral("Invalid field path \"%1\"").arg(field);
    }
    return {};
}
} // namespace

QString generateDocumentId()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr quint32 kSize = 62;
    // 4 * 62 = 248: bytes at or above it are redrawn so every letter is equally likely.
    constexpr quint32 kLimit = 248;
    QString id;
    id.reserve(20);
    auto *rng = QRandomGenerator::system();
    while (id.size() < 20) {
        const quint32 word = rng->generate();
        // Each word yields up to four letters, one per byte. The size test stops in mid-word once
        // the twentieth letter is in.
        for (int shift = 0; shift < 32 && id.size() < 20; shift += 8) {
            const quint32 byte = (word >> shift) & 0xFF;
            if (byte < kLimit)
                id.append(QLatin1Char(kAlphabet[byte % kSize]));
        }
    }
    return id;
}

// The reasons are sentence fragments, because the callers put them behind a text of their own.
QString invalidSegmentReason(const QString &segment)
{
    if (segment.isEmpty())
        return QStringLiteral("an id is empty");
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a valid id").arg(segment);
    for (const QChar c : segment) {
        if (c == kSlash)
            return QStringLiteral("an id contains \"/\"");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("an id contains a control character");
    }
    // A lone surrogate has no UTF-8 form: stored, it would turn into "?" and
    // two different ids would address one document.
    if (!segment.isValidUtf16())
        return QStringLiteral("an id is not valid Unicode");
    // Counts UTF-16 units, not characters or UTF-8 bytes.
    if (segment.size() > 1500)
        return QStringLiteral("an id is too long");
    return {};
}

// DocumentReference

QString DocumentReference::invalidReason() const
{
    if (!m_error.isEmpty())
        return m_error;
    // A default-constructed reference has no recorded error but is still invalid, so it needs a
    // reason of its own.
    return m_path.isEmpty() ? QStringLiteral("The document reference is empty") : QString();
}

QString DocumentReference::id() const
{
    // Without a slash lastIndexOf gives -1, and the result is the whole path.
    return m_path.mid(m_path.lastIndexOf(kSlash) + 1);
}

QString DocumentReference::parentPath() const
{
    const auto cut = m_path.lastIndexOf(kSlash);
    return cut < 0 ? QString() : m_path.left(cut);
}

CollectionReference DocumentReference::parent() const
{
    CollectionReference ref;
    ref.m_collectionPath = parentPath();
    // The parent of a bad reference is bad too, for the same reason, even if its own path would
    // pass.
    ref.m_error = invalidReason();
    return ref;
}

CollectionReference DocumentReference::collection(const QString &collectionId) const
{
    CollectionReference ref;
    // The path is filled in even when the id turns out bad, so m_error and not the path tells
    // whether the reference can be used.
    ref.m_collectionPath = m_path + kSlash + collectionId;
    ref.m_error = invalidReason();
    if (ref.m_error.isEmpty()) {
        // Refusing a slash in the id keeps this to exactly one added segment, and so keeps
        // documents and collections alternating.
        const QString reason = invalidSegmentReason(collectionId);
        if (!reason.isEmpty())
            ref.m_error = QStringLiteral("Invalid collection id: %1").arg(reason);
    }
    return ref;
}

DocumentReference document(const QString &path)
{
    DocumentReference ref;
    ref.m_path = path;
    ref.m_error = checkPath(path, true);
    return ref;
}

// Query

QString Query::invalidReason() const
{
    if (!m_error.isEmpty())
        return m_error;
    return m_collectionPath.isEmpty() ? QStringLiteral("The collection reference is empty") : QString();
}

QString Query::collectionId() const
{
    return m_collectionPath.mid(m_collectionPath.lastIndexOf(kSlash) + 1);
}

Query Query::whereEqualTo(const QString &field, const Value &value) const
{
    // Works on a copy, so the query it is called on stays usable. The copy is a plain Query even
    // when made from a CollectionReference.
    Query q = *this;
    if (q.m_error.isEmpty() && q.m_filter)
        q.m_error = QStringLiteral("A query takes at most one filter");
    if (q.m_error.isEmpty())
        q.m_error = checkField(field);
    if (q.m_error.isEmpty() && value.isSentinel())
        q.m_error = QStringLiteral("A filter value cannot be a write-only field value");
    // The same depth limit that validate sets for written values.
    if (q.m_error.isEmpty() && value.nestingDepth() > kMaxNestingDepth)
        q.m_error = QStringLiteral("A filter value nests maps and arrays deeper than %1 levels").arg(kMaxNestingDepth);
    q.m_filter = Filter{field, FilterOp::EqualTo, value};
    return q;
}

Query Query::whereArrayContains(const QString &field, const Value &value) const
{
    // Takes over all checks of whereEqualTo and then switches the operator. The two therefore
    // share the limit of one filter: calling one after the other makes the query invalid.
    Query q = whereEqualTo(field, value);
    if (q.m_filter)
        q.m_filter->op = FilterOp::ArrayContains;
    return q;
}

Query Query::orderBy(const QString &field, Direction direction) const
{
    Query q = *this;
    // Has to come before m_order is set below, or the first order would count as a second.
    if (q.m_error.isEmpty() && q.m_order)
        q.m_error = QStringLiteral("A query takes at most one order");
    if (q.m_error.isEmpty())
        q.m_error = checkField(field);
    q.m_order = OrderBy{field, direction};
    return q;
}

Query Query::limit(int count) const
{
    Query q = *this;
    // Unlike a filter or an order, a limit may be set again and the last one counts. An error
    // stays, though: limit(0) followed by limit(5) is still invalid.
    if (q.m_error.isEmpty() && count < 1)
        q.m_error = QStringLiteral("A query limit must be positive");
    q.m_limit = count;
    return q;
}

// CollectionReference

DocumentReference CollectionReference::document(const QString &id) const
{
    DocumentReference ref;
    ref.m_path = m_collectionPath + kSlash + id;
    ref.m_error = invalidReason();
    if (ref.m_error.isEmpty()) {
        const QString reason = invalidSegmentReason(id);
        if (!reason.isEmpty())
            ref.m_error = QStringLiteral("Invalid document id: %1").arg(reason);
    }
    return ref;
}

DocumentReference CollectionReference::document() const
{
    // Nothing checks whether the id is already taken; with 62 letters in 20 places a clash is too
    // unlikely to matter.
    return document(generateDocumentId());
}

CollectionReference collection(const QString &path)
{
    CollectionReference ref;
    ref.m_collectionPath = path;
    // A document path such as "groups/g1" is kept but marked invalid.
    ref.m_error = checkPath(path, false);
    return ref;
}

} // namespace brelic::docdb
