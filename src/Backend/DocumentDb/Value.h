#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <memory>
#include <vector>

namespace brelic::docdb {

// A point in time as the database stores it: whole seconds since 1970 plus
// nanoseconds within that second.
struct Timestamp {
    qint64 seconds = 0;
    qint32 nanoseconds = 0;

    // What a write accepts, as the hosted database: nanoseconds 0..999'999'999
    // and a time from 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z.
    static constexpr qint64 kMinSeconds = -62'135'596'800;
    static constexpr qint64 kMaxSeconds = 253'402'300'799;
    bool isValid() const
    {
        return nanoseconds >= 0 && nanoseconds <= 999'999'999 && seconds >= kMinSeconds && seconds <= kMaxSeconds;
    }

    static Timestamp fromMillis(qint64 millis);
    // NaN and infinities give an invalid timestamp, so a write of one fails
    // instead of storing 1970.
    static Timestamp fromSecondsDouble(double seconds);
    static Timestamp now();

    qint64 toMillis() const;
    double toSecondsDouble() const;

    bool operator==(const Timestamp &) const = default;
    auto operator<=>(const Timestamp &) const = default;
};

class Value;
using ValueMap = QMap<QString, Value>;
using ValueList = QList<Value>;

// How deep maps and arrays may nest in a document, as in the hosted database:
// a field holding a map or array is level 1, a map or array inside that level
// 2, and so on. Writes of anything deeper are refused as invalid-argument and
// the reader accepts exactly this much, so every stored document reads back.
inline constexpr int kMaxNestingDepth = 20;

// One field value of a document: a small tree of null, bool, 64-bit integer,
// double, string, timestamp, map and array. The last four types are write-only
// sentinels that a commit resolves; they are never read back.
class Value {
public:
    enum class Type {
        Null, Boolean, Integer, Double, String, Timestamp, Map, Array,
        ServerTimestamp, Increment, ArrayUnion, ArrayRemove,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_type(Type::Boolean) { m_num.b = b; }
    Value(int i) : Value(static_cast<qint64>(i)) {}
    Value(unsigned int i) : Value(static_cast<qint64>(i)) {}
    Value(long i) : m_type(Type::Integer) { m_num.i = static_cast<qint64>(i); }
    Value(long long i) : m_type(Type::Integer) { m_num.i = static_cast<qint64>(i); }
    Value(double d) : m_type(Type::Double) { m_num.d = d; }
    Value(QString s) : m_type(Type::String), m_string(std::move(s)) {}
    Value(const char *s) : m_type(Type::String), m_string(QString::fromUtf8(s)) {}
    Value(Timestamp t) : m_type(Type::Timestamp), m_nanoseconds(t.nanoseconds) { m_num.i = t.seconds; }
    Value(ValueMap map);
    Value(ValueList list);
    // Any other pointer would silently become a bool.
    template <typename T> Value(T *) = delete;

    Value(const Value &) = default;
    Value(Value &&) noexcept = default;
    Value &operator=(const Value &) = default;
    Value &operator=(Value &&) noexcept = default;
    // Takes a deep tree apart with a loop, not recursion, so no depth of
    // nesting can run the stack out.
    ~Value();

    static Value serverTimestamp();
    static Value increment(qint64 by);
    static Value increment(int by) { return increment(static_cast<qint64>(by)); }
    static Value increment(double by);
    static Value arrayUnion(ValueList elements);
    static Value arrayRemove(ValueList elements);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isSentinel() const { return m_type >= Type::ServerTimestamp; }
    bool isNumber() const { return m_type == Type::Integer || m_type == Type::Double; }
    // The integer or double an increment sentinel adds; null for other types.
    Value incrementOperand() const;

    // Accessors give a neutral value (false, 0, empty) for another type; an
    // integer reads as a double and a whole double as an integer.
    bool toBool() const;
    qint64 toInteger() const;
    double toDouble() const;
    QString toString() const;
    Timestamp toTimestamp() const;
    ValueMap toMap() const;
    ValueList toList() const;
    // The same without a copy, for walks over whole documents.
    const QString &stringRef() const { return m_string; }
    const ValueMap &mapRef() const;
    const ValueList &listRef() const;

    // Exact equality: same type and same content (an integer 1 is not the double 1.0).
    bool operator==(const Value &other) const;

    // The database's total order across types (null < bool < number <
    // timestamp < string < array < map), numbers compared by value.
    static std::weak_ordering compare(const Value &a, const Value &b);
    // Equality as queries and array sentinels see it: 1 equals 1.0.
    static bool queryEquals(const Value &a, const Value &b) { return compare(a, b) == 0; }

    // Levels of maps and arrays in this value (0 for a scalar; array
    // sentinels count as arrays), but at most `limit` + 1: the walk stops
    // there, so a value of any depth is measured safely.
    int nestingDepth(int limit = kMaxNestingDepth) const;

private:
    void takeNestedChildren(std::vector<Value> &out);
    // The container `m_tree` holds, by type; null for other types.
    const ValueMap *mapPointer() const;
    const ValueList *listPointer() const;

    // Kept small: a document's map holds one per field. A timestamp's seconds
    // are `m_num.i`.
    Type m_type = Type::Null;
    qint32 m_nanoseconds = 0;
    union {
        bool b;
        qint64 i;
        double d;
    } m_num{};
    QString m_string;
    // The map of a map, the list of an array, an array sentinel or an
    // increment (its operand).
    std::shared_ptr<const void> m_tree;
};

QDebug operator<<(QDebug debug, const Value &value);

} // namespace brelic::docdb
