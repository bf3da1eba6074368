/*
 * Attaches document, query and account listeners as reactive streams to a DocumentDb and an
 * AuthClient on temporary folders, and checks when a listener is added, what it delivers and when
 * it is removed. A Recorder at the end of a stream collects values, failures and finishes. Writes
 * go through sync(), which waits for the task itself, while the resulting snapshots arrive later
 * through the event loop and are awaited with QTRY checks. Where listeners are counted, a
 * ForwardingDatabase stands between the stream and the database.
 */
#include "Data/Listeners/ServiceStreams.h"
#include "Support/Barrier.h"
#include "Support/CheapHashing.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Repositories/UploadQueueRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/ForwardingDatabase.h"
#include "Support/Recorder.h"
#include "Support/TaskSync.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

using namespace brelic;
using namespace brelic::docdb;
using brelic::testing::Recorder;
using brelic::testing::sync;

using brelic::testing::cheapHashing;

namespace {


} // namespace

class TestServiceStreams : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_backend.isValid() && m_profile.isValid());
        // The path ends in the name of the running test function, so tests that use the same
        // document start apart: groups/g1 is written in two of them and must be missing at the
        // start of both.
        m_db = std::make_unique<DocumentDb>(m_backend.path() + QStringLiteral("/") + QTest::currentTestFunction());
    }
    void cleanup() { m_db.reset(); }

    void twoSubscribersRunTwoListeners()
    {
        testing::ForwardingDatabase db(*m_db);
        const auto ref = collection(QStringLiteral("groups")).document(QStringLiteral("g1"));
        const auto publisher = snapshots(db, ref, false);

        Recorder<DocumentSnapshot> first, second;
        auto a = first.subscribe(publisher.stream());
        auto b = second.subscribe(publisher.stream());
        // Compared without waiting, so a listener has to be attached by the time subscribe()
        // returns. One publisher with two subscribers gives two listeners, not one shared between
        // them.
        QCOMPARE(db.listenersAdded.load(), 2);
        // The first snapshot always comes, also for a missing document.
        QTRY_COMPARE(first.values.size(), 1);
        QTRY_COMPARE(second.values.size(), 1);
        QVERIFY(!first.values.first().exists);

        a.cancel();
        QCOMPARE(db.listenersRemoved.load(), 1);
        sync(m_db->set(ref, {{QStringLiteral("name"), QStringLiteral("Lisbon")}}));
        // The second recorder is awaited first. Once it has the change, the count of 1 on the
        // cancelled first recorder shows that the change passed it by, not that it is still on its
        // way.
        QTRY_COMPARE(second.values.size(), 2);
        QVERIFY(second.values.last().exists);
        QCOMPARE(first.values.size(), 1);

        b.cancel();
        QCOMPARE(db.listenersRemoved.load(), 2);
    }

    void queryListenerFollowsChanges()
    {
        const auto photos = collection(QStringLiteral("groups/g1/photos"));
        Recorder<QuerySnapshot> recorder;
        auto subscription = recorder.subscribe(
            snapshots(*m_db, photos.orderBy(QStringLiteral("createdAt"), Direction::Descending).limit(2), false)
                .stream());
        QTRY_COMPARE(recorder.values.size(), 1);
        // An empty collection is reported too, as a snapshot without documents. The write of p1
        // then makes the second snapshot, with one document, below the limit of 2.
        QVERIFY(recorder.values.first().isEmpty());
        sync(m_db->set(photos.document(QStringLiteral("p1")), {{QStringLiteral("createdAt"), 1}}));
        QTRY_COMPARE(recorder.values.size(), 2);
        QCOMPARE(recorder.values.last().documents.size(), 1);
    }

    void cancelBeforeFirstRequestRegistersNothing()
    {
        testing::ForwardingDatabase db(*m_db);
        const auto publisher = snapshots(db, collection(QStringLiteral("groups")).document(QStringLiteral("g")), false);
        // Going through receive() leaves the first request to the test, so the cancel can come
        // before it. The later request must not attach a listener to a subscription that is
        // already over.
        auto subscription = publisher.receive(rx::Sink<DocumentSnapshot>());
        subscription->cancel();
        subscription->request();
        QCOMPARE(db.listenersAdded.load(), 0);
    }

    void listenerErrorFailsOnceAndDetaches()
    {
        testing::ForwardingDatabase db(*m_db);
        // A bad id segment makes the listener report invalid-argument.
        const auto bad = collection(QStringLiteral("groups")).document(QStringLiteral("../etc"));
        Recorder<DocumentSnapshot> recorder;
        auto subscription = recorder.subscribe(snapshots(db, bad, false).stream());
        QTRY_COMPARE(recorder.failures, 1);
        QCOMPARE(recorder.values.size(), 0);
        // Nobody cancelled here: the failure alone has to remove the listener from the database.
        // The failure count is read again after settling, to catch a second report.
        QCOMPARE(db.listenersRemoved.load(), 1);
        QVERIFY(testing::settled());
        QCOMPARE(recorder.failures, 1);
    }

    void orElseTurnsAFailingListenerIntoOneFallback()
    {
        const auto bad = collection(QStringLiteral("groups")).document(QString());
        Recorder<DocumentSnapshot> recorder;
        DocumentSnapshot fallback;
        fallback.id = QStringLiteral("fallback");
        auto subscription = recorder.subscribe(snapshots(*m_db, bad, false).orElse(fallback));
        QTRY_COMPARE(recorder.finishes, 1);
        // The listener's error must not come through beside the replacement. The subscriber sees
        // one value, the fallback, and then a normal finish.
        QCOMPARE(recorder.failures, 0);
        QCOMPARE(recorder.values.size(), 1);
        QCOMPARE(recorder.values.first().id, QStringLiteral("fallback"));
    }

    void uidStreamFollowsSignInWithoutRepeats()
    {
        auth::AuthClient client(m_backend.path() + QStringLiteral("/auth-backend"), m_profile.path(), cheapHashing());
        Recorder<std::optional<QString>> uids;
        Recorder<std::optional<auth::AuthUser>> users;
        auto a = uids.subscribe(uidStream(client));
        // The account stream serves as a witness: it shows that a repeated sign-in was announced
        // at all, which the uid stream alone cannot tell from silence.
        auto b = users.subscribe(userStream(client));
        QTRY_COMPARE(uids.values.size(), 1);
        QCOMPARE(uids.values.first(), std::nullopt);

        const auto created = sync(client.createUser(QStringLiteral("ana@example.com"), QStringLiteral("secret-1")));
        QTRY_COMPARE(uids.values.size(), 2);
        QCOMPARE(uids.values.last(), std::optional<QString>(created.uid));

        // The same account again: the account stream hears it, the uid stream does not repeat it.
        const int usersBefore = users.values.size();
        sync(client.signIn(QStringLiteral("ana@example.com"), QStringLiteral("secret-1")));
        QTRY_VERIFY(users.values.size() > usersBefore);
        QVERIFY(testing::settled());
        QCOMPARE(uids.values.size(), 2);

        client.signOut();
        QTRY_COMPARE(uids.values.size(), 3);
        QCOMPARE(uids.values.last(), std::nullopt);
        QCOMPARE(uids.failures + users.failures, 0);
    }

    // Pool threads run no event loop: a listener attached there must still
    // deliver, on the application's thread, and keep following changes.
    void subscribingFromAPoolThreadDelivers()
    {
        auth::AuthClient client(m_backend.path() + QStringLiteral("/pool-auth"), m_profile.path(), cheapHashing());
        const auto ref = collection(QStringLiteral("groups")).document(QStringLiteral("g1"));
        Recorder<DocumentSnapshot> docs;
        Recorder<std::optional<QString>> uids;
        QList<QThread *> threads;
        rx::Cancellable docsSubscription, uidsSubscription;
        // The lambda captures locals by reference, which holds because waitForFinished() blocks
        // until it has run. The two subscriptions are declared outside it, so they outlive the
        // pool job and the listeners stay attached.
        QtConcurrent::run([&] {
            docsSubscription = docs.subscribe(snapshots(*m_db, ref, false).stream().map([&](DocumentSnapshot doc) {
                // map() runs on the thread that delivers the snapshot, so this records where
                // delivery happens. The list has no lock and relies on that being one thread.
                threads.append(QThread::currentThread());
                return doc;
            }));
            uidsSubscription = uids.subscribe(uidStream(client));
        }).waitForFinished();

        QTRY_COMPARE(docs.values.size(), 1);
        QTRY_COMPARE(uids.values.size(), 1);
        sync(m_db->set(ref, {{QStringLiteral("name"), QStringLiteral("Lisbon")}}));
        QTRY_COMPARE(docs.values.size(), 2);
        QVERIFY(docs.last().exists);
        const auto created = sync(client.createUser(QStringLiteral("pool@example.com"), QStringLiteral("secret-1")));
        QTRY_COMPARE(uids.values.size(), 2);
        QCOMPARE(uids.last(), std::optional<QString>(created.uid));
        // Two snapshots, the missing document and the one named Lisbon, give two entries, and both
        // must be the test's own thread.
        QCOMPARE(threads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
    }

private:
    QTemporaryDir m_backend;
    QTemporaryDir m_profile;
    // Declared after the folders, so the database is destroyed before the directories it has its
    // files in.
    std::unique_ptr<DocumentDb> m_db;
};

QTEST_GUILESS_MAIN(TestServiceStreams)
#include "tst_service_streams.moc"
