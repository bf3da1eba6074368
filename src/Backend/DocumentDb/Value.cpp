/*
 * Builds, measures, orders, compares and takes apart the tree of values that makes up a document's
 * fields, and looks up a field by dotted path in a snapshot. The type tag decides which slot of a
 * value is read; containers sit behind one type-erased shared pointer, so copies of a value share
 * their tree. Factories set the tag and the tree together, and mapPointer and listPointer are
 * where the tag is turned back into a typed container. Two notions of sameness live here:
 * operator== demands equal types, while compare first ranks types and then lets integers and
 * doubles meet by numeric value.
 */
#include "Backend/DocumentDb/Value.h"
#include "Backend/DocumentDb/Snapshot.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace brelic::docdb {

namespace {
constexpr qint64 kNanosPerSecond = 1'000'000'000;
// The first double past every 64-bit integer; -2^63 is the smallest integer.
constexpr double kTwoTo63 = 0x1p63;

std::weak_ordering orderDoubles(double a, double b)
{
    // NaN sorts before every other number and equals itself, so the order stays total.
    const bool an = std::isnan(a), bn = std::isnan(b);
    if (an || bn)
        return an == bn ? std::weak_ordering::equivalent
                        : (an ? std::weak_ordering::less : std::weak_ordering::greater);
    if (a < b)
        return std::weak_ordering::less;
    if (a > b)
        return std::weak_ordering::greater;
    // Equal values end here, and so do 0.0 and -0.0, which neither test above tells apart.
    return std::weak_ordering::equivalent;
}

// Both arguments must be numbers. compare ensures this by calling it only after the type ranks
// match, and integers and doubles are the two types that share a rank.
std::weak_ordering orderNumbers(const Value &a, const Value &b)
{
    if (a.type() == Value::Type::Integer && b.type() == Value::Type::Integer)
        return a.toInteger() <=> b.toInteger();
    if (a.type() == Value::Type::Double && b.type() == Value::Type::Double)
        return orderDoubles(a.toDouble(), b.toDouble());
    // Mixed: compare exactly, since large integers do not fit a double.
    // Only a double within [-2^63, 2^63) can be cast to an integer.
    const bool aInt = a.type() == Value::Type::Integer;
    const qint64 i = aInt ? a.toInteger() : b.toInteger();
    const double d = aInt ? b.toDouble() : a.toDouble();
    // Holds where the integer stands relative to the double, whichever argument it came from; the
    // end of the function turns it round if needed.
    std::weak_ordering intVsDouble = std::weak_ordering::equivalent;
    if (std::isnan(d)) {
        intVsDouble = std::weak_ordering::greater;
    } else if (d >= kTwoTo63) {
        intVsDouble = std::weak_ordering::less;
    } else if (d < -kTwoTo63) {
        intVsDouble = std::weak_ordering::greater;
    } else {
        // The integer is compared with the floor, and a remaining fraction breaks a tie: for 2 and
        // 2.5 the floor is 2, which is not 2.5, so 2 is less. Flooring also works below zero: -2.5
        // floors to -3, so -3 is less and -2 is greater. Casting the integer to double instead
        // would make 2^53 + 1 tie with 2^53.
        const double fl = std::floor(d);
        const qint64 whole = static_cast<qint64>(fl);
        if (i < whole)
            intVsDouble = std::weak_ordering::less;
        else if (i > whole)
            intVsDouble = std::weak_ordering::greater;
        else
            intVsDouble = fl == d ? std::weak_ordering::equivalent : std::weak_ordering::less;
    }
    if (aInt)
        return intVsDouble;
    // Comparing 0 with an ordering reverses it: less becomes greater, and equivalent stays.
    return 0 <=> intVsDouble;
}

int typeRank(Value::Type t)
{
    switch (t) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    case Value::Type::Integer:
    case Value::Type::Double: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::String: return 4;
    case Value::Type::Array: return 5;
    case Value::Type::Map: return 6;
    // Each sentinel type gets a rank of its own after maps, 15 to 18 by its position in the enum,
    // so two different sentinels are ordered by rank alone.
    default: return 7 + static_cast<int>(t);
    }
}
} // namespace

Timestamp Timestamp::fromMillis(qint64 millis)
{
    qint64 secs = millis / 1000;
    qint64 rest = millis % 1000;
    // Division truncates toward zero, so a time before 1970 leaves a negative rest. Borrowing a
    // second keeps the nanoseconds non-negative: -1 ms becomes -1 s plus 999'000'000 ns, which
    // toMillis turns back into -1.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    return {secs, static_cast<qint32>(rest * 1'000'000)};
}

Timestamp Timestamp::fromSecondsDouble(double seconds)
{
    if (!std::isfinite(seconds))
        return {0, -1};
    const double whole = std::floor(seconds);
    // Casting a double outside the 64-bit range is undefined, so the seconds are pinned to the
    // limits first; 9.2e18 lies just below 2^63. The pinned values are far outside what isValid
    // accepts.
    if (whole >= 9.2e18 || whole <= -9.2e18)
        return {whole > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min(), 0};
    qint64 nanos = std::llround((seconds - whole) * 1e9);
    qint64 secs = static_cast<qint64>(whole);
    // Rounding can fill up the whole second: 1.9999999999 has a fraction that rounds to
    // 1'000'000'000 ns, which is carried to give 2 s and 0 ns.
    if (nanos >= kNanosPerSecond) {
        nanos -= kNanosPerSecond;
        ++secs;
    }
    return {secs, static_cast<qint32>(nanos)};
}

Timestamp Timestamp::now()
{
    // To the microsecond, as the hosted store's server time is: two commits
    // in one millisecond (a join and a leave) must not tie when ordered by it.
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    qint64 secs = micros / 1'000'000;
    qint64 rest = micros % 1'000'000;
    if (rest < 0) {
        rest += 1'000'000;
        --secs;
    }
    return {secs, static_cast<qint32>(rest * 1000)};
}

qint64 Timestamp::toMillis() const
{
    // Drops what is finer than a millisecond. As nanoseconds count forward from the second, this
    // rounds toward the earlier time, also before 1970.
    return seconds * 1000 + nanoseconds / 1'000'000;
}

double Timestamp::toSecondsDouble() const
{
    // A double cannot carry full nanoseconds for present-day times: near 1.7e9 seconds its steps
    // are about 0.24 microseconds.
    return static_cast<double>(seconds) + nanoseconds / 1e9;
}

// The containers are created non-const, so the destructor may empty one it
// alone holds.
Value::Value(ValueMap map)
    : m_type(Type::Map), m_tree(std::make_shared<ValueMap>(std::move(map)))
{
}

Value::Value(ValueList list)
    : m_type(Type::Array), m_tree(std::make_shared<ValueList>(std::move(list)))
{
}

Value::~Value()
{
    if (!m_tree)
        return;
    std::vector<Value> pending;
    takeNestedChildren(pending);
    while (!pending.empty()) {
        // The value is moved out before the pop because takeNestedChildren appends to the same
        // vector and may reallocate it. Once its nested children are lifted out, its own
        // destructor at the end of the pass finds none left to descend into.
        Value next = std::move(pending.back());
        pending.pop_back();
        next.takeNestedChildren(pending);
    }
}

// Moves the children that hold containers out of a container only this value
// holds; a shared one stays, since dropping a reference does not recurse.
void Value::takeNestedChildren(std::vector<Value> &out)
{
    const auto take = [&out](auto &container) {
        for (auto it = container.begin(); it != container.end(); ++it) {
            // Scalars have no tree and stay for the container to destroy. A moved child leaves a
            // null tree behind, so destroying what remains of it returns at once.
            if (it->m_tree)
                out.push_back(std::move(*it));
        }
    };
    if (!m_tree || m_tree.use_count() != 1)
        return;
    if (const ValueMap *held = mapPointer()) {
        auto &map = const_cast<ValueMap &>(*held);
        // The Qt container may share its data with a copy made elsewhere, even when this value is
        // the only owner of the tree. Iterating it non-const would then copy all the elements just
        // to discard them, so it is left alone.
        if (map.isDetached())
            take(map);
    } else if (const ValueList *held = listPointer()) {
        auto &list = const_cast<ValueList &>(*held);
        if (list.isDetached())
            take(list);
    }
}

const ValueMap *Value::mapPointer() const
{
    // The cast relies on the tag, the only record of what the untyped pointer holds. A moved-from
    // value keeps its tag but has no tree, so callers must expect null here.
    return m_type == Type::Map ? static_cast<const ValueMap *>(m_tree.get()) : nullptr;
}

const ValueList *Value::listPointer() const
{
    const bool list = m_type == Type::Array || m_type == Type::ArrayUnion || m_type == Type::ArrayRemove
        || m_type == Type::Increment;
    return list ? static_cast<const ValueList *>(m_tree.get()) : nullptr;
}

int Value::nestingDepth(int limit) const
{
    const bool container = m_type == Type::Map || m_type == Type::Array || m_type == Type::ArrayUnion
        || m_type == Type::ArrayRemove;
    if (!container)
        return 0;
    // At the limit a container counts as one level without its children being looked at, which is
    // how the result reaches limit + 1. With a limit of 2, five nested arrays give 1, then 2, then
    // 3.
    if (limit <= 0)
        return 1;
    int deepest = 0;
    const auto visit = [&](const Value &child) {
        deepest = std::max(deepest, child.nestingDepth(limit - 1));
        // Once a child is as deep as the limit, the result is already limit + 1, so the remaining
        // siblings cannot change it.
        return deepest >= limit;
    };
    if (const ValueMap *map = mapPointer()) {
        for (const Value &child : *map) {
            if (visit(child))
                break;
        }
    } else if (const ValueList *list = listPointer()) {
        for (const Value &child : *list) {
            if (visit(child))
                break;
        }
    }
    return 1 + deepest;
}

Value Value::serverTimestamp()
{
    Value v;
    v.m_type = Type::ServerTimestamp;
    return v;
}

Value Value::increment(qint64 by)
{
    Value v;
    v.m_type = Type::Increment;
    v.m_tree = std::make_shared<ValueList>(ValueList{Value(by)});
    return v;
}

Value Value::increment(double by)
{
    Value v;
    v.m_type = Type::Increment;
    v.m_tree = std::make_shared<ValueList>(ValueList{Value(by)});
    return v;
}

Value Value::arrayUnion(ValueList elements)
{
    // Built as an ordinary array and then retagged, so the elements stay in the same list slot and
    // listPointer still finds them.
    Value v(std::move(elements));
    v.m_type = Type::ArrayUnion;
    return v;
}

Value Value::arrayRemove(ValueList elements)
{
    Value v(std::move(elements));
    v.m_type = Type::ArrayRemove;
    return v;
}

Value Value::incrementOperand() const
{
    const ValueList *operand = m_type == Type::Increment ? listPointer() : nullptr;
    return operand && !operand->isEmpty() ? operand->first() : Value();
}

bool Value::toBool() const
{
    return m_type == Type::Boolean && m_num.b;
}

qint64 Value::toInteger() const
{
    switch (m_type) {
    case Type::Integer:
        return m_num.i;
    case Type::Double: {
        const double d = m_num.d;
        if (std::isnan(d))
            return 0;
        // Out-of-range doubles are clamped, since casting them would be undefined. Those in range
        // lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (d >= kTwoTo63)
            return std::numeric_limits<qint64>::max();
        if (d < -kTwoTo63)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(d);
    }
    case Type::Increment:
        return incrementOperand().toInteger();
    default:
        return 0;
    }
}

double Value::toDouble() const
{
    switch (m_type) {
    case Type::Integer:
        return static_cast<double>(m_num.i);
    case Type::Double:
        return m_num.d;
    case Type::Increment:
        return incrementOperand().toDouble();
    default:
        return 0.0;
    }
}

QString Value::toString() const
{
    return m_type == Type::String ? m_string : QString();
}

Timestamp Value::toTimestamp() const
{
    return m_type == Type::Timestamp ? Timestamp{m_num.i, m_nanoseconds} : Timestamp{};
}

ValueMap Value::toMap() const
{
    return mapRef();
}

ValueList Value::toList() const
{
    return listRef();
}

const ValueMap &Value::mapRef() const
{
    // Gives other types something to refer to that outlives the call. A reference to a real map is
    // valid only while some value still holds its tree.
    static const ValueMap empty;
    const ValueMap *map = mapPointer();
    return map ? *map : empty;
}

const ValueList &Value::listRef() const
{
    static const ValueList empty;
    // Increment keeps its operand in the list slot; it is not an array.
    if (m_type != Type::Increment && listPointer())
        return *listPointer();
    return empty;
}

bool Value::operator==(const Value &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
    case Type::ServerTimestamp:
        return true;
    case Type::Boolean:
        return m_num.b == other.m_num.b;
    case Type::Integer:
        return m_num.i == other.m_num.i;
    case Type::Double:
        // Bitwise-like: NaN equals NaN so an unchanged document compares equal.
        return m_num.d == other.m_num.d || (std::isnan(m_num.d) && std::isnan(other.m_num.d));
    case Type::String:
        return m_string == other.m_string;
    case Type::Timestamp:
        return toTimestamp() == other.toTimestamp();
    case Type::Map:
        // Copies share one tree, so the same pointer settles equality without walking it. This
        // agrees with the full walk because NaN equals itself here.
        return m_tree == other.m_tree || mapRef() == other.mapRef();
    case Type::Array:
    case Type::ArrayUnion:
    case Type::ArrayRemove:
    case Type::Increment:
        return m_tree == other.m_tree
            || (listPointer() && other.listPointer() && *listPointer() == *other.listPointer());
    }
    return false;
}

std::weak_ordering Value::compare(const Value &a, const Value &b)
{
    const int ra = typeRank(a.m_type), rb = typeRank(b.m_type);
    if (ra != rb)
        return ra <=> rb;
    switch (a.m_type) {
    case Type::Null:
        return std::weak_ordering::equivalent;
    case Type::Boolean:
        return a.m_num.b <=> b.m_num.b;
    case Type::Integer:
    case Type::Double:
        return orderNumbers(a, b);
    case Type::Timestamp:
        return a.toTimestamp() <=> b.toTimestamp();
    case Type::String: {
        // UTF-8 byte order, as the hosted database sorts strings.
        const QByteArray ua = a.m_string.toUtf8(), ub = b.m_string.toUtf8();
        // memcmp compares unsigned bytes over the shared length. The order differs from UTF-16
        // code units: U+1F600 starts with F0 in UTF-8 and sorts after U+FF5E, which starts with
        // EF, though its surrogate D83D is below FF5E.
        const int c = std::memcmp(ua.constData(), ub.constData(), std::min(ua.size(), ub.size()));
        if (c != 0)
            return c <=> 0;
        return ua.size() <=> ub.size();
    }
    case Type::Array: {
        const ValueList la = a.toList(), lb = b.toList();
        // The first differing element decides, and length counts only when one array is a prefix
        // of the other: [1, 3] sorts after [1, 2, 9], but [1] before [1, 2].
        for (qsizetype i = 0; i < std::min(la.size(), lb.size()); ++i) {
            const auto c = compare(la[i], lb[i]);
            if (c != 0)
                return c;
        }
        return la.size() <=> lb.size();
    }
    case Type::Map: {
        const ValueMap ma = a.toMap(), mb = b.toMap();
        auto ia = ma.cbegin(), ib = mb.cbegin();
        for (; ia != ma.cend() && ib != mb.cend(); ++ia, ++ib) {
            // Entries are compared pairwise, key before value: {a: 1, b: 2} sorts before {a: 1, c:
            // 0} because b precedes c, and the values 2 and 0 are never reached. Wrapping the keys
            // as values gives them the same byte order as strings.
            if (ia.key() != ib.key())
                return compare(Value(ia.key()), Value(ib.key()));
            const auto c = compare(ia.value(), ib.value());
            if (c != 0)
                return c;
        }
        return ma.size() <=> mb.size();
    }
    default:
        return a == b ? std::weak_ordering::equivalent : std::weak_ordering::less;
    }
}

QDebug operator<<(QDebug debug, const Value &value)
{
    // Restores the caller's spacing and quoting settings when this function returns.
    QDebugStateSaver saver(debug);
    debug.nospace();
    switch (value.type()) {
    case Value::Type::Null: debug << "null"; break;
    case Value::Type::Boolean: debug << value.toBool(); break;
    case Value::Type::Integer: debug << value.toInteger(); break;
    case Value::Type::Double: debug << value.toDouble(); break;
    case Value::Type::String: debug << value.toString(); break;
    case Value::Type::Timestamp:
        debug << "Timestamp(" << value.toTimestamp().seconds << "," << value.toTimestamp().nanoseconds << ")";
        break;
    case Value::Type::Map: debug << value.toMap(); break;
    case Value::Type::Array: debug << value.toList(); break;
    case Value::Type::ServerTimestamp: debug << "serverTimestamp()"; break;
    case Value::Type::Increment: debug << "increment(" << value.toDouble() << ")"; break;
    case Value::Type::ArrayUnion: debug << "arrayUnion(" << value.toList() << ")"; break;
    case Value::Type::ArrayRemove: debug << "arrayRemove(" << value.toList() << ")"; break;
    }
    return debug;
}

std::optional<Value> DocumentSnapshot::field(const QString &name) const
{
    if (!exists)
        return std::nullopt;
    // The whole name is tried first, so a field whose own name contains a dot wins over a path of
    // the same spelling.
    auto it = fields.constFind(name);
    if (it != fields.cend())
        return *it;
    if (!name.contains(QLatin1Char('.')))
        return std::nullopt;
    const QStringList parts = name.split(QLatin1Char('.'));
    Value current(fields);
    for (const QString &part : parts) {
        // The path goes on but the value reached has no fields, as with "a.b" when a is 5; that
        // reads as an absent field, not as null.
        if (current.type() != Value::Type::Map)
            return std::nullopt;
        // This copy shares the map's data and keeps the found entry alive while current, which
        // held the map, is overwritten with it.
        const ValueMap map = current.toMap();
        auto found = map.constFind(part);
        if (found == map.cend())
            return std::nullopt;
        current = *found;
    }
    return current;
}

} // namespace brelic::docdb
