/*
 * Checks how combineLatest and combineLatestAll merge several inputs: when the first combination
 * appears, what each later value emits, and how finishing and failing pass through. Small scripts
 * drive the list form step by step, and subjects drive the forms with two, three and four inputs.
 * A stress test then feeds one combination from three threads and checks that updates are
 * serialized and that none is lost.
 */
#include "RxTestSupport.h"

#include <QTest>

#include <thread>

using namespace brelic::rx;
using namespace brelic::rx::test;

namespace {

// Turns {3, 2, 4} into "[3,2,4]" and an empty list into "[]", without spaces, because the tests
// join the emitted items with spaces.
QString listText(const QList<int> &values) {
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

class TestRxCombine : public QObject {
    Q_OBJECT

private slots:
    void combineLatestAll_data();
    void combineLatestAll();
    void fixedArities();
    void threeThreadsIntoOneCombination_data();
    void threeThreadsIntoOneCombination();
};

void TestRxCombine::combineLatestAll_data() {
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // "i:v" input i sends v; "i|" input i finishes; "i!" input i fails.
    // Expected: each emitted list, then "F" (finished) or "E" (failed).
    QTest::newRow("empty list") << 0 << "" << "[] F";
    // Input 0 sends 1 and then 3 before input 2 has sent anything, so the 1 is overwritten and
    // never shows up in a combination.
    QTest::newRow("waits for every input") << 3 << "0:1 1:2 0:3 2:4" << "[3,2,4]";
    QTest::newRow("every emission after that") << 2 << "0:1 1:2 0:3 1:4" << "[1,2] [3,2] [3,4]";
    QTest::newRow("finished input keeps its value") << 2 << "0:1 0| 1:2 1:3" << "[1,2] [1,3]";
    QTest::newRow("finishes when all finished") << 2 << "0:1 1:2 0| 1|" << "[1,2] F";
    // With input 0 over and no value from it, no combination can form, so the 2 is dropped and
    // only the ending arrives.
    QTest::newRow("finished without a value") << 2 << "0| 1:2 1|" << "F";
    QTest::newRow("repeats kept") << 2 << "0:1 1:1 0:1" << "[1,1] [1,1]";
    QTest::newRow("single input") << 1 << "0:5 0:6 0|" << "[5] [6] F";
    // The 3 sent after the failure must not produce [3,2].
    QTest::newRow("failure ends it") << 2 << "0:1 1:2 1! 0:3" << "[1,2] E";
}

void TestRxCombine::combineLatestAll() {
    QFETCH(int, inputs);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Held by pointer because a CountingSource contains a mutex and cannot be moved, and because
    // its streams keep its address while the vector grows.
    std::vector<std::unique_ptr<CountingSource<int>>> sources;
    QList<Stream<int>> streams;
    for (int i = 0; i < inputs; ++i) {
        sources.push_back(std::make_unique<CountingSource<int>>());
        streams.append(sources.back()->stream());
    }
    QStringList out;
    // The qualified name is needed: inside this class, the plain name finds the test method first.
    Cancellable c = brelic::rx::combineLatestAll(streams).subscribe([&](const QList<int> &l) { out << listText(l); },
                                                        [&](std::exception_ptr) { out << "E"; },
                                                        [&] { out << "F"; });
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The input's index is a single digit. For "1:2" the index is 1, the action is ":2", and
        // dropping the colon leaves the value 2.
        CountingSource<int> &source = *sources[size_t(step.left(1).toInt())];
        const QString action = step.mid(1);
        if (action == "|")
            source.finish();
        else if (action == "!")
            source.fail("input failed");
        else
            source.send(action.mid(1).toInt());
    }
    QCOMPARE(out.join(QLatin1Char(' ')), expected);
    if (expected.endsWith("E")) {
        // The failure cancelled the other inputs.
        for (const auto &s : sources)
            QCOMPARE(s->active(), 0);
    }
}

void TestRxCombine::fixedArities() {
    PassthroughSubject<int> a;
    PassthroughSubject<QString> b;
    CurrentValueSubject<double> c(0.5);
    CurrentValueSubject<bool> d(true);

    Recorder<std::tuple<int, QString>> two(combineLatest(a.stream(), b.stream()));
    Recorder<QString> three(combineLatest(a.stream(), b.stream(), c.stream(), [](int x, const QString &y, double z) {
        return QStringLiteral("%1%2%3").arg(x).arg(y).arg(z);
    }));
    Recorder<int> four(combineLatest(a.stream(), b.stream(), c.stream(), d.stream(),
                                     [](int x, const QString &, double, bool w) { return w ? x : -x; }));
    // c and d hold values from the start, but b has none yet, so none of the three combinations
    // can emit.
    a.send(1);
    QVERIFY(two.values().isEmpty());
    // From here each send emits once in every combination that uses the subject. For three, b
    // gives 1x0.5, c gives 1x2, d is not an input, and a gives 3x2. For four, d turning false
    // flips the sign, hence 1, 1, -1, -3.
    b.send("x");
    c.send(2.0);
    d.send(false);
    a.send(3);
    QCOMPARE(two.values(), (QList<std::tuple<int, QString>>{{1, "x"}, {3, "x"}}));
    QCOMPARE(three.values(), (QStringList{"1x0.5", "1x2", "3x2"}));
    QCOMPARE(four.values(), (QList<int>{1, 1, -1, -3}));

    // Finishing a and b completes the pair, but the wider combinations still have c open and must
    // go on.
    a.finish();
    b.finish();
    QCOMPARE(two.finishes(), 1);
    QCOMPARE(three.finishes(), 0);
    // One failing input is enough to fail a combination, even though d has not ended.
    c.fail(error("c failed"));
    QCOMPARE(three.failures(), 1);
    QCOMPARE(four.failures(), 1);
    QCOMPARE(four.error(), QStringLiteral("c failed"));
}

void TestRxCombine::threeThreadsIntoOneCombination_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("combineLatest") << "tuple";
    QTest::newRow("combineLatestAll") << "all";
    QTest::newRow("combineLatest over a list") << "list";
}

// Each thread counts its own input up from 0. Every emitted combination must
// then differ from the one before in exactly one input, by exactly +1: a lost,
// reordered or torn update breaks that, and the last one must be complete.
void TestRxCombine::threeThreadsIntoOneCombination() {
    QFETCH(QString, form);
    constexpr int kRounds = 30;
    constexpr int kPerThread = 1500;
    for (int round = 0; round < kRounds; ++round) {
        // Fresh subjects each round repeat the race from the same starting point.
        CurrentValueSubject<int> s0(0), s1(0), s2(0);
        const QList<Stream<int>> inputs{s0.stream(), s1.stream(), s2.stream()};
        Stream<QList<int>> combined =
            form == "all"    ? brelic::rx::combineLatestAll(inputs)
            : form == "list" ? brelic::rx::combineLatest(inputs)
                             : combineLatest(s0.stream(), s1.stream(), s2.stream(),
                                             [](int a, int b, int c) { return QList<int>{a, b, c}; });
        std::atomic<int> inHandler{0};
        std::atomic<bool> overlapped{false};
        QList<QList<int>> seen;
        Cancellable c = combined.subscribe([&](const QList<int> &l) {
            // fetch_add returns the count before the increment, so anything but 0 means that
            // another thread is inside the handler at this moment.
            if (inHandler.fetch_add(1) != 0)
                overlapped = true;
            // The list has no lock of its own and relies on the combination calling the handler
            // one at a time, which is the property under test.
            seen.append(l);
            inHandler.fetch_sub(1);
        });
        std::vector<std::thread> threads;
        for (CurrentValueSubject<int> *s : {&s0, &s1, &s2}) {
            // The pointer is captured by value because the loop variable changes while the threads
            // run.
            threads.emplace_back([s] {
                for (int v = 1; v <= kPerThread; ++v)
                    s->send(v);
            });
        }
        for (auto &t : threads)
            t.join();
        QVERIFY(!overlapped);
        // One combination is emitted on subscribing, from the three initial zeros, and then one
        // for each send: 1 + 3 * 1500 = 4501.
        QCOMPARE(seen.size(), 1 + 3 * kPerThread);
        QCOMPARE(seen.first(), (QList<int>{0, 0, 0}));
        for (int i = 1; i < seen.size(); ++i) {
            int changed = 0;
            for (int k = 0; k < 3; ++k) {
                // Going from [3,7,2] to [4,7,2] counts one change. A step of 2 or -1 fails at
                // once, while a repeated combination leaves changed at 0 and fails below.
                const int step = seen[i][k] - seen[i - 1][k];
                if (step == 1)
                    ++changed;
                else if (step != 0)
                    QFAIL(qPrintable(QStringLiteral("round %1: %2 after %3")
                                         .arg(round)
                                         .arg(listText(seen[i]), listText(seen[i - 1]))));
            }
            QCOMPARE(changed, 1);
        }
        QCOMPARE(seen.last(), (QList<int>{kPerThread, kPerThread, kPerThread}));
    }
}

QTEST_GUILESS_MAIN(TestRxCombine)
#include "tst_rx_combine.moc"
