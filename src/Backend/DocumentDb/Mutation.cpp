/*
 * Checks a write on its own terms and works out the fields a document holds after it; nothing here
 * reads or writes storage. validate looks only at the write, while apply combines it with the
 * earlier fields and the commit time. Merges, and sets that hold sentinels, go through merge, and
 * updates go through setAtPath. Both leave the final value of a field to resolve, which swaps
 * sentinels for plain values. apply repeats none of the checks, so a write has to pass validate
 * first.
 */
#include "Backend/DocumentDb/Mutation.h"

#include "Backend/DocumentDb/Codec.h"
#include "Core/PlatformError.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace brelic::docdb::mutation {

namespace {
[[noreturn]] void invalid(const QString &message)
{
    throw PlatformError(ErrorDomain::Firestore, FirestoreCode::InvalidArgument, message);
}

// `level`: how many maps and arrays already enclose `v` in the document it
// will be part of. Recursion stops at the depth limit.
void validateValue(const Value &v, int level, bool insideArray, const QString &where)
{
    // Counts the map or array about to be entered. A map directly in a top-level field arrives
    // with level 0 and counts as level 1; one that would become level kMaxNestingDepth + 1 is
    // refused before its children are visited.
    const auto enter = [&] {
        if (level + 1 > kMaxNestingDepth)
            invalid(QStringLiteral("Maps and arrays nest deeper than %1 levels in %2").arg(kMaxNestingDepth).arg(where));
    };
    switch (v.type()) {
    case Value::Type::Map: {
        enter();
        const ValueMap &map = v.mapRef();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key().isEmpty())
                invalid(QStringLiteral("An empty field name in %1").arg(where));
            // insideArray is handed on unchanged, so a sentinel in a map that itself sits in an
            // array is still refused.
            validateValue(it.value(), level + 1, insideArray, where);
        }
        break;
    }
    case Value::Type::Array:
        enter();
        for (const Value &e : v.listRef())
            validateValue(e, level + 1, true, where);
        break;
    case Value::Type::ArrayUnion:
    case Value::Type::ArrayRemove:
        // resolve never descends into arrays, so a sentinel let through here would end up in the
        // document as it is.
        if (insideArray)
            invalid(QStringLiteral("A write-only field value inside an array in %1").arg(where));
        // The sentinel leaves an array in the document, so it takes up a level, and its elements
        // follow the rules for array elements.
        enter();
        for (const Value &e : v.listRef())
            validateValue(e, level + 1, true, where);
        break;
    case Value::Type::ServerTimestamp:
    case Value::Type::Increment:
        if (insideArray)
            invalid(QStringLiteral("A write-only field value inside an array in %1").arg(where));
        break;
    case Value::Type::Timestamp:
        if (!v.toTimestamp().isValid())
            invalid(QStringLiteral("A timestamp out of range in %1").arg(where));
        break;
    default:
        break;
    }
}

// Decides whether a set can keep its map untouched. Arrays are not searched, because validate
// refuses sentinels inside them.
bool holdsSentinel(const ValueMap &map)
{
    for (const Value &v : map) {
        if (v.isSentinel() || (v.type() == Value::Type::Map && holdsSentinel(v.mapRef())))
            return true;
    }
    return false;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which end to stop at: the maximum plus 1 stays the maximum.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

// Keys equal exactly when values are equal as array sentinels compare them
// (1 equals 1.0), so membership is a hash lookup.
QSet<QByteArray> equalityKeys(const ValueList &list)
{
    QSet<QByteArray> keys;
    keys.reserve(list.size());
    for (const Value &e : list)
        keys.insert(codec::valueKey(e));
    return keys;
}

// Resolves sentinels in `value` against what the field held before.
Value resolve(const Value &value, const std::optional<Value> &before, const Timestamp &now)
{
    switch (value.type()) {
    case Value::Type::ServerTimestamp:
        return Value(now);
    case Value::Type::Increment: {
        const Value operand = value.incrementOperand();
        // Two integers stay an integer (5 and 2 give 7), and a double on either side makes the sum
        // a double (5 and 0.5 give 5.5). A field that is missing or not a number counts for
        // nothing, and the operand becomes its value.
        if (before && before->type() == Value::Type::Integer && operand.type() == Value::Type::Integer)
            return Value(saturatingAdd(before->toInteger(), operand.toInteger()));
        if (before && before->isNumber())
            return Value(before->toDouble() + operand.toDouble());
        return operand;
    }
    case Value::Type::ArrayUnion: {
        // A missing or non-array field starts as an empty list. Duplicates already stored stay,
        // but each added element goes in at most once, at the end: [1, 1] united with [1.0, 2, 2]
        // gives [1, 1, 2].
        ValueList out = before && before->type() == Value::Type::Array ? before->toList() : ValueList{};
        QSet<QByteArray> present = equalityKeys(out);
        const ValueList adding = value.toList();
        for (const Value &e : adding) {
            QByteArray key = codec::valueKey(e);
            if (!present.contains(key)) {
                present.insert(std::move(key));
                out.append(e);
            }
        }
        return Value(std::move(out));
    }
    case Value::Type::ArrayRemove: {
        // Removes every occurrence and keeps the order of the rest: [1, 2, 1] without [1] gives
        // [2]. A missing or non-array field becomes an empty array.
        ValueList out;
        if (before && before->type() == Value::Type::Array) {
            const QSet<QByteArray> removing = equalityKeys(value.toList());
            const ValueList list = before->toList();
            for (const Value &e : list) {
                if (!removing.contains(codec::valueKey(e)))
                    out.append(e);
            }
        }
        return Value(std::move(out));
    }
    case Value::Type::Map: {
        // Sentinels nested in a replaced map see no earlier value.
        ValueMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Other values need no work and are skipped, which spares rebuilding them.
            if (it->isSentinel() || it->type() == Value::Type::Map)
                *it = resolve(*it, std::nullopt, now);
        }
        return Value(std::move(map));
    }
    default:
        return value;
    }
}

// Lays data over before, field by field; fields that data does not name stay. Keys are taken
// whole, so a dot in one is part of the name.
ValueMap merge(const ValueMap &before, const ValueMap &data, const Timestamp &now)
{
    ValueMap out = before;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const Value &incoming = it.value();
        auto existing = out.constFind(it.key());
        // A copy, since the insert below changes the map that the iterator points into.
        const std::optional<Value> old = existing == out.cend() ? std::nullopt : std::optional<Value>(*existing);
        // Only a map with entries is merged into the old one: {c: 2} over {b: 1} gives both
        // fields. An empty map goes to resolve instead and replaces what was there, so a merge can
        // clear a map.
        if (incoming.type() == Value::Type::Map && !incoming.toMap().isEmpty()) {
            const ValueMap base = old && old->type() == Value::Type::Map ? old->toMap() : ValueMap{};
            out.insert(it.key(), Value(merge(base, incoming.toMap(), now)));
        } else {
            out.insert(it.key(), resolve(incoming, old, now));
        }
    }
    return out;
}

// Writes `value` at a dotted path, creating maps on the way and replacing any
// non-map that stands where a map is needed.
void setAtPath(ValueMap &fields, const QStringList &parts, qsizetype index, const Value &value, const Timestamp &now)
{
    const QString &key = parts[index];
    auto existing = fields.constFind(key);
    const std::optional<Value> old = existing == fields.cend() ? std::nullopt : std::optional<Value>(*existing);
    // The last step replaces the field whole. Unlike in merge, a map written here drops the old
    // map's other fields.
    if (index == parts.size() - 1) {
        fields.insert(key, resolve(value, old, now));
        return;
    }
    // The child is a copy, so it has to be put back under its key after the recursion. Setting
    // "a.b" to 1 turns {a: {c: 2}} into {a: {b: 1, c: 2}}, and {a: 5} into {a: {b: 1}}.
    ValueMap child = old && old->type() == Value::Type::Map ? old->toMap() : ValueMap{};
    setAtPath(child, parts, index + 1, value, now);
    fields.insert(key, Value(std::move(child)));
}
} // namespace

void validate(const Write &write)
{
    if (!write.ref.isValid())
        invalid(write.ref.invalidReason());
    const QString where = write.ref.path();
    // A delete needs nothing but a good reference; its data is not looked at.
    if (write.kind == Write::Kind::Delete)
        return;
    QStringList paths;
    for (auto it = write.data.cbegin(); it != write.data.cend(); ++it) {
        if (it.key().isEmpty())
            invalid(QStringLiteral("An empty field name in %1").arg(where));
        int level = 0;
        // Only updates read a dot as a path separator. In a set or merge, "a.b" is one plain field
        // name.
        if (write.kind == Write::Kind::Update) {
            const QStringList parts = it.key().split(QLatin1Char('.'));
            for (const QString &part : parts) {
                if (part.isEmpty())
                    invalid(QStringLiteral("Invalid field path \"%1\" in %2").arg(it.key(), where));
            }
            // Every step before the last is a map the update creates or enters.
            level = int(std::min<qsizetype>(parts.size() - 1, kMaxNestingDepth + 1));
            if (level > kMaxNestingDepth)
                invalid(QStringLiteral("Maps and arrays nest deeper than %1 levels in %2").arg(kMaxNestingDepth).arg(where));
            paths.append(it.key());
        }
        validateValue(it.value(), level, false, where);
    }
    // "a" and "a.b" in one update would make the result depend on order.
    paths.sort();
    for (qsizetype i = 1; i < paths.size(); ++i) {
        if (paths[i].startsWith(paths[i - 1] + QLatin1Char('.')))
            invalid(QStringLiteral("Field paths \"%1\" and \"%2\" overlap in %3").arg(paths[i - 1], paths[i], where));
    }
}

std::optional<ValueMap> apply(const Write &write, const std::optional<ValueMap> &before, const Timestamp &commitTime)
{
    switch (write.kind) {
    // Deleting a document that does not exist is no error.
    case Write::Kind::Delete:
        return std::nullopt;
    case Write::Kind::Set:
        // Most sets carry no sentinel: keep the caller's map as it is, shared.
        if (!holdsSentinel(write.data))
            return write.data;
        // Starting from an empty map hides the old document from the sentinels: an increment by 2
        // in a set stores 2, even where the field held 5.
        return merge(ValueMap{}, write.data, commitTime);
    case Write::Kind::Merge:
        // A missing document counts as an empty one, so a merge creates it.
        return merge(before.value_or(ValueMap{}), write.data, commitTime);
    case Write::Kind::Update: {
        if (!before)
            throw PlatformError(ErrorDomain::Firestore, FirestoreCode::NotFound,
                                QStringLiteral("No document to update: %1").arg(write.ref.path()));
        // Starts from the whole old document, so fields that no path names are kept.
        ValueMap out = *before;
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it)
            setAtPath(out, it.key().split(QLatin1Char('.')), 0, it.value(), commitTime);
        return out;
    }
    }
    return before;
}

} // namespace brelic::docdb::mutation
