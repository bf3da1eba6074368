/*
 * Checks how photos become a timeline: sorted newest first, with a header before each calendar
 * day. Every photo sorts by capturedAt or, without one, by createdAt, and ties go to the larger
 * id. Expected values are written as local wall-clock times and day keys of year and day of year,
 * so they hold in whatever zone the tests run. The small tables compare whole timelines as lists
 * of strings, while the last test runs thousands of photos against a plain calendar conversion.
 */
#include "Domain/BuildTimeline.h"

#include "Core/TimeFormat.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

using namespace brelic;

namespace {

// Turns a wall-clock time of the machine's zone into milliseconds since the epoch, so the expected
// day is the one written in the test, whatever the zone.
qint64 local(int y, int m, int d, int h, int min, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

// Without capturedAt the photo is placed by createdAt; the tests rely on this default for most of
// their photos.
Photo photo(const QString &id, qint64 createdAt, std::optional<qint64> capturedAt = std::nullopt)
{
    Photo p;
    p.id = id;
    p.groupId = "g";
    p.imageUrl = "https://img/" + id;
    p.createdAt = createdAt;
    p.capturedAt = capturedAt;
    return p;
}

QStringList ids(const QList<Photo> &photos)
{
    QStringList out;
    for (const Photo &p : photos)
        out << p.id;
    return out;
}

// "header:key" or the photo id, to compare whole timelines at a glance.
QStringList shape(const QList<TimelineItem> &items)
{
    QStringList out;
    for (const TimelineItem &item : items)
        out << (item.isHeader() ? "header:" + item.headerData()->key : item.photo()->id);
    return out;
}

// The day key straight from the calendar, one conversion per photo.
QString naiveDayKey(qint64 t)
{
    // The day is padded to three digits, so 5 January 2024 gives "2024-005".
    const QDate d = QDateTime::fromMSecsSinceEpoch(t, Qt::LocalTime).date();
    return QString::asprintf("%04d-%03d", d.year(), d.dayOfYear());
}

} // namespace

class TstBuildTimeline : public QObject {
    Q_OBJECT
private slots:
    void order_data()
    {
        QTest::addColumn<QList<Photo>>("photos");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first") << QList<Photo>{photo("a", 1), photo("b", 3), photo("c", 2)}
                                      << QStringList{"b", "c", "a"};
        QTest::newRow("equal key time, larger id first") << QList<Photo>{photo("a", 5), photo("c", 5), photo("b", 5)}
                                                         << QStringList{"c", "b", "a"};
        // The times that count are 1 for "late", 50 for "early" and 10 for "plain", so the order
        // is the reverse of what createdAt gives for the first two.
        QTest::newRow("capturedAt wins over createdAt")
            << QList<Photo>{photo("late", 100, 1), photo("early", 1, 50), photo("plain", 10)}
            << QStringList{"early", "plain", "late"};
        // In UTF-16 the emoji begins with the unit D83D, which is below FF01, so comparing code
        // units would put it second. By scalar value 1F600 is the larger and comes first.
        QTest::newRow("ids compared by scalar value")
            << QList<Photo>{photo(QStringLiteral("\uff01"), 7), photo(QStringLiteral("\U0001F600"), 7)}
            << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\uff01")};
        QTest::newRow("prefix id is smaller") << QList<Photo>{photo("ab", 1), photo("abc", 1)}
                                              << QStringList{"abc", "ab"};
        // A comparison that subtracts one time from the other would overflow on these values and
        // sort them wrongly.
        QTest::newRow("extreme times") << QList<Photo>{photo("min", std::numeric_limits<qint64>::min()),
                                                       photo("max", std::numeric_limits<qint64>::max()), photo("z", 0)}
                                       << QStringList{"max", "z", "min"};
    }
    void order()
    {
        QFETCH(QList<Photo>, photos);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(BuildTimeline::orderedPhotos(photos)), expected);
    }

    void orderIsStableForFullTies()
    {
        Photo first = photo("same", 5);
        first.caption = "first";
        Photo second = photo("same", 5);
        second.caption = "second";
        // The two photos share both time and id, so only their place in the input can decide; the
        // captions tell them apart, and "x" is older and goes last.
        const QList<Photo> ordered = BuildTimeline::orderedPhotos({photo("x", 1), first, second});
        QCOMPARE(ordered.at(0).caption, std::optional<QString>("first"));
        QCOMPARE(ordered.at(1).caption, std::optional<QString>("second"));
    }

    void emptyGivesNothing() { QVERIFY(BuildTimeline::build({}, local(2024, 1, 1, 0, 0)).isEmpty()); }

    void build_data()
    {
        QTest::addColumn<QList<Photo>>("photos");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("fifth day of the year")
            << QList<Photo>{photo("a", local(2024, 1, 5, 12, 0))} << QStringList{"header:2024-005", "a"};
        // 1 February is day 31 + 1 = 32. With equal times the larger id "b" comes first, under the
        // same header.
        QTest::newRow("tie shares one header")
            << QList<Photo>{photo("a", local(2024, 2, 1, 9, 0)), photo("b", local(2024, 2, 1, 9, 0))}
            << QStringList{"header:2024-032", "b", "a"};
        // The photos are one millisecond apart. In the leap year 2024 the months up to May have
        // 152 days, so 19 June is day 171 and 20 June is day 172.
        QTest::newRow("midnight splits days")
            << QList<Photo>{photo("before", local(2024, 6, 19, 23, 59, 59, 999)),
                            photo("after", local(2024, 6, 20, 0, 0))}
            << QStringList{"header:2024-172", "after", "header:2024-171", "before"};
        // 2024 is a leap year, so its last day is 366; the next key starts again at 001 under the
        // new year.
        QTest::newRow("year boundary")
            << QList<Photo>{photo("old", local(2024, 12, 31, 23, 30)), photo("new", local(2025, 1, 1, 0, 30))}
            << QStringList{"header:2025-001", "new", "header:2024-366", "old"};
        // "captured" was created on 3 March but taken on 1 March, day 31 + 29 + 1 = 61, so it
        // falls below the photo created on 2 March, day 62.
        QTest::newRow("created-only photo placed by createdAt")
            << QList<Photo>{photo("captured", local(2024, 3, 3, 10, 0), local(2024, 3, 1, 10, 0)),
                            photo("created", local(2024, 3, 2, 10, 0))}
            << QStringList{"header:2024-062", "created", "header:2024-061", "captured"};
        // Days of 23 and 25 hours in Europe/Berlin and America/New_York.
        QTest::newRow("spring change day (EU)")
            << QList<Photo>{photo("a", local(2024, 3, 31, 0, 30)), photo("b", local(2024, 3, 31, 23, 30)),
                            photo("c", local(2024, 4, 1, 0, 10))}
            << QStringList{"header:2024-092", "c", "header:2024-091", "b", "a"};
        // 3 November is day 308. In New York it has 25 hours, and 23:30 comes 24.5 hours after its
        // midnight, so counting days as a fixed 24 hours would push "b" into day 309. In zones
        // without a change that day this is an ordinary row.
        QTest::newRow("autumn change day (US)")
            << QList<Photo>{photo("a", local(2024, 11, 3, 0, 30)), photo("b", local(2024, 11, 3, 23, 30)),
                            photo("c", local(2024, 11, 2, 23, 50))}
            << QStringList{"header:2024-308", "b", "a", "header:2024-307", "c"};
    }
    void build()
    {
        QFETCH(QList<Photo>, photos);
        QFETCH(QStringList, expected);
        // The fixed "now" has no bearing on the result here, because shape() compares keys and ids
        // and leaves the labels out.
        QCOMPARE(shape(BuildTimeline::build(photos, local(2025, 6, 1, 12, 0))), expected);
    }

    // Times far outside the calendar's range still give one header per key and keep every photo.
    void extremeTimes()
    {
        // Two photos share the largest time, so that key must still gather both under one header.
        const QList<Photo> photos{photo("max", std::numeric_limits<qint64>::max()),
                                  photo("max2", std::numeric_limits<qint64>::max()),
                                  photo("min", std::numeric_limits<qint64>::min()),
                                  photo("mid", local(2024, 6, 1, 12, 0))};
        const QList<TimelineItem> items = BuildTimeline::build(photos, local(2024, 6, 1, 13, 0));
        QStringList photoIds;
        QSet<QString> keys;
        for (const TimelineItem &item : items) {
            if (item.isHeader()) {
                // A key met twice would mean that one day had been split over two headers.
                QVERIFY2(!keys.contains(item.headerData()->key), qPrintable(item.headerData()->key));
                keys.insert(item.headerData()->key);
            } else {
                photoIds << item.photo()->id;
            }
        }
        // "max2" precedes "max" because the times tie and the longer id, with the other as its
        // prefix, is the larger.
        QCOMPARE(photoIds, (QStringList{"max2", "max", "mid", "min"}));
        QVERIFY(items.first().isHeader());
    }

    void labelsFollowNow()
    {
        // Five minutes past midnight: the photo from 23:59 is only six minutes old and must still
        // say YESTERDAY, so labels go by calendar day and not by elapsed hours.
        const qint64 now = local(2024, 6, 20, 0, 5);
        const QList<TimelineItem> items = BuildTimeline::build(
            {photo("t", local(2024, 6, 20, 0, 1)), photo("y", local(2024, 6, 19, 23, 59)),
             photo("o", local(2024, 6, 10, 8, 0))},
            now);
        QStringList labels;
        for (const TimelineItem &item : items) {
            if (item.isHeader())
                labels << item.headerData()->label;
        }
        QCOMPARE(labels, (QStringList{"TODAY", "YESTERDAY", TimeFormat::sectionLabel(local(2024, 6, 10, 8, 0), now)}));
        // The line above takes its expected text from TimeFormat itself, so this one checks the
        // month independently, in the system's language and in capitals.
        QVERIFY(labels.last().startsWith(QLocale::system().monthName(6).toUpper()));
    }

    // Many photos over two years of this zone's changes: every photo appears
    // once, each day key gets exactly one header, and keys match the calendar.
    void dayKeysMatchCalendar()
    {
        // The fixed seed gives the same photos on each run, so a failure can be repeated.
        QRandomGenerator rng(1234);
        const qint64 from = local(2023, 1, 1, 0, 0);
        const qint64 to = local(2025, 1, 1, 0, 0);
        QList<Photo> photos;
        for (int i = 0; i < 4000; ++i) {
            const qint64 t = from + qint64(rng.bounded(double(to - from)));
            // Two of three photos carry capturedAt and the rest rely on createdAt. Both hold the
            // same time, so the two paths mix without changing the expected day.
            photos << photo(QString::number(i), t, i % 3 ? std::optional<qint64>(t) : std::nullopt);
        }
        // Exact midnights and their last milliseconds are where a day cache breaks.
        for (QDate d(2023, 3, 1); d < QDate(2023, 4, 15); d = d.addDays(1)) {
            // startOfDay gives the first moment that exists on the date, even where a clock change
            // skips midnight. The 45 days from 1 March to 14 April 2023 include the spring changes
            // of both the US and the EU.
            const qint64 start = d.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
            photos << photo("s" + d.toString(Qt::ISODate), start) << photo("e" + d.toString(Qt::ISODate), start - 1);
        }
        const QList<TimelineItem> items = BuildTimeline::build(photos, to);
        QSet<QString> seenKeys;
        QString currentKey;
        qsizetype photoCount = 0;
        for (const TimelineItem &item : items) {
            if (item.isHeader()) {
                currentKey = item.headerData()->key;
                QVERIFY2(!seenKeys.contains(currentKey), qPrintable(currentKey));
                seenKeys.insert(currentKey);
            } else {
                const Photo &p = *item.photo();
                // currentKey is that of the last header passed, so a photo under the wrong day
                // fails here, and so does one that comes before any header.
                QCOMPARE(naiveDayKey(p.capturedAt.value_or(p.createdAt)), currentKey);
                ++photoCount;
            }
        }
        // Photos are counted and not matched by id: a lost or doubled one shows up as a wrong
        // total.
        QCOMPARE(photoCount, photos.size());
    }
};

QTEST_GUILESS_MAIN(TstBuildTimeline)
#include "tst_buildtimeline.moc"
