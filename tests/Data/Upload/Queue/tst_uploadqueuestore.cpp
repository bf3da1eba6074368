/*
 * Checks a persistent upload queue from outside: how rows are written to and read from a JSON
 * file, how each change alters the in-memory list, and what subscribers are told about it. Tests
 * build rows with small helpers, drive a store opened on a scratch folder, then compare its rows,
 * the raw file bytes and the lists a recorder collected. To learn what truly reached the disk, a
 * test opens a second store on the same folder and reads its rows. The folder is removed after
 * each test, so no queue file carries over to the next one.
 */
#include "Data/Upload/Queue/UploadQueueFile.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

using namespace brelic;

namespace {

UploadRow makeRow(const QString &id, qint64 createdAt, UploadState state = UploadState::queued,
                  const QString &owner = QStringLiteral("uid-a"))
{
    UploadRow r;
    r.id = id;
    r.groupId = QStringLiteral("g1");
    r.ownerUid = owner;
    r.localUri = QStringLiteral("file:///stage/%1.img").arg(id);
    r.capturedAt = 1'700'000'000'000;
    r.createdAt = createdAt;
    r.state = state;
    return r;
}

// Keeps the list order, so comparing the result checks the order of rows as well as which rows are
// there.
QStringList ids(const QList<UploadRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out.append(r.id);
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference check for existence separately.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QVERIFY returns from the function it stands in, so a failed open marks the test as failed but
// leaves only this helper; the caller carries on. The file is closed when f goes out of scope, so
// the bytes can be read back as soon as the call returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Records every list the store delivers, with the delivering thread.
struct Recorder {
    std::mutex mutex;
    std::vector<QList<UploadRow>> lists;
    std::vector<QThread *> threads;
    // Declared last and therefore destroyed first, while the lists and the mutex used by the
    // callback still exist.
    rx::Cancellable sub;

    // Subscribing delivers the current list at once, so a fresh recorder already counts 1 and each
    // later expected count includes that first delivery. The callback holds this, so a recorder
    // must not be copied or moved. The lock is needed because deliveries come on whichever thread
    // made the change.
    explicit Recorder(const UploadQueueStore &store)
    {
        sub = store.subject().subscribe([this](QList<UploadRow> rows) {
            std::lock_guard lock(mutex);
            lists.push_back(std::move(rows));
            threads.push_back(QThread::currentThread());
        });
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return lists.size();
    }
    // Needs at least one delivery, since back() on an empty vector is undefined; the delivery made
    // on subscribing provides it.
    QList<UploadRow> last()
    {
        std::lock_guard lock(mutex);
        return lists.back();
    }
};

// One row with all members present, in the order the encoder writes them and without any spaces,
// so it serves both as expected output and as input. The helpers that cut or swap members rely on
// remotePhotoId being last and on no value containing a comma followed by a quote.
const QByteArray kFullRow =
    R"({"id":"R1","groupId":"G","ownerUid":"U","localUri":"file:///s/a.img","caption":"hi","capturedAt":5,)"
    R"("createdAt":7,"state":"FAILED","progress":0.15,"attemptCount":2,"errorMessage":"No network",)"
    R"("remotePhotoId":"P9"})";

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and does so
// for each data row of readsFiles() too. A slot ending in _data fills the table for the slot of
// the same name.
class TestUploadQueueStore : public QObject {
    Q_OBJECT

private slots:
    // Only the path is set here; the folder itself is not made. Tests that place a file before
    // opening a store must therefore create it themselves.
    void init() { QVERIFY(m_dir.isValid()); m_sub = QDir(m_dir.path()).filePath(QStringLiteral("support")); }
    void cleanup() { QDir(m_sub).removeRecursively(); }

    void startsEmptyAndWritesNothingUntilTheFirstChange()
    {
        UploadQueueStore store(m_sub);
        // Opening a store creates the folder but no queue file, and a missing file does not count
        // as unreadable.
        QVERIFY(QDir(m_sub).exists());
        QVERIFY(store.rows().isEmpty());
        QVERIFY(!store.startedFromUnreadableFile());
        QVERIFY(!QFile::exists(store.filePath()));
        QCOMPARE(store.filePath(), QDir(m_sub).filePath(QStringLiteral("upload_queue.json")));

        QVERIFY(store.upsert(makeRow(QStringLiteral("A"), 1)));
        QVERIFY(QFile::exists(store.filePath()));
        // The replace leaves no temporary file behind.
        QCOMPARE(testing::filesUnder(m_sub), QStringList{QStringLiteral("upload_queue.json")});
    }

    void encodesMembersInOrderAndLeavesOutAbsentOptionals()
    {
        UploadRow full;
        full.id = QStringLiteral("R1");
        full.groupId = QStringLiteral("G");
        full.ownerUid = QStringLiteral("U");
        full.localUri = QStringLiteral("file:///s/a.img");
        full.caption = QStringLiteral("hi");
        full.capturedAt = 5;
        full.createdAt = 7;
        full.state = UploadState::failed;
        full.progress = 0.15f;
        full.attemptCount = 2;
        full.errorMessage = QStringLiteral("No network");
        full.remotePhotoId = QStringLiteral("P9");
        // Compared byte for byte, so member order and number format are fixed too. The float 0.15f
        // must come out as 0.15, not as its widened double value 0.15000000596.
        QCOMPARE(*uploadqueuefile::encode({full}), QByteArray("[" + kFullRow + "]"));

        UploadRow bare = makeRow(QStringLiteral("B"), 3);
        bare.localUri = QStringLiteral("file:///s/b.img");
        // Unset optionals are left out entirely instead of being written as null, while zero
        // progress and a zero attempt count are still written. Reading depends on that, because
        // those two members are required there.
        QCOMPARE(*uploadqueuefile::encode({bare}),
                 QByteArray(R"([{"id":"B","groupId":"g1","ownerUid":"uid-a","localUri":"file:///s/b.img",)"
                            R"("capturedAt":1700000000000,"createdAt":3,"state":"QUEUED","progress":0,)"
                            R"("attemptCount":0}])"));
        QCOMPARE(*uploadqueuefile::encode({}), QByteArray("[]"));
    }

    void everyFieldSurvivesARestart()
    {
        UploadRow a = makeRow(QStringLiteral("A"), 1, UploadState::uploading);
        // Covers text that JSON must escape (quote, backslash, tab, newline and the control
        // character U+0001) and characters outside ASCII, including an emoji made of several
        // joined code points.
        a.caption = QStringLiteral("Quote \" backslash \\ tab\t newline\n nul\u0001 emoji 👩‍👩‍👧 é");
        // The two ends of the 64-bit range. The maximum, 9223372036854775807, has no exact double,
        // so a reader that passed integers through double would change it.
        a.capturedAt = std::numeric_limits<qint64>::min();
        a.createdAt = std::numeric_limits<qint64>::max();
        a.progress = 0.1f + 0.2f;
        a.attemptCount = 4;
        a.errorMessage = QStringLiteral("This group has run out of storage");
        a.remotePhotoId = QStringLiteral("photo/1");
        // The second row leaves its optionals unset and has another owner, so absent values and
        // row order are checked across the restart as well.
        const UploadRow b = makeRow(QStringLiteral("B"), 2, UploadState::cancelled, QStringLiteral("uid-b"));
        {
            UploadQueueStore store(m_sub);
            store.upsert(a);
            store.upsert(b);
        }
        UploadQueueStore again(m_sub);
        QCOMPARE(again.rows(), (QList<UploadRow>{a, b}));
        QVERIFY(!again.startedFromUnreadableFile());
    }

    // Each row gives file contents and the number of rows expected from them. A count of -1 means
    // the whole file is refused, which is different from 0, a valid but empty queue.
    void readsFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rowCount"); // -1: unreadable

        // Cuts one member out of the full row and wraps the rest in an array. For caption it finds
        // the comma before "capturedAt" and removes the 15 characters of "caption":"hi", including
        // that comma. For remotePhotoId no later member exists, so it removes everything up to the
        // closing brace and then the comma left in front.
        auto without = [](const char *member) {
            QByteArray row = kFullRow;
            const QByteArray key = QByteArray("\"") + member + "\":";
            const int at = row.indexOf(key);
            const int next = row.indexOf(",\"", at + 1);
            if (next >= 0) {
                row.remove(at, next - at + 1);
            } else {
                row.remove(at, row.size() - 1 - at); // the last member, and the comma before it
                row.remove(at - 1, 1);
            }
            return "[" + row + "]";
        };
        // The text to replace must match kFullRow exactly. Without a match the row stays as it
        // was, and a case that expects 1 would pass without testing anything.
        auto replaced = [](const QByteArray &from, const QByteArray &to) {
            QByteArray row = kFullRow;
            return "[" + row.replace(from, to) + "]";
        };

        QTest::newRow("full row") << QByteArray("[" + kFullRow + "]") << 1;
        QTest::newRow("empty array") << QByteArray("[]") << 0;
        // Also shows that progress may be written as the whole number 1.
        QTest::newRow("unknown members, any order")
            << QByteArray(R"([{"extra":[1,2],"state":"QUEUED","progress":1,"attemptCount":0,"createdAt":1,)"
                          R"("capturedAt":1,"localUri":"u","ownerUid":"o","groupId":"g","id":"i"}])")
            << 1;
        // An explicit null reads the same as a member that is left out.
        QTest::newRow("null optionals") << replaced("\"hi\"", "null") << 1;
        // 7.0 is accepted for an integer member because it has no fractional part; the 2.5 further
        // down is refused.
        QTest::newRow("whole number as float") << replaced("\"createdAt\":7", "\"createdAt\":7.0") << 1;
        QTest::newRow("no caption") << without("caption") << 1;
        QTest::newRow("no remotePhotoId") << without("remotePhotoId") << 1;
        // State, progress, id and attemptCount are required: leaving one out refuses the file
        // instead of falling back to a default.
        QTest::newRow("no state") << without("state") << -1;
        QTest::newRow("no progress") << without("progress") << -1;
        QTest::newRow("no id") << without("id") << -1;
        QTest::newRow("no attemptCount") << without("attemptCount") << -1;
        QTest::newRow("lower-case state") << replaced("FAILED", "failed") << -1;
        QTest::newRow("unknown state") << replaced("FAILED", "PAUSED") << -1;
        QTest::newRow("number as text") << replaced("\"capturedAt\":5", "\"capturedAt\":\"5\"") << -1;
        QTest::newRow("fractional integer") << replaced("\"attemptCount\":2", "\"attemptCount\":2.5") << -1;
        QTest::newRow("caption of wrong type") << replaced("\"hi\"", "3") << -1;
        QTest::newRow("object at top") << QByteArray(kFullRow) << -1;
        QTest::newRow("truncated") << QByteArray("[" + kFullRow.left(40)) << -1;
        // A file with no bytes is unreadable, whereas a file that does not exist is a normal first
        // start.
        QTest::newRow("empty file") << QByteArray() << -1;
        // One bad row refuses the whole file, so the good row beside it is not loaded either.
        QTest::newRow("one good row, one bad")
            << QByteArray("[" + kFullRow + "," + QByteArray(kFullRow).replace("FAILED", "X") + "]") << -1;
    }

    void readsFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rowCount);
        // The store has not been opened yet, so the folder must be made before the file can be
        // written.
        QDir().mkpath(m_sub);
        const QString path = QDir(m_sub).filePath(QStringLiteral("upload_queue.json"));
        writeFile(path, bytes);

        UploadQueueStore store(m_sub);
        // The unreadable marker -1 becomes 0 here, because a refused file leaves the store empty.
        QCOMPARE(store.rows().size(), std::max(rowCount, 0));
        QCOMPARE(store.startedFromUnreadableFile(), rowCount < 0);
        QCOMPARE(readAll(path), bytes); // left untouched at start
        // Only inputs built from kFullRow contain FAILED, so the values below do not apply to the
        // row with unknown members. Among those inputs the caption may have been nulled or cut, so
        // its expected value is taken from the bytes.
        if (rowCount == 1 && bytes.contains("FAILED")) {
            const UploadRow r = store.rows().first();
            QCOMPARE(r.state, UploadState::failed);
            QCOMPARE(r.progress, 0.15f);
            QCOMPARE(r.attemptCount, 2);
            QCOMPARE(r.caption, bytes.contains("\"hi\"") ? std::optional<QString>(QStringLiteral("hi")) : std::nullopt);
        }
    }

    // Opening leaves the broken file alone; the first upsert moves its bytes to another name
    // before writing the new queue. The second upsert must not set anything aside again, hence
    // exactly two files.
    void unreadableFileIsKeptAsideAtTheFirstSave()
    {
        QDir().mkpath(m_sub);
        const QString path = QDir(m_sub).filePath(QStringLiteral("upload_queue.json"));
        const QByteArray broken = "[{\"id\":\"lost\"";
        writeFile(path, broken);

        UploadQueueStore store(m_sub);
        QVERIFY(store.startedFromUnreadableFile());
        QVERIFY(store.upsert(makeRow(QStringLiteral("A"), 1)));
        QVERIFY(store.upsert(makeRow(QStringLiteral("B"), 2)));

        const QStringList files = testing::filesUnder(m_sub);
        QCOMPARE(files.size(), 2);
        // Picks whichever of the two is not the queue file, so the listing order does not matter.
        // Only the start of the name is checked because the rest varies.
        const QString aside = files.first() == QStringLiteral("upload_queue.json") ? files.last() : files.first();
        QVERIFY2(aside.startsWith(QStringLiteral("upload_queue.unreadable-")), qPrintable(aside));
        QCOMPARE(readAll(QDir(m_sub).filePath(aside)), broken);
        QCOMPARE(ids(UploadQueueStore(m_sub).rows()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    // Saving an id that is already there drops the old row and appends the new one: A, B and then
    // A again gives B, A. The reopened store must show the same order, so the file keeps list
    // order and does not sort by createdAt.
    void upsertReplacesAndMovesToTheEnd()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("A"), 1));
        store.upsert(makeRow(QStringLiteral("B"), 2));
        UploadRow a2 = makeRow(QStringLiteral("A"), 9);
        a2.caption = QStringLiteral("new");
        store.upsert(a2);
        QCOMPARE(ids(store.rows()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        QCOMPARE(store.getById(QStringLiteral("A")), std::optional<UploadRow>(a2));
        QCOMPARE(store.getById(QStringLiteral("nope")), std::nullopt);
        QCOMPARE(ids(UploadQueueStore(m_sub).rows()), ids(store.rows()));
    }

    void settersChangeTheFirstRowWithTheId()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("A"), 1));
        store.upsert(makeRow(QStringLiteral("B"), 2));

        // The text is stored with any state, not just a failed one, and passing nullopt later
        // clears it.
        store.setState(QStringLiteral("A"), UploadState::uploading, QStringLiteral("old text"));
        store.setProgress(QStringLiteral("A"), 1.5f); // not clamped
        store.incrementAttempts(QStringLiteral("A"));
        store.incrementAttempts(QStringLiteral("A"));
        store.setRemotePhotoId(QStringLiteral("A"), QStringLiteral("P1"));
        UploadRow a = *store.getById(QStringLiteral("A"));
        QCOMPARE(a.state, UploadState::uploading);
        QCOMPARE(a.errorMessage, std::optional<QString>(QStringLiteral("old text")));
        QCOMPARE(a.progress, 1.5f);
        QCOMPARE(a.attemptCount, 2);
        QCOMPARE(a.remotePhotoId, std::optional<QString>(QStringLiteral("P1")));

        store.setState(QStringLiteral("A"), UploadState::queued, std::nullopt);
        QCOMPARE(store.getById(QStringLiteral("A"))->errorMessage, std::nullopt);
        // The neighbouring row must equal a freshly built one, which proves that none of the
        // setters touched it.
        QCOMPARE(*store.getById(QStringLiteral("B")), makeRow(QStringLiteral("B"), 2));

        store.remove(QStringLiteral("A"));
        QCOMPARE(ids(store.rows()), QStringList{QStringLiteral("B")});
        QCOMPARE(UploadQueueStore(m_sub).rows(), store.rows());
    }

    void changesOfAMissingIdStillSaveAndDeliver()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("A"), 1));
        // Removing the file makes the save visible: if it exists again after the next call, that
        // call wrote it.
        QFile::remove(store.filePath());
        Recorder rec(store);
        QCOMPARE(rec.count(), size_t(1));

        QVERIFY(store.setState(QStringLiteral("zzz"), UploadState::cancelled, std::nullopt));
        QVERIFY(QFile::exists(store.filePath()));
        QCOMPARE(rec.count(), size_t(2));
        QCOMPARE(ids(rec.last()), QStringList{QStringLiteral("A")});
        // Three more changes that match no row, each still delivering a list, take the count from
        // 2 to 5.
        store.setProgress(QStringLiteral("zzz"), 0.5f);
        store.incrementAttempts(QStringLiteral("zzz"));
        store.remove(QStringLiteral("zzz"));
        QCOMPARE(rec.count(), size_t(5));
        QCOMPARE(store.rows(), QList<UploadRow>{makeRow(QStringLiteral("A"), 1)});
    }

    // Queued and uploading rows are active, whoever owns them; failed, cancelled and completed
    // ones are passed over. Rows come by createdAt with ties in insertion order: early (50), tie1
    // (100), tie2 (100), late (300). Claiming does not mark the rows, so the second call starts
    // from early again.
    void claimBatchGivesTheOldestActiveRows()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("late"), 300));
        store.upsert(makeRow(QStringLiteral("failed"), 1, UploadState::failed));
        store.upsert(makeRow(QStringLiteral("tie1"), 100, UploadState::uploading, QStringLiteral("uid-b")));
        store.upsert(makeRow(QStringLiteral("cancelled"), 2, UploadState::cancelled));
        store.upsert(makeRow(QStringLiteral("tie2"), 100));
        store.upsert(makeRow(QStringLiteral("completed"), 3, UploadState::completed));
        store.upsert(makeRow(QStringLiteral("early"), 50));
        Recorder rec(store);

        QCOMPARE(ids(store.claimBatch(8)), (QStringList{QStringLiteral("early"), QStringLiteral("tie1"),
                                                        QStringLiteral("tie2"), QStringLiteral("late")}));
        QCOMPARE(ids(store.claimBatch(2)), (QStringList{QStringLiteral("early"), QStringLiteral("tie1")}));
        QVERIFY(store.claimBatch(0).isEmpty());
        QCOMPARE(store.countActive(), 4);
        QCOMPARE(rec.count(), size_t(1)); // queries publish nothing
        // Every row's staged file, whatever its state, stays known to the sweep.
        QCOMPARE(store.allLocalUris().size(), 7);
        QVERIFY(store.allLocalUris().contains(QStringLiteral("file:///stage/cancelled.img")));
    }

    void requeueAllFailedTouchesOnlyThatOwnersFailedRows()
    {
        UploadQueueStore store(m_sub);
        UploadRow mine = makeRow(QStringLiteral("mine"), 1, UploadState::failed);
        mine.progress = 0.15f;
        mine.attemptCount = 5;
        mine.errorMessage = QStringLiteral("Upload failed");
        // Differs from the first row only in id and owner, so the owner alone decides that it is
        // left as it was.
        UploadRow theirs = mine;
        theirs.id = QStringLiteral("theirs");
        theirs.ownerUid = QStringLiteral("uid-b");
        UploadRow uploading = makeRow(QStringLiteral("up"), 2, UploadState::uploading);
        uploading.attemptCount = 1;
        uploading.errorMessage = QStringLiteral("keep");
        store.upsert(mine);
        store.upsert(theirs);
        store.upsert(uploading);

        store.requeueAllFailed(QStringLiteral("uid-a"));
        const UploadRow m = *store.getById(QStringLiteral("mine"));
        QCOMPARE(m.state, UploadState::queued);
        // Requeueing a failed row resets its attempts and error text but keeps its progress.
        // Recovery after an interruption does the opposite: it resets progress and keeps the other
        // two.
        QCOMPARE(m.progress, 0.15f);
        QCOMPARE(m.attemptCount, 0);
        QCOMPARE(m.errorMessage, std::nullopt);
        QCOMPARE(*store.getById(QStringLiteral("theirs")), theirs);
        QCOMPARE(*store.getById(QStringLiteral("up")), uploading);
    }

    void recoverInterruptedRequeuesUploadingRows()
    {
        UploadQueueStore store(m_sub);
        UploadRow up = makeRow(QStringLiteral("up"), 1, UploadState::uploading);
        up.progress = 0.6f;
        up.attemptCount = 2;
        up.errorMessage = QStringLiteral("Upload interrupted");
        UploadRow failed = makeRow(QStringLiteral("f"), 2, UploadState::failed);
        failed.progress = 0.3f;
        store.upsert(up);
        store.upsert(failed);

        store.recoverInterrupted();
        // Built from the original row with just two fields changed, so the comparison also proves
        // that attempt count and error text are kept.
        UploadRow expected = up;
        expected.state = UploadState::queued;
        expected.progress = 0.0f;
        QCOMPARE(*store.getById(QStringLiteral("up")), expected);
        QCOMPARE(*store.getById(QStringLiteral("f")), failed);
        QCOMPARE(UploadQueueStore(m_sub).rows(), store.rows());
    }

    void subjectDeliversTheWholeListOnTheChangingThread()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("A"), 1));
        Recorder rec(store);
        QCOMPARE(rec.count(), size_t(1));
        QCOMPARE(ids(rec.last()), QStringList{QStringLiteral("A")});

        // Delivery happens inside setProgress(), on the thread that calls it. Once wait() has
        // succeeded the list has therefore arrived, and threads can be read without the lock.
        QThread *worker = QThread::create([&] { store.setProgress(QStringLiteral("A"), 0.5f); });
        worker->start();
        QVERIFY(worker->wait(10000));
        QCOMPARE(rec.count(), size_t(2));
        QCOMPARE(rec.threads.back(), worker);
        QCOMPARE(rec.last().first().progress, 0.5f);
        // Deleted only after the comparison above, so the recorded pointer still refers to a live
        // thread object.
        delete worker;

        // After cancelling, the removal still changes the store but is no longer delivered, so the
        // count stays at 2.
        rec.sub.cancel();
        store.remove(QStringLiteral("A"));
        QCOMPARE(rec.count(), size_t(2));
    }

    // Changes from many threads at once: no subscriber sees an older list
    // after a newer one, and the file ends with the final list.
    void concurrentChangesArriveInOrder()
    {
        UploadQueueStore store(m_sub);
        Recorder rec(store);
        constexpr int kThreads = 4;
        constexpr int kRows = 25;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop variable changes and ends
            // before the threads run. It is part of the id, so no two threads write the same row.
            threads.emplace_back(QThread::create([&store, t] {
                for (int i = 0; i < kRows; ++i) {
                    const QString id = QStringLiteral("t%1-%2").arg(t).arg(i);
                    store.upsert(makeRow(id, i));
                    store.setProgress(id, 0.5f);
                }
            }));
        }
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            QVERIFY(t->wait(30000));

        // The lists are read directly under the lock. Calling count() or last() here would lock
        // the same non-recursive mutex a second time.
        std::lock_guard lock(rec.mutex);
        // One delivery on subscribing plus two changes for each row: 1 + 2 * 4 * 25 = 201. A
        // merged or lost delivery would make it smaller.
        QCOMPARE(rec.lists.size(), size_t(1 + 2 * kThreads * kRows));
        // Nothing is removed in this test, so list size shows age: an upsert adds one row and a
        // progress change keeps the size. That is why equal sizes are allowed and a shrinking list
        // means wrong order.
        for (size_t i = 1; i < rec.lists.size(); ++i)
            QVERIFY2(rec.lists[i].size() >= rec.lists[i - 1].size(), "an older list arrived after a newer one");
        QCOMPARE(rec.lists.back(), store.rows());
        QCOMPARE(store.rows().size(), kThreads * kRows);
        // Progress is not written by itself, so the file holds every row
        // as it was last saved.
        QCOMPARE(ids(UploadQueueStore(m_sub).rows()), ids(store.rows()));
    }

    // Progress is published at once but waits in memory for the next saved
    // change; everything else reaches the file before the call returns.
    void progressWaitsForTheNextSavedChange()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("A"), 1));
        store.upsert(makeRow(QStringLiteral("B"), 2));
        Recorder rec(store);
        // Bytes of the file before the attempt, to show that starting one writes the file.
        const QByteArray saved = readAll(store.filePath());

        QVERIFY(store.startAttempt(QStringLiteral("A")));
        QCOMPARE(rec.count(), size_t(2)); // one change, not two
        QVERIFY(readAll(store.filePath()) != saved);
        // Taken after the start was saved; the three progress changes below must leave the file
        // equal to this.
        const QByteArray started = readAll(store.filePath());
        UploadRow a = *UploadQueueStore(m_sub).getById(QStringLiteral("A"));
        QCOMPARE(a.state, UploadState::uploading);

        for (float p : {0.1f, 0.4f, 0.9f})
            QVERIFY(store.setProgress(QStringLiteral("A"), p));
        // Two deliveries so far plus one for each of the three progress values.
        QCOMPARE(rec.count(), size_t(5));
        QCOMPARE(rec.last().first().progress, 0.9f);
        QCOMPARE(readAll(store.filePath()), started);

        // A saved change writes the rows as they stand in memory, so the pending 0.9 reaches the
        // file together with the failed state.
        store.setState(QStringLiteral("A"), UploadState::failed, QStringLiteral("Upload failed"));
        a = *UploadQueueStore(m_sub).getById(QStringLiteral("A"));
        QCOMPARE(a.progress, 0.9f);
        QCOMPARE(a.state, UploadState::failed);

        // A new attempt clears the text and the old progress in one change.
        store.setProgress(QStringLiteral("A"), 0.3f);
        QVERIFY(store.startAttempt(QStringLiteral("A")));
        a = *UploadQueueStore(m_sub).getById(QStringLiteral("A"));
        QCOMPARE(a.progress, 0.0f);
        QCOMPARE(a.errorMessage, std::nullopt);
        QCOMPARE(a.state, UploadState::uploading);
    }

    // A completed row never stays: completing removes it in the same saved
    // change, and rows completed by an older run are dropped on request.
    void completedRowsDoNotStay()
    {
        UploadQueueStore store(m_sub);
        store.upsert(makeRow(QStringLiteral("A"), 1, UploadState::uploading));
        store.upsert(makeRow(QStringLiteral("B"), 2));
        Recorder rec(store);
        QVERIFY(store.complete(QStringLiteral("A")));
        // One delivery beyond the first, so subscribers never see A in a completed state before it
        // goes.
        QCOMPARE(rec.count(), size_t(2));
        QCOMPARE(ids(rec.last()), QStringList{QStringLiteral("B")});
        QCOMPARE(ids(UploadQueueStore(m_sub).rows()), QStringList{QStringLiteral("B")});

        QVERIFY(store.removeCompleted().isEmpty());
        QCOMPARE(rec.count(), size_t(2)); // nothing dropped, nothing published

        // Writes over the file behind the open store, which still holds its own list and would
        // overwrite this on its next save. From here on the test therefore uses a newly opened
        // store.
        writeFile(store.filePath(), *uploadqueuefile::encode({makeRow(QStringLiteral("old1"), 1, UploadState::completed),
                                                              makeRow(QStringLiteral("Q"), 2),
                                                              makeRow(QStringLiteral("old2"), 3, UploadState::completed)}));
        UploadQueueStore reopened(m_sub);
        QCOMPARE(reopened.rows().size(), 3);
        // Returns the staged file URIs of the dropped rows, in row order, and not their ids.
        QCOMPARE(reopened.removeCompleted(),
                 (QStringList{QStringLiteral("file:///stage/old1.img"), QStringLiteral("file:///stage/old2.img")}));
        QCOMPARE(ids(UploadQueueStore(m_sub).rows()), QStringList{QStringLiteral("Q")});
    }

    void failedSaveKeepsTheChangeInMemoryAndTheFileAsItWas()
    {
        UploadQueueStore store(m_sub);
        QVERIFY(store.upsert(makeRow(QStringLiteral("A"), 1)));
        const QByteArray before = readAll(store.filePath());
        Recorder rec(store);

        // A progress that no JSON number can hold cannot be encoded.
        QVERIFY(!store.setProgress(QStringLiteral("A"), std::numeric_limits<float>::quiet_NaN()));
        // The change is kept and delivered even though the call reports failure: a false result
        // concerns the file, not memory.
        QVERIFY(std::isnan(store.getById(QStringLiteral("A"))->progress));
        QCOMPARE(rec.count(), size_t(2));
        QCOMPARE(readAll(store.filePath()), before);
        // Puts an encodable number back. The whole list is encoded on each save, so a NaN left in
        // this row would also make the last insert of this test fail.
        QVERIFY(store.setProgress(QStringLiteral("A"), 0.25f));

        // A folder that is gone cannot take the file.
        QVERIFY(QDir(m_sub).removeRecursively());
        QVERIFY(!store.upsert(makeRow(QStringLiteral("B"), 2)));
        // A plain upsert keeps the row in memory when the save fails, so B is listed here although
        // it is not on disk.
        QCOMPARE(ids(store.rows()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(rec.count(), size_t(4));

        // The careful insert changes nothing when the row cannot be kept.
        QVERIFY(!store.upsertSaved(makeRow(QStringLiteral("C"), 3)));
        // Neither the list nor the delivery count has moved, so subscribers are not shown a row
        // that was refused.
        QCOMPARE(ids(store.rows()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(rec.count(), size_t(4));

        // The folder is restored by hand because saving does not recreate it; only opening a store
        // was shown to do so.
        QDir().mkpath(m_sub);
        QVERIFY(store.upsertSaved(makeRow(QStringLiteral("C"), 3)));
        QCOMPARE(rec.count(), size_t(5));
        // B, which so far existed only in memory, is written along with C because a save covers
        // the whole list.
        QCOMPARE(ids(UploadQueueStore(m_sub).rows()),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    }

private:
    // One temporary folder serves all tests of the object and is removed with it; what separates
    // the tests is the subfolder that cleanup() deletes.
    QTemporaryDir m_dir;
    QString m_sub;
};

// Supplies a main() with a core application and no GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestUploadQueueStore)
#include "tst_uploadqueuestore.moc"
