// The roll screen's texts that follow a rule.
#include "UI/Screens/Roll/RollTexts.h"

#include <QtTest>

using namespace brelic::ui;

// Checks the roll screen's wording and two progress fractions against literal expected values,
// with no model or window involved. Qt Test pairs each slot with the slot of the same name ending
// in _data and runs it once per row. Rows for first words and delete messages carry inputs, and
// the test body makes the call. In the other tables the call is made while the rows are built, so
// the body only compares two finished values. The slots share no state, so a row can be added to
// one table without touching another.
class TestRollTexts : public QObject {
    Q_OBJECT

private slots:
    // Only the space character ends a word, and leading spaces are skipped: "  Ana  Maria" gives
    // "Ana". Switching to a split on any whitespace would break the tab and line break rows.
    void firstWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::newRow("one word") << QStringLiteral("Maya") << QStringLiteral("Maya");
        QTest::newRow("two words") << QStringLiteral("Maya Lin") << QStringLiteral("Maya");
        QTest::newRow("leading and double spaces") << QStringLiteral("  Ana  Maria") << QStringLiteral("Ana");
        QTest::newRow("tab does not split") << QStringLiteral("Ana\tMaria Lu") << QStringLiteral("Ana\tMaria");
        QTest::newRow("line break does not split") << QStringLiteral("Ana\nLu") << QStringLiteral("Ana\nLu");
        // There is no word to find here, so the name comes back as it was instead of turning
        // empty. The "chip: spaces only" row further down relies on the same rule.
        QTest::newRow("only spaces kept") << QStringLiteral("   ") << QStringLiteral("   ");
        QTest::newRow("empty") << QString() << QString();
    }
    void firstWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QCOMPARE(RollTexts::firstWord(name), word);
    }

    // Every counted text: "photo" for exactly 1, "photos" for all else, 0 included; no grouping.
    void counted_data()
    {
        // The text column already holds the result, so a failure shows the row's name and both
        // strings but not the arguments; keep the numbers in the row names.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("failed 1") << rollText::failedBanner(1) << QStringLiteral("1 photo didn't upload");
        QTest::newRow("failed 2") << rollText::failedBanner(2) << QStringLiteral("2 photos didn't upload");
        QTest::newRow("saved 0") << rollText::savedSnack(0) << QStringLiteral("Saved 0 photos to your photos");
        QTest::newRow("saved 1") << rollText::savedSnack(1) << QStringLiteral("Saved 1 photo to your photos");
        QTest::newRow("saved 12345") << rollText::savedSnack(12345) << QStringLiteral("Saved 12345 photos to your photos");
        QTest::newRow("deleted 1") << rollText::deletedSnack(1) << QStringLiteral("Deleted 1 photo");
        QTest::newRow("deleted 3") << rollText::deletedSnack(3) << QStringLiteral("Deleted 3 photos");
        QTest::newRow("delete title 0") << rollText::deleteTitle(0) << QStringLiteral("Delete 0 photos?");
        QTest::newRow("delete title 1") << rollText::deleteTitle(1) << QStringLiteral("Delete 1 photo?");
        QTest::newRow("delete title 4") << rollText::deleteTitle(4) << QStringLiteral("Delete 4 photos?");
        QTest::newRow("counts 0 2") << rollText::headerCounts(0, 2) << QStringLiteral("0 exposures · 2 friends");
        QTest::newRow("counts 1 1") << rollText::headerCounts(1, 1) << QStringLiteral("1 exposure · 1 friend");
        QTest::newRow("counts 12 3") << rollText::headerCounts(12, 3) << QStringLiteral("12 exposures · 3 friends");
        QTest::newRow("counts large") << rollText::headerCounts(10000, 1000) << QStringLiteral("10000 exposures · 1000 friends");
        QTest::newRow("selected 1: no singular") << rollText::selectionCount(1) << QStringLiteral("1 selected");
        QTest::newRow("selected 3") << rollText::selectionCount(3) << QStringLiteral("3 selected");
        // The first argument picks the sentence: 0 saves and shows done and total, 1 deletes and
        // shows the total alone. So (1, 3, 4) reads "Deleting 4 photos" and the 3 appears nowhere.
        QTest::newRow("saving") << rollText::bulkText(0, 2, 5) << QStringLiteral("Saving 2 of 5 to your photos");
        QTest::newRow("saving 0 of 0") << rollText::bulkText(0, 0, 0) << QStringLiteral("Saving 0 of 0 to your photos");
        QTest::newRow("deleting: total, always plural") << rollText::bulkText(1, 0, 1) << QStringLiteral("Deleting 1 photos");
        QTest::newRow("deleting 4") << rollText::bulkText(1, 3, 4) << QStringLiteral("Deleting 4 photos");
    }
    void counted()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The base text is the same in every row. A skipped count above zero adds a paragraph after a
    // blank line, with "was" for 1 and "were" for 2.
    void deleteMessages_data()
    {
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("message");
        const QString base = QStringLiteral("They're removed for everyone in the roll and can't be recovered.");
        QTest::newRow("none skipped") << 0 << base;
        QTest::newRow("one skipped")
            << 1 << base + QStringLiteral("\n\n1 of your selection was uploaded by someone else and will be left alone.");
        QTest::newRow("two skipped")
            << 2 << base + QStringLiteral("\n\n2 of your selection were uploaded by someone else and will be left alone.");
    }
    void deleteMessages()
    {
        QFETCH(int, skipped);
        QFETCH(QString, message);
        QCOMPARE(RollTexts::deleteMessage(skipped), message);
    }

    void namesAndLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The first argument chooses the lead, and the name is cut to its first word, so "Maya
        // Lin" shows as "Maya".
        QTest::newRow("hero latest") << rollText::heroCaption(0, QStringLiteral("Maya Lin")) << QStringLiteral("Latest · Maya");
        QTest::newRow("hero starred") << rollText::heroCaption(2, QStringLiteral("Maya Lin")) << QStringLiteral("Most starred · Maya");
        // The separator and the space after it stay even when there is no name to follow.
        QTest::newRow("hero no name") << rollText::heroCaption(0, QString()) << QStringLiteral("Latest · ");
        QTest::newRow("empty all") << rollText::emptyFilterTitle(0, QString()) << QStringLiteral("No photos yet");
        // The name is passed but must not show: only filter 2 uses it.
        QTest::newRow("empty starred") << rollText::emptyFilterTitle(1, QStringLiteral("x")) << QStringLiteral("Nothing starred yet");
        QTest::newRow("empty uploader") << rollText::emptyFilterTitle(2, QStringLiteral(" Ben Li")) << QStringLiteral("No photos from Ben");
        QTest::newRow("chip: own filter") << rollText::uploaderChip(QStringLiteral("u1"), QStringLiteral("u1"), QStringLiteral("Maya Lin")) << QStringLiteral("You");
        QTest::newRow("chip: someone else") << rollText::uploaderChip(QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("  Ben  Li")) << QStringLiteral("Ben");
        // Two empty ids are equal, yet the chip must not say "You". Comparing the ids alone would
        // fail this row.
        QTest::newRow("chip: signed out") << rollText::uploaderChip(QString(), QString(), QStringLiteral("Ben Li")) << QStringLiteral("Ben");
        QTest::newRow("chip: spaces only") << rollText::uploaderChip(QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("   ")) << QStringLiteral("   ");
        QTest::newRow("label: caption") << rollText::photoLabel(QStringLiteral("Sunset"), QStringLiteral("Maya Lin")) << QStringLiteral("Sunset");
        // Unlike the captions and chips, this label keeps the whole name.
        QTest::newRow("label: full name") << rollText::photoLabel(QString(), QStringLiteral("Maya Lin")) << QStringLiteral("Photo by Maya Lin");
        QTest::newRow("label: default name") << rollText::photoLabel(QString(), QStringLiteral("Someone")) << QStringLiteral("Photo by Someone");
    }
    void namesAndLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void fractions_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // A plain floating-point 0 / 0 would give NaN, so an empty total needs its own answer, 0.
        QTest::newRow("bulk 0 of 0") << rollText::bulkFraction(0, 0) << 0.0;
        QTest::newRow("bulk 2 of 5") << rollText::bulkFraction(2, 5) << 0.4;
        QTest::newRow("bulk done") << rollText::bulkFraction(3, 3) << 1.0;
        QTest::newRow("ring below 0") << rollText::pendingProgress(-0.2) << 0.0;
        QTest::newRow("ring 0.5") << rollText::pendingProgress(0.5) << 0.5;
        QTest::newRow("ring above 1") << rollText::pendingProgress(1.4) << 1.0;
        // NaN compares false with both bounds, so a clamp built only on "below 0" and "above 1"
        // tests would let it through.
        QTest::newRow("ring NaN") << rollText::pendingProgress(std::numeric_limits<double>::quiet_NaN()) << 0.0;
    }
    void fractions()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference, which suits 2 / 5 against 0.4; an
        // expected 0.0 leaves no such room.
        QCOMPARE(value, expected);
    }
};

// This main creates no application object, so the functions tested here have to work without one.
QTEST_APPLESS_MAIN(TestRollTexts)
#include "tst_rolltexts.moc"
