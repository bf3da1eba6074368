/*
 * Checks how a picture's EXIF date becomes the capture instant of a prepared upload. Each data row
 * names a container, up to two EXIF date texts and the expected instant in three zones. The test
 * picks the column for the zone the process runs in, writes a small picture carrying those dates,
 * runs it through the image processor and compares the result. In any other zone the rows are
 * skipped, so covering all the columns takes one run per zone.
 */
#include "Images/ImageProcessor.h"

#include "TestImages.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace brelic;
using namespace testimages;

// Capture dates are wall-clock times of the device's zone; this runs once per
// zone (TZ set by the test runner) with the instant each zone must give.
class TstCaptureTime : public QObject {
    Q_OBJECT

private:
    // One folder serves all rows; the files stay apart because their names come from the row tags,
    // so tags must remain unique.
    QTemporaryDir m_dir;
    ImageProcessor m_processor;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void captureTime_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("tiffDate");
        // Milliseconds in Europe/Berlin, America/New_York and UTC; -1 for none.
        QTest::addColumn<qint64>("berlin");
        QTest::addColumn<qint64>("newYork");
        QTest::addColumn<qint64>("utc");

        const QString none;
        // The qint64 parameters turn a plain -1 into the type declared with addColumn; Qt Test
        // rejects a streamed value whose type differs from its column.
        const auto row = [](const char *name, const char *container, const QString &original,
                            const QString &tiffDate, qint64 berlin, qint64 newYork, qint64 utc) {
            QTest::newRow(name) << QString(container) << original << tiffDate << berlin << newYork << utc;
        };
        // 18:30:05 two hours ahead of UTC is 16:30:05Z.
        row("original", "jpeg", "2024:07:14 18:30:05", none, 1720974605000, 1720996205000, 1720981805000);
        row("original beats TIFF date", "jpeg", "2024:07:14 18:30:05", "2023:01:02 03:04:05", 1720974605000,
            1720996205000, 1720981805000);
        row("TIFF date when no original", "jpeg", none, "2023:01:02 03:04:05", 1672625045000, 1672646645000,
            1672628645000);
        row("no dates", "jpeg", none, none, -1, -1, -1);
        // A malformed original is not replaced by the TIFF date.
        row("original with dashes", "jpeg", "2024-07-14 18:30:05", "2023:01:02 03:04:05", -1, -1, -1);
        // The digits must be padded as EXIF writes them: 2024:7:14 is a readable date but still
        // yields no capture time.
        row("original with single digits", "jpeg", "2024:7:14 18:30:05", "2023:01:02 03:04:05", -1, -1, -1);
        row("original on 30 February", "jpeg", "2024:02:30 10:00:00", none, -1, -1, -1);
        row("original at 24:00", "jpeg", "2024:07:14 24:00:00", none, -1, -1, -1);
        row("blank camera date", "jpeg", "    :  :     :  :  ", "2023:01:02 03:04:05", -1, -1, -1);
        row("malformed TIFF date", "jpeg", none, "2023/01/02 03:04:05", -1, -1, -1);
        // Up to 2000-01-01T00:00:00Z is an unset clock; the instant decides, not the text.
        row("camera clock reset", "jpeg", "1970:01:01 00:00:00", none, -1, -1, -1);
        // New York is five hours behind UTC in winter, so this text means 04:59:59Z on 1 January
        // 2000 and counts there. In UTC and Berlin the same text is still in 1999.
        row("last second of 1999", "jpeg", "1999:12:31 23:59:59", none, -1, 946702799000, -1);
        // In UTC this is exactly 946684800000, the limit itself, which still counts as unset; the
        // next row, one second later, is the first that UTC accepts.
        row("2000 begins", "jpeg", "2000:01:01 00:00:00", none, -1, 946702800000, -1);
        row("first second of 2000", "jpeg", "2000:01:01 00:00:01", none, -1, 946702801000, 946684801000);
        // Wall times that a spring-forward skips are read with the offset in
        // force just before the change.
        row("Berlin DST gap", "jpeg", "2024:03:31 02:30:00", none, 1711848600000, 1711866600000, 1711852200000);
        // 02:30 does not exist in New York that night. Read with the earlier offset of minus five
        // hours it is 07:30Z, or 1710055800000. Berlin and UTC have no gap there and convert it as
        // usual.
        row("New York DST gap", "jpeg", "2024:03:10 02:30:00", none, 1710034200000, 1710055800000,
            1710037800000);
        row("TIFF source with its own date", "tiff", none, "2023:01:02 03:04:05", 1672625045000, 1672646645000,
            1672628645000);
        row("HEIC original", "heic", "2024:07:14 18:30:05", none, 1720974605000, 1720996205000, 1720981805000);
        row("HEIC TIFF date", "heic", none, "2023:01:02 03:04:05", 1672625045000, 1672646645000, 1672628645000);
        row("PNG has no EXIF here", "png", none, none, -1, -1, -1);
    }

    void captureTime()
    {
        QFETCH(QString, container);
        QFETCH(QString, original);
        QFETCH(QString, tiffDate);
        QFETCH(qint64, berlin);
        QFETCH(qint64, newYork);
        QFETCH(qint64, utc);

        // The zone is asked of Qt rather than read from TZ, so the column follows the zone that
        // Qt's own date conversion uses. UTC can be reported under either of two names.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        qint64 expected = 0;
        if (zone == "Europe/Berlin")
            expected = berlin;
        else if (zone == "America/New_York")
            expected = newYork;
        else if (zone == "UTC" || zone == "Etc/UTC")
            expected = utc;
        else
            QSKIP("run with TZ set to Europe/Berlin, America/New_York or UTC");

        ExifEntries entries;
        // A null string means the tag is left out, while the blank camera date is a non-null text
        // of spaces and colons and is written. Testing isEmpty() would also drop a tag that is
        // present but empty.
        if (!original.isNull())
            entries.dateTimeOriginal = original.toStdString();
        if (!tiffDate.isNull())
            entries.dateTime = tiffDate.toStdString();

        const QString file = m_dir.filePath(QStringLiteral("%1.%2").arg(QTest::currentDataTag(), container));
        const QImage image = quadrants({320, 240});
        if (container == "heic") {
            if (!canWriteHeic())
                QSKIP("this libheif has no HEVC encoder");
            QVERIFY(writeHeic(image, file, 1, exifBlock(entries)));
        } else {
            QVERIFY(writeImage(image, file, qPrintable(container)));
            // Rows without dates leave the file as Qt wrote it, so they cover a picture to which
            // no EXIF was added.
            if (entries.dateTimeOriginal || entries.dateTime)
                QVERIFY(writeExif(file, entries));
        }

        const ProcessedUpload upload = m_processor.prepare(QUrl::fromLocalFile(file));
        // A missing capture time is compared as -1, the value the rows use for none.
        QCOMPARE(upload.capturedAt.value_or(-1), expected);
        // Checked for the malformed dates too: a bad date costs the upload its capture time, not
        // the picture.
        QCOMPARE(QSize(upload.full.width, upload.full.height), QSize(320, 240));
    }
};

QTEST_GUILESS_MAIN(TstCaptureTime)
#include "tst_capturetime.moc"
