/*
 * Sets out the rules that Stream, its subjects and its operators keep, and those of the handles
 * that end a subscription. Most tests drive a subject or a CountingSource by hand, collect the
 * output in a Recorder, and use the source's live subscription count to see whether cancelling or
 * ending reached the upstream. Delivery here is synchronous, so results can be checked right after
 * each send. One test switches between inner streams while two other threads send, and the last
 * ones check that handlers and upstreams are released.
 */
#include "RxTestSupport.h"

#include <QScopeGuard>
#include <QTest>

#include <thread>

using namespace brelic::rx;
using namespace brelic::rx::test;

namespace {

// Skipping empty parts makes "" an empty list; otherwise it would yield a single 0.
QList<int> parseInts(const QString &text) {
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(part.toInt());
    return out;
}

} // namespace

class TestRxStream : public QObject {
    Q_OBJECT

private slots:
    void cancellableCancelsOnceAndOnDestruction();
    void bagCancelsHeldAndLaterAdditions();
    void sources();
    void eachSubscriptionRunsTheProducerAgain();
    void removeDuplicates_data();
    void removeDuplicates();
    void removeDuplicatesWithPredicate();
    void noHiddenDeduplication_data();
    void noHiddenDeduplication();
    void orElse_data();
    void orElse();
    void currentValueSubject();
    void subjectsAfterTheEnd_data();
    void subjectsAfterTheEnd();
    void passthroughSubjectKeepsNothing();
    void cancelFromInsideTheValueHandler();
    void valueSentFromAHandlerWaitsForItToReturn();
    void switchToLatestCancelsThePreviousInner();
    void switchToLatestEnding_data();
    void switchToLatestEnding();
    void switchMapFollowsTheLatestKey();
    void switchToLatestWithInnerValuesOnOtherThreads();
    void chainsReleaseEverythingWhenCancelled();
    void endingReleasesHandlersAndUpstream();
};

void TestRxStream::cancellableCancelsOnceAndOnDestruction() {
    int count = 0;
    {
        // Neither the second cancel nor the destructor at the end of the scope may run the action
        // again, so the count stays at 1.
        Cancellable c([&] { ++count; });
        c.cancel();
        c.cancel();
        QCOMPARE(count, 1);
    }
    QCOMPARE(count, 1);

    count = 0;
    { Cancellable c([&] { ++count; }); }
    QCOMPARE(count, 1);

    // Moving hands the subscription over; assigning over a live one cancels it.
    int first = 0, second = 0;
    {
        // After the move a is empty, so cancelling it does nothing and the subscription lives on
        // in b.
        Cancellable a([&] { ++first; });
        Cancellable b(std::move(a));
        a.cancel();
        QCOMPARE(first, 0);
        QVERIFY(a.isEmpty());
        // The handle that b held is cancelled by the assignment, so first becomes 1. The new one
        // is cancelled when b goes out of scope, so second becomes 1 after the block.
        b = Cancellable([&] { ++second; });
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
    }
    QCOMPARE(second, 1);
}

void TestRxStream::bagCancelsHeldAndLaterAdditions() {
    int count = 0;
    CancellableBag bag;
    bag << Cancellable([&] { ++count; }) << Cancellable([&] { ++count; });
    // Clearing cancels what the bag holds but leaves it open: the next handle added is kept, not
    // cancelled.
    bag.clear();
    QCOMPARE(count, 2);
    bag.add(Cancellable([&] { ++count; }));
    QCOMPARE(bag.size(), 1);
    // Cancelling closes the bag for good. The handle added next is cancelled on the spot, taking
    // the count to 4, and is not stored.
    bag.cancel();
    QCOMPARE(count, 3);
    bag.add(Cancellable([&] { ++count; }));
    QCOMPARE(count, 4);
    QCOMPARE(bag.size(), 0);
}

void TestRxStream::sources() {
    // The value and the ending both arrive during the subscribe call, so they can be checked at
    // once.
    Recorder<int> j(just(7));
    QCOMPARE(j.values(), QList<int>{7});
    QCOMPARE(j.finishes(), 1);

    Recorder<int> e(empty<int>());
    QVERIFY(e.values().isEmpty());
    QCOMPARE(e.finishes(), 1);

    // A failure is an ending of its own and must not be followed by a finish.
    Recorder<int> f(fail<int>(error("boom")));
    QCOMPARE(f.failures(), 1);
    QCOMPARE(f.error(), QStringLiteral("boom"));
    QCOMPARE(f.finishes(), 0);

    Recorder<int> n(never<int>());
    QCOMPARE(n.values().size() + n.failures() + n.finishes(), 0);

    Recorder<QString> m(just(21).map([](int v) { return QString::number(v * 2); }));
    QCOMPARE(m.values(), QStringList{QStringLiteral("42")});
    QCOMPARE(m.finishes(), 1);
}

void TestRxStream::eachSubscriptionRunsTheProducerAgain() {
    CountingSource<int> source;
    // Building a chain subscribes to nothing. The producer runs when a Recorder subscribes, once
    // for each of them.
    Stream<int> stream = source.stream().map([](int v) { return v + 1; });
    QCOMPARE(source.subscriptions(), 0);
    Recorder<int> a(stream);
    Recorder<int> b(stream);
    QCOMPARE(source.active(), 2);
    source.send(1);
    QCOMPARE(a.values(), QList<int>{2});
    QCOMPARE(b.values(), QList<int>{2});
    // Cancelling one subscription must leave the other attached: the next value, 2, reaches b
    // alone, as 3.
    a.subscription.cancel();
    QCOMPARE(source.active(), 1);
    source.send(2);
    QCOMPARE(a.values(), QList<int>{2});
    QCOMPARE(b.values(), (QList<int>{2, 3}));
}

void TestRxStream::removeDuplicates_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("runs collapse") << "1 1 2 2 2 3" << "1 2 3";
    // Each value is compared with the one before it, not with everything seen so far, so all four
    // pass.
    QTest::newRow("only consecutive repeats") << "1 2 1 2" << "1 2 1 2";
    QTest::newRow("all the same") << "5 5 5" << "5";
}

void TestRxStream::removeDuplicates() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    PassthroughSubject<int> subject;
    Recorder<int> r(subject.stream().removeDuplicates());
    for (int v : parseInts(input))
        subject.send(v);
    QCOMPARE(r.values(), parseInts(expected));

    // A second subscription starts afresh: its first value is never a repeat.
    Recorder<int> late(subject.stream().removeDuplicates());
    // r has just seen this value, so sending it again would be a repeat for r. The new
    // subscription has no previous value and must let it through.
    const QList<int> values = parseInts(input);
    if (!values.isEmpty()) {
        subject.send(values.last());
        QCOMPARE(late.values(), QList<int>{values.last()});
    }
}

void TestRxStream::removeDuplicatesWithPredicate() {
    PassthroughSubject<QString> subject;
    // The predicate returns true for values to be treated as equal. "A" and "B" are dropped as
    // repeats, while the last "a" follows "b" and passes.
    Recorder<QString> r(subject.stream().removeDuplicates(
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }));
    for (const char *s : {"a", "A", "b", "B", "a"})
        subject.send(QString::fromLatin1(s));
    QCOMPARE(r.values(), (QStringList{"a", "b", "a"}));
}

void TestRxStream::noHiddenDeduplication_data() {
    QTest::addColumn<QString>("chain");
    QTest::newRow("subject") << "subject";
    QTest::newRow("map") << "map";
    QTest::newRow("combineLatest") << "combineLatest";
    QTest::newRow("combineLatestAll") << "combineLatestAll";
    QTest::newRow("switchMap") << "switchMap";
    QTest::newRow("orElse") << "orElse";
}

// Each chain must give three outputs: one for the 5 held at subscription and one for each of the
// two sends. A chain that quietly dropped equal values would give one.
void TestRxStream::noHiddenDeduplication() {
    QFETCH(QString, chain);
    CurrentValueSubject<int> subject(5);
    Stream<int> s = subject.stream();
    // Every branch below is built so that its output is the same for each input. In the combining
    // branches just(1) finishes at once, yet its value goes on being used.
    Stream<int> out;
    if (chain == "subject")
        out = s;
    else if (chain == "map")
        out = s.map([](int v) { return v * 0; });
    else if (chain == "combineLatest")
        out = combineLatest(s, just(1), [](int a, int b) { return a + b; });
    else if (chain == "combineLatestAll")
        out = combineLatestAll(QList<Stream<int>>{s, just(1)}).map([](const QList<int> &l) { return int(l.size()); });
    else if (chain == "switchMap")
        out = s.switchMap([](int v) { return just(v); });
    else
        out = s.orElse(0);
    Recorder<int> r(out);
    subject.send(5);
    subject.send(5);
    QCOMPARE(r.values().size(), 3);
}

void TestRxStream::orElse_data() {
    QTest::addColumn<bool>("valuesFirst");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("immediate failure") << false << true << QList<int>{-1};
    QTest::newRow("values then failure") << true << true << QList<int>{1, 2, -1};
    QTest::newRow("no failure") << true << false << QList<int>{1, 2};
}

void TestRxStream::orElse() {
    QFETCH(bool, valuesFirst);
    QFETCH(bool, fails);
    QFETCH(QList<int>, expected);
    // The producer runs to its end inside the subscribe call. What it sends after the first ending
    // must be ignored, also in the row that finishes normally.
    const Stream<int> source([=](Sink<int> sink) {
        if (valuesFirst) {
            sink.send(1);
            sink.send(2);
        }
        if (fails)
            sink.fail(error("listener failed"));
        else
            sink.finish();
        // A failed listener sending on must not add a second fallback.
        sink.fail(error("again"));
        sink.send(3);
        return Cancellable();
    });
    Recorder<int> r(source.orElse(-1));
    QCOMPARE(r.values(), expected);
    // The fallback replaces the failure, so the subscriber sees -1 and then a normal finish.
    QCOMPARE(r.failures(), 0);
    QCOMPARE(r.finishes(), 1);
}

void TestRxStream::currentValueSubject() {
    CurrentValueSubject<int> subject(1);
    QCOMPARE(subject.value(), 1);
    Recorder<int> a(subject.stream());
    QCOMPARE(a.values(), QList<int>{1});
    subject.send(2);
    QCOMPARE(subject.value(), 2);
    // A new subscriber starts with the value held at that moment, so b gets 2 and not the earlier
    // 1.
    Recorder<int> b(subject.stream());
    QCOMPARE(b.values(), QList<int>{2});
    subject.send(3);
    QCOMPARE(a.values(), (QList<int>{1, 2, 3}));
    QCOMPARE(b.values(), (QList<int>{2, 3}));

    // Once cancelled, b gets neither the 4 nor the finish that follows.
    b.subscription.cancel();
    subject.send(4);
    QCOMPARE(b.values(), (QList<int>{2, 3}));
    subject.finish();
    QCOMPARE(a.finishes(), 1);
    QCOMPARE(b.finishes(), 0);
    // A send after the end changes nothing: the held value stays 4 and a records no 5.
    subject.send(5);
    QCOMPARE(subject.value(), 4);
    QCOMPARE(a.values(), (QList<int>{1, 2, 3, 4}));
}

void TestRxStream::subjectsAfterTheEnd_data() {
    QTest::addColumn<bool>("currentValue");
    QTest::addColumn<bool>("failed");
    QTest::newRow("current value, finished") << true << false;
    QTest::newRow("current value, failed") << true << true;
    QTest::newRow("passthrough, finished") << false << false;
    QTest::newRow("passthrough, failed") << false << true;
}

void TestRxStream::subjectsAfterTheEnd() {
    QFETCH(bool, currentValue);
    QFETCH(bool, failed);
    CurrentValueSubject<int> current(1);
    PassthroughSubject<int> passthrough;
    // Ends whichever subject the row is about. It is called twice below because a second ending
    // must not reach the subscriber again.
    auto end = [&] {
        if (currentValue)
            failed ? current.fail(error("gone")) : current.finish();
        else
            failed ? passthrough.fail(error("gone")) : passthrough.finish();
    };
    // The subscription made before the end and the one made after it must both see exactly one
    // ending of the same kind.
    Stream<int> stream = currentValue ? current.stream() : passthrough.stream();
    Recorder<int> before(stream);
    end();
    end();
    Recorder<int> after(stream);
    for (Recorder<int> *r : {&before, &after}) {
        QCOMPARE(r->failures(), failed ? 1 : 0);
        QCOMPARE(r->finishes(), failed ? 0 : 1);
    }
    // A late subscriber gets only the ending, not the last value.
    QVERIFY(after.values().isEmpty());
    if (failed)
        QCOMPARE(after.error(), QStringLiteral("gone"));
}

void TestRxStream::passthroughSubjectKeepsNothing() {
    PassthroughSubject<int> subject;
    // Nobody is subscribed yet, so this value is lost and must not be replayed to r.
    subject.send(1);
    Recorder<int> r(subject.stream());
    QVERIFY(r.values().isEmpty());
    subject.send(2);
    QCOMPARE(r.values(), QList<int>{2});
}

void TestRxStream::cancelFromInsideTheValueHandler() {
    CountingSource<int> source;
    // The chain stacks several operators so that cancelling has to travel through all of them to
    // reach the source.
    const Stream<int> chain = combineLatest(source.stream().map([](int v) { return v; }), just(0),
                                            [](int a, int) { return a; })
                                  .switchMap([](int v) { return just(v); });
    QList<int> seen;
    // The handler can use this handle because the source sends nothing while subscribing: the
    // handle has been assigned before the first value arrives.
    Cancellable subscription;
    subscription = chain.subscribe([&](int v) {
        seen.append(v);
        if (v == 2)
            subscription.cancel();
    });
    source.send(1);
    source.send(2);
    source.send(3);
    QCOMPARE(seen, (QList<int>{1, 2}));
    QCOMPARE(source.active(), 0);
}

void TestRxStream::valueSentFromAHandlerWaitsForItToReturn() {
    PassthroughSubject<int> subject;
    QStringList log;
    Cancellable c = subject.stream().subscribe([&](int v) {
        log << QStringLiteral("in %1").arg(v);
        // This send happens while the handler is still running. Its value must wait until the
        // handler returns; nested delivery would log "in 1", "in 2", "in 3" before any "out".
        if (v < 3)
            subject.send(v + 1);
        log << QStringLiteral("out %1").arg(v);
    });
    subject.send(1);
    QCOMPARE(log, (QStringList{"in 1", "out 1", "in 2", "out 2", "in 3", "out 3"}));
}

void TestRxStream::switchToLatestCancelsThePreviousInner() {
    CountingSource<int> first, second;
    PassthroughSubject<Stream<int>> outer;
    Recorder<int> r(outer.stream().switchToLatest());
    outer.send(first.stream());
    first.send(1);
    QCOMPARE(first.active(), 1);
    // Switching has to drop the old inner subscription as part of this send, so the 99 sent below
    // finds no sink.
    outer.send(second.stream());
    QCOMPARE(first.active(), 0);
    QCOMPARE(second.active(), 1);
    first.send(99);
    second.send(2);
    QCOMPARE(r.values(), (QList<int>{1, 2}));
    // Re-subscribing to the same inner stream makes a fresh subscription.
    outer.send(second.stream());
    QCOMPARE(second.active(), 1);
    QCOMPARE(second.subscriptions(), 2);
    r.subscription.cancel();
    QCOMPARE(second.active(), 0);
}

void TestRxStream::switchToLatestEnding_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("finishes");
    QTest::addColumn<int>("failures");
    // o| outer finishes, i| current inner finishes, o! / i! fail, old! the superseded inner fails
    QTest::newRow("outer then inner") << "o| i|" << 1 << 0;
    // The inner stream is still running and may send more, so the result must stay open.
    QTest::newRow("outer only") << "o|" << 0 << 0;
    // The outer stream may still bring another inner one, so the end of the current one is not the
    // end of the result.
    QTest::newRow("inner only") << "i|" << 0 << 0;
    QTest::newRow("inner then outer") << "i| o|" << 1 << 0;
    QTest::newRow("inner fails") << "i!" << 0 << 1;
    QTest::newRow("outer fails") << "o!" << 0 << 1;
    QTest::newRow("superseded inner ignored") << "old! old|" << 0 << 0;
}

void TestRxStream::switchToLatestEnding() {
    QFETCH(QString, script);
    QFETCH(int, finishes);
    QFETCH(int, failures);
    CountingSource<int> old, inner;
    PassthroughSubject<Stream<int>> outer;
    Recorder<int> r(outer.stream().switchToLatest());
    // This stream is replaced by the next send before the script starts, which makes it the
    // superseded one.
    outer.send(old.stream());
    outer.send(inner.stream());
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step == "o|")
            outer.finish();
        else if (step == "o!")
            outer.fail(error("outer"));
        else if (step == "i|")
            inner.finish();
        else if (step == "i!")
            inner.fail("inner");
        else if (step == "old!")
            old.fail("old");
        else if (step == "old|")
            old.finish();
    }
    QCOMPARE(r.finishes(), finishes);
    QCOMPARE(r.failures(), failures);
    // A failure on either level ends the whole result, so the inner subscription must be released
    // too, even when it was the outer stream that failed.
    if (failures)
        QCOMPARE(inner.active(), 0);
}

void TestRxStream::switchMapFollowsTheLatestKey() {
    // The shape of the repositories' user level: a uid picks a per-user source.
    CurrentValueSubject<QString> uid(QString{});
    CountingSource<int> alice, bob;
    // Any uid other than the two known ones, including the empty one, gives a single 0 in place of
    // a source.
    Recorder<int> r(uid.stream().switchMap([&](const QString &u) {
        if (u == "alice")
            return alice.stream();
        if (u == "bob")
            return bob.stream();
        return just(0);
    }));
    QCOMPARE(r.values(), QList<int>{0});
    uid.send("alice");
    alice.send(1);
    uid.send("bob");
    alice.send(2);
    bob.send(3);
    uid.send(QString{});
    bob.send(4);
    // The first 0 comes from the empty uid, then 1 from alice and 3 from bob, then 0 again. The 2
    // and the 4 were sent by sources no longer followed.
    QCOMPARE(r.values(), (QList<int>{0, 1, 3, 0}));
    QCOMPARE(alice.active() + bob.active(), 0);
    // The streams given by just(0) finish, but uid never does, so the result stays open.
    QCOMPARE(r.finishes(), 0);
}

// Inner streams send from two threads while the outer stream switches on a
// third. Values are tagged with their inner stream's number: once a newer
// inner stream is followed, nothing of an older one may come through.
void TestRxStream::switchToLatestWithInnerValuesOnOtherThreads() {
    constexpr int kInners = 200;
    std::vector<std::unique_ptr<CountingSource<int>>> inners;
    for (int i = 0; i < kInners; ++i)
        inners.push_back(std::make_unique<CountingSource<int>>());
    PassthroughSubject<int> outer;
    std::atomic<int> inHandler{0};
    std::atomic<bool> overlapped{false};
    std::mutex mutex;
    QList<int> tags;
    Cancellable c = outer.stream()
                        .switchMap([&inners](int i) { return inners[size_t(i)]->stream(); })
                        .subscribe([&](int tag) {
                            if (inHandler.fetch_add(1) != 0)
                                overlapped = true;
                            {
                                std::lock_guard lock(mutex);
                                tags.append(tag);
                            }
                            inHandler.fetch_sub(1);
                        });
    std::atomic<bool> done{false};
    // Sends on all inner streams, followed or not. Those without a subscriber have no sinks, so
    // each value that gets through carries the number of a stream subscribed to at that time.
    auto sender = [&] {
        while (!done.load())
            for (int i = 0; i < kInners; ++i)
                inners[size_t(i)]->send(i);
    };
    std::thread t1(sender), t2(sender);
    // QTRY_VERIFY returns from the function when it fails, and destroying a thread that can still
    // be joined terminates the program. The guard stops and joins both senders on that path.
    auto stopSenders = qScopeGuard([&] {
        done = true;
        t1.join();
        t2.join();
    });
    std::thread switcher([&] {
        for (int i = 0; i < kInners; ++i) {
            outer.send(i);
            // Gives the senders a chance to get values through before the next switch.
            std::this_thread::yield();
        }
    });
    switcher.join();
    // Let the senders reach the last inner stream at least once.
    QTRY_VERIFY([&] {
        std::lock_guard lock(mutex);
        return !tags.isEmpty() && tags.last() == kInners - 1;
    }());
    // From here the threads are joined by hand, and joining them a second time from the guard
    // would throw.
    stopSenders.dismiss();
    done = true;
    t1.join();
    t2.join();
    QVERIFY(!overlapped);
    std::lock_guard lock(mutex);
    // Tags may repeat or skip numbers but must not go back: 4, 4, 7 is fine, while 7 followed by 4
    // means that an old inner stream got through.
    for (int i = 1; i < tags.size(); ++i)
        QVERIFY2(tags[i] >= tags[i - 1], qPrintable(QStringLiteral("%1 after %2").arg(tags[i]).arg(tags[i - 1])));
    // Every switch must have cancelled the inner stream before it, which leaves only the last one
    // subscribed.
    int active = 0;
    for (const auto &inner : inners)
        active += inner->active();
    QCOMPARE(active, 1);
}

void TestRxStream::chainsReleaseEverythingWhenCancelled() {
    CountingSource<int> a, b, inner;
    const Stream<int> chain =
        combineLatest(a.stream(), b.stream().removeDuplicates(), [](int x, int y) { return x + y; })
            .switchMap([&inner](int) { return inner.stream(); })
            .orElse(-1)
            .map([](int v) { return v * 10; });
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    QList<int> seen;
    // The handler takes a copy of token. After the reset below it holds the only reference, so
    // watch shows whether the handler is still alive.
    Cancellable c = chain.subscribe([token, &seen](int v) { seen.append(v + *token); });
    token.reset();
    a.send(1);
    b.send(2);
    inner.send(3);
    // a and b combine to 3, which only makes switchMap subscribe to inner. The 3 sent by inner is
    // then multiplied to 30, and the token adds 0.
    QCOMPARE(seen, QList<int>{30});
    QCOMPARE(a.active() + b.active() + inner.active(), 3);
    c.cancel();
    QCOMPARE(a.active() + b.active() + inner.active(), 0);
    // The handle is still held, but the subscription already let go of the
    // handler (and whatever it captured).
    QVERIFY(watch.expired());
    // No sink is left on either source, so these sends must not reach the handler.
    a.send(5);
    inner.send(6);
    QCOMPARE(seen, QList<int>{30});
}

void TestRxStream::endingReleasesHandlersAndUpstream() {
    CountingSource<int> source;
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    Cancellable c = source.stream().subscribe([token](int) {}, {}, [] {});
    token.reset();
    // Shows that the running subscription is what keeps the handler alive; without this, the check
    // after the ending would prove nothing.
    QVERIFY(!watch.expired());
    source.finish();
    // Still holding the handle, but the subscription let go of its handlers
    // and its upstream when it ended.
    QVERIFY(watch.expired());
    QCOMPARE(source.active(), 0);
}

QTEST_GUILESS_MAIN(TestRxStream)
#include "tst_rx_stream.moc"
