// Numbers at the edges of int64 and double: the value order, the index keys
// and array sentinels must all see the same numbers, and the store must answer
// like a plain model that knows nothing of its keys.

#include "Backend/DocumentDb/Codec.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace brelic;
using namespace brelic::docdb;
using brelic::testing::sync;

namespace {

// Every int64 and every double converts to long double exactly, so plain
// comparison there is the exact numeric order.
static_assert(std::numeric_limits<long double>::digits >= 64);

constexpr qint64 kI64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kI64Min = std::numeric_limits<qint64>::min();
// From 2^53 on, doubles no longer hold every integer: 2^53 + 1 rounds to 2^53 when converted. A
// comparison that goes through double would call those two equal.
constexpr qint64 kTwo53 = qint64(1) << 53;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QList<Value> edgeNumbers()
{
    // Many numbers appear once as an integer and once as a double, such as 1 and 1.0 or 2^53 in
    // both types, so that equality across the two types is tested as well as order.
    QList<Value> out;
    // Doubles between 2^62 and 2^63 lie 1024 apart, so 9.2e18 and the integers one above and one
    // below it are three numbers that collapse into one if rounded to double.
    for (const qint64 i : {qint64(0), qint64(1), qint64(-1), kTwo53 - 1, kTwo53, kTwo53 + 1, -kTwo53 + 1, -kTwo53,
                           -kTwo53 - 1, kI64Max, kI64Max - 1, kI64Min, kI64Min + 1, qint64(9'200'000'000'000'000'000),
                           qint64(9'200'000'000'000'000'001), qint64(9'199'999'999'999'999'999),
                           qint64(9'223'372'036'854'774'784) /* 2^63 - 1024 */, -qint64(9'200'000'000'000'000'000)})
        out.append(Value(i));
    // 0x1p63 is one more than the largest int64, while -0x1p63 is exactly the smallest. The
    // nextafter values are the closest doubles just inside the upper end and just outside the
    // lower end.
    for (const double d : {0.0, -0.0, 1.0, 0.5, -1.5, double(kTwo53), double(kTwo53) + 2, -double(kTwo53), 9.2e18,
                           9.21e18, 9.25e18, 9.3e18, -9.2e18, -9.3e18, 0x1p63, -0x1p63, std::nextafter(0x1p63, 0.0),
                           std::nextafter(-0x1p63, -kInf), kNaN, -kNaN, kInf, -kInf,
                           std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()})
        out.append(Value(d));
    return out;
}

// The model's own rules: numbers by exact value with NaN first (every NaN one
// value) and -0.0 equal to 0.0; other types by rank; strings by UTF-8 bytes.
int rankOf(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    // Integers and doubles share a rank, so modelCompare goes on to compare their values. With
    // separate ranks 1 and 1.0 could never be equal.
    case Value::Type::Integer:
    case Value::Type::Double: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::String: return 4;
    case Value::Type::Array: return 5;
    default: return 6;
    }
}

// Expects a number that is not NaN, since NaN has no place in the order. Converting to double
// instead would round the largest int64 up to 2^63 and make the two equal.
long double exactly(const Value &v)
{
    return v.type() == Value::Type::Integer ? static_cast<long double>(v.toInteger())
                                            : static_cast<long double>(v.toDouble());
}

int modelCompare(const Value &a, const Value &b)
{
    // Past this check both values have the same rank, so switching on the type of a alone is
    // enough. In the number case b may still be the other number type.
    if (rankOf(a) != rankOf(b))
        return rankOf(a) < rankOf(b) ? -1 : 1;
    switch (a.type()) {
    case Value::Type::Null:
        return 0;
    case Value::Type::Boolean:
        return int(a.toBool()) - int(b.toBool());
    case Value::Type::Integer:
    case Value::Type::Double: {
        const bool an = a.type() == Value::Type::Double && std::isnan(a.toDouble());
        const bool bn = b.type() == Value::Type::Double && std::isnan(b.toDouble());
        // This has to come before the numeric comparison: there both x < y and x > y are false for
        // NaN, so NaN would come out equal to every number.
        if (an || bn)
            return an == bn ? 0 : (an ? -1 : 1);
        const long double x = exactly(a), y = exactly(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Value::Type::String: {
        // QString compares UTF-16 units, which gives another order above U+FFFF: U+10000 starts
        // with the unit D800 and sorts before U+FF5E, but its UTF-8 starts with F0 and sorts after
        // EF.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Value::Type::Array: {
        const ValueList x = a.toList(), y = b.toList();
        // The first unequal pair of elements decides. If there is none, the shorter list is less,
        // so [1] comes before [1, 2], and [1] equals [1.0].
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            if (const int c = modelCompare(x[i], y[i]))
                return c;
        }
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    default:
        // Reached when both values have the same rank but no case above, for instance two
        // timestamps. Stopping here keeps the model from answering by a rule it does not have.
        qFatal("the model holds no such value");
    }
}

int sign(std::weak_ordering o)
{
    return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

// Reduces a comparison result of any size to -1, 0 or 1, so that results from different comparers
// can be tested for equality.
int sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The same value down to the type and a double's bits (any NaN matches any NaN).
bool identical(const Value &a, const Value &b)
{
    // This is stricter than modelCompare, which calls 1 and 1.0 equal. It shows whether a stored
    // number kept its type.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y);
        // Comparing bytes tells -0.0 from 0.0, which == on doubles would not.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Value::Type::Array: {
        const ValueList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!identical(x[i], y[i]))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

// Seventeen significant digits are enough to tell any two doubles apart, and the type prefix
// separates an integer from a double that prints the same way.
QString describe(const Value &v)
{
    QString out;
    QDebug(&out).nospace() << (v.type() == Value::Type::Integer ? "int " : v.type() == Value::Type::Double ? "double " : "")
                           << qSetRealNumberPrecision(17) << v;
    return out;
}

// One collection as the test sees it: documents by id, with the writes,
// sentinels and queries worked out by the model's own rules.
class PlainModel {
public:
    // False, changing nothing, when an update meets a missing document.
    bool commit(const QList<Write> &writes)
    {
        // All writes go to a copy that replaces m_docs only at the end, so a refused update also
        // discards the writes before it. Later writes see earlier ones: deleting d1 and then
        // updating it in the same commit fails.
        QMap<QString, ValueMap> next = m_docs;
        for (const Write &w : writes) {
            const QString id = w.ref.id();
            switch (w.kind) {
            case Write::Kind::Delete:
                next.remove(id);
                break;
            case Write::Kind::Set:
                // A set resolves against an empty document, so old fields vanish and a union or
                // removal in it works on an empty list.
                next.insert(id, resolved(ValueMap{}, w.data));
                break;
            case Write::Kind::Merge:
                // For a missing id, value() gives an empty map, so a merge creates the document
                // where an update would refuse.
                next.insert(id, resolved(next.value(id), w.data));
                break;
            case Write::Kind::Update:
                if (!next.contains(id))
                    return false;
                next.insert(id, resolved(next.value(id), w.data));
                break;
            }
        }
        m_docs = std::move(next);
        return true;
    }

    // Filters first, then sorts, then cuts to the limit. Cutting before the sort would keep the
    // lowest ids instead of the first documents in the asked order.
    QStringList run(const Query &query) const
    {
        QList<std::pair<Value, QString>> hits;
        for (auto it = m_docs.cbegin(); it != m_docs.cend(); ++it) {
            if (query.filter() && !matches(*query.filter(), it.value()))
                continue;
            Value order;
            if (query.order()) {
                // Ordering by a field also filters: a document without that field is left out of
                // the result, not sorted to one end.
                if (!it->contains(query.order()->field))
                    continue;
                order = it->value(query.order()->field);
            }
            hits.append({order, it.key()});
        }
        const bool descending = query.order() && query.order()->direction == Direction::Descending;
        std::stable_sort(hits.begin(), hits.end(), [descending](const auto &a, const auto &b) {
            int c = modelCompare(a.first, b.first);
            // Ties on the order value fall back to the id. Ids are unique, so the order is total,
            // and without an order field every document ties here and the result is by id.
            if (c == 0)
                c = a.second < b.second ? -1 : (a.second > b.second ? 1 : 0);
            // Descending turns the whole comparison round, the id tie-break included: if d1 and d2
            // both hold 5, d2 comes first.
            return descending ? c > 0 : c < 0;
        });
        QStringList ids;
        for (const auto &hit : hits) {
            if (query.limitCount() && ids.size() == *query.limitCount())
                break;
            ids.append(hit.second);
        }
        return ids;
    }

    const QMap<QString, ValueMap> &documents() const { return m_docs; }

    // Numbers the documents hold now, as probes that find something.
    QList<Value> storedNumbers() const
    {
        // Duplicates are kept, so a number held by several documents is drawn more often. Array
        // elements count too, which gives array-contains queries something to find.
        QList<Value> out;
        for (const ValueMap &doc : m_docs) {
            for (const Value &v : doc) {
                if (v.isNumber())
                    out.append(v);
                for (const Value &e : v.listRef())
                    out.append(e);
            }
        }
        return out;
    }

private:
    // Membership goes by numeric value and not by type, so a list holding 1 already contains 1.0.
    static bool contains(const ValueList &list, const Value &v)
    {
        return std::any_of(list.cbegin(), list.cend(), [&](const Value &e) { return modelCompare(e, v) == 0; });
    }

    // Works on its own copy of doc and replaces whole top-level fields; fields not named in data
    // stay as they were.
    static ValueMap resolved(ValueMap doc, const ValueMap &data)
    {
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            const Value before = doc.value(it.key());
            // A field that is missing or holds something other than an array counts as an empty
            // list. A union with [2] on a field holding 7 therefore leaves [2].
            const ValueList base = before.type() == Value::Type::Array ? before.toList() : ValueList{};
            if (it->type() == Value::Type::ArrayUnion) {
                ValueList out = base;
                for (const Value &e : it->listRef()) {
                    // The check runs against the growing result, so repeats inside the sentinel
                    // collapse as well: a union of [1, 1.0] on an empty list gives [1], with the
                    // type of the first. Repeats already in the base stay.
                    if (!contains(out, e))
                        out.append(e);
                }
                doc.insert(it.key(), Value(out));
            } else if (it->type() == Value::Type::ArrayRemove) {
                ValueList out;
                for (const Value &e : base) {
                    // Every equal element goes, not just the first. The field remains as an array
                    // even when nothing is left in it.
                    if (!contains(it->listRef(), e))
                        out.append(e);
                }
                doc.insert(it.key(), Value(out));
            } else {
                doc.insert(it.key(), *it);
            }
        }
        return doc;
    }

    static bool matches(const Filter &filter, const ValueMap &doc)
    {
        if (!doc.contains(filter.field))
            return false;
        const Value v = doc.value(filter.field);
        if (filter.op == FilterOp::EqualTo)
            return modelCompare(v, filter.value) == 0;
        // Any operator but EqualTo is treated as array-contains, which a field of another type
        // never matches.
        return v.type() == Value::Type::Array && contains(v.listRef(), filter.value);
    }

    // The map keeps ids sorted, and the test compares its keys directly with the ids of a full
    // read.
    QMap<QString, ValueMap> m_docs;
};

// Random commits and queries over numbers, mostly from the edges.
class Generator {
public:
    // Every choice is drawn from this one generator, so a seed repeats a whole run. Adding or
    // removing a draw changes everything that follows it for the same seed.
    explicit Generator(quint32 seed) : m_random(seed), m_edges(edgeNumbers()) {}

    int below(int n) { return int(m_random.bounded(n)); }

    Value number()
    {
        // Seven draws in ten are edges, two are integers close to an edge, and one is a double
        // made of random bits.
        const int pick = below(10);
        if (pick < 7)
            return m_edges[below(int(m_edges.size()))];
        if (pick < 9) {
            // An integer just beside an edge.
            const qint64 base = m_edges[below(int(m_edges.size()))].toInteger();
            qint64 out;
            // The offset runs from -3 to 3, and at the ends of int64 the sum can overflow, which
            // is undefined for signed integers. The builtin reports that instead, and the base is
            // used unchanged.
            if (__builtin_add_overflow(base, qint64(below(7)) - 3, &out))
                out = base;
            return Value(out);
        }
        // Random bits spread over all exponents and can form NaNs, infinities and subnormals,
        // which a draw from a uniform range would hardly ever give.
        const quint64 bits = m_random.generate64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return Value(d);
    }

    // The length is 0 to most, so empty arrays and empty sentinels occur too.
    ValueList numbers(int most)
    {
        ValueList out;
        for (int n = below(most + 1); n > 0; --n)
            out.append(number());
        return out;
    }

    // The order field is mostly a number, sometimes another type.
    Value orderValue()
    {
        switch (below(12)) {
        case 0: return Value();
        case 1: return Value(true);
        case 2: return Value(QStringLiteral("s"));
        default: return number();
        }
    }

    Value arrayValue()
    {
        switch (below(4)) {
        case 0: return Value::arrayUnion(numbers(3));
        case 1: return Value::arrayRemove(numbers(3));
        default: return Value(numbers(4));
        }
    }

    // Some of a document's fields; a set gets most of them.
    ValueMap fields(bool whole)
    {
        ValueMap out;
        // One set in eight leaves out "n", which yields documents that a query ordered by "n" has
        // to skip.
        if (!whole || below(8) != 0)
            out.insert(QStringLiteral("n"), orderValue());
        if (below(3) != 0)
            out.insert(QStringLiteral("v"), number());
        if (below(3) != 0)
            out.insert(QStringLiteral("arr"), arrayValue());
        if (!whole && out.isEmpty())
            out.insert(QStringLiteral("arr"), arrayValue());
        return out;
    }

    // The writes of one commit, on document ids d0..d7.
    QList<Write> commit()
    {
        QList<Write> writes;
        // One to three writes over eight ids often meet the same document twice, and updates do
        // meet missing ids, so both the order within a commit and its refusal get exercised.
        for (int n = 1 + below(3); n > 0; --n) {
            Write w;
            // The collection here is a placeholder; the test keeps the id and points each write at
            // its real collections.
            w.ref = collection(QStringLiteral("model")).document(QStringLiteral("d%1").arg(below(8)));
            switch (below(10)) {
            case 0: w.kind = Write::Kind::Delete; break;
            case 1: case 2: case 3: w.kind = Write::Kind::Set; break;
            case 4: case 5: case 6: w.kind = Write::Kind::Merge; break;
            default: w.kind = Write::Kind::Update; break;
            }
            if (w.kind != Write::Kind::Delete)
                w.data = fields(w.kind == Write::Kind::Set);
            writes.append(w);
        }
        return writes;
    }

    // Half the probes come from stored numbers when there are any, because a fresh draw would
    // often match no document and the queries would prove little.
    Value probe(const PlainModel &model)
    {
        const QList<Value> stored = model.storedNumbers();
        if (!stored.isEmpty() && below(2) == 0)
            return stored[below(int(stored.size()))];
        return number();
    }

    Query limited(Query q)
    {
        // With at most eight documents, a limit of 1 to 4 often really cuts the result.
        return below(2) == 0 ? q : q.limit(1 + below(4));
    }

    Direction direction() { return below(2) == 0 ? Direction::Ascending : Direction::Descending; }

private:
    QRandomGenerator m_random;
    QList<Value> m_edges;
};

// A query written against one collection, run against another.
Query on(const CollectionReference &c, const Query &q)
{
    // Rebuilds the query from its parts: filter, order and limit are all that is carried over, so
    // a query using anything more would silently lose it here.
    Query out = c;
    if (q.filter())
        out = q.filter()->op == FilterOp::EqualTo ? out.whereEqualTo(q.filter()->field, q.filter()->value)
                                                  : out.whereArrayContains(q.filter()->field, q.filter()->value);
    if (q.order())
        out = out.orderBy(q.order()->field, q.order()->direction);
    if (q.limitCount())
        out = out.limit(*q.limitCount());
    return out;
}

QString describe(const Query &q)
{
    QString out;
    if (q.filter())
        out += QStringLiteral("%1 %2 %3 ").arg(q.filter()->field, q.filter()->op == FilterOp::EqualTo ? "==" : "contains",
                                               describe(q.filter()->value));
    if (q.order())
        out += QStringLiteral("by %1 %2 ").arg(q.order()->field, q.order()->direction == Direction::Ascending ? "asc" : "desc");
    if (q.limitCount())
        out += QStringLiteral("limit %1").arg(*q.limitCount());
    return out.trimmed();
}

QString describe(const QList<Write> &writes)
{
    QString out;
    QDebug d(&out);
    d.nospace() << qSetRealNumberPrecision(17);
    // Indexed by the numeric value of Write::Kind, so the names must stay in the order of that
    // enum.
    static const char *const kinds[] = {"set", "merge", "update", "delete"};
    for (const Write &w : writes)
        d << "\n    " << kinds[int(w.kind)] << " " << w.ref.id() << " " << w.data;
    return out;
}

// Keeps the order of the snapshot, since the tests compare order as well as membership.
QStringList ids(const QuerySnapshot &snapshot)
{
    QStringList out;
    for (const auto &doc : snapshot.documents)
        out.append(doc.id);
    return out;
}

} // namespace

class TestDocumentDbNumbers : public QObject {
    Q_OBJECT

private slots:
    // Every pair of edge numbers: the value order, the index key order and
    // equality as filters and array sentinels see it agree with exact values.
    void numbersCompareAndKeyByExactValue()
    {
        const QList<Value> edges = edgeNumbers();
        // Mismatches are collected so that one run shows a pattern across pairs; the message
        // prints the first twenty.
        QStringList wrong;
        for (const Value &a : edges) {
            // Each pair is met in both orders and each number also meets itself, so a comparison
            // that is not symmetric shows up.
            for (const Value &b : edges) {
                const int want = sign(modelCompare(a, b));
                const int byValue = sign(Value::compare(a, b));
                // A result of 0 requires both keys to be the same, so 1 and 1.0 must encode alike,
                // as must 0.0 and -0.0.
                const int byKey = sign(codec::valueKey(a).compare(codec::valueKey(b)));
                if (byValue != want || byKey != want || Value::queryEquals(a, b) != (want == 0))
                    wrong.append(QStringLiteral("%1 vs %2: want %3, compare %4, key %5")
                                     .arg(describe(a), describe(b)).arg(want).arg(byValue).arg(byKey));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QLatin1Char('\n'))));
    }

    void doublesConvertToIntegersExactly_data()
    {
        QTest::addColumn<double>("d");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole, just under 2^63") << 9.21e18 << qint64(9'210'000'000'000'000'000);
        QTest::newRow("largest double under 2^63") << std::nextafter(0x1p63, 0.0) << qint64(9'223'372'036'854'774'784);
        // 2^63 is one past the largest int64, and a plain cast of it would be undefined, so the
        // conversion has to clamp.
        QTest::newRow("2^63 saturates") << 0x1p63 << kI64Max;
        QTest::newRow("-2^63 is the smallest integer") << -0x1p63 << kI64Min;
        QTest::newRow("below -2^63 saturates") << -9.3e18 << kI64Min;
        // Rounding down would give -8 here.
        QTest::newRow("fraction cut toward zero") << -7.9 << qint64(-7);
        QTest::newRow("NaN") << kNaN << qint64(0);
    }

    void doublesConvertToIntegersExactly()
    {
        QFETCH(double, d);
        QFETCH(qint64, expected);
        QCOMPARE(Value(d).toInteger(), expected);
    }

    // Random commits on an indexed collection and an unindexed twin, checked
    // after each against the plain model: every query and every document.
    void storeAnswersLikeAPlainModel_data()
    {
        QTest::addColumn<quint32>("seed");
        const QByteArray fromEnvironment = qgetenv("BRELIC_DOCDB_SEED");
        // A seed from the environment replaces the fixed ones, so a failure can be repeated alone.
        // Text that is not a number converts to 0.
        if (!fromEnvironment.isEmpty()) {
            QTest::newRow(fromEnvironment.constData()) << quint32(fromEnvironment.toUInt());
            return;
        }
        for (const quint32 seed : {1u, 2u, 3u})
            QTest::newRow(QByteArray::number(seed).constData()) << seed;
    }

    void storeAnswersLikeAPlainModel()
    {
        QFETCH(quint32, seed);
        constexpr int kCommits = 200;

        // Declared before the database so that it is destroyed after it; the directory must
        // outlive the open store.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DocumentDb::Options options;
        // One index for each ordered query below: by "n" alone, by "n" with equality on "v", and
        // by "n" with array-contains on "arr". They name only "nums", so "plain" has none.
        options.store.indexes = {
            {QStringLiteral("nums"), QStringLiteral("n"), std::nullopt, FilterOp::EqualTo},
            {QStringLiteral("nums"), QStringLiteral("n"), QStringLiteral("v"), FilterOp::EqualTo},
            {QStringLiteral("nums"), QStringLiteral("n"), QStringLiteral("arr"), FilterOp::ArrayContains},
        };
        DocumentDb db(dir.path(), options);
        const CollectionReference indexed = collection(QStringLiteral("diff/x/nums"));
        const CollectionReference scanned = collection(QStringLiteral("diff/x/plain"));
        const CollectionReference model = collection(QStringLiteral("model"));

        Generator gen(seed);
        PlainModel plain;
        for (int step = 0; step < kCommits; ++step) {
            const QString where = QStringLiteral("seed %1 (BRELIC_DOCDB_SEED=%1 to repeat), commit %2").arg(seed).arg(step);
            const QList<Write> writes = gen.commit();
            // Both collections are written in a single commit, so they are accepted or refused
            // together and can be held against the same model throughout.
            WriteList twinWrites;
            for (const CollectionReference &c : {indexed, scanned}) {
                for (Write w : writes) {
                    w.ref = c.document(w.ref.id());
                    twinWrites.append(w);
                }
            }
            // The model decides first whether the commit should pass; the store must then either
            // succeed or fail with NotFound, and any other code fails the test.
            const bool accepted = plain.commit(writes);
            qint64 code = 0;
            try {
                sync(db.commit(twinWrites));
            } catch (const PlatformError &e) {
                code = e.code();
            }
            QVERIFY2(code == (accepted ? 0 : qint64(FirestoreCode::NotFound)),
                     qPrintable(QStringLiteral("%1: the commit ended with %2%3").arg(where).arg(code).arg(describe(writes))));

            // Probes are drawn after the commit, so they can pick up numbers it has just written.
            const Value equalProbe = gen.probe(plain), containsProbe = gen.probe(plain);
            const QList<Query> queries{
                gen.limited(model.orderBy(QStringLiteral("n"), gen.direction())),
                gen.limited(model.whereEqualTo(QStringLiteral("v"), equalProbe).orderBy(QStringLiteral("n"), gen.direction())),
                gen.limited(model.whereArrayContains(QStringLiteral("arr"), containsProbe).orderBy(QStringLiteral("n"), gen.direction())),
                model.whereEqualTo(QStringLiteral("n"), gen.probe(plain)),
                model.whereEqualTo(QStringLiteral("v"), equalProbe),
            };
            for (const Query &q : queries) {
                const QStringList want = plain.run(q);
                for (const CollectionReference &c : {indexed, scanned}) {
                    const QStringList got = ids(sync(db.get(on(c, q))));
                    QVERIFY2(got == want, qPrintable(QStringLiteral("%1, %2 %3: got [%4], want [%5]; last writes:%6")
                                                         .arg(where, c.id(), describe(q), got.join(','), want.join(','),
                                                              describe(writes))));
                }
            }
            // The queries above compare only ids and their order; this full read checks the stored
            // contents, down to number types and the sign of zero.
            for (const CollectionReference &c : {indexed, scanned}) {
                const QuerySnapshot all = sync(db.get(Query(c)));
                QStringList mismatched;
                for (const DocumentSnapshot &doc : all.documents) {
                    const ValueMap want = plain.documents().value(doc.id);
                    bool same = want.keys() == doc.fields.keys();
                    for (auto it = want.cbegin(); same && it != want.cend(); ++it)
                        same = identical(*it, doc.fields.value(it.key()));
                    if (!same) {
                        QString text;
                        QDebug(&text).nospace() << qSetRealNumberPrecision(17) << doc.id << ": " << doc.fields << " want " << want;
                        mismatched.append(text);
                    }
                }
                // The loop sees only documents the store returned, so a missing one is caught by
                // comparing the ids here. That also requires a read without an order to come back
                // sorted by id.
                QVERIFY2(ids(all) == plain.documents().keys() && mismatched.isEmpty(),
                         qPrintable(QStringLiteral("%1, %2 documents differ: %3; last writes:%4")
                                        .arg(where, c.id(), mismatched.join("; "), describe(writes))));
            }
        }
    }
};

// Supplies a main with a core application and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDocumentDbNumbers)
#include "tst_documentdbnumbers.moc"
