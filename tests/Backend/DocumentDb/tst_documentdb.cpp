/*
 * Drives the document database through its own calls against real SQLite files. init() opens a
 * DocumentDb on a new folder for each test, sync() runs a returned task to its end, and
 * errorCode() turns a failure into a number to compare. Listener tests collect deliveries in a
 * Recorder and call settle() before they claim that nothing more arrived. Index tests write the
 * same documents to an indexed "photos" collection and a scanned "others" collection and expect
 * equal answers. Some tests change the file through raw SQLite, and the last ones run peer
 * processes on the same folder.
 */
#include "Backend/DocumentDb/Codec.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Barrier.h"
#include "Support/TaskSync.h"

#include <QCborStreamWriter>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <sqlite3.h>

#include <vector>

using namespace brelic;
using namespace brelic::docdb;
using brelic::testing::sync;

// Test tables carry these types in their columns and look them up by metatype. The macro has to
// stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(brelic::docdb::ValueMap)
Q_DECLARE_METATYPE(brelic::docdb::Value)
Q_DECLARE_METATYPE(brelic::docdb::Query)
Q_DECLARE_METATYPE(QList<brelic::docdb::Write>)

namespace {

// Runs the task and returns 0 if it succeeds, or the code of a Firestore error. A PlatformError
// from another domain gives -1, so an equal number from elsewhere cannot pass for the expected
// code. Other exceptions go through to the test.
template <typename T>
qint64 errorCode(QCoro::Task<T> task)
{
    try {
        sync(std::move(task));
    } catch (const PlatformError &e) {
        if (e.domain() != ErrorDomain::Firestore)
            return -1;
        return e.code();
    }
    return 0;
}

// Keeps the order of the snapshot, so comparing the result checks the sorting of a query along
// with its matches.
QStringList ids(const QuerySnapshot &snapshot)
{
    QStringList out;
    for (const auto &doc : snapshot.documents)
        out.append(doc.id);
    return out;
}

Value ts(qint64 seconds)
{
    return Value(Timestamp{seconds, 0});
}

// Collects what a listener delivers, with snapshots and errors in separate lists, each in order of
// arrival. The callback holds a pointer to this object, so the recorder must neither move nor go
// away while a delivery can still come.
template <typename T>
struct Recorder {
    QList<T> values;
    QList<PlatformError> errors;
    std::function<void(const SnapshotResult<T> &)> callback()
    {
        return [this](const SnapshotResult<T> &r) {
            if (std::holds_alternative<T>(r))
                values.append(std::get<T>(r));
            else
                errors.append(std::get<PlatformError>(r));
        };
    }
    // Counts deliveries of both kinds, for tests where neither another snapshot nor another error
    // may follow.
    int calls() const { return int(values.size() + errors.size()); }
};

// Lets every delivery of the commits made so far land. The client works in
// order and posts to this thread in order, so once a later read has come
// back, every snapshot those commits caused has been delivered.
void settle(DocumentDb &db)
{
    // The document need not exist, because reading a missing one succeeds; the read only has to
    // queue up behind the earlier work. processEvents() then runs what was posted to the calling
    // thread, so a call from another thread leaves this one's deliveries waiting.
    sync(db.get(document("settle/barrier")));
    QCoreApplication::processEvents();
}


// Starts the peer executable on `folder`; the caller waits for it.
std::unique_ptr<QProcess> startPeer(const QStringList &args)
{
    // The channels stay separate so that waitForLine() reads only standard output, while
    // finishedOk() can report the error text. DOCDB_PEER is the path of the peer executable, set
    // by the build.
    auto peer = std::make_unique<QProcess>();
    peer->setProcessChannelMode(QProcess::SeparateChannels);
    peer->start(QStringLiteral(DOCDB_PEER), args);
    return peer;
}

// True only for a peer that ended by itself with code 0. One that overruns its time is killed and
// waited for, so it does not go on writing to the folder during later tests.
bool finishedOk(QProcess &peer, int timeoutMs = 50000)
{
    // waitForFinished() also answers false for a peer that has already ended.
    if (peer.state() != QProcess::NotRunning && !peer.waitForFinished(timeoutMs)) {
        qWarning() << "peer did not finish:" << peer.arguments();
        peer.kill();
        peer.waitForFinished();
        return false;
    }
    if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        qWarning() << "peer failed:" << peer.arguments() << peer.readAllStandardError();
        return false;
    }
    return true;
}

// Reads the peer's output until a line equal to `line` arrives.
bool waitForLine(QProcess &peer, const QByteArray &line, int timeoutMs = 30000)
{
    // Complete lines already buffered are read before the state is checked, so a line printed just
    // before the peer ended is still found. Each wait lasts at most 200 ms, which lets the loop
    // notice the timeout and a peer that has ended.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (peer.canReadLine()) {
            if (peer.readLine().trimmed() == line)
                return true;
        }
        if (peer.state() == QProcess::NotRunning)
            return false;
        peer.waitForReadyRead(200);
    }
    return false;
}

// Runs `sql` on a store file no client has open, as an earlier layout left it.
bool execRaw(const QString &path, const char *sql)
{
    // sqlite3_exec() runs the statements of the string in turn and stops at the first that fails.
    // The handle is closed on each outcome, since a failed open usually returns one too, and
    // closing a null handle does nothing.
    sqlite3 *raw = nullptr;
    const bool ok = sqlite3_open(path.toUtf8().constData(), &raw) == SQLITE_OK
                    && sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

QString integrityCheck(const QString &path)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
        return QStringLiteral("cannot open");
    // SQLite answers with the single row "ok" for a sound file and with one row per problem
    // otherwise. The rows are joined, so comparing with "ok" fails on the first problem. The
    // callback captures nothing, as a C function pointer requires, and gets the string through its
    // first argument.
    QString result;
    sqlite3_exec(raw, "PRAGMA integrity_check", [](void *out, int, char **values, char **) {
        *static_cast<QString *>(out) += QString::fromUtf8(values[0]);
        return 0;
    }, &result, nullptr);
    sqlite3_close(raw);
    return result;
}

// A value with `levels` maps (or arrays) one inside the other around `leaf`.
Value nested(int levels, bool arrays = false, Value leaf = Value(1))
{
    // Builds from the inside out by wrapping the value once per round, without recursion, so that
    // very large depths can be made. nested(2) gives {"n": {"n": 1}}.
    Value v = std::move(leaf);
    for (int i = 0; i < levels; ++i)
        v = arrays ? Value(ValueList{v}) : Value(ValueMap{{"n", v}});
    return v;
}

// A dotted field path of `segments` steps ("n.n.n").
QString dottedPath(int segments)
{
    QStringList parts;
    for (int i = 0; i < segments; ++i)
        parts.append(QStringLiteral("n"));
    return parts.join(QLatin1Char('.'));
}

// Replaces a document's stored bytes behind the client's back.
void overwriteStoredBytes(const QString &databasePath, const QString &id, const QByteArray &bytes)
{
    // Uses a connection of its own beside the open client. The row is found by document id alone,
    // and the check for one changed row would catch an id that several collections share or that
    // does not exist. SQLITE_TRANSIENT makes SQLite copy the bytes when they are bound.
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(databasePath.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    QCOMPARE(sqlite3_prepare_v2(raw, "UPDATE documents SET data = ? WHERE id = ?", -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_blob(s, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    const QByteArray utf8 = id.toUtf8();
    sqlite3_bind_text(s, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(s), SQLITE_DONE);
    QCOMPARE(sqlite3_changes(raw), 1);
    sqlite3_finalize(s);
    sqlite3_close(raw);
}

// The stored form as Qt's own CBOR writer puts it, to hold the codec to it.
void writeWithQt(QCborStreamWriter &w, const Value &v)
{
    // Maps are written in the key order of ValueMap and with their size up front, and a timestamp
    // becomes tag 1001 around [seconds, nanoseconds]. The codec has to produce the same choices
    // byte for byte. Sentinels have no stored form and write nothing.
    switch (v.type()) {
    case Value::Type::Null: w.append(nullptr); break;
    case Value::Type::Boolean: w.append(v.toBool()); break;
    case Value::Type::Integer: w.append(v.toInteger()); break;
    case Value::Type::Double: w.append(v.toDouble()); break;
    case Value::Type::String: w.append(v.toString()); break;
    case Value::Type::Timestamp:
        w.append(QCborTag(1001));
        w.startArray(2);
        w.append(v.toTimestamp().seconds);
        w.append(qint64(v.toTimestamp().nanoseconds));
        w.endArray();
        break;
    case Value::Type::Map:
        w.startMap(v.toMap().size());
        for (auto it = v.toMap().cbegin(); it != v.toMap().cend(); ++it) {
            w.append(it.key());
            writeWithQt(w, it.value());
        }
        w.endMap();
        break;
    case Value::Type::Array:
        w.startArray(v.toList().size());
        for (const Value &e : v.toList())
            writeWithQt(w, e);
        w.endArray();
        break;
    default:
        break;
    }
}
} // namespace

// Qt Test runs only the private slots without parameters, which is why helpers such as
// writeTwins() can stand among the tests without being run as tests.
class TestDocumentDb : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced for each test. Several tests reset it themselves to close the file before they
    // change it from outside or open it again.
    std::unique_ptr<DocumentDb> m_db;

private slots:
    // Runs before each test and each data row. The number in the path goes up with each call, so a
    // row finds none of the documents that earlier rows wrote, while the temporary directory
    // serves the whole run.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<DocumentDb>(m_dir.path() + QStringLiteral("/") + QString::number(qrand_()));
    }
    void cleanup() { m_db.reset(); }

    void valuesRoundTripWithTheirTypes()
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an integer that passed
        // through a double on its way would come back changed. The value 2.0 checks the opposite
        // case, a whole number that has to stay a double.
        const ValueMap data{
            {"int", qint64(9007199254740993LL)},
            {"negative", -5},
            {"double", 2.0},
            {"bool", true},
            {"null", nullptr},
            {"text", QStringLiteral("Zoë 🎉")},
            {"time", Value(Timestamp{1720974605, 123456789})},
            {"first time", Value(Timestamp{Timestamp::kMinSeconds, 0})},
            {"last time", Value(Timestamp{Timestamp::kMaxSeconds, 999'999'999})},
            {"map", ValueMap{{"a", 1}, {"b", ValueMap{{"c", "d"}}}}},
            {"list", ValueList{1, "two", 3.5, ValueList{}, ValueMap{}}},
        };
        const auto ref = collection("things").document("one");
        sync(m_db->set(ref, data));
        const DocumentSnapshot snap = sync(m_db->get(ref));
        QVERIFY(snap.exists);
        QCOMPARE(snap.id, QStringLiteral("one"));
        QCOMPARE(snap.path, QStringLiteral("things/one"));
        QVERIFY(!snap.hasPendingWrites);
        QCOMPARE(snap.fields, data);
        QCOMPARE(snap.fields["int"].type(), Value::Type::Integer);
        QCOMPARE(snap.fields["double"].type(), Value::Type::Double);
        QCOMPARE(snap.field("map.b.c")->toString(), QStringLiteral("d"));
        QVERIFY(!snap.field("map.x"));

        // Reading a missing document is not an error. The snapshot still carries the id that was
        // asked for, with exists false and no fields.
        const DocumentSnapshot missing = sync(m_db->get(collection("things").document("none")));
        QVERIFY(!missing.exists);
        QCOMPARE(missing.id, QStringLiteral("none"));
        QVERIFY(missing.fields.isEmpty());
    }

    void writeKinds_data()
    {
        QTest::addColumn<ValueMap>("before"); // empty map: no document
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<ValueMap>("after");

        // Each row works on this one document, and the non-empty starting states are the same map,
        // so the rows differ only in their writes and in what these leave.
        const auto ref = document("things/doc");
        const ValueMap start{{"name", "a"}, {"prefs", ValueMap{{"x", true}, {"y", true}}}, {"n", 1}};
        QTest::newRow("set replaces the whole document")
            << start << QList<Write>{{Write::Kind::Set, ref, {{"name", "b"}}}} << true << ValueMap{{"name", "b"}};
        QTest::newRow("merge keeps other fields and merges maps deeply")
            << start << QList<Write>{{Write::Kind::Merge, ref, {{"prefs", ValueMap{{"y", false}, {"z", 1}}}}}} << true
            << ValueMap{{"name", "a"}, {"prefs", ValueMap{{"x", true}, {"y", false}, {"z", 1}}}, {"n", 1}};
        QTest::newRow("merge creates a missing document")
            << ValueMap{} << QList<Write>{{Write::Kind::Merge, ref, {{"name", "c"}}}} << true << ValueMap{{"name", "c"}};
        QTest::newRow("update with a dotted path changes one nested field")
            << start << QList<Write>{{Write::Kind::Update, ref, {{"prefs.x", false}}}} << true
            << ValueMap{{"name", "a"}, {"prefs", ValueMap{{"x", false}, {"y", true}}}, {"n", 1}};
        QTest::newRow("update with a dotted path creates maps on the way")
            << start << QList<Write>{{Write::Kind::Update, ref, {{"counts.heart", 1}, {"name", nullptr}}}} << true
            << ValueMap{{"name", nullptr}, {"prefs", ValueMap{{"x", true}, {"y", true}}}, {"n", 1},
                        {"counts", ValueMap{{"heart", 1}}}};
        QTest::newRow("update replaces a whole map given without a dot")
            << start << QList<Write>{{Write::Kind::Update, ref, {{"prefs", ValueMap{{"z", 2}}}}}} << true
            << ValueMap{{"name", "a"}, {"prefs", ValueMap{{"z", 2}}}, {"n", 1}};
        QTest::newRow("delete removes")
            << start << QList<Write>{{Write::Kind::Delete, ref, {}}} << false << ValueMap{};
        QTest::newRow("delete of a missing document succeeds")
            << ValueMap{} << QList<Write>{{Write::Kind::Delete, ref, {}}} << false << ValueMap{};
        QTest::newRow("later writes in one commit see earlier ones")
            << ValueMap{} << QList<Write>{{Write::Kind::Set, ref, {{"n", 1}}}, {Write::Kind::Update, ref, {{"n", Value::increment(2)}}}}
            << true << ValueMap{{"n", 3}};
    }

    void writeKinds()
    {
        QFETCH(ValueMap, before);
        QFETCH(QList<Write>, writes);
        QFETCH(bool, exists);
        QFETCH(ValueMap, after);
        const auto ref = document("things/doc");
        // An empty map stands for a missing document, so nothing is written; setting it would
        // create a document without fields, which is a different state.
        if (!before.isEmpty())
            sync(m_db->set(ref, before));
        sync(m_db->commit(writes));
        const auto snap = sync(m_db->get(ref));
        QCOMPARE(snap.exists, exists);
        QCOMPARE(snap.fields, after);
    }

    // Unlike a merge, an update needs the document to be there. The second check shows that the
    // failed update did not leave an empty document behind.
    void updateOfMissingDocumentIsNotFound()
    {
        QCOMPARE(errorCode(m_db->update(document("things/none"), {{"a", 1}})), qint64(FirestoreCode::NotFound));
        QVERIFY(!sync(m_db->get(document("things/none"))).exists);
    }

    void sentinels_data()
    {
        QTest::addColumn<Value>("before"); // null: field absent
        QTest::addColumn<Value>("sentinel");
        QTest::addColumn<Value>("expected");

        QTest::newRow("integer increment stays integer") << Value(5) << Value::increment(1) << Value(6);
        QTest::newRow("decrement below zero is not clamped") << Value(0) << Value::increment(-1) << Value(-1);
        QTest::newRow("increment of a missing field starts from the operand") << Value() << Value::increment(1) << Value(1);
        QTest::newRow("increment of a text replaces it") << Value("x") << Value::increment(2) << Value(2);
        QTest::newRow("double increment") << Value(1) << Value::increment(0.5) << Value(1.5);
        QTest::newRow("increment saturates") << Value(std::numeric_limits<qint64>::max()) << Value::increment(1)
                                             << Value(std::numeric_limits<qint64>::max());
        QTest::newRow("union adds only missing elements")
            << Value(ValueList{"a", "b"}) << Value::arrayUnion({"b", "c", "c"}) << Value(ValueList{"a", "b", "c"});
        QTest::newRow("union on a missing field") << Value() << Value::arrayUnion({"a"}) << Value(ValueList{"a"});
        // Elements are matched by numeric value here, so 1.0 takes out the integer 1 and both "a"
        // go as well, which leaves only "b".
        QTest::newRow("remove takes every equal element")
            << Value(ValueList{"a", "b", "a", 1}) << Value::arrayRemove({"a", 1.0}) << Value(ValueList{"b"});
        QTest::newRow("remove on a non-array gives an empty array") << Value(3) << Value::arrayRemove({"a"}) << Value(ValueList{});
        QTest::newRow("union keeps the array's own duplicates and order")
            << Value(ValueList{"b", "a", "b"}) << Value::arrayUnion({"c", "a"}) << Value(ValueList{"b", "a", "b", "c"});
        // Union goes by the same equality as removal: 1.0, NaN and -0.0 each find their partner in
        // the array, and only 2 is appended. The stored elements keep their own types, so the 1
        // remains an integer.
        QTest::newRow("union finds 1.0 in 1, NaN in NaN and -0 in 0")
            << Value(ValueList{1, qQNaN(), 0.0}) << Value::arrayUnion({1.0, qQNaN(), -0.0, 2})
            << Value(ValueList{1, qQNaN(), 0.0, 2});
        QTest::newRow("remove compares maps and arrays by content")
            << Value(ValueList{ValueMap{{"x", 1}}, ValueList{1, "a"}, ValueMap{{"x", 2}}})
            << Value::arrayRemove({ValueMap{{"x", 1.0}}, ValueList{1.0, "a"}}) << Value(ValueList{ValueMap{{"x", 2}}});
        QTest::newRow("remove does not confuse 1 with \"1\" or true")
            << Value(ValueList{1, "1", true}) << Value::arrayRemove({1}) << Value(ValueList{"1", true});
    }

    void sentinels()
    {
        QFETCH(Value, before);
        QFETCH(Value, sentinel);
        QFETCH(Value, expected);
        const auto ref = document("things/s");
        // This field takes part in none of the writes and has to come through all of them
        // unchanged.
        ValueMap start{{"other", 1}};
        if (!before.isNull())
            start.insert("f", before);
        sync(m_db->set(ref, start));
        // The same sentinel through update (dotted), merge and a transaction.
        sync(m_db->update(ref, {{"f", sentinel}, {"nested.f", sentinel}}));
        sync(m_db->set(ref, {{"merged", ValueMap{{"f", sentinel}}}}, true));
        // The read comes before the update because a transaction refuses reads after its first
        // write. The target field "tx" does not exist yet, so the sentinel starts from nothing.
        sync(m_db->runTransaction([&](Transaction &tx) {
            tx.get(ref);
            tx.update(ref, {{"tx", sentinel}});
        }));
        const auto snap = sync(m_db->get(ref));
        QCOMPARE(snap.fields.value("f"), expected);
        QCOMPARE(snap.field("other")->toInteger(), qint64(1));
        // What the sentinel has to leave in a field that did not exist: an increment leaves its
        // operand, while the array sentinels start from an empty list. "nested.f", "merged.f" and
        // "tx" are all new fields, so the three write paths must agree on this value.
        Value fresh = sentinel.type() == Value::Type::Increment ? sentinel.incrementOperand()
                      : sentinel.type() == Value::Type::ArrayUnion ? Value(ValueList{})
                                                                   : Value(ValueList{});
        // A union also drops repeats among its own elements. With {"b", "c", "c"} a new field
        // becomes ["b", "c"].
        if (sentinel.type() == Value::Type::ArrayUnion) {
            ValueList unique;
            for (const Value &v : sentinel.toList())
                if (!unique.contains(v))
                    unique.append(v);
            fresh = Value(unique);
        }
        QCOMPARE(snap.field("nested.f").value(), fresh);
        QCOMPARE(snap.field("merged.f").value(), fresh);
        QCOMPARE(snap.field("tx").value(), fresh);
    }

    void serverTimestampIsOneTimePerCommit()
    {
        const qint64 beforeMs = QDateTime::currentMSecsSinceEpoch();
        // The two sentinels lie in different documents and at different depths but in one commit,
        // so both must be replaced by the same instant.
        sync(m_db->batch()
                           .set(document("a/1"), {{"createdAt", Value::serverTimestamp()}})
                           .set(document("a/2"), {{"m", ValueMap{{"at", Value::serverTimestamp()}}}})
                           .commit());
        const auto one = sync(m_db->get(document("a/1")));
        const auto two = sync(m_db->get(document("a/2")));
        QCOMPARE(one.fields["createdAt"].type(), Value::Type::Timestamp);
        QCOMPARE(one.fields["createdAt"], two.field("m.at").value());
        const qint64 atMs = one.fields["createdAt"].toTimestamp().toMillis();
        // Stored times are finer than the millisecond clock they are compared with, so one
        // millisecond is allowed on each side.
        QVERIFY(atMs >= beforeMs - 1 && atMs <= QDateTime::currentMSecsSinceEpoch() + 1);
    }

    // Commits a moment apart (often within one millisecond here) are told
    // apart by their server time, so "newest first" is the order they landed in.
    void serverTimesOrderCommitsMomentsApart()
    {
        // The ids run from e19 down to e00 while the times rise, so the expected answer is e00,
        // e01 and so on to e19. In a descending query equal times are ordered by falling id, so if
        // all the times were equal the answer would begin with e19 and fail.
        const CollectionReference feed = collection("groups/g/activity");
        QStringList written;
        for (int i = 0; i < 20; ++i) {
            // Names falling as times rise, so a tie cannot pass for the order.
            const QString id = QStringLiteral("e%1").arg(19 - i, 2, 10, QLatin1Char('0'));
            sync(m_db->set(feed.document(id), {{"createdAt", Value::serverTimestamp()}}));
            written.prepend(id);
        }
        QCOMPARE(ids(sync(m_db->get(feed.orderBy("createdAt", Direction::Descending)))), written);
    }

    void invalidWritesAreRefused_data()
    {
        QTest::addColumn<QList<Write>>("writes");
        const auto ref = document("things/x");
        QTest::newRow("sentinel inside an array") << QList<Write>{{Write::Kind::Set, ref, {{"a", ValueList{Value::increment(1)}}}}};
        QTest::newRow("empty field name") << QList<Write>{{Write::Kind::Set, ref, {{"", 1}}}};
        QTest::newRow("empty dotted segment") << QList<Write>{{Write::Kind::Update, ref, {{"a..b", 1}}}};
        // One path lies inside the other, so the outcome would depend on which of the two was
        // applied first.
        QTest::newRow("overlapping field paths") << QList<Write>{{Write::Kind::Update, ref, {{"a", 1}, {"a.b", 2}}}};
        // The string has 614,400 characters, but each takes two bytes in UTF-8. That makes
        // 1,228,800 bytes, over the limit of 1,048,576, so counting characters would let it
        // through.
        QTest::newRow("document over 1 MiB") << QList<Write>{{Write::Kind::Set, ref, {{"big", QString(600 * 1024, QChar(0xE9))}}}};
        QList<Write> tooMany;
        // The comparison is inclusive on purpose and gives one write more than the limit. Each
        // write is valid in itself, so only their number can be refused.
        for (int i = 0; i <= kMaxWritesPerCommit; ++i)
            tooMany.append({Write::Kind::Set, document(QStringLiteral("things/d%1").arg(i)), {{"i", i}}});
        QTest::newRow("501 writes") << tooMany;
        const Timestamp badNanos{100, -1};
        QTest::newRow("timestamp with negative nanoseconds") << QList<Write>{{Write::Kind::Set, ref, {{"t", badNanos}}}};
        QTest::newRow("timestamp with a full second of nanoseconds")
            << QList<Write>{{Write::Kind::Set, ref, {{"t", Timestamp{100, 1'000'000'000}}}}};
        QTest::newRow("timestamp from NaN seconds") << QList<Write>{{Write::Kind::Set, ref, {{"t", Timestamp::fromSecondsDouble(qQNaN())}}}};
        QTest::newRow("timestamp after year 9999")
            << QList<Write>{{Write::Kind::Set, ref, {{"t", Timestamp{Timestamp::kMaxSeconds + 1, 0}}}}};
        QTest::newRow("timestamp before year 1")
            << QList<Write>{{Write::Kind::Set, ref, {{"t", Timestamp{Timestamp::kMinSeconds - 1, 999'999'999}}}}};
        QTest::newRow("bad timestamp deep in a merge")
            << QList<Write>{{Write::Kind::Merge, ref, {{"a", ValueMap{{"list", ValueList{badNanos}}}}}}};
        QTest::newRow("bad timestamp in a dotted update") << QList<Write>{{Write::Kind::Update, ref, {{"a.b", badNanos}}}};
        QTest::newRow("bad timestamp in an array union") << QList<Write>{{Write::Kind::Update, ref, {{"a", Value::arrayUnion({badNanos})}}}};
    }

    void invalidWritesAreRefused()
    {
        QFETCH(QList<Write>, writes);
        // The document exists beforehand, so the update rows cannot fail with NotFound instead of
        // InvalidArgument. It is also the single document the collection may hold afterwards: a
        // commit of 501 writes that kept its first ones would show up in the count.
        sync(m_db->set(document("things/x"), {{"a", ValueMap{{"b", 1}}}}));
        QCOMPARE(errorCode(m_db->commit(writes)), qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(sync(m_db->get(collection("things"))).documents.size(), qsizetype(1));
    }

    void nestingDepthHasOneLimit_data()
    {
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<bool>("accepted");
        const auto ref = document("things/x");
        // Depth counts the containers inside a field, whether maps or arrays and whether given as
        // a value or created by a path. The rows approach the same limit from each of these sides.
        const int limit = kMaxNestingDepth;
        QTest::newRow("maps at the limit") << QList<Write>{{Write::Kind::Set, ref, {{"v", nested(limit)}}}} << true;
        QTest::newRow("maps past the limit") << QList<Write>{{Write::Kind::Set, ref, {{"v", nested(limit + 1)}}}} << false;
        QTest::newRow("arrays at the limit") << QList<Write>{{Write::Kind::Set, ref, {{"v", nested(limit, true)}}}} << true;
        QTest::newRow("arrays past the limit") << QList<Write>{{Write::Kind::Set, ref, {{"v", nested(limit + 1, true)}}}} << false;
        QTest::newRow("merge past the limit") << QList<Write>{{Write::Kind::Merge, ref, {{"v", nested(limit + 1)}}}} << false;
        // A path of n segments names a top field and n - 1 maps below it. With limit segments and
        // one more map in the value that makes exactly limit levels. Two maps in the value, or a
        // path of limit + 2 segments, make one level too many.
        QTest::newRow("dotted path reaching the limit")
            << QList<Write>{{Write::Kind::Update, ref, {{dottedPath(limit), nested(1)}}}} << true;
        QTest::newRow("dotted path past the limit")
            << QList<Write>{{Write::Kind::Update, ref, {{dottedPath(limit + 2), 1}}}} << false;
        QTest::newRow("dotted path whose value goes past the limit")
            << QList<Write>{{Write::Kind::Update, ref, {{dottedPath(limit), nested(2)}}}} << false;
        // The array that receives the element counts as a level. An element as deep as the limit
        // therefore ends up one too deep, and limit - 1 is the deepest that fits.
        QTest::newRow("union element past the limit")
            << QList<Write>{{Write::Kind::Update, ref, {{"a", Value::arrayUnion({nested(limit)})}}}} << false;
        QTest::newRow("union element at the limit")
            << QList<Write>{{Write::Kind::Update, ref, {{"a", Value::arrayUnion({nested(limit - 1)})}}}} << true;
    }

    void nestingDepthHasOneLimit()
    {
        // What is accepted reads back, alone and through its collection; what
        // is refused leaves the document as it was.
        QFETCH(QList<Write>, writes);
        QFETCH(bool, accepted);
        const auto ref = document("things/x");
        // The empty list under "a" gives the union rows an array to add to, and it is the exact
        // content that has to remain after a refusal.
        const ValueMap start{{"a", ValueList{}}};
        sync(m_db->set(ref, start));
        QCOMPARE(errorCode(m_db->commit(writes)), accepted ? qint64(0) : qint64(FirestoreCode::InvalidArgument));
        const DocumentSnapshot snap = sync(m_db->get(ref));
        if (!accepted) {
            QCOMPARE(snap.fields, start);
            return;
        }
        QCOMPARE(sync(m_db->get(collection("things"))).documents.value(0), snap);
        // Only a Set stores its data as given. For the other kinds the write and the resulting
        // fields differ, so comparing the two reads with each other has to do.
        if (writes[0].kind == Write::Kind::Set)
            QCOMPARE(snap.fields, writes[0].data);
        // Deletion has to cope with a document at the depth limit too, not only reading.
        sync(m_db->remove(ref));
        QVERIFY(!sync(m_db->get(ref)).exists);
    }

    void hugeDepthIsRefusedWithoutExhaustingTheStack()
    {
        // A check that called itself once per level could overflow the stack at this depth. The
        // same value is sent through set, merge, a dotted update, an array union and a query
        // filter, each of which has to refuse it with an ordinary error.
        const int levels = 200'000;
        const auto ref = document("things/deep");
        QCOMPARE(errorCode(m_db->set(ref, {{"v", nested(levels)}})), qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->set(ref, {{"v", nested(levels, true)}}, true)), qint64(FirestoreCode::InvalidArgument));
        // The update calls below need an existing document. Its unchanged content at the end shows
        // that none of the refused writes got through.
        sync(m_db->set(ref, {{"v", 1}}));
        QCOMPARE(errorCode(m_db->update(ref, {{dottedPath(levels), 1}})), qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->update(ref, {{"v", Value::arrayUnion({nested(levels)})}})),
                 qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->get(collection("things").whereArrayContains("v", nested(levels)))),
                 qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(sync(m_db->get(ref)).fields, (ValueMap{{"v", 1}}));
    }

    void unreadableDocumentCanBeReplacedOrDeleted_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("replace");
        // A map {"n": [[[...1...]]]} with arrays past the limit, as an older
        // version let through; and bytes that are no document at all.
        QByteArray tooDeep = QByteArray::fromHex("a1616e");
        // The byte 81 opens an array of one element, so each repetition adds a level. Five more
        // than the limit leaves no doubt about which side of it the document falls on.
        tooDeep += QByteArray(kMaxNestingDepth + 5, char(0x81));
        tooDeep += char(0x01);
        // A map head that promises one pair, with nothing after it.
        const QByteArray damaged = QByteArray::fromHex("a1");
        QTest::newRow("nested too deeply, deleted") << tooDeep << false;
        QTest::newRow("nested too deeply, replaced") << tooDeep << true;
        QTest::newRow("damaged, deleted") << damaged << false;
        QTest::newRow("damaged, replaced") << damaged << true;
    }

    void unreadableDocumentCanBeReplacedOrDeleted()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, replace);
        // "photos" is indexed, so its index rows must go along without the fields they came from.
        const CollectionReference photos = collection("groups/g/photos");
        const Query newest = photos.orderBy("createdAt", Direction::Descending);
        // Both documents start with rows in the photo indexes. Only the stored bytes of "bad" are
        // damaged next, so its index rows still exist when the document can no longer say which
        // keys they have.
        sync(m_db->set(photos.document("bad"), {{"createdAt", ts(5)}, {"favoritedBy", ValueList{"u1"}}}));
        sync(m_db->set(photos.document("good"), {{"createdAt", ts(3)}, {"favoritedBy", ValueList{"u1"}}}));
        overwriteStoredBytes(m_db->databasePath(), "bad", stored);
        // The read reports the damage instead of answering that the document is missing. An update
        // and a merge fail in the same way, since both have to start from the stored fields.
        QCOMPARE(errorCode(m_db->get(photos.document("bad"))), qint64(FirestoreCode::Internal));
        // Writes that build on the stored fields cannot.
        QCOMPARE(errorCode(m_db->update(photos.document("bad"), {{"caption", "x"}})), qint64(FirestoreCode::Internal));
        QCOMPARE(errorCode(m_db->set(photos.document("bad"), {{"caption", "x"}}, true)), qint64(FirestoreCode::Internal));

        if (replace) {
            // A full set needs nothing from the old content. The new time 1 puts "bad" after
            // "good", which has 3; an index row left from time 5 would list "bad" first or twice.
            sync(m_db->set(photos.document("bad"), {{"createdAt", ts(1)}}));
            QCOMPARE(sync(m_db->get(photos.document("bad"))).fields, (ValueMap{{"createdAt", ts(1)}}));
            QCOMPARE(ids(sync(m_db->get(newest))), (QStringList{"good", "bad"}));
        } else {
            sync(m_db->remove(photos.document("bad")));
            QVERIFY(!sync(m_db->get(photos.document("bad"))).exists);
            QCOMPARE(ids(sync(m_db->get(newest))), QStringList{"good"});
        }
        // The new content has no favoritedBy and the deleted document has none either, so in both
        // cases the old "u1" row of "bad" must be gone.
        QCOMPARE(ids(sync(m_db->get(photos.whereArrayContains("favoritedBy", "u1").orderBy("createdAt")))),
                 QStringList{"good"});
        QCOMPARE(integrityCheck(m_db->databasePath()), QStringLiteral("ok"));
    }

    void largeArrayUnionLeavesOtherWritersRunning()
    {
        // A union of tens of thousands of values into a large array must
        // neither take long nor keep another client's writes waiting on the
        // lock until they fail as unavailable.
        const auto ref = document("things/big");
        // The array holds the even numbers from 0 to 79,998 and the union brings 0 to 39,999. The
        // 20,000 even ones among these are already there, so 20,000 odd ones are appended and the
        // result has 60,000 elements.
        ValueList existing, adding;
        for (int i = 0; i < 40'000; ++i) {
            existing.append(2 * i);
            adding.append(i); // half of them present already
        }
        sync(m_db->set(ref, {{"values", existing}}));
        DocumentDb other(m_db->backendFolder());
        // The task is started but not waited for, so the union is under way while the loop below
        // writes through the second client.
        QCoro::Task<void> bigUnion = m_db->update(ref, {{"values", Value::arrayUnion(adding)}});
        int otherWrites = 0;
        // Testing at the end guarantees at least one write by the other client, even if the union
        // finishes at once. Each write has to succeed; one that waited too long for the lock would
        // give Unavailable.
        do {
            QCOMPARE(errorCode(other.set(document("things/other"), {{"n", otherWrites}})), qint64(0));
            ++otherWrites;
        } while (!bigUnion.isReady());
        sync(std::move(bigUnion));

        const ValueList values = sync(m_db->get(ref)).fields["values"].toList();
        QCOMPARE(values.size(), qsizetype(60'000));
        QCOMPARE(values.mid(0, 3), (ValueList{0, 2, 4}));
        // The appended values follow the 40,000 old ones in the order they were given, so the odd
        // numbers begin right at this index.
        QCOMPARE(values.mid(40'000, 3), (ValueList{1, 3, 5}));
        QCOMPARE(values.last(), Value(39'999));

        // Takes out the even numbers, all of which are in existing, and leaves the 20,000 odd ones
        // that the union added.
        sync(m_db->update(ref, {{"values", Value::arrayRemove(existing)}}));
        QCOMPARE(sync(m_db->get(ref)).fields["values"].toList().size(), qsizetype(20'000));
    }

    void storedBytesAreTheCborWritersBytes()
    {
        // Files written by earlier versions hold what QCborStreamWriter wrote;
        // an unchanged document must encode to the very same bytes.
        ValueList integers;
        // Both sides of the points where the encoded length of an integer changes, along with the
        // extremes of qint64.
        for (qint64 i : {0LL, 23LL, 24LL, 255LL, 256LL, 65535LL, 65536LL, 4294967295LL, 4294967296LL,
                         std::numeric_limits<qint64>::max(), -1LL, -24LL, -25LL, -256LL, -257LL, -65537LL,
                         std::numeric_limits<qint64>::min()})
            integers.append(i);
        // The text lengths test the length head in the same way: 23 fits the first byte, 24 needs
        // one more, 300 two and 70,000 four. The 200 accented characters take 400 bytes in UTF-8,
        // so a head based on the character count would come out too short.
        const ValueMap fields{
            {"integers", integers},
            {"doubles", ValueList{0.0, -0.0, 1.5, qQNaN(), qInf(), -qInf(), 1e300, 2.0}},
            {"texts", ValueList{"", "a", QString(23, 'x'), QString(24, 'y'), QString(300, 'z'), QString(70'000, 'w'),
                                QStringLiteral("Zoë 🎉"), QString(200, QChar(0xE9))}},
            {"misc", ValueList{true, false, nullptr, Timestamp{-62'135'596'800, 0}, Timestamp{1720974605, 999'999'999}}},
            {"map", ValueMap{{"", 1}, {"ü", ValueMap{{"deeper", ValueList{ValueMap{}, ValueList{}}}}}}},
            {QString(30, 'k'), 1},
        };
        QByteArray expected;
        QCborStreamWriter w(&expected);
        writeWithQt(w, Value(fields));
        // Compared as hex so that a failure shows readable bytes.
        QCOMPARE(codec::encodeDocument(fields).toHex(), expected.toHex());
        QCOMPARE(codec::decodeDocument(expected), fields);
    }

    void batchesAreAllOrNothing()
    {
        WriteBatch ok = m_db->batch();
        // Fills the batch to exactly the permitted number of writes, the largest that has to go
        // through.
        for (int i = 0; i < kMaxWritesPerCommit; ++i)
            ok.set(document(QStringLiteral("bulk/d%1").arg(i)), {{"i", i}});
        sync(ok.commit());
        QCOMPARE(sync(m_db->get(collection("bulk"))).documents.size(), qsizetype(500));

        // The failing update comes last: the writes before it must not stay.
        WriteBatch failing = m_db->batch();
        // One write of each kind comes before the failing one. Afterwards the new document must be
        // absent, d0 still there and d1 at 1 instead of 101.
        failing.set(document("bulk/new"), {{"i", -1}});
        failing.remove(document("bulk/d0"));
        failing.update(document("bulk/d1"), {{"i", Value::increment(100)}});
        failing.update(document("bulk/missing"), {{"i", 1}});
        QCOMPARE(errorCode(failing.commit()), qint64(FirestoreCode::NotFound));
        QVERIFY(!sync(m_db->get(document("bulk/new"))).exists);
        QVERIFY(sync(m_db->get(document("bulk/d0"))).exists);
        QCOMPARE(sync(m_db->get(document("bulk/d1"))).fields["i"], Value(1));
    }

    void transactions()
    {
        const auto ref = document("counters/c");
        sync(m_db->set(ref, {{"value", 10}}));
        // The value returned by the body becomes the result of the call. The body reads 10, writes
        // 20 and returns the 10 it saw, so the two checks tell the returned value from the stored
        // one.
        const qint64 seen = sync(m_db->runTransaction([&](Transaction &tx) {
            const qint64 v = tx.get(ref).fields["value"].toInteger();
            tx.update(ref, {{"value", v * 2}});
            tx.set(document("counters/log"), {{"last", v}});
            return v;
        }));
        QCOMPARE(seen, qint64(10));
        QCOMPARE(sync(m_db->get(ref)).fields["value"], Value(20));

        // A throwing body writes nothing, and its own error reaches the caller.
        bool thrown = false;
        // errorCode() would drop the message, and here the text has to arrive unchanged as well,
        // to show that the error from the body was not replaced by another.
        try {
            sync(m_db->runTransaction([&](Transaction &tx) {
                tx.get(ref);
                tx.update(ref, {{"value", 0}});
                throw PlatformError(ErrorDomain::Firestore, FirestoreCode::Aborted, "stop");
            }));
        } catch (const PlatformError &e) {
            thrown = e.code() == FirestoreCode::Aborted && e.localizedDescription() == QLatin1String("stop");
        }
        QVERIFY(thrown);
        QCOMPARE(sync(m_db->get(ref)).fields["value"], Value(20));

        // A failing write (update of a missing document) fails the whole transaction.
        QCOMPARE(errorCode(m_db->runTransaction([&](Transaction &tx) {
                     // This write is valid by itself, yet it has to be undone when the next one
                     // fails.
                     tx.update(ref, {{"value", 1}});
                     tx.update(document("counters/none"), {{"value", 1}});
                 })),
                 qint64(FirestoreCode::NotFound));
        QCOMPARE(sync(m_db->get(ref)).fields["value"], Value(20));

        // Reads come before writes.
        QCOMPARE(errorCode(m_db->runTransaction([&](Transaction &tx) {
                     tx.update(ref, {{"value", 1}});
                     tx.get(ref);
                 })),
                 qint64(FirestoreCode::InvalidArgument));

        // The database stays usable after each failure.
        sync(m_db->update(ref, {{"value", Value::increment(1)}}));
        // From 20 to 21: the increment found the value of the one successful transaction, so none
        // of the failed ones left anything.
        QCOMPARE(sync(m_db->get(ref)).fields["value"], Value(21));
    }

    void pathValidation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("leading slash") << QStringLiteral("/a");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("newline") << QStringLiteral("a\nb");
        // A surrogate without its partner has no UTF-8 form. Converting it would put a replacement
        // character in its place, and different ids could then end up as the same stored key.
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDC00);
        QTest::newRow("surrogates in the wrong order") << QString(QChar(0xDE00)) + QChar(0xD83D);
    }

    void pathValidation()
    {
        QFETCH(QString, id);
        // Two ordinary documents near the invalid path. Their values are read again at the end, to
        // show that no refused call was redirected to one of them.
        sync(m_db->set(document("groups/a/members/b"), {{"v", 1}}));
        sync(m_db->set(document("groups/b"), {{"v", 1}}));
        // Building a reference from a bad id does not fail. The reference is marked invalid, and
        // the error comes from the call that uses it.
        const DocumentReference ref = collection("groups").document(id);
        QVERIFY(!ref.isValid());
        QCOMPARE(errorCode(m_db->get(ref)), qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->set(ref, {{"v", 2}})), qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->remove(ref)), qint64(FirestoreCode::InvalidArgument));
        // The invalid part stays with whatever is derived from the reference, so a collection
        // below a bad document is refused, and so is a collection whose own name is bad.
        QCOMPARE(errorCode(m_db->get(ref.collection("members"))), qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->get(collection("groups").document("a").collection(id))),
                 qint64(FirestoreCode::InvalidArgument));
        QCOMPARE(errorCode(m_db->runTransaction([&](Transaction &tx) { tx.get(ref); })),
                 qint64(FirestoreCode::InvalidArgument));
        Recorder<DocumentSnapshot> rec;
        // A listener has no task that could throw, so the bad path is reported through its
        // callback.
        auto reg = m_db->addSnapshotListener(ref, false, rec.callback());
        QTRY_COMPARE(rec.errors.size(), qsizetype(1));
        QCOMPARE(rec.errors[0].code(), qint64(FirestoreCode::InvalidArgument));
        // Nothing else was touched.
        QCOMPARE(sync(m_db->get(document("groups/b"))).fields["v"], Value(1));
        QCOMPARE(sync(m_db->get(document("groups/a/members/b"))).fields["v"], Value(1));
    }

    void pathShapes()
    {
        // A character outside the basic plane is a valid id, and a distinct one.
        const DocumentReference emoji = collection("groups").document(QStringLiteral("g\U0001F600"));
        QVERIFY(emoji.isValid());
        sync(m_db->set(emoji, {{"v", 1}}));
        QVERIFY(!sync(m_db->get(collection("groups").document(QStringLiteral("g\U0001F601")))).exists);
        QCOMPARE(sync(m_db->get(emoji)).fields["v"], Value(1));

        QVERIFY(document("groups/g1/photos/p1").isValid());
        QCOMPARE(collection("groups").document("g1").collection("photos").document("p1").path(),
                 QStringLiteral("groups/g1/photos/p1"));
        QCOMPARE(document("groups/g1/photos/p1").parentPath(), QStringLiteral("groups/g1/photos"));
        // Paths alternate between collection and document names, so a document needs an even
        // number of parts and a collection an odd number. The path "groups" has one part and
        // "groups/g1" has two.
        QVERIFY(!document("groups").isValid());
        QVERIFY(!collection("groups/g1").isValid());
        QVERIFY(!document("groups//x").isValid());
        // A query takes one filter and one order field, and a limit has to be positive. Breaking a
        // rule makes the query invalid at once, and running it gives InvalidArgument.
        QVERIFY(!collection("groups").whereEqualTo("a", 1).whereEqualTo("b", 2).isValid());
        QVERIFY(!collection("groups").limit(0).isValid());
        QCOMPARE(errorCode(m_db->get(collection("groups").orderBy("a").orderBy("b"))), qint64(FirestoreCode::InvalidArgument));
    }

    void generatedIds()
    {
        // Collects the ids to find repeats: the set ends up with 500 entries only if no id came
        // twice.
        QSet<QString> seen;
        for (int i = 0; i < 500; ++i) {
            const QString id = collection("groups").document().id();
            QCOMPARE(id.size(), 20);
            for (QChar c : id)
                QVERIFY2((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 500);
    }

    void queries_data()
    {
        QTest::addColumn<QString>("collectionId");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QStringList>("expected");

        // "photos" goes through the query index, "others" through a scan; both must agree.
        for (const char *cid : {"photos", "others"}) {
            // The same rows are made for both collections, with the collection name in front of
            // the title so that a failure shows which way of answering was wrong.
            const CollectionReference c = collection(QStringLiteral("groups/g/%1").arg(QLatin1String(cid)));
            const QByteArray n(cid);
            // Ties follow the direction of the order, so with falling times p3b comes before p3a.
            // The next row, with rising times, has them the other way round.
            QTest::newRow(n + ": newest first, ties by id, missing order field left out")
                << QString(cid) << Query(c.orderBy("createdAt", Direction::Descending)) << QStringList{"p4", "p3b", "p3a", "p2", "p1"};
            QTest::newRow(n + ": oldest first") << QString(cid) << c.orderBy("createdAt") << QStringList{"p1", "p2", "p3a", "p3b", "p4"};
            QTest::newRow(n + ": limit") << QString(cid) << c.orderBy("createdAt", Direction::Descending).limit(2)
                                         << QStringList{"p4", "p3b"};
            // Three special cases meet here: p3b lists "u1" twice and appears once, p4 holds the
            // plain text "u1" and does not match, and p5 matches but has no createdAt to be
            // ordered by.
            QTest::newRow(n + ": array-contains")
                << QString(cid) << c.whereArrayContains("favoritedBy", "u1").orderBy("createdAt", Direction::Descending)
                << QStringList{"p3b", "p1"};
            QTest::newRow(n + ": equal-to") << QString(cid) << c.whereEqualTo("uploadedBy", "u2").orderBy("createdAt", Direction::Descending)
                                            << QStringList{"p4", "p3a"};
            QTest::newRow(n + ": equal-to with no match") << QString(cid) << c.whereEqualTo("uploadedBy", "nobody").orderBy("createdAt")
                                                          << QStringList{};
            // Without an order field there is nothing a document could lack, so p5 is included
            // here.
            QTest::newRow(n + ": no order is by id") << QString(cid) << Query(c) << QStringList{"p1", "p2", "p3a", "p3b", "p4", "p5"};
            // Filtering goes by numeric value, so 1.0 finds the integer in p1 and the double in
            // p2. The other documents have no rank at all.
            QTest::newRow(n + ": number filter matches 1 and 1.0")
                << QString(cid) << c.whereEqualTo("rank", 1.0) << QStringList{"p1", "p2"};
        }
    }

    void queries()
    {
        QFETCH(QString, collectionId);
        QFETCH(Query, query);
        QFETCH(QStringList, expected);
        // The batch below also writes a document to the collection of the same name under another
        // group. It has the latest time and the uploader "u2", so a query that ignored the parent
        // path would return it.
        const CollectionReference c = collection("groups/g/" + collectionId);
        // p5 has no createdAt; p3a and p3b tie.
        sync(m_db->batch()
                           .set(c.document("p1"), {{"createdAt", ts(100)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u1", "u2"}}, {"rank", 1}})
                           .set(c.document("p2"), {{"createdAt", ts(200)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{}}, {"rank", 1.0}})
                           .set(c.document("p3a"), {{"createdAt", ts(300)}, {"uploadedBy", "u2"}, {"favoritedBy", ValueList{"u3"}}})
                           .set(c.document("p3b"), {{"createdAt", ts(300)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u1", "u1"}}})
                           .set(c.document("p4"), {{"createdAt", ts(400)}, {"uploadedBy", "u2"}, {"favoritedBy", "u1"}})
                           .set(c.document("p5"), {{"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u1"}}})
                           .set(document("groups/h/" + collectionId + "/other"), {{"createdAt", ts(999)}, {"uploadedBy", "u2"}})
                           .commit());
        QCOMPARE(ids(sync(m_db->get(query))), expected);
    }

    // A photo-shaped document whose index keys repeat and collide often.
    static ValueMap photoFields(int i, int round)
    {
        // The users are those for which i + u + round is divisible by 3. Document 0 gets u0 and u3
        // in round 0 and only u2 in round 1, so moving to the next round both adds and removes
        // index rows.
        ValueList favoritedBy;
        for (int u = 0; u < 4; ++u) {
            if ((i + u + round) % 3 == 0)
                favoritedBy.append(QStringLiteral("u%1").arg(u));
        }
        // The times take only 50 values, so with 150 documents each time is shared by three and
        // the ids have to settle the order. For document 0, round 1 changes the time from 0 to 11
        // and the uploader from u0 to u1.
        return ValueMap{{"createdAt", ts((i * 7 + round * 11) % 50)},
                        {"uploadedBy", QStringLiteral("u%1").arg((i + round) % 3)},
                        {"favoritedBy", favoritedBy},
                        {"meta", ValueMap{{"rank", (i * 13 + round) % 17}}}};
    }
    // The indexed collection answers every photo query exactly as its scanned twin.
    void expectIndexAgreesWithScan(const CollectionReference &indexed, const CollectionReference &scanned, const char *step)
    {
        // The first three pairs match the three photo indexes: by time alone, by uploader and by
        // favourite. The last orders by a nested field, which none of those indexes covers.
        const QList<std::pair<Query, Query>> pairs{
            {indexed.orderBy("createdAt", Direction::Descending), scanned.orderBy("createdAt", Direction::Descending)},
            {indexed.whereEqualTo("uploadedBy", "u1").orderBy("createdAt"), scanned.whereEqualTo("uploadedBy", "u1").orderBy("createdAt")},
            {indexed.whereArrayContains("favoritedBy", "u2").orderBy("createdAt", Direction::Descending),
             scanned.whereArrayContains("favoritedBy", "u2").orderBy("createdAt", Direction::Descending)},
            {indexed.orderBy("meta.rank"), scanned.orderBy("meta.rank")},
        };
        for (const auto &[a, b] : pairs) {
            const QStringList got = ids(sync(m_db->get(a))), want = ids(sync(m_db->get(b)));
            // Two empty answers would agree without proving anything, so the scanned side has to
            // return something. The step text tells which call of this helper failed.
            QVERIFY2(!want.isEmpty(), step);
            QVERIFY2(got == want, step);
        }
    }

    // Photos d0..d(count-1) into an indexed collection and its scanned twin, in one batch.
    void writeTwins(const CollectionReference &indexed, const CollectionReference &scanned, int count)
    {
        // Each document takes two writes, so count may be at most half of kMaxWritesPerCommit. The
        // largest use, 150 documents, makes 300 writes.
        WriteBatch batch = m_db->batch();
        for (int i = 0; i < count; ++i) {
            batch.set(indexed.document(QStringLiteral("d%1").arg(i)), photoFields(i, 0));
            batch.set(scanned.document(QStringLiteral("d%1").arg(i)), photoFields(i, 0));
        }
        sync(batch.commit());
    }

    // Enough documents in one commit that their index rows go in many to a
    // statement with some left over; then an update that moves half of them.
    void largeBatchesIndexEveryDocument()
    {
        const CollectionReference indexed = collection("groups/big/photos");
        const CollectionReference scanned = collection("groups/big/others");
        constexpr int kDocs = 150;
        writeTwins(indexed, scanned, kDocs);
        expectIndexAgreesWithScan(indexed, scanned, "after the first batch");

        WriteBatch second = m_db->batch();
        // Rewrites the 75 even documents with the fields of round 1. The loops after it start at 1
        // and 3 and go in steps of 6, so they reach only odd documents and no document is touched
        // twice. Documents 5, 11 and so on are left out entirely and have to keep the rows of the
        // first batch.
        for (int i = 0; i < kDocs; i += 2) {
            second.set(indexed.document(QStringLiteral("d%1").arg(i)), photoFields(i, 1));
            second.set(scanned.document(QStringLiteral("d%1").arg(i)), photoFields(i, 1));
        }
        for (int i = 1; i < kDocs; i += 6) {
            second.remove(indexed.document(QStringLiteral("d%1").arg(i)));
            second.remove(scanned.document(QStringLiteral("d%1").arg(i)));
        }
        // Sets that leave a document as it was.
        for (int i = 3; i < kDocs; i += 6) {
            second.set(indexed.document(QStringLiteral("d%1").arg(i)), photoFields(i, 0));
            second.set(scanned.document(QStringLiteral("d%1").arg(i)), photoFields(i, 0));
        }
        sync(second.commit());
        expectIndexAgreesWithScan(indexed, scanned, "after the second batch");
    }

    // A large commit works its documents out side by side; the failure it
    // reports is still the one met first in order, updates before sizes, and
    // nothing of it stays.
    void largeBatchReportsItsFirstFailure_data()
    {
        QTest::addColumn<QList<int>>("oversized");
        QTest::addColumn<QList<int>>("missing");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("names");
        // The numbers are given out of order so that the position in the batch decides and not the
        // position in this list: of 20, 70 and 150, document m20 comes first.
        QTest::newRow("updates of missing documents") << QList<int>{} << QList<int>{70, 20, 150}
                                                      << qint64(FirestoreCode::NotFound) << QStringLiteral("bulk/m20");
        // The oversized set is write 10 and the missing document is write 120, yet the missing one
        // is reported, because updates are resolved before sizes are checked.
        QTest::newRow("an update after an oversized set") << QList<int>{10} << QList<int>{120}
                                                          << qint64(FirestoreCode::NotFound) << QStringLiteral("bulk/m120");
        QTest::newRow("oversized sets") << QList<int>{90, 40, 160} << QList<int>{}
                                        << qint64(FirestoreCode::InvalidArgument) << QStringLiteral("bulk/d40");
    }

    void largeBatchReportsItsFirstFailure()
    {
        QFETCH(QList<int>, oversized);
        QFETCH(QList<int>, missing);
        QFETCH(qint64, code);
        QFETCH(QString, names);
        WriteBatch batch = m_db->batch();
        // Write i is an update of a missing document, an oversized set or a plain set, depending
        // on the two lists. An oversized one holds two texts of 600,000 bytes each, which only
        // together go over 1 MiB.
        for (int i = 0; i < 200; ++i) {
            if (missing.contains(i))
                batch.update(document(QStringLiteral("bulk/m%1").arg(i)), {{"i", i}});
            else if (oversized.contains(i))
                batch.set(document(QStringLiteral("bulk/d%1").arg(i)), {{"blob", QString(600'000, QLatin1Char('x'))}, {"more", QString(600'000, QLatin1Char('y'))}});
            else
                batch.set(document(QStringLiteral("bulk/d%1").arg(i)), {{"i", i}});
        }
        try {
            sync(batch.commit());
            QFAIL("the commit went through");
        } catch (const PlatformError &e) {
            QCOMPARE(e.code(), code);
            // The message has to name the document, as the code alone would not show which of
            // several bad writes was reported. With indexes below 200, no other path in the batch
            // contains the expected one.
            QVERIFY2(e.localizedDescription().contains(names), qPrintable(e.localizedDescription()));
        }
        QVERIFY(sync(m_db->get(collection("bulk"))).documents.isEmpty());
    }

    // A folder whose index rows an earlier layout wrote: they are rebuilt
    // from the documents when it opens.
    void indexesOfAnEarlierLayoutAreRebuilt_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        // Puts back a table with one column per part of the key, holding a single row for a
        // document that does not exist. The version number 0 marks the file as having this layout,
        // which is what should cause the rebuild.
        QTest::newRow("rows in separate columns")
            << QByteArray("DROP TABLE query_index;"
                          "CREATE TABLE query_index(ix INTEGER NOT NULL, parent TEXT NOT NULL, fkey BLOB NOT NULL, okey BLOB NOT NULL,"
                          " id TEXT NOT NULL, rid INTEGER NOT NULL, PRIMARY KEY(ix, parent, fkey, okey, id)) WITHOUT ROWID;"
                          "INSERT INTO query_index VALUES(3, 'groups/old/photos', x'', x'10', 'gone', 999);"
                          "PRAGMA user_version = 0;");
        // Its keys are of no use now: none of its rows may stay, such as this
        // one for d0 under a number key.
        QTest::newRow("numbers keyed by their double value")
            << QByteArray("DELETE FROM query_index;"
                          "INSERT INTO query_index VALUES(x'0000000000000003' || CAST('groups/old/photos' AS BLOB) || x'0001'"
                          " || x'12bff0000000000000' || CAST('d0' AS BLOB), 1);"
                          "PRAGMA user_version = 1;");
    }

    void indexesOfAnEarlierLayoutAreRebuilt()
    {
        QFETCH(QByteArray, earlier);
        const CollectionReference indexed = collection("groups/old/photos");
        const CollectionReference scanned = collection("groups/old/others");
        writeTwins(indexed, scanned, 60);
        // Both paths are fetched while the client still exists, since the next line destroys it.
        // The file has to be closed before its tables are replaced from outside.
        const QString folder = m_db->backendFolder(), path = m_db->databasePath();
        m_db.reset();

        QVERIFY(execRaw(path, earlier.constData()));

        m_db = std::make_unique<DocumentDb>(folder);
        expectIndexAgreesWithScan(indexed, scanned, "after reopening");
        // It is rebuilt once: a second opening keeps the rows as they are.
        m_db.reset();
        m_db = std::make_unique<DocumentDb>(folder);
        // Moves d0 to other keys after the second opening. The comparison then fails if its former
        // rows were left behind or the new ones were not added.
        sync(m_db->set(indexed.document("d0"), photoFields(0, 1)));
        sync(m_db->set(scanned.document("d0"), photoFields(0, 1)));
        expectIndexAgreesWithScan(indexed, scanned, "after the second opening");
        QCOMPARE(integrityCheck(path), QStringLiteral("ok"));
    }

    // A document's version tells its writes apart: reads of one write agree
    // on it, and every later write that changes it, also after a deletion,
    // gives one that no write of that document had.
    void versionsTellWritesApart()
    {
        const CollectionReference indexed = collection("groups/g/photos");
        const CollectionReference scanned = collection("groups/g/others");
        // Runs once through the index and once through the scan, since the two read documents in
        // different ways and both have to return the version.
        for (const CollectionReference &photos : {indexed, scanned}) {
            const auto ref = photos.document("a");
            // A query reads what a get reads.
            bool listedAgrees = true;
            // Reads the document directly and through a query and notes whether the versions
            // agree. The result goes into a flag, because QVERIFY contains a plain return and
            // cannot be used in a lambda that returns a value. After a deletion the list has no
            // such document and the flag stays as it is.
            const auto read = [&] {
                const DocumentSnapshot got = sync(m_db->get(ref));
                const QuerySnapshot listed = sync(m_db->get(photos.orderBy("createdAt", Direction::Descending)));
                for (const DocumentSnapshot &doc : listed.documents)
                    listedAgrees = listedAgrees && (doc.id != ref.id() || doc.version == got.version);
                return got;
            };
            // Version 0 means that there is no document, so a written one must have another
            // number.
            QCOMPARE(sync(m_db->get(ref)).version, 0);
            QSet<qint64> seen;
            // Requires a version that is neither 0 nor already seen for this document, and then
            // remembers it for the later calls.
            const auto expectNew = [&](const DocumentSnapshot &doc, const char *what) {
                QVERIFY2(doc.version != 0 && !seen.contains(doc.version), what);
                seen.insert(doc.version);
            };

            WriteBatch batch = m_db->batch();
            batch.set(ref, {{"createdAt", ts(1)}});
            batch.set(photos.document("b"), {{"createdAt", ts(2)}});
            sync(batch.commit());
            const DocumentSnapshot first = read();
            expectNew(first, "written");
            QCOMPARE(read().version, first.version);
            QVERIFY(first.isSameAs(read()));
            // A document from the same commit is still a different one, so the comparison has to
            // tell them apart.
            QVERIFY(!first.isSameAs(sync(m_db->get(photos.document("b")))));

            // Writing the same fields again may keep the version or not:
            // only the fields must agree.
            sync(m_db->set(ref, {{"createdAt", ts(1)}}));
            const DocumentSnapshot again = read();
            QCOMPARE(again, first);
            // Whether this is the old version or a new one, it is now used up and may not come
            // back after the next change.
            seen.insert(again.version);
            sync(m_db->update(ref, {{"caption", "hi"}}));
            expectNew(read(), "updated");
            sync(m_db->remove(ref));
            QCOMPARE(read().version, 0);
            // The fields are the same as in the first write and the document was gone in between.
            // The version still has to be new, so it can neither be worked out from the content
            // nor start again with each creation.
            sync(m_db->set(ref, {{"createdAt", ts(1)}}));
            expectNew(read(), "written after its deletion");
            QVERIFY(listedAgrees);
        }
    }

    // A folder from before versions: its documents get versions of their
    // own, apart from those later writes give, and its indexes stay.
    void documentsOfAnEarlierLayoutGetVersions()
    {
        const CollectionReference indexed = collection("groups/old/photos");
        const CollectionReference scanned = collection("groups/old/others");
        writeTwins(indexed, scanned, 20);
        const QString folder = m_db->backendFolder(), path = m_db->databasePath();
        m_db.reset();

        // Takes the file back to the layout without versions: the column goes and the layout
        // number is set to match, so the next opening has to add both again.
        QVERIFY(execRaw(path, "ALTER TABLE documents DROP COLUMN version; PRAGMA user_version = 2;"));

        m_db = std::make_unique<DocumentDb>(folder);
        const QuerySnapshot before = sync(m_db->get(indexed.orderBy("createdAt", Direction::Descending)));
        QCOMPARE(before.documents.size(), 20);
        QSet<qint64> versions;
        for (const DocumentSnapshot &doc : before.documents) {
            QVERIFY(doc.version != 0);
            versions.insert(doc.version);
        }
        // Twenty documents with twenty different versions: a shared default value for the new
        // column would fail here.
        QCOMPARE(versions.size(), 20);

        const auto ref = indexed.document("d0");
        sync(m_db->set(ref, photoFields(0, 1)));
        sync(m_db->set(scanned.document("d0"), photoFields(0, 1)));
        const qint64 written = sync(m_db->get(ref)).version;
        // The first write after the change must not be given a version that an existing document
        // has already received.
        QVERIFY(written != 0 && !versions.contains(written));
        expectIndexAgreesWithScan(indexed, scanned, "after reopening");
    }

    // Documents written before the indexes existed are in them once a later
    // opening of the folder adds them.
    void indexAddedLaterCoversEarlierDocuments()
    {
        const QString folder = m_db->backendFolder();
        DocumentDb::Options bare;
        // An empty list opens the store without indexes. The client made further down uses the
        // default options, which bring the indexes back and have to fill them from the 120
        // documents already there.
        bare.store.indexes = {};
        m_db = std::make_unique<DocumentDb>(folder, bare);
        const CollectionReference indexed = collection("groups/old/photos");
        const CollectionReference scanned = collection("groups/old/others");
        writeTwins(indexed, scanned, 120);
        m_db.reset();
        m_db = std::make_unique<DocumentDb>(folder);
        expectIndexAgreesWithScan(indexed, scanned, "after the indexes were added");
    }

    // The index rows after a batch are exactly the ones the stored layout
    // gives the documents then: no row left behind by an update or a delete,
    // none missing, every byte as a file written earlier holds it. And the
    // indexed collection answers as its scanned twin.
    void indexRowsAfterBatches_data()
    {
        QTest::addColumn<QList<Write>>("writes"); // on "photos"; the same go to its twin

        // The lambdas only shorten the rows; each takes a bare id and places it in this
        // collection. The documents a, b and c are written by the test itself before the row is
        // applied.
        const CollectionReference c = collection("groups/rows/photos");
        const auto set = [&](const char *id, ValueMap data) { return Write{Write::Kind::Set, c.document(id), std::move(data)}; };
        const auto update = [&](const char *id, ValueMap data) { return Write{Write::Kind::Update, c.document(id), std::move(data)}; };
        const auto remove = [&](const char *id) { return Write{Write::Kind::Delete, c.document(id), {}}; };
        QTest::newRow("creates") << QList<Write>{
            set("n1", {{"createdAt", ts(7)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u0", "u2"}}}),
            set("n2", {{"createdAt", ts(7)}, {"uploadedBy", "u2"}})};
        QTest::newRow("order field moves") << QList<Write>{update("a", {{"createdAt", ts(99)}})};
        // Without createdAt the document leaves all three indexes, although its uploader and
        // favourites are still there, because each index is ordered by that field.
        QTest::newRow("order field goes") << QList<Write>{set("a", {{"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u1"}}})};
        QTest::newRow("uploader changes") << QList<Write>{update("b", {{"uploadedBy", "u0"}})};
        // "u2" is listed twice, but both entries give the same key and so one row. An empty list
        // leaves no favourite row, while the rows by time and by uploader remain.
        QTest::newRow("favourites gain, repeat and empty")
            << QList<Write>{update("a", {{"favoritedBy", ValueList{"u2", "u2", "u0"}}}), update("c", {{"favoritedBy", ValueList{}}})};
        QTest::newRow("favourites stop being an array") << QList<Write>{update("b", {{"favoritedBy", "u1"}})};
        // The last id was never written. Deleting it succeeds and must not disturb the index.
        QTest::newRow("deletes") << QList<Write>{remove("a"), remove("c"), remove("missing")};
        QTest::newRow("sets that change nothing")
            << QList<Write>{set("a", {{"createdAt", ts(1)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u1"}}})};
        // The explicit length of 3 keeps the NUL inside the text, where reading up to the
        // terminator would stop after "u". In a key the NUL has to be escaped, or it could be
        // taken for the end mark.
        QTest::newRow("non-ASCII, NUL and long texts") << QList<Write>{
            update("a", {{"uploadedBy", "zoë"}, {"favoritedBy", ValueList{"日本", QString(QStringLiteral("u\0x").data(), 3)}}}),
            update("b", {{"uploadedBy", QString(QStringLiteral("u\0x").data(), 3)}}),
            update("c", {{"uploadedBy", QString(100, QLatin1Char('x'))}, {"favoritedBy", ValueList{QString(70, QChar(0xE9))}}})};
        // Only the state after the last write counts, so the rows of the first "a" have to go and
        // those of the second have to be there, although both writes are in one commit.
        QTest::newRow("delete and create again in one batch")
            << QList<Write>{remove("a"), set("a", {{"createdAt", ts(3)}, {"uploadedBy", "u2"}, {"favoritedBy", ValueList{"u2"}}})};
        QTest::newRow("update after a set, then a delete")
            << QList<Write>{set("d", {{"createdAt", ts(4)}}), update("d", {{"uploadedBy", "u1"}}), update("b", {{"createdAt", ts(9)}}),
                            remove("b")};
    }

    void indexRowsAfterBatches()
    {
        QFETCH(QList<Write>, writes);
        const CollectionReference indexed = collection("groups/rows/photos");
        const CollectionReference scanned = collection("groups/rows/others");
        // Takes the write by value and changes only its target, keeping the id, so the scanned
        // collection goes through the same history.
        const auto twin = [&](Write w) {
            w.ref = scanned.document(w.ref.id());
            return w;
        };
        // Enough documents that a commit works them out in runs, as large batches do.
        const auto filler = [](int i, int round) {
            return ValueMap{{"createdAt", ts(i % 5 + round)}, {"uploadedBy", QStringLiteral("u%1").arg((i + round) % 3)},
                            {"favoritedBy", ValueList{QStringLiteral("u%1").arg(i % 2), QStringLiteral("u2")}}};
        };
        QList<Write> first{{Write::Kind::Set, indexed.document("a"), {{"createdAt", ts(1)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u1"}}}},
                           {Write::Kind::Set, indexed.document("b"), {{"createdAt", ts(2)}, {"uploadedBy", "u2"}, {"favoritedBy", ValueList{"u1", "u2"}}}},
                           {Write::Kind::Set, indexed.document("c"), {{"createdAt", ts(2)}, {"uploadedBy", "u1"}, {"favoritedBy", ValueList{"u0"}}}}};
        for (int i = 0; i < 40; ++i)
            first.append({Write::Kind::Set, indexed.document(QStringLiteral("f%1").arg(i)), filler(i, 0)});
        QList<Write> second = writes;
        // Half of the filler documents change in the same commit as the writes of the row. Rows
        // removed, added and left alone are therefore mixed together there.
        for (int i = 0; i < 40; i += 2)
            second.append({Write::Kind::Set, indexed.document(QStringLiteral("f%1").arg(i)), filler(i, 1)});
        for (const QList<Write> &batch : {first, second}) {
            QList<Write> both = batch;
            // Each batch is committed together with its twin, so both collections are at the same
            // stage whenever they are compared.
            for (const Write &w : batch)
                both.append(twin(w));
            sync(m_db->commit(both));
        }

        // Compares the raw rows first. A leftover row could stay unnoticed in query results, for
        // example when its filter value is not asked for.
        QCOMPARE(indexRows(indexed.path()), expectedIndexRows(indexed));
        // Gathers the uploaders and favourites that the documents really contain, so the queries
        // below also cover the unusual texts a row brings in.
        QSet<QString> uploaders, favourites;
        for (const DocumentSnapshot &d : sync(m_db->get(Query(indexed))).documents) {
            if (const auto it = d.fields.constFind("uploadedBy"); it != d.fields.cend())
                uploaders.insert(it->toString());
            // Only an array contributes elements. Where the field has become plain text, it has no
            // favourite rows either.
            if (const auto it = d.fields.constFind("favoritedBy"); it != d.fields.cend() && it->type() == Value::Type::Array) {
                for (const Value &e : it->listRef())
                    favourites.insert(e.toString());
            }
        }
        QList<std::pair<Query, Query>> pairs{{indexed.orderBy("createdAt", Direction::Descending), scanned.orderBy("createdAt", Direction::Descending)},
                                             {indexed.orderBy("createdAt"), scanned.orderBy("createdAt")}};
        for (const QString &u : uploaders)
            pairs.append({indexed.whereEqualTo("uploadedBy", u).orderBy("createdAt"), scanned.whereEqualTo("uploadedBy", u).orderBy("createdAt")});
        for (const QString &u : favourites)
            pairs.append({indexed.whereArrayContains("favoritedBy", u).orderBy("createdAt", Direction::Descending),
                          scanned.whereArrayContains("favoritedBy", u).orderBy("createdAt", Direction::Descending)});
        for (const auto &[a, b] : pairs)
            QCOMPARE(ids(sync(m_db->get(a))), ids(sync(m_db->get(b))));
    }

    // A collection's rows in the photo indexes as the file holds them: key, document id.
    QSet<std::pair<QByteArray, QString>> indexRows(const QString &collectionPath)
    {
        sqlite3 *raw = nullptr;
        if (sqlite3_open(m_db->databasePath().toUtf8().constData(), &raw) != SQLITE_OK)
            return {};
        sqlite3_stmt *s = nullptr;
        // The join finds the rows of a collection through their documents. It therefore cannot
        // show a row whose document is gone, which is why a second statement counts those.
        sqlite3_prepare_v2(raw, "SELECT q.k, d.id FROM query_index q JOIN documents d ON d.rid = q.rid WHERE d.parent = ?", -1, &s, nullptr);
        const QByteArray parent = collectionPath.toUtf8();
        sqlite3_bind_text(s, 1, parent.constData(), int(parent.size()), SQLITE_TRANSIENT);
        QSet<std::pair<QByteArray, QString>> rows;
        // The length comes from sqlite3_column_bytes() because keys contain zero bytes, at which a
        // C string would end.
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.insert({QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0)),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)))});
        sqlite3_finalize(s);
        // No row may point at a document that is gone.
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM query_index WHERE rid NOT IN (SELECT rid FROM documents)", -1, &s, nullptr);
        sqlite3_step(s);
        // The marker stands for no real key, so one stray row makes the set differ from the
        // expected one.
        if (sqlite3_column_int(s, 0) != 0)
            rows.insert({QByteArray("orphans"), QString()});
        sqlite3_finalize(s);
        sqlite3_close(raw);
        return rows;
    }

    // The same rows worked out here from the documents, by the layout: the
    // index number (8 bytes, big-endian), the collection path, the filter
    // key, the order key, the id; texts escape 00 as 00 FF and end in 00 01.
    QSet<std::pair<QByteArray, QString>> expectedIndexRows(const CollectionReference &c)
    {
        // With this escape a zero byte in the text cannot look like the end mark. The text "u\0x"
        // becomes 75 00 FF 78 00 01.
        const auto escaped = [](const QString &text) {
            return text.toUtf8().replace(QByteArray(1, '\0'), QByteArray("\0\xFF", 2)) + QByteArray("\0\1", 2);
        };
        // The key of a text is written out here independently of the codec. Other types, such as
        // the timestamps used for ordering, take their key from codec::valueKey().
        const auto key = [&](const Value &v) {
            return v.type() == Value::Type::String ? QByteArray(1, '\x14') + escaped(v.toString()) : codec::valueKey(v);
        };
        const auto ixOf = [](qint64 n) {
            // Big-endian puts the highest byte first, so comparing keys byte by byte sorts the
            // index numbers by value.
            QByteArray out(8, '\0');
            qToBigEndian(quint64(n), out.data());
            return out;
        };
        // The photo indexes' numbers, by filter field.
        QHash<QString, qint64> ix;
        sqlite3 *raw = nullptr;
        sqlite3_open(m_db->databasePath().toUtf8().constData(), &raw);
        // The numbers are read from the file because the store assigns them. The index that has no
        // filter is listed under an empty field name.
        sqlite3_exec(raw, "SELECT filter_field, ix FROM index_defs WHERE collection_id = 'photos'", [](void *out, int, char **values, char **) {
            static_cast<QHash<QString, qint64> *>(out)->insert(QString::fromUtf8(values[0]), QByteArray(values[1]).toLongLong());
            return 0;
        }, &ix, nullptr);
        sqlite3_close(raw);
        // Without exactly three definitions the layout below does not apply. The empty set then
        // differs from the stored rows and the calling test fails.
        if (ix.size() != 3)
            return {};
        const qint64 byTime = ix.value(""), byUploader = ix.value("uploadedBy"), byFavourite = ix.value("favoritedBy");
        QSet<std::pair<QByteArray, QString>> rows;
        for (const DocumentSnapshot &d : sync(m_db->get(Query(c))).documents) {
            const auto order = d.fields.constFind("createdAt");
            if (order == d.fields.cend())
                continue;
            // The order key and the id end each of the three keys. Rows with the same filter value
            // are therefore sorted by time and, where times are equal, by id.
            const QByteArray tail = key(*order) + d.id.toUtf8();
            const QByteArray parent = escaped(c.path());
            // The index by time has no filter, so nothing stands between the path and the order
            // key.
            rows.insert({ixOf(byTime) + parent + tail, d.id});
            if (const auto u = d.fields.constFind("uploadedBy"); u != d.fields.cend())
                rows.insert({ixOf(byUploader) + parent + key(*u) + tail, d.id});
            if (const auto f = d.fields.constFind("favoritedBy"); f != d.fields.cend() && f->type() == Value::Type::Array) {
                // Adds one row per element. Equal elements give equal keys, which the set keeps
                // once.
                for (const Value &e : f->listRef())
                    rows.insert({ixOf(byFavourite) + parent + key(e) + tail, d.id});
            }
        }
        return rows;
    }

    void indexFollowsUpdatesAndDeletes()
    {
        const CollectionReference photos = collection("groups/g/photos");
        const Query favourites = photos.whereArrayContains("favoritedBy", "me").orderBy("createdAt", Direction::Descending);
        sync(m_db->set(photos.document("a"), {{"createdAt", ts(1)}, {"favoritedBy", ValueList{}}}));
        sync(m_db->set(photos.document("b"), {{"createdAt", ts(2)}, {"favoritedBy", ValueList{}}}));
        sync(m_db->update(photos.document("a"), {{"favoritedBy", Value::arrayUnion({"me"})}}));
        QCOMPARE(ids(sync(m_db->get(favourites))), QStringList{"a"});
        // Moves "a" from time 1 to time 5. The next answer has to list it once and before "b",
        // which has time 2; an old row left in the index would list it a second time at the end.
        sync(m_db->update(photos.document("a"), {{"createdAt", ts(5)}}));
        sync(m_db->update(photos.document("b"), {{"favoritedBy", Value::arrayUnion({"me"})}}));
        QCOMPARE(ids(sync(m_db->get(favourites))), (QStringList{"a", "b"}));
        // One document leaves the result by losing the element and the other by being deleted, so
        // the last query covers both ways of removing a row.
        sync(m_db->update(photos.document("a"), {{"favoritedBy", Value::arrayRemove({"me"})}}));
        sync(m_db->remove(photos.document("b")));
        QCOMPARE(ids(sync(m_db->get(favourites))), QStringList{});
    }

    void documentListener()
    {
        const auto ref = document("users/u1");
        Recorder<DocumentSnapshot> rec;
        auto reg = m_db->addSnapshotListener(ref, false, rec.callback(), this);
        QTRY_COMPARE(rec.values.size(), qsizetype(1));
        QVERIFY(!rec.values[0].exists); // the first snapshot comes for a missing document too

        sync(m_db->set(ref, {{"name", "Maya"}}));
        QTRY_COMPARE(rec.values.size(), qsizetype(2));
        QCOMPARE(rec.values[1].fields["name"], Value("Maya"));

        // Neither an unrelated write nor a write of the same content is a change.
        sync(m_db->set(document("users/u2"), {{"name", "Other"}}));
        sync(m_db->set(ref, {{"name", "Maya"}}));
        sync(m_db->set(ref, {{"name", "Maya"}}, true));
        // Without this the count of 2 would prove little, since an unwanted snapshot might still
        // be on its way.
        settle(*m_db);
        QCOMPARE(rec.values.size(), qsizetype(2));

        sync(m_db->remove(ref));
        QTRY_COMPARE(rec.values.size(), qsizetype(3));
        QVERIFY(!rec.values[2].exists);

        // The write after this one does change the document, so only the removal can keep the
        // listener from hearing of it.
        reg.remove();
        sync(m_db->set(ref, {{"name", "Back"}}));
        settle(*m_db);
        QCOMPARE(rec.values.size(), qsizetype(3));
        QVERIFY(rec.errors.isEmpty());
    }

    void queryListener()
    {
        const CollectionReference members = collection("groups/g/members");
        Recorder<QuerySnapshot> rec;
        auto reg = m_db->addSnapshotListener(members.orderBy("joinedAt"), false, rec.callback());
        QTRY_COMPARE(rec.values.size(), qsizetype(1));
        QVERIFY(rec.values[0].isEmpty());

        sync(m_db->set(members.document("b"), {{"joinedAt", ts(2)}}));
        sync(m_db->set(members.document("a"), {{"joinedAt", ts(1)}}));
        // Looks at the latest snapshot and not at a number of them, because the two writes may
        // arrive one by one or together.
        QTRY_COMPARE(ids(rec.values.last()), (QStringList{"a", "b"}));
        const auto count = rec.values.size();

        // Other collections, and a sub-collection under a member, change nothing here.
        sync(m_db->set(document("groups/h/members/x"), {{"joinedAt", ts(3)}}));
        // This path begins with the path of the listened collection but belongs to another one
        // below it, so matching by prefix alone would report a change.
        sync(m_db->set(document("groups/g/members/a/sub/x"), {{"joinedAt", ts(3)}}));
        settle(*m_db);
        QCOMPARE(rec.values.size(), count);
        reg.remove();
    }

    void removeInsideCallbackStopsAtOnce()
    {
        const auto ref = document("things/r");
        int calls = 0;
        // Declared before the listener is added so that the callback can refer to it. The first
        // delivery comes through the event loop, and by then the assignment has been made.
        ListenerRegistration reg;
        reg = m_db->addSnapshotListener(ref, false, [&](const SnapshotResult<DocumentSnapshot> &) {
            ++calls;
            reg.remove();
        });
        QTRY_COMPARE(calls, 1);
        // Several commits queued quickly; none may reach the removed listener.
        for (int i = 0; i < 5; ++i)
            sync(m_db->set(ref, {{"i", i}}));
        settle(*m_db);
        QCOMPARE(calls, 1);
    }

    void removeFromAnotherThreadIsFinal()
    {
        const auto ref = document("things/t");
        Recorder<DocumentSnapshot> rec;
        auto reg = m_db->addSnapshotListener(ref, false, rec.callback());
        QTRY_COMPARE(rec.values.size(), qsizetype(1));
        // Commit without running this thread's loop, so the snapshots they
        // cause wait in its queue while another thread removes the listener.
        std::vector<QCoro::Task<void>> commits;
        for (int i = 0; i < 3; ++i)
            commits.push_back(m_db->set(ref, {{"i", i}}));
        QThread *remover = QThread::create([&] {
            // This runs the event loop of the remover thread only. The snapshots meant for the
            // main thread stay in its queue, and that is the situation the test is after.
            settle(*m_db); // the client has posted every snapshot of the commits above
            reg.remove();
        });
        remover->start();
        // Blocks without handling events, so nothing is delivered between the posting of the
        // snapshots and the removal.
        remover->wait();
        delete remover;
        for (auto &commit : commits)
            sync(std::move(commit));
        // Now the waiting deliveries are processed. They were posted before the removal and still
        // must not reach the callback.
        settle(*m_db);
        QCOMPARE(rec.values.size(), qsizetype(1));
    }

    void errorEndsListener()
    {
        // A listener on a query that cannot run gets one error and nothing after.
        Recorder<QuerySnapshot> rec;
        auto reg = m_db->addSnapshotListener(collection("a").limit(-1), false, rec.callback());
        QTRY_COMPARE(rec.errors.size(), qsizetype(1));
        QCOMPARE(rec.errors[0].domain(), ErrorDomain::Firestore);
        QCOMPARE(rec.errors[0].code(), qint64(FirestoreCode::InvalidArgument));
        // This document lies in the collection that was listened to, so a listener still active
        // after its error would be called again.
        sync(m_db->set(document("a/x"), {{"v", 1}}));
        settle(*m_db);
        QCOMPARE(rec.calls(), 1);
    }

    void listenerOnAnotherThreadsContext()
    {
        QThread worker;
        worker.start();
        QObject context;
        // Deliveries follow the thread of the context object, so after this move the callback runs
        // on the worker and not on the thread that added the listener.
        context.moveToThread(&worker);
        // Written on the worker and read here, so it has to be atomic.
        std::atomic<QThread *> deliveredOn{nullptr};
        auto reg = m_db->addSnapshotListener(document("things/ctx"), false,
                                             [&](const SnapshotResult<DocumentSnapshot> &) { deliveredOn = QThread::currentThread(); },
                                             &context);
        QTRY_VERIFY(deliveredOn.load() != nullptr);
        QCOMPARE(deliveredOn.load(), &worker);
        // The listener is removed while the worker is still running. The callback writes to a
        // local variable, so it must not be called after this function has returned.
        reg.remove();
        worker.quit();
        worker.wait();
    }

    void twoClientsOnOneFolderSeeEachOther()
    {
        DocumentDb other(m_db->backendFolder());
        Recorder<DocumentSnapshot> rec;
        auto reg = m_db->addSnapshotListener(document("groups/g"), false, rec.callback());
        QTRY_COMPARE(rec.values.size(), qsizetype(1));
        sync(other.set(document("groups/g"), {{"name", "Trip"}}));
        // The commit is made through the other client, so this one has to learn of the change
        // through the shared file. Two seconds are allowed for that.
        QTRY_COMPARE_WITH_TIMEOUT(rec.values.size(), qsizetype(2), 2000);
        QCOMPARE(rec.values[1].fields["name"], Value("Trip"));
        reg.remove();
    }

    void corruptFileIsInternal()
    {
        const QString folder = m_dir.path() + "/corrupt";
        QDir().mkpath(folder);
        QFile f(folder + "/documents.sqlite3");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two pages' worth of the same letter, without the header that a SQLite file begins with.
        f.write(QByteArray(8192, 'z'));
        f.close();
        DocumentDb db(folder);
        QCOMPARE(errorCode(db.get(document("a/b"))), qint64(FirestoreCode::Internal));
        Recorder<DocumentSnapshot> rec;
        // The listener has to report the same failure as the read, through its callback.
        auto reg = db.addSnapshotListener(document("a/b"), false, rec.callback());
        QTRY_COMPARE(rec.errors.size(), qsizetype(1));
        QCOMPARE(rec.errors[0].code(), qint64(FirestoreCode::Internal));
    }

    // The file is opened ahead of the first call: that call still hears why
    // the open failed, and a later one opens it afresh once it can.
    void failedOpenReachesFirstCallThenRetries_data()
    {
        QTest::addColumn<bool>("listenFirst");
        QTest::newRow("read first") << false;
        QTest::newRow("listener first") << true;
    }

    void failedOpenReachesFirstCallThenRetries()
    {
        QFETCH(bool, listenFirst);
        // A file where the folder should be, so the folder cannot be made.
        QTemporaryDir parent;
        const QString folder = parent.filePath("blocked");
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DocumentDb db(folder);
        if (listenFirst) {
            Recorder<DocumentSnapshot> rec;
            auto reg = db.addSnapshotListener(document("a/b"), false, rec.callback());
            // Whichever call comes first has to hear of the failed open, although the attempt was
            // made before that call.
            QTRY_COMPARE(rec.errors.size(), qsizetype(1));
            QCOMPARE(rec.errors[0].code(), qint64(FirestoreCode::Unavailable));
        } else {
            QCOMPARE(errorCode(db.get(document("a/b"))), qint64(FirestoreCode::Unavailable));
        }
        // With the file out of the way the folder can be made. The same object is used again, so
        // the failure must not have been kept for good.
        QVERIFY(QFile::remove(folder));
        sync(db.set(document("a/b"), {{"v", 1}}));
        QCOMPARE(sync(db.get(document("a/b"))).fields["v"], Value(1));
    }

    void corruptDocumentIsInternal()
    {
        sync(m_db->set(document("a/b"), {{"v", 1}}));
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_db->databasePath().toUtf8().constData(), &raw), SQLITE_OK);
        // No condition is needed, since this folder holds a single document. The byte A1 promises
        // one pair that never comes.
        QCOMPARE(sqlite3_exec(raw, "UPDATE documents SET data = x'A1'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        QCOMPARE(errorCode(m_db->get(document("a/b"))), qint64(FirestoreCode::Internal));
        // One damaged document fails the read of the whole collection; it is not left out
        // silently.
        QCOMPARE(errorCode(m_db->get(collection("a"))), qint64(FirestoreCode::Internal));
    }

    void lockedFileIsUnavailable()
    {
        DocumentDb::Options options;
        // Shortens the wait for the lock so that the two refused writes below do not hold up the
        // run.
        options.store.busyTimeoutMs = 200;
        const QString folder = m_dir.path() + "/locked";
        DocumentDb db(folder, options);
        sync(db.set(document("a/b"), {{"v", 1}}));
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open((folder + "/documents.sqlite3").toUtf8().constData(), &raw), SQLITE_OK);
        // Takes the write lock at once without changing anything, as a second writer in the middle
        // of its work would.
        QCOMPARE(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(errorCode(db.set(document("a/b"), {{"v", 2}})), qint64(FirestoreCode::Unavailable));
        // Shows that the client waited for the lock before giving up. The bound lies a little
        // below the configured 200 ms to allow for timer inaccuracy.
        QVERIFY(timer.elapsed() >= 150);
        // Even a body that does nothing needs the write lock, because the lock is taken for the
        // transaction as a whole.
        QCOMPARE(errorCode(db.runTransaction([](Transaction &) {})), qint64(FirestoreCode::Unavailable));
        // Reads still work under WAL while another writer holds the lock.
        QCOMPARE(sync(db.get(document("a/b"))).fields["v"], Value(1));
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        sync(db.set(document("a/b"), {{"v", 3}}));
        QCOMPARE(sync(db.get(document("a/b"))).fields["v"], Value(3));
    }

    void valueOrderAndConversions()
    {
        // Kinds are ordered before values: null comes before booleans and these before numbers,
        // while text comes after both numbers and timestamps.
        QVERIFY(Value::compare(Value(), Value(false)) < 0);
        QVERIFY(Value::compare(Value(true), Value(0)) < 0);
        QVERIFY(Value::compare(Value(1), Value(1.5)) < 0);
        QVERIFY(Value::compare(Value(2), Value(1.5)) > 0);
        QVERIFY(Value::compare(Value(1), Value(1.0)) == 0);
        // Comparing for order treats 1 and 1.0 as the same value, but equality keeps the types
        // apart. The round-trip tests depend on this to notice an integer that has turned into a
        // double.
        QVERIFY(Value(1) != Value(1.0));
        // This double lies beyond the range of qint64, so it also covers a number that could not
        // be converted to an integer for comparison.
        QVERIFY(Value::compare(Value(9.9e18), Value("a")) < 0);
        QVERIFY(Value::compare(ts(5), Value("")) < 0);
        QVERIFY(Value::compare(Value("B"), Value("a")) < 0);
        // One millisecond before zero is second -1 plus 999,000,000 nanoseconds. The nanoseconds
        // count upwards, so they stay positive for times before 1970 as well.
        QCOMPARE(Timestamp::fromMillis(-1), (Timestamp{-1, 999000000}));
        QCOMPARE(Timestamp::fromMillis(1250).toMillis(), qint64(1250));
        QCOMPARE(Timestamp::fromSecondsDouble(1720974605.5), (Timestamp{1720974605, 500000000}));
        QVERIFY(!Timestamp::fromSecondsDouble(qQNaN()).isValid());
        QVERIFY(!Timestamp::fromSecondsDouble(qInf()).isValid());
        // Conversion cuts off the fraction, limits a number that is too large to the highest
        // qint64, and gives 0 for text.
        QCOMPARE(Value(7.9).toInteger(), qint64(7));
        QCOMPARE(Value(1e300).toInteger(), std::numeric_limits<qint64>::max());
        QCOMPARE(Value("x").toInteger(), qint64(0));
    }

    void closedDatabaseFailsListenersCleanly()
    {
        auto db = std::make_unique<DocumentDb>(m_dir.path() + "/closing");
        Recorder<DocumentSnapshot> rec;
        auto reg = db->addSnapshotListener(document("a/b"), false, rec.callback());
        QTRY_COMPARE(rec.values.size(), qsizetype(1));
        // Destroys the database while the listener is still registered. This must not be reported
        // to the callback as an error, and the handle has to accept a later remove().
        db.reset();
        reg.remove(); // the handle outlives its database safely
        QVERIFY(brelic::testing::settled());
        QVERIFY(rec.errors.isEmpty());
    }

    void sqliteFailuresMapToStatusCodes_data()
    {
        QTest::addColumn<int>("rc");
        QTest::addColumn<qint64>("code");
        QTest::newRow("busy") << SQLITE_BUSY << qint64(FirestoreCode::Unavailable);
        // An extended result code: its low byte is the plain SQLITE_BUSY, and the rest gives the
        // detail. It has to map like the plain code, as the write variant of the I/O error has to
        // map to its own group.
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << qint64(FirestoreCode::Unavailable);
        QTest::newRow("locked") << SQLITE_LOCKED << qint64(FirestoreCode::Unavailable);
        QTest::newRow("io error on write") << SQLITE_IOERR_WRITE << qint64(FirestoreCode::Unavailable);
        QTest::newRow("disk full") << SQLITE_FULL << qint64(FirestoreCode::ResourceExhausted);
        QTest::newRow("corrupt") << SQLITE_CORRUPT << qint64(FirestoreCode::Internal);
        QTest::newRow("not a database") << SQLITE_NOTADB << qint64(FirestoreCode::Internal);
    }

    void sqliteFailuresMapToStatusCodes()
    {
        QFETCH(int, rc);
        QFETCH(qint64, code);
        QCOMPARE(statusForSqliteResult(rc), code);
    }

    // Cross-process: every test below runs one or two peer processes on the
    // same backend folder as this process.

    void incrementsFromTwoProcessesAddUp()
    {
        const auto counter = document("counters/shared");
        sync(m_db->set(counter, {{"value", 0}}));
        // Both peers are started before either is waited for, so their increments can overlap. A
        // lost update would leave less than 1000 + 1000.
        auto a = startPeer({"increment", m_db->backendFolder(), "1000"});
        auto b = startPeer({"increment", m_db->backendFolder(), "1000"});
        QVERIFY(finishedOk(*a));
        QVERIFY(finishedOk(*b));
        QCOMPARE(sync(m_db->get(counter)).fields["value"], Value(2000));
    }

    void transactionsFromTwoProcessesNeverInterleave()
    {
        // Each body reads, pauses, then writes the value plus one: two bodies
        // running at once would lose an update.
        const auto counter = document("counters/shared");
        sync(m_db->set(counter, {{"value", 0}}));
        auto a = startPeer({"txincrement", m_db->backendFolder(), "200"});
        auto b = startPeer({"txincrement", m_db->backendFolder(), "200"});
        // This process joins in with transactions of its own.
        for (int i = 0; i < 50; ++i) {
            // The same read, pause and write as in the peers, from a third process. The total is
            // 200 + 200 + 50 = 450 only if no two bodies ever read the same value.
            sync(m_db->runTransaction([&](Transaction &tx) {
                const qint64 v = tx.get(counter).fields.value("value").toInteger();
                QThread::usleep(200);
                tx.update(counter, {{"value", v + 1}});
            }));
        }
        QVERIFY(finishedOk(*a));
        QVERIFY(finishedOk(*b));
        QCOMPARE(sync(m_db->get(counter)).fields["value"], Value(450));
    }

    void commitReachesListenerInOtherProcess()
    {
        // Their commit, our listener.
        Recorder<DocumentSnapshot> rec;
        auto reg = m_db->addSnapshotListener(document("groups/g"), false, rec.callback());
        QTRY_COMPARE(rec.values.size(), qsizetype(1));
        auto writer = startPeer({"set", m_db->backendFolder(), "groups/g", "from peer"});
        QVERIFY(finishedOk(*writer));
        QTRY_COMPARE_WITH_TIMEOUT(rec.values.size(), qsizetype(2), 5000);
        QCOMPARE(rec.values[1].fields["value"], Value("from peer"));
        reg.remove();

        // Our commit, their listener.
        auto listener = startPeer({"await", m_db->backendFolder(), "groups/h", "from test"});
        // The peer prints this once its first snapshot has arrived. Writing earlier could let that
        // first snapshot already hold the expected text, and the peer would then end without
        // having been told of a change.
        QVERIFY(waitForLine(*listener, "ready"));
        sync(m_db->set(document("groups/h"), {{"value", "from test"}}));
        QVERIFY(finishedOk(*listener, 10000));
    }

    void killedMidBatchLeavesAllOrNothing()
    {
        const QString folder = m_db->backendFolder();
        m_db.reset();
        auto peer = startPeer({"batches", folder});
        // By this line batches 0 and 1 have been committed completely, which the check on the
        // counts relies on.
        QVERIFY(waitForLine(*peer, "committed 1"));
        // Somewhere inside the next batch or the one after.
        QTest::qWait(QRandomGenerator::global()->bounded(5, 60));
        // The process is killed outright and has no chance to roll back or close the file. The
        // exit status below confirms that it was still running and had not ended by itself.
        peer->kill();
        QVERIFY(peer->waitForFinished(10000));
        QCOMPARE(peer->exitStatus(), QProcess::CrashExit);

        QCOMPARE(integrityCheck(folder + "/documents.sqlite3"), QStringLiteral("ok"));
        DocumentDb db(folder);
        // Counts the documents per batch number. Batches after the second may be absent or
        // complete, but a count between 0 and 500 would be part of a commit.
        QMap<qint64, int> perBatch;
        for (const auto &doc : sync(db.get(collection("bulk"))).documents)
            ++perBatch[doc.fields.value("batch").toInteger()];
        QVERIFY(perBatch.value(0) == kMaxWritesPerCommit && perBatch.value(1) == kMaxWritesPerCommit);
        for (auto it = perBatch.cbegin(); it != perBatch.cend(); ++it)
            QVERIFY2(it.value() == kMaxWritesPerCommit, qPrintable(QStringLiteral("batch %1 has %2 documents").arg(it.key()).arg(it.value())));
        // The folder stays writable after the crash.
        sync(db.set(document("bulk/after"), {{"batch", -1}}));
        QVERIFY(sync(db.get(document("bulk/after"))).exists);
    }

private:
    // Counts up from 1 and is not random, in spite of its name. Folders are therefore distinct
    // within a run and numbered the same way in the next.
    static int qrand_()
    {
        static int n = 0;
        return ++n;
    }
};

// Provides an application object and event loop without a GUI. Listener deliveries and QProcess
// depend on that loop.
QTEST_GUILESS_MAIN(TestDocumentDb)
#include "tst_documentdb.moc"
