// The roll's timeline and rows followed change by change (pages, photos
// arriving, leaving and edited, the day turning, selections) against the
// full rebuild of the same photos, on seeded random rolls.
#include "Domain/BuildTimeline.h"
#include "Domain/TimelineDays.h"
#include "UI/Screens/Roll/GroupRowListModel.h"
#include "UI/Screens/Roll/GroupRows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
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
    // Photos fall within `hours` before now: a few hours make long days.
    RandomRoll(quint32 seed, int hours) : m_rng(seed), m_halfHours(2 * hours)
    {
        // Around the spring clock change in zones that have one.
        m_now = QDateTime(QDate(2025, 3, 31), QTime(9, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < 40; ++i)
            m_all.append(newPhoto());
    }

    qint64 now() const { return m_now; }

    // The newest `window` photos by creation time, as the list query gives them.
    PhotoList page() const
    {
        PhotoList sorted = m_all;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const SharedPhoto &a, const SharedPhoto &b) { return a->createdAt > b->createdAt; });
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
            Photo photo = *m_all.at(at);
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
            m_all[at] = photo;
            return QStringLiteral("update");
        }
        if (pick < 92) {
            m_now += 20 * kHour;
            return QStringLiteral("time");
        }
        if (pick < 94)
            return QStringLiteral("same");
        if (pick < 96) {
            // Equal photos that are other objects, as a document rewritten
            // with nothing a photo shows changed reads again.
            for (SharedPhoto &photo : m_all)
                photo = SharedPhoto(Photo(*photo));
            return QStringLiteral("copies");
        }
        // Many at once: the bulk path.
        for (int i = 0; i < 300; ++i)
            m_all.append(newPhoto());
        return QStringLiteral("burst");
    }

private:
    qint64 randomTime() { return m_now - qint64(m_rng.bounded(m_halfHours)) * kHour / 2; }

    Photo newPhoto()
    {
        // Short ids over a few letters (one outside the basic plane), so equal
        // times are ordered by id.
        static const QStringList letters{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("\u00e9"),
                                         QStringLiteral("\U0001F600"), QStringLiteral("\uFB01")};
        Photo photo;
        for (int i = 0, n = 1 + int(m_rng.bounded(4)); i < n; ++i)
            photo.id += letters.at(m_rng.bounded(int(letters.size())));
        if (std::any_of(m_all.cbegin(), m_all.cend(), [&](const SharedPhoto &p) { return p->id == photo.id; }))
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
    int m_halfHours;
    PhotoList m_all;
    qint64 m_now = 0;
    int m_window = 7;
    int m_serial = 0;
};

GroupUiState fullState(const PhotoList &page, qint64 now, bool hasMore)
{
    GroupUiState state;
    state.isLoading = false;
    state.myUid = kMe;
    state.hasMore = hasMore;
    state.timeline = BuildTimeline::build(photosOf(page), now);
    state.photos = BuildTimeline::orderedPhotos(photosOf(page));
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
        QTest::addColumn<int>("hours");
        // Without days the model splits the timeline into new day objects each time.
        QTest::addColumn<bool>("byDay");
        for (quint32 seed = 1; seed <= 40; ++seed)
            QTest::addRow("seed %u, six days", seed) << seed << 144 << true;
        for (quint32 seed = 1; seed <= 15; ++seed)
            QTest::addRow("seed %u, long days", seed) << seed << 5 << true;
        for (quint32 seed = 1; seed <= 10; ++seed)
            QTest::addRow("seed %u, timeline only", seed) << seed << (seed % 2 ? 144 : 5) << false;
    }

    // Every step's timeline, photos and rows (heroes, sections, tiles, marks)
    // equal those built from nothing, and the model's signals stay sound.
    void matchesFullRebuild()
    {
        QFETCH(quint32, seed);
        QFETCH(int, hours);
        QFETCH(bool, byDay);
        RandomRoll roll(seed, hours);
        TimelineDays timeline;
        GroupRowListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator marks(seed * 7919u);
        QString step = QStringLiteral("start");
        for (int i = 0; i < 60; ++i) {
            const PhotoList page = roll.page();
            GroupUiState expected = fullState(page, roll.now(), roll.hasMore());
            // A selection now and then: rows are laid out without heroes while one lasts.
            if (marks.bounded(6) == 0 && !expected.photos.isEmpty())
                expected.selectedIds.insert(expected.photos.at(marks.bounded(int(expected.photos.size()))).id);

            // As the view model builds it: by day, nothing laid out flat.
            GroupUiState state = expected;
            state.timeline.clear();
            state.photos.clear();
            state.days.days = timeline.update(page, roll.now());
            if (!byDay) {
                state.timeline = state.timelineItems();
                state.photos = state.orderedPhotos();
                state.days.days.clear();
            }
            model.show(state);

            const QByteArray where = QStringLiteral("step %1 (%2)").arg(i).arg(step).toUtf8();
            QVERIFY2(state.timelineItems() == expected.timeline, where.constData());
            QVERIFY2(state.orderedPhotos() == expected.photos, where.constData());
            QCOMPARE(state.photoTotal(), expected.photoTotal());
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
        const PhotoList first{photo("b", now - kHour), photo("a", now - 30 * kHour)};
        TimelineDays byDay;
        const TimelineDayList before = byDay.update(first, now);
        QCOMPARE(before.size(), 2);
        const TimelineDayList after = byDay.update(PhotoList{photo("c", now - 2 * kHour)} + first, now);
        QCOMPARE(after.size(), 2);
        QVERIFY(after.at(0) != before.at(0));
        QCOMPARE(after.at(1), before.at(1));
        QCOMPARE(before.at(0)->photos.size(), 1); // what was published is never changed
    }

    void keepsUnchangedRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("changedRows");
        QTest::newRow("newest on top") << "top" << 0;
        QTest::newRow("one inserted past the hero") << "middle" << 0;
        QTest::newRow("oldest removed") << "remove" << 0;
        QTest::newRow("one edited") << "edit" << 1;
        QTest::newRow("same photos again") << "same" << 0;
    }

    // In a long day, a row that shows what it showed before stays the row it
    // was: its delegate is neither replaced nor told it changed.
    void keepsUnchangedRows()
    {
        QFETCH(QString, change);
        QFETCH(int, changedRows);
        const qint64 now = QDateTime(QDate(2025, 6, 2), QTime(23, 0)).toMSecsSinceEpoch();
        PhotoList photos;
        for (int i = 0; i < 30; ++i) {
            Photo p;
            p.id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
            p.createdAt = now - (i + 1) * 60'000;
            if (i == 4)
                p.favoritedBy = {QStringLiteral("fan")};
            photos.append(p);
        }
        TimelineDays timeline;
        GroupRowListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto show = [&](const PhotoList &page) {
            GroupUiState state;
            state.isLoading = false;
            state.myUid = kMe;
            state.days.days = timeline.update(page, now);
            model.show(state);
            GroupUiState full = state;
            full.days.days.clear();
            full.timeline = BuildTimeline::build(photosOf(page), now);
            full.photos = BuildTimeline::orderedPhotos(photosOf(page));
            QCOMPARE(model.rows(), buildRows(full, pickHeroes(full.timeline)));
        };
        show(photos);
        QHash<QString, GroupRowItem> before;
        for (const GroupRowItem &item : model.items())
            before.insert(item.id, item);

        if (change == QLatin1String("top")) {
            Photo p;
            p.id = QStringLiteral("new");
            p.createdAt = now - 1000;
            photos.prepend(p);
        } else if (change == QLatin1String("middle")) {
            Photo p;
            p.id = QStringLiteral("new");
            p.createdAt = photos.at(17)->createdAt + 1;
            photos.insert(17, p);
        } else if (change == QLatin1String("remove")) {
            photos.removeLast();
        } else if (change == QLatin1String("edit")) {
            Photo edited = *photos.at(20);
            edited.caption = QStringLiteral("caption");
            photos[20] = edited;
        }
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        show(photos);

        int kept = 0;
        for (const GroupRowItem &item : model.items()) {
            const auto it = before.constFind(item.id);
            if (it != before.cend() && *it->data == *item.data) {
                QVERIFY2(it->data == item.data, qPrintable(item.id));
                ++kept;
            }
        }
        QVERIFY(kept > 3);
        QCOMPARE(changed.count(), changedRows);
    }
};

QTEST_GUILESS_MAIN(TestRollRowsIncremental)
#include "tst_rollrowsincremental.moc"
