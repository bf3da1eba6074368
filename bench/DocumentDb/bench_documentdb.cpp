// Times the document database: the photo-list queries on a 10,000-photo
// roll beside raw SQLite stepping the same rows, large batches beside raw SQLite inserts of the same rows, a large
// array union and removal, and the time from a commit to the listener's
// snapshot in one process and across two. Prints a table; not a pass/fail test.
//
//   bench_documentdb            run everything in a temporary backend folder
//   bench_documentdb --batches  only the batches beside raw SQLite (for a profiler)
//   bench_documentdb --queries  only the queries, each beside raw SQLite (for a profiler)
//   bench_documentdb --listen F (internal) the second process of the latency run

#include "../Support/CpuTime.h"
#include "Backend/DocumentDb/Codec.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Backend/DocumentDb/Store.h"
#include "Backend/DocumentDb/StoreDetail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <vector>

using namespace brelic;
using namespace brelic::docdb;

namespace {

// Each measurement drives the database's coroutines to their end through run(), gathers times in a
// vector and prints a median and 95th percentile with stats() and row(). The queries need the roll
// that fillRoll() writes first, since benchQueries() reads the same file through a second Store
// and a raw read-only connection. The batches use collections and a raw file of their own, so they
// can run without the roll. The two-process latency run starts this same executable again, and
// that peer answers over its standard output. A failed call or an unexpected row count ends the
// process instead of giving a figure.
constexpr int kPhotos = 10'000;
constexpr int kUploaders = 8;
// Rounds in each latency run. A round waits for its own snapshot before the next commit, so
// samples never overlap.
constexpr int kLatencyRounds = 200;
// fillRoll() writes here and benchQueries() reads here. The raw side derives its key range from
// the query's collection path, so it follows this value too.
const QString kRoll = QStringLiteral("groups/benchroll/photos");

// CLOCK_MONOTONIC is shared by every process on the machine, so a time taken
// in one process can be compared with one taken in another.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The seconds are widened before the multiplication so the product is computed in 64 bits: 5 s
    // and 20 ns give 5,000,000,020.
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Both figures are in the unit of the samples, and both stay zero when there were none.
struct Stats {
    double median = 0;
    double p95 = 0;
};

// Takes the samples by value because sorting reorders them; the caller's vector keeps its order.
Stats stats(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // This must come before the lookup below, where size() - 1 would wrap around on an empty
    // vector.
    if (samples.empty())
        return {};
    // Picks an existing sample by rank, without interpolating. With 6 samples the median is index
    // 3, and 0.95 * 6 = 5.7 gives index 5, the largest, so p95 is simply the maximum in short
    // runs. The clamp keeps a quantile of 1 inside the vector.
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
    return {at(0.5), at(0.95)};
}

void row(const char *what, const Stats &s, const char *unit = "ms")
{
    std::printf("%-58s median %8.3f %s   p95 %8.3f %s\n", what, s.median, unit, s.p95, unit);
    // Flushed so each row shows as soon as it is measured, even when the output goes to a pipe.
    std::fflush(stdout);
}

// Runs a task to its end in a nested loop; an error ends the benchmark.
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error)
{
    try {
        // The result is built in the caller's optional, so T needs no default constructor. If the
        // task throws, the optional stays empty and only the error is set.
        out->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}
// A separate form for tasks without a result, since std::optional<void> cannot exist.
QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
[[noreturn]] void die(std::exception_ptr error)
{
    // Rethrowing is how the message inside an exception_ptr is reached.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    std::exit(1);
}
template <typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr error;
    // waitFor() spins a nested event loop, so listeners and other queued events may run before
    // this returns. It comes back only when capture() has finished, which keeps the two pointers
    // to locals valid.
    QCoro::waitFor(capture(std::move(task), &out, &error));
    // Checked before the optional is read, because a task that threw has left it empty.
    if (error)
        die(error);
    return std::move(*out);
}
void run(QCoro::Task<void> task)
{
    std::exception_ptr error;
    QCoro::waitFor(captureVoid(std::move(task), &error));
    if (error)
        die(error);
}

// A photo record shaped like the ones the upload batch writes.
ValueMap photo(const QString &id, int i, QRandomGenerator &rng)
{
    ValueList favoritedBy;
    for (int u = 0; u < kUploaders; ++u) {
        // Each of the 8 members favours about one photo in ten, so roughly 1,000 of the 10,000
        // match a single member. That is far above the 60 rows benchQueries() insists on.
        if (rng.bounded(10) == 0)
            favoritedBy.append(QStringLiteral("uid-%1").arg(u));
    }
    // Spread evenly over 8 uploaders, this gives each about 1,250 photos, again enough to fill a
    // page of 60.
    const QString uploader = QStringLiteral("uid-%1").arg(rng.bounded(kUploaders));
    // One minute per photo plus less than a second of jitter, so times rise strictly with i and
    // ordering by createdAt has no ties. Photo 2 falls between 1,700,000,120,000 and
    // 1,700,000,120,999.
    const qint64 created = 1'700'000'000'000LL + qint64(i) * 60'000 + rng.bounded(1000);
    // Every record has the same keys: a photo without a caption, three in four, stores a default
    // Value instead of leaving the key out.
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("groupId"), QStringLiteral("benchroll")},
        {QStringLiteral("uploadedBy"), uploader},
        {QStringLiteral("uploaderName"), QStringLiteral("Member ") + uploader},
        {QStringLiteral("uploaderPhotoUrl"), QStringLiteral("http://127.0.0.1:8080/avatars/") + uploader + QStringLiteral(".jpg")},
        {QStringLiteral("imageUrl"), QStringLiteral("http://127.0.0.1:8080/groups/benchroll/full/") + id + QStringLiteral(".jpg?token=abcdef0123456789")},
        {QStringLiteral("thumbnailUrl"), QStringLiteral("http://127.0.0.1:8080/groups/benchroll/thumbs/") + id + QStringLiteral(".jpg?token=abcdef0123456789")},
        {QStringLiteral("storagePath"), QStringLiteral("groups/benchroll/full/") + id + QStringLiteral(".jpg")},
        {QStringLiteral("thumbnailStoragePath"), QStringLiteral("groups/benchroll/thumbs/") + id + QStringLiteral(".jpg")},
        {QStringLiteral("caption"), i % 4 == 0 ? Value(QStringLiteral("Sunset at the pier")) : Value()},
        {QStringLiteral("width"), 2560},
        {QStringLiteral("height"), 1920},
        {QStringLiteral("sizeBytes"), 812'345},
        {QStringLiteral("createdAt"), Value(Timestamp::fromMillis(created))},
        {QStringLiteral("capturedAt"), Value(Timestamp::fromMillis(created - 3'600'000))},
        {QStringLiteral("reactionCounts"), ValueMap{{QStringLiteral("heart"), i % 3}}},
        {QStringLiteral("favoritedBy"), favoritedBy},
    };
}

void fillRoll(DocumentDb &db)
{
    // A fixed seed gives the same sequence of random field values on every run, so runs can be
    // compared.
    QRandomGenerator rng(42);
    const CollectionReference photos = collection(kRoll);
    // 10,000 photos make 23 batches: 22 full ones cover 9,900 and the last holds 100, cut short by
    // the std::min below.
    for (int start = 0; start < kPhotos; start += 450) {
        WriteBatch batch = db.batch();
        for (int i = start; i < std::min(kPhotos, start + 450); ++i) {
            // The reference has its id before anything is written, which lets the record repeat
            // that id in its own fields and URLs.
            const DocumentReference ref = photos.document();
            batch.set(ref, photo(ref.id(), i, rng));
        }
        // Waits for this commit before the next batch is built, so the time main() prints covers
        // the commits one after another.
        run(batch.commit());
    }
}

// The raw side of a query: the same statement the store runs over its own
// file, on a connection of its own, stepping the rows without decoding them.
class RawQuery {
public:
    // The database file must already exist, because a read-only open does not create one. The
    // statement is prepared once and reused by every run().
    explicit RawQuery(const QString &folder)
    {
        const QByteArray path = QDir(folder).filePath(Store::databaseFileName()).toUtf8();
        // The key range is half open: the upper bound itself is excluded, which fits the end key
        // that prepare() computes. The prepare is attempted only if the open succeeded.
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(m_db,
                                  "SELECT d.id, d.data FROM query_index q JOIN documents d ON d.rid = q.rid"
                                  " WHERE q.k >= ? AND q.k < ? ORDER BY q.k DESC LIMIT ?",
                                  -1, &m_select, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw SQLite: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
    }
    ~RawQuery()
    {
        // The statement goes first, since sqlite3_close() refuses to close a connection that still
        // has one.
        sqlite3_finalize(m_select);
        sqlite3_close(m_db);
    }
    // A copy would finalize the same statement and close the same connection twice.
    RawQuery(const RawQuery &) = delete;
    RawQuery &operator=(const RawQuery &) = delete;

    // The key range a query's index rows fill, looked up as the store does.
    void prepare(const Query &query)
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT ix FROM index_defs WHERE collection_id = ? AND order_field = ? AND filter_field = ?",
                           -1, &s, nullptr);
        // The query must have an order, because its field is part of the lookup. The arrays are
        // named locals so their bytes outlive the bind calls.
        const QByteArray collectionId = query.collectionId().toUtf8(), order = query.order()->field.toUtf8(),
                         filter = query.filter() ? query.filter()->field.toUtf8() : QByteArray("");
        sqlite3_bind_text(s, 1, collectionId.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, order.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, filter.constData(), -1, SQLITE_TRANSIENT);
        // benchQueries() calls prepare() before it first runs the query, so the index definition
        // has to be in the file by then. Without it there is no range to compare, and the
        // benchmark stops.
        if (sqlite3_step(s) != SQLITE_ROW) {
            std::fprintf(stderr, "raw SQLite: no index for the query\n");
            std::exit(1);
        }
        // Index rows are keyed by index id, then parent collection, so this prefix selects one
        // collection within one index. A filter appends its value's key and narrows the range to
        // rows holding that value.
        m_from = storedetail::indexKeyPrefix(sqlite3_column_int64(s, 0), storedetail::parentKeyOf(query.collectionPath().toUtf8()));
        sqlite3_finalize(s);
        if (query.filter())
            m_from += codec::valueKey(query.filter()->value);
        m_to = storedetail::rangeEnd(m_from);
        // SQLite reads a negative LIMIT as no limit, so -1 stands for a query without one.
        m_limit = query.limitCount().value_or(-1);
    }

    // The rows' count; each row's id and bytes are read, not copied.
    int run()
    {
        // The statement was stepped in the previous round, and SQLite rejects new bindings until
        // it is reset.
        sqlite3_reset(m_select);
        // SQLITE_STATIC makes SQLite read straight from m_from and m_to, so neither may change
        // while rows are being stepped. prepare() replaces them only between runs.
        sqlite3_bind_blob(m_select, 1, m_from.constData(), int(m_from.size()), SQLITE_STATIC);
        sqlite3_bind_blob(m_select, 2, m_to.constData(), int(m_to.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_select, 3, m_limit);
        int rows = 0;
        size_t bytes = 0;
        // Any result other than a row ends the loop, errors included, so the caller compares the
        // count with what it expects.
        while (sqlite3_step(m_select) == SQLITE_ROW) {
            ++rows;
            bytes += size_t(sqlite3_column_bytes(m_select, 0)) + size_t(sqlite3_column_bytes(m_select, 1));
            // Touches the first byte of both columns so their contents are really fetched. This
            // relies on neither the id nor the data being empty.
            bytes += size_t(reinterpret_cast<const uchar *>(sqlite3_column_text(m_select, 0))[0])
                + size_t(static_cast<const uchar *>(sqlite3_column_blob(m_select, 1))[0]);
        }
        // Writing to a volatile member keeps the compiler from dropping the reads above as unused.
        m_sink = m_sink + bytes;
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    QByteArray m_from, m_to;
    qint64 m_limit = -1;
    volatile size_t m_sink = 0;
};

void benchQueries(DocumentDb &db, const QString &folder)
{
    const CollectionReference photos = collection(kRoll);
    const struct {
        const char *name;
        Query query;
    } queries[] = {
        {"newest 60 of 10,000", photos.orderBy(QStringLiteral("createdAt"), Direction::Descending).limit(60)},
        {"newest 60 favourites of one member",
         photos.whereArrayContains(QStringLiteral("favoritedBy"), QStringLiteral("uid-3"))
             .orderBy(QStringLiteral("createdAt"), Direction::Descending).limit(60)},
        {"newest 60 of one uploader",
         photos.whereEqualTo(QStringLiteral("uploadedBy"), QStringLiteral("uid-5"))
             .orderBy(QStringLiteral("createdAt"), Direction::Descending).limit(60)},
    };
    // A second store on the folder that db already has open. It measures the query without the
    // client's task and event loop around it.
    Store store(folder, StoreOptions{});
    RawQuery raw(folder);
    for (const auto &q : queries) {
        raw.prepare(q.query);
        std::vector<double> client, direct, plain;
        // Of 220 rounds the first 20 are dropped, leaving 200 samples per side. The three sides
        // alternate within a round, so a change in machine load touches them alike.
        for (int i = 0; i < 220; ++i) {
            QElapsedTimer t;
            t.start();
            const QuerySnapshot snap = run(db.get(q.query));
            const double ms = double(t.nsecsElapsed()) / 1e6;
            // A short page would make the timings incomparable, so anything but a full 60 stops
            // the run.
            if (snap.documents.size() != 60) {
                std::fprintf(stderr, "%s: %lld documents\n", q.name, qlonglong(snap.documents.size()));
                std::exit(1);
            }
            if (i >= 20) // warm
                client.push_back(ms);
            // Restarted here so that the check above is not counted against the store.
            t.restart();
            store.runQuery(q.query);
            if (i >= 20)
                direct.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const int rows = raw.run();
            if (i >= 20)
                plain.push_back(double(t.nsecsElapsed()) / 1e6);
            if (rows != 60) {
                std::fprintf(stderr, "%s: raw SQLite gave %d rows\n", q.name, rows);
                std::exit(1);
            }
        }
        // The temporary strings live until the end of the full statement, so the pointer from
        // qPrintable() is valid while row() prints.
        row(qPrintable(QStringLiteral("query %1 (client get)").arg(QLatin1String(q.name))), stats(client));
        row(qPrintable(QStringLiteral("query %1 (store only)").arg(QLatin1String(q.name))), stats(direct));
        row(qPrintable(QStringLiteral("query %1 (raw SQLite)").arg(QLatin1String(q.name))), stats(plain));
    }
}

// A raw side that fails would time nothing: every call is checked.
void need(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "raw SQLite: %s failed\n", what);
        std::exit(1);
    }
}

using Docs = QList<std::pair<DocumentReference, ValueMap>>;

// The two sides of a batch, each a function of its own so a profiler shows
// them apart (under callgrind --separate-threads=yes, the database's own
// threads are the rest of this side).
[[gnu::noinline]] void commitOurs(DocumentDb &db, WriteBatch &batch, const CollectionReference &photos)
{
    run(batch.commit());
    // The database folds its log into the file just after a commit, on its
    // own thread, where SQLite does it inside COMMIT: a read queued behind it
    // makes that part of this side's time, not the raw side's.
    run(db.get(photos.document(QStringLiteral("none"))));
}

[[gnu::noinline]] void insertRaw(sqlite3 *raw, sqlite3_stmt *insert, const Docs &docs)
{
    // One transaction covers the whole batch; without it every insert would commit by itself.
    // IMMEDIATE takes the write lock now instead of at the first insert.
    need(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    for (const auto &[ref, data] : docs) {
        const QByteArray parent = ref.parentPath().toUtf8(), id = ref.id().toUtf8();
        // Encoding happens inside the timed function, so the raw side also pays for turning each
        // map into bytes.
        const QByteArray bytes = codec::encodeDocument(data);
        sqlite3_bind_text(insert, 1, parent.constData(), int(parent.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        // An INSERT that succeeds returns SQLITE_DONE. A repeated parent and id would break the
        // primary key and end the run here.
        need(sqlite3_step(insert) == SQLITE_DONE, "insert");
        // Makes the statement ready for the next row's bindings.
        sqlite3_reset(insert);
    }
    need(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
}

void benchBatches(DocumentDb &db, const QString &folder)
{
    // The raw side: the same encoded rows into a plain keyed table, one
    // transaction, same journal settings, in the same folder.
    QDir().mkpath(folder);
    sqlite3 *raw = nullptr;
    need(sqlite3_open((folder + QStringLiteral("/raw.sqlite3")).toUtf8().constData(), &raw) == SQLITE_OK, "open");
    // The table is created without IF NOT EXISTS, so the folder must not hold a raw.sqlite3 from
    // an earlier run. main() passes a path inside a new temporary folder.
    need(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE rows(parent TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL, PRIMARY KEY(parent, id))",
                      nullptr, nullptr, nullptr) == SQLITE_OK,
         "create");
    sqlite3_stmt *insert = nullptr;
    need(sqlite3_prepare_v2(raw, "INSERT INTO rows(parent, id, data) VALUES(?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK,
         "prepare");

    QRandomGenerator rng(7);
    for (const int size : {450, 500}) {
        std::vector<double> ours, plain, oursCpu, plainCpu;
        // 41 rounds less the warm-up leave 40 samples for each size.
        for (int round = 0; round < 41; ++round) {
            // The path carries both size and round, so every batch inserts new documents, and the
            // raw table, keyed by this path and the id, sees no duplicates.
            const CollectionReference photos = collection(QStringLiteral("groups/batch%1-%2/photos").arg(size).arg(round));
            // Documents and the filled batch are prepared before any clock starts, and both sides
            // write exactly these.
            Docs docs;
            for (int i = 0; i < size; ++i) {
                const DocumentReference ref = photos.document();
                docs.append({ref, photo(ref.id(), i, rng)});
            }
            WriteBatch batch = db.batch();
            for (const auto &[ref, data] : docs)
                batch.set(ref, data);
            QElapsedTimer t;
            double cpu = bench::processMillis();
            t.start();
            commitOurs(db, batch, photos);
            // Wall time is read before CPU time, so the cost of the CPU reading stays out of it.
            const double oursMs = double(t.nsecsElapsed()) / 1e6;
            const double oursCpuMs = bench::processMillis() - cpu;

            // Read afresh so that CPU spent between the two sides is charged to neither.
            cpu = bench::processMillis();
            t.restart();
            insertRaw(raw, insert, docs);
            const double plainMs = double(t.nsecsElapsed()) / 1e6;
            const double plainCpuMs = bench::processMillis() - cpu;
            if (round > 0) { // the first round warms caches
                ours.push_back(oursMs);
                plain.push_back(plainMs);
                oursCpu.push_back(oursCpuMs);
                plainCpu.push_back(plainCpuMs);
            }
        }
        const Stats o = stats(ours), p = stats(plain), oc = stats(oursCpu), pc = stats(plainCpu);
        row(qPrintable(QStringLiteral("batch of %1 sets (client commit)").arg(size)), o);
        row(qPrintable(QStringLiteral("raw SQLite insert of the same %1 rows").arg(size)), p);
        // Above 1 the database is slower than raw SQLite: medians of 6 ms and 4 ms print as 1.50x.
        std::printf("%-58s %.2fx\n", qPrintable(QStringLiteral("ratio, %1 rows (median)").arg(size)), o.median / p.median);
        // CPU time of the whole process, the database's thread included: what
        // the machine's other load does not move.
        row(qPrintable(QStringLiteral("batch of %1 sets, CPU").arg(size)), oc);
        row(qPrintable(QStringLiteral("raw SQLite insert of %1 rows, CPU").arg(size)), pc);
        std::printf("%-58s %.2fx\n", qPrintable(QStringLiteral("ratio, %1 rows (median CPU)").arg(size)), oc.median / pc.median);
    }
    sqlite3_finalize(insert);
    sqlite3_close(raw);
}

// An array union of 40,000 values (half of them new) into an array of
// 40,000, and the removal of the old half again.
void benchArrayUnion(DocumentDb &db)
{
    ValueList existing, adding;
    for (int i = 0; i < 40'000; ++i) {
        // The array starts as the even numbers 0 to 79,998 and the union offers 0 to 39,999. The
        // 20,000 even ones are already there and the 20,000 odd ones are new, so the array grows
        // to 60,000.
        existing.append(2 * i);
        adding.append(i);
    }
    std::vector<double> unions, removals;
    for (int round = 0; round < 6; ++round) {
        // A new document per round, so each union starts from 40,000 values and not from the
        // previous round's remainder.
        const DocumentReference ref = document(QStringLiteral("bench/union-%1").arg(round));
        run(db.set(ref, {{QStringLiteral("values"), existing}}));
        QElapsedTimer t;
        t.start();
        run(db.update(ref, {{QStringLiteral("values"), Value::arrayUnion(adding)}}));
        unions.push_back(double(t.nsecsElapsed()) / 1e6);
        // The removal works on the result of the union just timed. It takes out all 40,000
        // original values and leaves the 20,000 odd ones.
        t.restart();
        run(db.update(ref, {{QStringLiteral("values"), Value::arrayRemove(existing)}}));
        removals.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    row("array union of 40,000 values into 40,000", stats(unions));
    row("array removal of 40,000 values from 60,000", stats(removals));
}

// Commits `{"i": i, "t0": now}` and waits for the snapshot that shows it.
void benchLatencyInProcess(DocumentDb &db)
{
    const DocumentReference ref = document(QStringLiteral("bench/latency-local"));
    std::vector<double> samples;
    // Matches no round, so a snapshot that arrives before the first commit adds no sample.
    qint64 want = -1;
    QEventLoop loop;
    auto reg = db.addSnapshotListener(ref, false, [&](const SnapshotResult<DocumentSnapshot> &r) {
        if (!std::holds_alternative<DocumentSnapshot>(r))
            return;
        const auto &snap = std::get<DocumentSnapshot>(r);
        if (snap.fields.value(QStringLiteral("i")).toInteger() != want || !snap.exists)
            return;
        // The start time travels inside the document, so the sample runs from just before the
        // set() call to this callback.
        samples.push_back(double(monotonicNs() - snap.fields.value(QStringLiteral("t0")).toInteger()) / 1e6);
        loop.quit();
    });
    for (int i = 0; i < kLatencyRounds; ++i) {
        // Set before the commit, because the snapshot can arrive while run() is still spinning its
        // loop.
        want = i;
        run(db.set(ref, {{QStringLiteral("i"), i}, {QStringLiteral("t0"), monotonicNs()}}));
        // Waits only if the snapshot is still to come. In round 3, a size of 3 means it is missing
        // and 4 means it came during run(). In the second case quit() has already been spent on a
        // loop that was not running, and exec() would wait for nothing.
        if (qsizetype(samples.size()) <= i)
            loop.exec();
    }
    // Removed before the locals that the callback captures by reference go out of scope.
    reg.remove();
    row("commit to snapshot, one process", stats(samples));
}

void benchLatencyAcrossProcesses(DocumentDb &db, const QString &folder)
{
    QProcess peer;
    // Only the peer's errors go straight to this terminal; its standard output stays piped for
    // readLine().
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listen"), folder});
    // The peer prints its first line on its first snapshot, so once output arrives its listener is
    // known to be in place and the first commit cannot be missed.
    if (!peer.waitForStarted(10'000) || !peer.waitForReadyRead(30'000)) {
        std::fprintf(stderr, "the listening process did not start\n");
        std::exit(1);
    }
    peer.readLine(); // "ready"
    const DocumentReference ref = document(QStringLiteral("bench/latency-peer"));
    std::vector<double> samples;
    for (int i = 0; i < kLatencyRounds; ++i) {
        run(db.set(ref, {{QStringLiteral("i"), i}, {QStringLiteral("t0"), monotonicNs()}}));
        // A whole line may already be buffered, so that is tested before waiting for more. It is a
        // loop because one read may bring only part of a line.
        while (!peer.canReadLine()) {
            if (!peer.waitForReadyRead(30'000)) {
                std::fprintf(stderr, "the listening process stopped answering\n");
                std::exit(1);
            }
        }
        // A line such as "12 0.8731" splits into the round and the milliseconds. A line for
        // another round adds no sample.
        const QList<QByteArray> parts = peer.readLine().trimmed().split(' ');
        if (parts.size() == 2 && parts[0].toInt() == i)
            samples.push_back(parts[1].toDouble());
    }
    peer.closeWriteChannel();
    // The peer sits in its event loop and does not watch its input, so it has to be killed; the
    // wait below then collects it.
    peer.kill();
    peer.waitForFinished(10'000);
    row("commit to snapshot, across two processes", stats(samples));
}

// The second process: prints "i latency-ms" for every new snapshot.
int listen(const QString &folder)
{
    DocumentDb db(folder);
    const DocumentReference ref = document(QStringLiteral("bench/latency-peer"));
    bool ready = false;
    qint64 last = -1;
    auto reg = db.addSnapshotListener(ref, false, [&](const SnapshotResult<DocumentSnapshot> &r) {
        if (!std::holds_alternative<DocumentSnapshot>(r)) {
            // Ending the process closes the pipe, which makes the parent's wait fail instead of
            // running to its timeout.
            QCoreApplication::exit(1);
            return;
        }
        const auto &snap = std::get<DocumentSnapshot>(r);
        // Announced on the first snapshot even if the document does not exist yet, since the
        // parent writes it only after reading this line.
        if (!ready) {
            ready = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
        if (!snap.exists)
            return;
        const qint64 i = snap.fields.value(QStringLiteral("i")).toInteger();
        // A repeated snapshot of the same round prints nothing, so the parent gets one line per
        // value it commits.
        if (i == last)
            return;
        last = i;
        const double ms = double(monotonicNs() - snap.fields.value(QStringLiteral("t0")).toInteger()) / 1e6;
        std::printf("%lld %.4f\n", qlonglong(i), ms);
        // Output to a pipe is buffered in blocks; without the flush the parent would wait for a
        // line held back here.
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Taken before the temporary folder is made: the peer has to open its parent's folder, not one
    // of its own.
    if (args.size() == 3 && args[1] == QLatin1String("--listen"))
        return listen(args[2]);

    // Declared before the database so that it is destroyed after it, and the folder is deleted
    // only once the database is closed.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/backend");
    DocumentDb db(folder);
    // Runs before fillRoll(), so a profile of the batches does not contain the filling of the
    // roll.
    if (args.size() == 2 && args[1] == QLatin1String("--batches")) {
        benchBatches(db, folder);
        return 0;
    }
    std::printf("document database benchmark (%d photos)\n", kPhotos);
    QElapsedTimer fill;
    fill.start();
    fillRoll(db);
    std::printf("%-58s %8.1f ms\n", "filling the roll in batches of 450", double(fill.nsecsElapsed()) / 1e6);
    benchQueries(db, folder);
    if (args.size() == 2 && args[1] == QLatin1String("--queries"))
        return 0;
    benchBatches(db, folder);
    benchArrayUnion(db);
    benchLatencyInProcess(db);
    benchLatencyAcrossProcesses(db, folder);
    return 0;
}
