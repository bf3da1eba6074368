/*
 * Runs a LocalUploadQueueRepository against an UploadQueueStore and an AuthClient that work in a
 * temporary folder, and checks both the lists it streams and what retryAllFailed and cancel write
 * back. The tests put rows straight into the store, then look at the outcome through streams
 * gathered by Lists, through the store's own getters, or through a second store opened on the same
 * folder. Lists may arrive late, so checks on them poll, while tasks are run to their end with
 * sync. New objects are built before each test and taken down in reverse order after it, so rows
 * and sign-ins do not carry over.
 */
#include "Data/Repository/UploadQueue/LocalUploadQueueRepository.h"
#include "Support/CheapHashing.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Backend/Auth/AuthClient.h"
#include "Support/TaskSync.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

using namespace brelic;
using brelic::testing::sync;

using brelic::testing::cheapHashing;

namespace {

UploadRow makeRow(const QString &id, const QString &owner, qint64 createdAt, UploadState state = UploadState::queued,
                  const QString &group = QStringLiteral("G1"))
{
    UploadRow r;
    r.id = id;
    r.groupId = group;
    r.ownerUid = owner;
    r.localUri = QStringLiteral("file:///stage/%1.img").arg(id);
    r.caption = QStringLiteral("caption %1").arg(id);
    // Kept 10 below createdAt so that the two times differ, and a mix-up of them fails the field
    // checks: b200 gets 190 and 200.
    r.capturedAt = createdAt - 10;
    r.createdAt = createdAt;
    r.state = state;
    r.remotePhotoId = QStringLiteral("P-%1").arg(id);
    return r;
}

// Keeps each list a stream delivers in order of arrival, so a test can check the number of
// deliveries as well as the latest content. The mutex lets the callback append while the test
// reads, whichever thread the callback runs on.
struct Lists {
    std::mutex mutex;
    QList<QList<PendingUpload>> values;
    int failures = 0;
    // The callbacks in follow capture this, so the object has to stay in place once it follows a
    // stream; the mutex member already rules out copying it.
    rx::Cancellable sub;

    void follow(const rx::Stream<QList<PendingUpload>> &stream)
    {
        sub = stream.subscribe(
            [this](QList<PendingUpload> list) {
                std::lock_guard lock(mutex);
                values.append(std::move(list));
            },
            [this](std::exception_ptr) { ++failures; });
    }
    int count()
    {
        std::lock_guard lock(mutex);
        return values.size();
    }
    // An empty result has two meanings, nothing delivered yet or an empty list delivered. A test
    // that expects emptiness from the start must therefore wait on count() first.
    QList<PendingUpload> last()
    {
        std::lock_guard lock(mutex);
        return values.isEmpty() ? QList<PendingUpload>() : values.last();
    }
    QStringList lastIds()
    {
        QStringList ids;
        for (const auto &p : last())
            ids.append(p.id);
        return ids;
    }
};

// Owner of the rows that must stay out of the lists and untouched by retries; it is fixed text,
// not a uid handed out by m_auth.
const QString kOther = QStringLiteral("someone-else");

} // namespace

class TestLocalUploadQueueRepository : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_auth = std::make_unique<auth::AuthClient>(m_root->filePath(QStringLiteral("backend")),
                                                    m_root->filePath(QStringLiteral("profile")), cheapHashing());
        m_store = std::make_unique<UploadQueueStore>(m_root->filePath(QStringLiteral("support")));
        m_restarts = 0;
        // The restart callback counts its calls and notes its thread, so a test can check how
        // often the repository asks for a restart and from where.
        m_repo = std::make_unique<LocalUploadQueueRepository>(*m_store, *m_auth, [this] {
            ++m_restarts;
            m_restartThread = QThread::currentThread();
        });
    }

    void cleanup()
    {
        // The repository was built on references to the store and the client, so it goes first;
        // the folder goes last because both keep their files in it.
        m_repo.reset();
        m_store.reset();
        m_auth.reset();
        m_root.reset();
    }

    void signedOutGivesEmptyListsThenFollowsSignIn()
    {
        // The row is in G1, so the group stream would match it too; only its owner keeps it out of
        // both lists.
        m_store->upsert(makeRow(QStringLiteral("theirs"), kOther, 1));
        Lists all, group;
        all.follow(m_repo->observePending());
        group.follow(m_repo->observePendingForGroup(QStringLiteral("G1")));
        QTRY_COMPARE_WITH_TIMEOUT(all.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(group.count(), 1, 30000);
        QVERIFY(all.last().isEmpty() && group.last().isEmpty());
        // Changes of the queue reach nobody while signed out.
        m_store->setProgress(QStringLiteral("theirs"), 0.5f);
        // Posted events are delivered here, so an extra list already queued by the progress change
        // would show in the count below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(all.count(), 1);

        const QString uid = sync(m_auth->signInAnonymously()).uid;
        m_store->upsert(makeRow(QStringLiteral("mine"), uid, 2));
        // Waits for the content rather than a count, since signing in and the upsert may each
        // bring a list.
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), QStringList{QStringLiteral("mine")}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(group.lastIds(), QStringList{QStringLiteral("mine")}, 30000);

        // A second account on the device sees only its own rows.
        m_auth->signOut();
        // Waiting for the empty list before the next sign-in shows that signing out alone clears
        // the view.
        QTRY_VERIFY_WITH_TIMEOUT(all.last().isEmpty(), 30000);
        const QString second = sync(m_auth->signInAnonymously()).uid;
        QVERIFY(second != uid);
        m_store->upsert(makeRow(QStringLiteral("second"), second, 3, UploadState::failed));
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), QStringList{QStringLiteral("second")}, 30000);
        QCOMPARE(all.failures + group.failures, 0);
    }

    void listsUnfinishedRowsOldestFirst()
    {
        // The rows go in out of order. The finished rows (50 and 60) and the foreign one (70) are
        // older than a100, so each would head the list if a filter let it through.
        const QString uid = sync(m_auth->signInAnonymously()).uid;
        m_store->upsert(makeRow(QStringLiteral("c300"), uid, 300));
        m_store->upsert(makeRow(QStringLiteral("a100"), uid, 100, UploadState::uploading));
        m_store->upsert(makeRow(QStringLiteral("b200"), uid, 200, UploadState::failed, QStringLiteral("G2")));
        m_store->upsert(makeRow(QStringLiteral("tie200"), uid, 200));
        m_store->upsert(makeRow(QStringLiteral("done"), uid, 50, UploadState::completed));
        m_store->upsert(makeRow(QStringLiteral("gone"), uid, 60, UploadState::cancelled));
        m_store->upsert(makeRow(QStringLiteral("theirs"), kOther, 70, UploadState::failed));

        Lists all, g1, g2;
        all.follow(m_repo->observePending());
        g1.follow(m_repo->observePendingForGroup(QStringLiteral("G1")));
        g2.follow(m_repo->observePendingForGroup(QStringLiteral("G2")));
        // b200 and tie200 share createdAt 200. b200 comes first both by insertion and by id, so
        // the test fixes their order without telling which of the two decides.
        const QStringList expected{QStringLiteral("a100"), QStringLiteral("b200"), QStringLiteral("tie200"),
                                   QStringLiteral("c300")};
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), expected, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(g1.lastIds(), (QStringList{QStringLiteral("a100"), QStringLiteral("tie200"), QStringLiteral("c300")}), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(g2.lastIds(), QStringList{QStringLiteral("b200")}, 30000);

        // Field by field, without owner and photo id.
        const UploadRow source = *m_store->getById(QStringLiteral("b200"));
        const PendingUpload p = all.last().at(1);
        QCOMPARE(p, LocalUploadQueueRepository::toPending(source));
        // Matching toPending alone would not reveal a field that it maps wrongly, so the fields
        // are also compared with the store row one by one.
        QCOMPARE(p.id, source.id);
        QCOMPARE(p.groupId, source.groupId);
        QCOMPARE(p.localUri, source.localUri);
        QCOMPARE(p.caption, source.caption);
        QCOMPARE(p.capturedAt, source.capturedAt);
        QCOMPARE(p.createdAt, source.createdAt);
        QCOMPARE(p.state, UploadState::failed);

        // Every change delivers the whole list again; a progress change too.
        const int before = all.count();
        m_store->setProgress(QStringLiteral("c300"), 0.4f);
        QTRY_COMPARE_WITH_TIMEOUT(all.count(), before + 1, 30000);
        QCOMPARE(all.lastIds(), expected);
        QCOMPARE(all.last().last().progress, 0.4f);

        // A failed row stays with its text and count; completed and cancelled leave at once.
        m_store->setState(QStringLiteral("a100"), UploadState::failed, QStringLiteral("Upload failed"));
        m_store->incrementAttempts(QStringLiteral("a100"));
        // The state and the attempt count are two separate changes; waiting for the second means
        // the message of the first is in the list as well.
        QTRY_COMPARE_WITH_TIMEOUT(all.last().first().attemptCount, 1, 30000);
        QCOMPARE(all.last().first().errorMessage, std::optional<QString>(QStringLiteral("Upload failed")));
        m_store->setState(QStringLiteral("a100"), UploadState::completed, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), (QStringList{QStringLiteral("b200"), QStringLiteral("tie200"), QStringLiteral("c300")}), 30000);
        m_store->setState(QStringLiteral("b200"), UploadState::cancelled, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), (QStringList{QStringLiteral("tie200"), QStringLiteral("c300")}), 30000);
        // b200 was the only row of G2, so cancelling it leaves that group's list empty.
        QTRY_VERIFY_WITH_TIMEOUT(g2.last().isEmpty(), 30000);
    }

    void retryAllFailedRequeuesTheUsersFailedRows()
    {
        // Signed out: refused, nothing changes, no restart.
        m_store->upsert(makeRow(QStringLiteral("theirs"), kOther, 1, UploadState::failed));
        const auto refused = sync(m_repo->retryAllFailed());
        QVERIFY(!refused.isOk());
        QCOMPARE(refused.error().kind(), AppError::Kind::notAuthenticated);
        QCOMPARE(refused.error().message(), std::optional<QString>(QStringLiteral("You need to be signed in")));
        QCOMPARE(m_store->getById(QStringLiteral("theirs"))->state, UploadState::failed);
        QCOMPARE(m_restarts, 0);

        const QString uid = sync(m_auth->signInAnonymously()).uid;
        UploadRow failed = makeRow(QStringLiteral("mine"), uid, 2, UploadState::failed);
        // Values other than the defaults make the reset visible: the count and the message must be
        // cleared, while the progress of 0.15 must survive.
        failed.attemptCount = 5;
        failed.errorMessage = QStringLiteral("Upload failed");
        failed.progress = 0.15f;
        m_store->upsert(failed);

        QThread *writer = nullptr;
        // Each delivery overwrites writer, so the check below sees the thread of the last one
        // before the watch is cancelled.
        auto watch = m_store->subject().subscribe([&](QList<UploadRow>) { writer = QThread::currentThread(); });
        QVERIFY(sync(m_repo->retryAllFailed()).isOk());
        watch.cancel();
        QVERIFY(writer && writer != QThread::currentThread()); // the file write ran off the GUI thread
        // A second store on the same folder has to read the row from disk, which proves that the
        // new state was saved and not just held in memory.
        QCOMPARE(UploadQueueStore(m_root->filePath(QStringLiteral("support"))).getById(QStringLiteral("mine"))->state,
                 UploadState::queued);
        const UploadRow mine = *m_store->getById(QStringLiteral("mine"));
        QCOMPARE(mine.state, UploadState::queued);
        QCOMPARE(mine.attemptCount, 0);
        QCOMPARE(mine.errorMessage, std::nullopt);
        QCOMPARE(mine.progress, 0.15f);
        QCOMPARE(m_store->getById(QStringLiteral("theirs"))->state, UploadState::failed);
        QCOMPARE(m_restarts, 1);
        // The write ran on another thread, yet the restart callback must come back on the thread
        // that called retryAllFailed.
        QCOMPARE(m_restartThread, QThread::currentThread());

        // Nothing failed any more: still a success, and the scheduler restarts all the same.
        QVERIFY(sync(m_repo->retryAllFailed()).isOk());
        QCOMPARE(m_restarts, 2);
    }

    void cancelMarksTheRowAndKeepsItInTheFile()
    {
        const QString uid = sync(m_auth->signInAnonymously()).uid;
        UploadRow row = makeRow(QStringLiteral("A"), uid, 1, UploadState::queued);
        // Set so that the check for an empty message after cancelling has something to clear.
        row.errorMessage = QStringLiteral("No network");
        m_store->upsert(row);
        m_store->upsert(makeRow(QStringLiteral("B"), uid, 2));
        Lists all;
        all.follow(m_repo->observePending());
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}), 30000);

        QThread *writer = nullptr;
        auto watch = m_store->subject().subscribe([&](QList<UploadRow>) { writer = QThread::currentThread(); });
        sync(m_repo->cancel(QStringLiteral("A")));
        watch.cancel();
        QVERIFY(writer && writer != QThread::currentThread()); // the file write ran off the GUI thread
        const UploadRow cancelled = *m_store->getById(QStringLiteral("A"));
        QCOMPARE(cancelled.state, UploadState::cancelled);
        QCOMPARE(cancelled.errorMessage, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(all.lastIds(), QStringList{QStringLiteral("B")}, 30000);
        // There is room for eight rows, but only B may be claimed; a cancelled row must not be
        // handed out for upload again.
        QCOMPARE(m_store->claimBatch(8).size(), 1);
        QCOMPARE(UploadQueueStore(m_root->filePath(QStringLiteral("support"))).getById(QStringLiteral("A"))->state,
                 UploadState::cancelled);

        const auto rowsBefore = m_store->rows();
        // An unknown id is no error: the task ends normally and the rows stay equal to the copy
        // taken before.
        sync(m_repo->cancel(QStringLiteral("no-such-row")));
        QCOMPARE(m_store->rows(), rowsBefore);
        QCOMPARE(m_restarts, 0);
    }

private:
    // Declared in order of dependence, so the implicit destruction, which runs backwards, follows
    // the same order as cleanup().
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<auth::AuthClient> m_auth;
    std::unique_ptr<UploadQueueStore> m_store;
    std::unique_ptr<LocalUploadQueueRepository> m_repo;
    int m_restarts = 0;
    QThread *m_restartThread = nullptr;
};

// The tests need an event loop for polling but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLocalUploadQueueRepository)
#include "tst_localuploadqueuerepository.moc"
