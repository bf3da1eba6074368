/*
 * Checks that receiveOn and receiveOnMain hand values and endings over to the thread of a context
 * object or to the main thread. Delivery goes through posted events, so the tests first send,
 * often asserting that nothing has arrived yet, and then let the event loop run. They cover order,
 * cancellation with deliveries still queued, and producers on other threads.
 */
#include "RxTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QSet>
#include <QThread>

#include <thread>

using namespace brelic::rx;
using namespace brelic::rx::test;

class TestRxReceiveOn : public QObject {
    Q_OBJECT

private slots:
    void deliversOnTheContextThreadInOrder();
    void nothingAfterCancel_data();
    void nothingAfterCancel();
    void endingsFollowTheValues();
    void producersOnSeveralThreadsKeepEachOnesOrder();
    void receiveOnMainFromAWorkerThread();
};

void TestRxReceiveOn::deliversOnTheContextThreadInOrder() {
    QThread worker;
    worker.start();
    QObject context;
    // The context's thread decides where handlers run, so it has to be moved before anything is
    // sent.
    context.moveToThread(&worker);

    PassthroughSubject<int> subject;
    std::mutex mutex;
    QList<int> values;
    QSet<QThread *> threads;
    std::atomic<bool> finished{false};
    Cancellable c = subject.stream().receiveOn(&context).subscribe(
        [&](int v) {
            std::lock_guard lock(mutex);
            values.append(v);
            threads.insert(QThread::currentThread());
        },
        {}, [&] { finished = true; });
    for (int v = 0; v < 500; ++v)
        subject.send(v);
    subject.finish();
    // The ending is queued behind the 500 values, so once it is seen all of them have been
    // handled. The flag is atomic because the worker sets it.
    QTRY_VERIFY(finished.load());
    {
        std::lock_guard lock(mutex);
        QList<int> expected;
        for (int v = 0; v < 500; ++v)
            expected.append(v);
        QCOMPARE(values, expected);
        QCOMPARE(threads, QSet<QThread *>{&worker});
    }
    // The thread has to be stopped before context, which lives on it, and the QThread object
    // itself are destroyed at the end of the function.
    worker.quit();
    worker.wait();
}

void TestRxReceiveOn::nothingAfterCancel_data() {
    QTest::addColumn<bool>("fromHandler");
    QTest::newRow("cancel before the loop runs") << false;
    QTest::newRow("cancel inside a handler") << true;
}

void TestRxReceiveOn::nothingAfterCancel() {
    QFETCH(bool, fromHandler);
    QObject context;
    CountingSource<int> source;
    QList<int> values;
    // Declared ahead of the subscription so that the handler can refer to the handle and cancel
    // it.
    Cancellable c;
    c = source.stream().receiveOn(&context).subscribe([&](int v) {
        values.append(v);
        if (fromHandler)
            c.cancel();
    });
    source.send(1);
    source.send(2);
    source.send(3);
    // Delivery always goes through the event loop, even on the same thread.
    QVERIFY(values.isEmpty());
    if (!fromHandler)
        c.cancel();
    // When the handler is to cancel, it has not run yet, so the source is still subscribed at this
    // point.
    QCOMPARE(source.active(), fromHandler ? 1 : 0);
    // Delivers the queued events without a running loop. In the second row the handler cancels on
    // 1, so the already queued 2 and 3 must be dropped.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(values, fromHandler ? QList<int>{1} : QList<int>{});
    QCOMPARE(source.active(), 0);
}

void TestRxReceiveOn::endingsFollowTheValues() {
    QObject context;
    // Sends everything during the subscribe call, so the two values and the failure are all queued
    // before the loop runs. The failure must not overtake them: orElse replaces it with 9 and
    // finishes.
    Stream<int> source([](Sink<int> sink) {
        sink.send(1);
        sink.send(2);
        sink.fail(error("late"));
        return Cancellable();
    });
    Recorder<int> r(source.receiveOn(&context).orElse(9));
    QCOMPARE(r.finishes(), 0);
    QTRY_COMPARE(r.finishes(), 1);
    QCOMPARE(r.values(), (QList<int>{1, 2, 9}));
}

// Values from three threads are queued in the order they were sent on each.
void TestRxReceiveOn::producersOnSeveralThreadsKeepEachOnesOrder() {
    QObject context;
    PassthroughSubject<std::pair<int, int>> subject;
    QList<std::pair<int, int>> values;
    // Handlers run on this thread, inside the QTRY wait below, so the list needs no lock.
    Cancellable c =
        subject.stream().receiveOn(&context).subscribe([&](std::pair<int, int> v) { values.append(v); });
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&subject, t] {
            for (int v = 0; v < kPerThread; ++v)
                subject.send({t, v});
        });
    for (auto &t : threads)
        t.join();
    QTRY_COMPARE(values.size(), 3 * kPerThread);
    // Holds the next value expected from each producer. How the threads interleave is left open:
    // (0,0), (1,0), (0,1) passes and leaves {2, 1, 0}.
    int next[3] = {0, 0, 0};
    for (const auto &[t, v] : values)
        QCOMPARE(v, next[t]++);
}

void TestRxReceiveOn::receiveOnMainFromAWorkerThread() {
    PassthroughSubject<int> subject;
    QList<int> values;
    QSet<QThread *> threads;
    Cancellable c = subject.stream().receiveOnMain().subscribe([&](int v) {
        values.append(v);
        threads.insert(QThread::currentThread());
    });
    std::thread worker([&subject] {
        for (int v = 0; v < 3; ++v)
            subject.send(v);
    });
    worker.join();
    // The worker has sent everything by now, but this thread has not gone back to its event loop,
    // so nothing may have been delivered.
    QVERIFY(values.isEmpty());
    QTRY_COMPARE(values, (QList<int>{0, 1, 2}));
    QCOMPARE(threads, QSet<QThread *>{QCoreApplication::instance()->thread()});
}

QTEST_GUILESS_MAIN(TestRxReceiveOn)
#include "tst_rx_receive_on.moc"
