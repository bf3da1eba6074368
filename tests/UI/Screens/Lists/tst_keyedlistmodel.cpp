// The keyed list model applies each delivered list as removals, moves,
// insertions and changes: checked against Qt's model tester, against what a
// view that only follows the signals would hold, and for never resetting.
#include "UI/Screens/Common/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using brelic::ui::KeyedListModel;

namespace {

// "a" is a row keyed a; "a2" the same row with a changed value.
struct Row {
    // The first character of a spec word; rows are matched between deliveries by it alone.
    QString key;
    int value = 0;
    // Compares key and value, so "a" and "a2" are the same row to the model but unequal to
    // QCOMPARE.
    bool operator==(const Row &) const = default;
};

// Splits a spec at spaces: the first character is the key and the rest the value, 0 when there is
// none. "a b5" gives {a, 0} and {b, 5}; an empty spec gives an empty list.
QList<Row> rows(const QString &spec)
{
    QList<Row> out;
    for (const QString &word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append({word.left(1), word.size() > 1 ? word.mid(1).toInt() : 0});
    return out;
}

class Model : public KeyedListModel<Row> {
public:
    // The base class gets the key function here; the tests never look rows up by position across
    // deliveries.
    Model() : KeyedListModel<Row>([](const Row &r) { return r.key; }) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Other roles answer with an invalid QVariant, since the tester asks for more roles than
        // the display text.
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const Row &r = at(index.row());
        return QStringLiteral("%1%2").arg(r.key).arg(r.value);
    }
};

// What a view holds when it only follows the model's signals.
class Follower : public QObject {
public:
    // Must be attached while the model is empty, because `shown` starts empty and is never filled
    // from the model in bulk. The slots run inside the emission, so text() reads the row as it
    // stands after that one step.
    explicit Follower(Model &m) : m_model(m)
    {
        connect(&m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            // Ascending order puts each text straight at its final row.
            for (int i = first; i <= last; ++i)
                shown.insert(i, text(i));
        });
        connect(&m, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { shown.remove(first, last - first + 1); });
        connect(&m, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                    // Qt counts the target row before the moved row is taken out, while
                    // QList::move wants the final index. Moving row 0 of a b c d to 3 means
                    // "before d": 3 - 1 = 2, giving b c a d. The range's last row is ignored, so
                    // this follows moves of one row at a time.
                    shown.move(from, to > from ? to - 1 : to);
                });
        connect(&m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &a, const QModelIndex &b) {
            for (int i = a.row(); i <= b.row(); ++i) {
                shown[i] = text(i);
                // Counts changed rows, not signals, so one signal over three rows adds three.
                ++changes;
            }
        });
    }
    QString text(int row) const { return m_model.data(m_model.index(row), Qt::DisplayRole).toString(); }
    QStringList shown;
    int changes = 0;

private:
    Model &m_model;
};

// Must format rows exactly as Model::data does, or equal lists would compare as different.
QStringList texts(const QList<Row> &list)
{
    QStringList out;
    for (const Row &r : list)
        out.append(QStringLiteral("%1%2").arg(r.key).arg(r.value));
    return out;
}

} // namespace

class TestKeyedListModel : public QObject {
    Q_OBJECT

private slots:
    void apply_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected"); // "" = `to` as given
        // Rows announced through dataChanged; rows that are only moved, inserted or removed count
        // as none.
        QTest::addColumn<int>("changes");
        QTest::newRow("fill empty") << "" << "a b c" << "" << 0;
        QTest::newRow("clear") << "a b c" << "" << "" << 0;
        // New rows land before, between and after the kept b and d, and the second c is dropped.
        QTest::newRow("insert runs") << "b d" << "a b c c d e f" << "a b c d e f" << 0;
        QTest::newRow("remove runs") << "a b c d e f" << "b e" << "" << 0;
        QTest::newRow("reverse") << "a b c d" << "d c b a" << "" << 0;
        QTest::newRow("rotate") << "a b c d" << "b c d a" << "" << 0;
        QTest::newRow("change in place") << "a b c" << "a b5 c" << "" << 1;
        QTest::newRow("move and change") << "a b c" << "c2 a b" << "" << 1;
        // c and e go, f and g come, the kept a b d turn into d a b, and only a has a new value.
        QTest::newRow("mixed") << "a b c d e" << "f d a3 g b" << "" << 1;
        QTest::newRow("equal list") << "a b c" << "a b c" << "" << 0;
        // A repeated key keeps its first row, also when the other one is in
        // a part of the list that did not change.
        QTest::newRow("repeat of the unchanged start") << "a b c" << "a b c a" << "a b c" << 0;
        // The closing c is the same in both lists, yet the new c at the front comes first and
        // wins, so the kept row has to move there.
        QTest::newRow("repeat of the unchanged end") << "a b c" << "c a b c" << "c a b" << 0;
        QTest::newRow("repeat inside the change") << "a b c d" << "a x b x d" << "a x b d" << 0;
        QTest::newRow("change between unchanged ends") << "a b c d e" << "a b c3 x d e" << "" << 1;
    }
    // Fills an empty model with `from`, then applies `to` and compares the model's rows, the
    // follower's rows, the changed rows and the resets.
    void apply()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        QFETCH(int, changes);
        Model model;
        // Checks the model's consistency at every signal and reports a breach as a failure of the
        // running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Follower view(model);
        model.apply(rows(from));
        // The first fill is not part of what is counted.
        view.changes = 0;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.apply(rows(to));

        // An empty expectation stands for `to`; for "clear" both are empty, which is also the
        // right result.
        const QList<Row> want = rows(expected.isEmpty() ? to : expected);
        QCOMPARE(model.items(), want);
        QCOMPARE(view.shown, texts(want));
        QCOMPARE(view.changes, changes);
        QCOMPARE(resets.count(), 0);
    }

    void randomDeliveries_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::newRow("unique keys") << false;
        QTest::newRow("repeated keys") << true;
    }

    // Random lists over a small alphabet, so removals, moves, insertions and
    // changes all meet in one delivery; each list mostly the one before with
    // a few changes, as a stream delivers them.
    void randomDeliveries()
    {
        QFETCH(bool, repeats);
        // The fixed seed makes every run deliver the same lists, so a failing round can be
        // repeated.
        QRandomGenerator rng(20261217);
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Follower view(model);
        const QString alphabet = QStringLiteral("abcdefghijklmnop");
        QList<Row> delivered;
        for (int round = 0; round < 600; ++round) {
            // Even rounds start over with 0 to 16 rows; odd rounds edit the list before.
            if (round % 2 == 0) {
                delivered.clear();
                const int n = int(rng.bounded(alphabet.size() + 1));
                for (int i = 0; i < n; ++i)
                    delivered.append({alphabet.at(int(rng.bounded(alphabet.size()))), int(rng.bounded(3))});
            } else {
                for (int edits = 1 + int(rng.bounded(3)); edits > 0; --edits) {
                    const Row row{alphabet.at(int(rng.bounded(alphabet.size()))), int(rng.bounded(3))};
                    // The position may equal the size; then the row is appended, as there is
                    // nothing to overwrite. This also covers an empty list.
                    const qsizetype at = rng.bounded(int(delivered.size()) + 1);
                    if (at < delivered.size() && rng.bounded(2))
                        delivered[at] = row;
                    else
                        delivered.insert(at, row);
                }
            }
            QList<Row> next;
            QSet<QString> used;
            // Works out the expected rows separately from the model: the first row of each key
            // stays, in order, so a1 b0 a2 becomes a1 b0.
            for (const Row &row : std::as_const(delivered)) {
                if (!used.contains(row.key)) {
                    used.insert(row.key);
                    next.append(row);
                }
            }
            // Keeps repeats out of this delivery and out of the list the next round edits.
            if (!repeats)
                delivered = next;
            model.apply(delivered);
            // Compared in each round, so a wrong step shows in the round that made it.
            QCOMPARE(model.items(), next);
            QCOMPARE(view.shown, texts(next));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"
