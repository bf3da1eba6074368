// The roll's timeline and rows followed change by change (pages, photos
// arriving, leaving and edited, the day turning, selections) against the
// full rebuild of the same photos, on seeded random rolls.
#include "Domain/BuildTimeline.h"
#include "Domain/TimelineDays.h"
#include "UI/Screens/Roll/GroupRowListModel.h"
#include "UI/Screens/Roll/GroupRows.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace brelic;
using namespace brelic::ui;

namespace {

constexpr qint64 kHour = 3'600'000;
const QString kMe = QStringLiteral("me");

// A roll as the database holds it, and the window of it that is loaded.
class RandomRoll {
public:
    explicit RandomRoll(quint32 seed) : m_rng(seed)
    {
        // Around the spring clock change in zones that have one.
        m_now = QDateTime(QDate(2025, 3, 31), QTime(9, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < 40; ++i)
            m_all.append(newPhoto());
    }

    qint64 now() const { return m_now; }

    // The newest `window` photos by creation time, as the list query gives them.
    QList<Photo> page() const
    {
        QList<Photo> sorted = m_all;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Photo &a, const Photo &b) { return a.createdAt > b.createdAt; });
        return sorted.mid(0, m_window);
    }
    bool hasMore() const { return m_all.size() >= m_window; }

    // One random change; says which, for the failure message.
    QString step()
    {
        const int pick = int(m_rng.bounded(100));
        if (pick < 15) {
            m_window += 7;
            return QStringLiteral("page");
        }
        if (pick < 40 || m_all.isEmpty()) {
            m_all.append(newPhoto());
            return QStringLiteral("insert");
        }
        const qsizetype at = m_rng.bounded(int(m_all.size()));
        if (pick < 55) {
            m_all.removeAt(at);
            return QStringLiteral("delete");
        }
        if (pick < 90) {
            Photo &photo = m_all[at];
            switch (m_rng.bounded(4)) {
            case 0:
                photo.favoritedBy.append(m_rng.bounded(2) ? kMe : QStringLiteral("fan%1").arg(m_rng.bounded(99)));
                break;
            case 1:
                photo.favoritedBy.clear();
                break;
            case 2:
                photo.capturedAt = randomTime();
                break;
            default:
                photo.caption = QStringLiteral("c%1").arg(m_rng.bounded(9));
            }
            return QStringLiteral("update");
        }
        if (pick < 93) {
            m_now += 20 * kHour;
            return QStringLiteral("time");
        }
        // Many at once: the bulk path.
        for (int i = 0; i < 300; ++i)
            m_all.append(newPhoto());
        return QStringLiteral("burst");
    }

private:
    qint64 randomTime() { return m_now - qint64(m_rng.bounded(24 * 12)) * kHour / 2; }

    Photo newPhoto()
    {
        // Short ids over a few letters (one outside the basic plane), so equal
        // times are ordered by id.
        static const QStringList letters{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("\u00e9"),
                                         QStringLiteral("\U0001F600"), QStringLiteral("\uFB01")};
        Photo photo;
        for (int i = 0, n = 1 + int(m_rng.bounded(4)); i < n; ++i)
            photo.id += letters.at(m_rng.bounded(int(letters.size())));
        if (std::any_of(m_all.cbegin(), m_all.cend(), [&](const Photo &p) { return p.id == photo.id; }))
            photo.id += QString::number(m_serial++);
        photo.uploaderName = QStringLiteral("Ana");
        photo.createdAt = randomTime();
        if (m_rng.bounded(3) == 0)
            photo.capturedAt = randomTime();
        for (int i = 0, n = int(m_rng.bounded(3)); i < n; ++i)
            photo.favoritedBy.append(i == 0 && m_rng.bounded(2) ? kMe : QStringLiteral("fan%1").arg(i));
        return photo;
    }

    QRandomGenerator m_rng;
    QList<Photo> m_all;
    qint64 m_now = 0;
    int m_window = 7;
    int m_serial = 0;
};

GroupUiState fullState(const QList<Photo> &page, qint64 now, bool hasMore)
{
    GroupUiState state;
    state.isLoading = false;
    state.myUid = kMe;
    state.hasMore = hasMore;
    state.timeline = BuildTimeline::build(page, now);
    state.photos = BuildTimeline::orderedPhotos(page);
    return state;
}

QVariantList shown(const GroupRowListModel &model)
{
    QVariantList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i);
        out.append(QVariantList{at.data(GroupRowListModel::RowIdRole), at.data(GroupRowListModel::PhotoRole),
                                at.data(GroupRowListModel::PhotosRole), at.data(GroupRowListModel::LabelRole)});
    }
    return out;
}

} // namespace

class TestRollRowsIncremental : public QObject {
    Q_OBJECT

private slots:
    void matchesFullRebuild_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 40; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    // Every step's timeline, photos and rows (heroes, sections, tiles, marks)
    // equal those built from nothing, and the model's signals stay sound.
    void matchesFullRebuild()
    {
        QFETCH(quint32, seed);
        RandomRoll roll(seed);
        TimelineDays byDay;
        GroupRowListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator marks(seed * 7919u);
        QString step = QStringLiteral("start");
        for (int i = 0; i < 60; ++i) {
            const QList<Photo> page = roll.page();
            GroupUiState expected = fullState(page, roll.now(), roll.hasMore());
            // A selection now and then: rows are laid out without heroes while one lasts.
            if (marks.bounded(6) == 0 && !expected.photos.isEmpty())
                expected.selectedIds.insert(expected.photos.at(marks.bounded(int(expected.photos.size()))).id);

            GroupUiState state = expected;
            state.days.days = byDay.update(page, roll.now());
            state.timeline = TimelineDays::items(state.days.days);
            state.photos = TimelineDays::orderedPhotos(state.days.days);
            model.show(state);

            const QByteArray where = QStringLiteral("step %1 (%2)").arg(i).arg(step).toUtf8();
            QVERIFY2(state.timeline == expected.timeline, where.constData());
            QVERIFY2(state.photos == expected.photos, where.constData());
            QVERIFY2(model.rows() == buildRows(expected, pickHeroes(expected.timeline)), where.constData());
            GroupRowListModel fresh;
            fresh.show(expected);
            QVERIFY2(shown(model) == shown(fresh), where.constData());
            if (QTest::currentTestFailed())
                return;
            step = roll.step();
        }
    }

    // A day that did not change keeps its object, so its rows are kept too.
    void keepsUntouchedDays()
    {
        const qint64 now = QDateTime(QDate(2025, 6, 2), QTime(12, 0)).toMSecsSinceEpoch();
        auto photo = [](const char *id, qint64 at) {
            Photo p;
            p.id = QString::fromLatin1(id);
            p.createdAt = at;
            return p;
        };
        const QList<Photo> first{photo("b", now - kHour), photo("a", now - 30 * kHour)};
        TimelineDays byDay;
        const TimelineDayList before = byDay.update(first, now);
        QCOMPARE(before.size(), 2);
        const TimelineDayList after = byDay.update(QList<Photo>{photo("c", now - 2 * kHour)} + first, now);
        QCOMPARE(after.size(), 2);
        QVERIFY(after.at(0) != before.at(0));
        QCOMPARE(after.at(1), before.at(1));
        QCOMPARE(before.at(0)->photos.size(), 1); // what was published is never changed
    }
};

QTEST_GUILESS_MAIN(TestRollRowsIncremental)
#include "tst_rollrowsincremental.moc"
