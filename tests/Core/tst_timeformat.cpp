/*
 * Checks the time texts of TimeFormat (relative age, absolute date, section label) against rows of
 * epoch milliseconds. Rows pass both the time and the reference "now", so no result hangs on when
 * the test runs. Relative ages under a week go by elapsed milliseconds, while section labels and
 * the year in a date go by the calendar of a zone. Most inputs are therefore built as local
 * wall-clock times, and one test passes named zones instead, to show that the zone and not the
 * device decides.
 */
#include "Core/TimeFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

using namespace brelic;

namespace {

// Turns a wall-clock time on this device into epoch milliseconds. The number differs from zone to
// zone, but the calendar day the formatter reads back from it does not.
qint64 local(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime).toMSecsSinceEpoch();
}

// Expected dates are built from month names, not the formatter itself.
QString monthDay(int m, int d)
{
    // Gives the month name, a space and the day without a leading zero, such as "March 5" in an
    // English locale. The name comes from the system locale, so the expected text follows the
    // machine's language.
    return QLocale::system().monthName(m, QLocale::LongFormat) + u' ' + QString::number(d);
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, so the two must keep
// matching names and column types.
class TstTimeFormat : public QObject {
    Q_OBJECT
private slots:
    void relative_data()
    {
        QTest::addColumn<qint64>("t");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        const qint64 now = local(2024, 6, 20, 12, 0);
        QTest::newRow("missing time") << qint64(0) << now << "";
        QTest::newRow("negative time") << qint64(-5) << now << "";
        QTest::newRow("same instant") << now << now << "just now";
        // The rows sit in pairs on both sides of a limit. 59,999 ms is still under a minute, and
        // one millisecond more gives "1m ago"; units are cut, not rounded, so 3,599,999 ms is 59
        // minutes.
        QTest::newRow("59,999 ms") << now - 59'999 << now << "just now";
        QTest::newRow("60,000 ms") << now - 60'000 << now << "1m ago";
        QTest::newRow("3,599,999 ms") << now - 3'599'999 << now << "59m ago";
        QTest::newRow("3,600,000 ms") << now - 3'600'000 << now << "1h ago";
        QTest::newRow("86,399,999 ms") << now - 86'399'999 << now << "23h ago";
        QTest::newRow("86,400,000 ms") << now - 86'400'000 << now << "yesterday";
        QTest::newRow("172,799,999 ms") << now - 172'799'999 << now << "yesterday";
        QTest::newRow("172,800,000 ms") << now - 172'800'000 << now << "2d ago";
        QTest::newRow("604,799,999 ms") << now - 604'799'999 << now << "6d ago";
        // A time ahead of now, as from a device whose clock runs fast, gives a negative age and
        // must not print a negative count.
        QTest::newRow("one hour in the future") << now + 3'600'000 << now << "just now";
        QTest::newRow("one week is a date") << local(2024, 6, 13, 12, 0) << local(2024, 6, 20, 12, 0)
                                            << monthDay(6, 13);
        // The reference is the largest qint64, so the age is close to that limit too. The expected
        // text is only a marker that relative() below swaps for a computed date.
        QTest::newRow("huge gap does not overflow") << qint64(1) << std::numeric_limits<qint64>::max()
                                                   << QString("<date>");
    }
    void relative()
    {
        QFETCH(qint64, t);
        QFETCH(qint64, now);
        QFETCH(QString, expected);
        const QString actual = TimeFormat::relative(t, now);
        // For the marker row the date depends on the zone and locale, so the check is that
        // relative() hands over to absoluteDate() with the same arguments.
        if (expected == "<date>")
            QCOMPARE(actual, TimeFormat::absoluteDate(t, now));
        else
            QCOMPARE(actual, expected);
    }

    void absoluteDate_data()
    {
        QTest::addColumn<qint64>("t");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same year, no leading zero") << local(2024, 3, 5, 9, 0) << local(2024, 6, 1, 9, 0)
                                                    << monthDay(3, 5);
        // Only five minutes apart, yet the years differ, so the year is shown. Age plays no part
        // in that choice.
        QTest::newRow("minutes old across new year") << local(2024, 12, 31, 23, 58) << local(2025, 1, 1, 0, 3)
                                                     << monthDay(12, 31) + QStringLiteral(", 2024");
        QTest::newRow("future year") << local(2026, 2, 1, 12, 0) << local(2025, 1, 1, 12, 0)
                                     << monthDay(2, 1) + QStringLiteral(", 2026");
    }
    void absoluteDate()
    {
        QFETCH(qint64, t);
        QFETCH(qint64, now);
        QFETCH(QString, expected);
        QCOMPARE(TimeFormat::absoluteDate(t, now), expected);
    }

    void sectionLabel_data()
    {
        QTest::addColumn<qint64>("t");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("expected");
        // Five minutes past midnight: 23:59 the evening before is six minutes old and must still
        // be YESTERDAY.
        const qint64 now = local(2024, 6, 20, 0, 5);
        QTest::newRow("00:01 today") << local(2024, 6, 20, 0, 1) << now << "TODAY";
        QTest::newRow("23:59 yesterday") << local(2024, 6, 19, 23, 59) << now << "YESTERDAY";
        QTest::newRow("00:00 yesterday") << local(2024, 6, 19, 0, 0) << now << "YESTERDAY";
        QTest::newRow("23:59 two days ago") << local(2024, 6, 18, 23, 59) << now << monthDay(6, 18).toUpper();
        QTest::newRow("later today") << local(2024, 6, 20, 23, 0) << now << "TODAY";
        QTest::newRow("yesterday across new year") << local(2023, 12, 31, 22, 0) << local(2024, 1, 1, 0, 1)
                                                   << "YESTERDAY";
        QTest::newRow("older across new year") << local(2023, 12, 30, 22, 0) << local(2024, 1, 1, 0, 1)
                                               << (monthDay(12, 30) + QStringLiteral(", 2023")).toUpper();
        // Days that are 23 or 25 hours long in some of the zones this runs in.
        QTest::newRow("yesterday over spring change (EU)") << local(2024, 3, 31, 0, 30) << local(2024, 4, 1, 0, 10)
                                                           << "YESTERDAY";
        QTest::newRow("yesterday over spring change (US)") << local(2024, 3, 10, 0, 30) << local(2024, 3, 11, 0, 10)
                                                           << "YESTERDAY";
        // With a 25-hour day, 00:30 to 23:50 lasts 24 h 20 min and is still one date. Dividing the
        // gap by 86,400,000 would wrongly call it yesterday.
        QTest::newRow("today after autumn change (EU)") << local(2024, 10, 27, 0, 30) << local(2024, 10, 27, 23, 50)
                                                        << "TODAY";
        QTest::newRow("today after autumn change (US)") << local(2024, 11, 3, 0, 30) << local(2024, 11, 3, 23, 50)
                                                        << "TODAY";
    }
    void sectionLabel()
    {
        QFETCH(qint64, t);
        QFETCH(qint64, now);
        QFETCH(QString, expected);
        QCOMPARE(TimeFormat::sectionLabel(t, now), expected);
        // Leaving the zone out must mean the same as passing the system zone.
        QCOMPARE(TimeFormat::sectionLabel(t, now, QTimeZone::systemTimeZone()), expected);
    }

    // With a zone given, days and years are that zone's, whatever the device's.
    void givenZoneDecides_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("date");
        QTest::newRow("UTC") << QByteArray("UTC") << "YESTERDAY" << monthDay(12, 31) + QStringLiteral(", 2024");
        // Tokyo is nine hours ahead of UTC, so 20:00 on December 31 is already 05:00 on January 1
        // there, and now is 11:00 that same day.
        QTest::newRow("nine hours ahead") << QByteArray("Asia/Tokyo") << "TODAY" << monthDay(1, 1);
        // In New York both instants, 15:00 and 21:00, still fall on December 31, so the label is
        // TODAY and no year is added.
        QTest::newRow("five hours behind") << QByteArray("America/New_York") << "TODAY" << monthDay(12, 31);
    }
    void givenZoneDecides()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, label);
        QFETCH(QString, date);
        const QTimeZone tz(zone);
        // An unknown zone id gives an invalid QTimeZone, so a machine without zone data fails here
        // and not with a puzzling label below.
        QVERIFY(tz.isValid());
        const qint64 t = QDateTime(QDate(2024, 12, 31), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 now = QDateTime(QDate(2025, 1, 1), QTime(2, 0), Qt::UTC).toMSecsSinceEpoch();
        QCOMPARE(TimeFormat::sectionLabel(t, now, tz), label);
        QCOMPARE(TimeFormat::absoluteDate(t, now, tz), date);
    }
};

QTEST_GUILESS_MAIN(TstTimeFormat)
#include "tst_timeformat.moc"
