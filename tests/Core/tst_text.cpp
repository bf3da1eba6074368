/*
 * Checks trimming, splitting into user-visible characters, upper-casing and comparison of text by
 * meaning and not by code unit. Characters that look alike or can't be seen are written as
 * escapes, so that the exact code points stay readable. The grapheme functions depend on each
 * other: graphemeBoundaries() gives the end of each cluster in UTF-16 units, graphemeLength()
 * matches the number of ends, and leftGraphemes() cuts at one of them. Besides the hand-made rows,
 * a data file whose path is set at build time through a macro supplies further cases.
 */
#include "Core/Text.h"

#include <QSet>
#include <QtTest>

using namespace brelic;

class TstText : public QObject {
    Q_OBJECT
private slots:
    void trims_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("spaces");
        QTest::addColumn<QString>("whiteSpace");
        // Blank follows the spaces column: it is true in just the rows where trimming spaces
        // leaves nothing.
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << "" << "" << true;
        QTest::newRow("plain spaces and tabs") << " \tAda\t " << "Ada" << "Ada" << false;
        QTest::newRow("line breaks stay for spaces") << "\n Ada \n" << "\n Ada \n" << "Ada" << false;
        // White-space trimming empties this text, yet it isn't blank, because a line break doesn't
        // count as a space.
        QTest::newRow("only a line break") << "\n" << "\n" << "" << false;
        QTest::newRow("only spaces") << "  \t " << "" << "" << true;
        QTest::newRow("no-break and ideographic spaces")
            << QStringLiteral("\u00a0\u3000Ada\u2009") << "Ada" << "Ada" << false;
        QTest::newRow("Zs only is blank") << QStringLiteral("\u00a0\u202f") << "" << "" << true;
        // These two separators behave as line breaks: trimSpaces() leaves them and
        // trimWhiteSpace() takes them off.
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("\u2028Ada\u2029") << QStringLiteral("\u2028Ada\u2029") << "Ada" << false;
        QTest::newRow("NEL, VT, FF, CR") << QStringLiteral("\u0085\u000b\u000c\rA\r") << QStringLiteral("\u0085\u000b\u000c\rA\r")
                                         << "A" << false;
        QTest::newRow("inner spaces kept") << " a  b " << "a  b" << "a  b" << false;
        // Despite its name, Unicode classes this as a format character, so neither trim removes
        // it.
        QTest::newRow("zero-width space is not a space") << QStringLiteral("\u200bA") << QStringLiteral("\u200bA")
                                                         << QStringLiteral("\u200bA") << false;
    }
    void trims()
    {
        QFETCH(QString, input);
        QFETCH(QString, spaces);
        QFETCH(QString, whiteSpace);
        QFETCH(bool, blank);
        QCOMPARE(text::trimSpaces(input), spaces);
        QCOMPARE(text::trimWhiteSpace(input), whiteSpace);
        QCOMPARE(text::isBlank(input), blank);
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("first");
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("ascii") << "abc" << 3 << "a";
        QTest::newRow("combining accent") << QStringLiteral("e\u0301t\u00e9") << 3 << QStringLiteral("e\u0301");
        // Three emoji of two units each and two joiners make a cluster of eight units. With the x,
        // the text has nine units but length 2.
        QTest::newRow("zwj family") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467x") << 2
                                    << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("flag") << QStringLiteral("\U0001F1E9\U0001F1EA") << 1 << QStringLiteral("\U0001F1E9\U0001F1EA");
        QTest::newRow("skin tone") << QStringLiteral("\U0001F44B\U0001F3FD!") << 2 << QStringLiteral("\U0001F44B\U0001F3FD");
        QTest::newRow("emoji then flag") << QStringLiteral("\U0001F600\U0001F1E9\U0001F1EA") << 2
                                         << QStringLiteral("\U0001F600");
        // Regional indicators pair up from the left: the first two form a flag and the third
        // stands alone, giving 2 and not 1 or 3.
        QTest::newRow("three regional indicators") << QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB") << 2
                                                   << QStringLiteral("\U0001F1E9\U0001F1EA");
        QTest::newRow("hangul syllable from jamo") << QStringLiteral("\u1100\u1161\u11A8a") << 2
                                                   << QStringLiteral("\u1100\u1161\u11A8");
        QTest::newRow("CR LF is one") << QStringLiteral("\r\nx") << 2 << QStringLiteral("\r\n");
        // Half of a surrogate pair is not valid text, but it must count as one character and be
        // kept unchanged. It is built from a QChar because a literal can't spell it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a") << 2 << QString(QChar(0xD800));
    }
    void graphemes()
    {
        QFETCH(QString, input);
        QFETCH(int, length);
        QFETCH(QString, first);
        QCOMPARE(text::graphemeLength(input), qsizetype(length));
        QCOMPARE(text::firstGrapheme(input), first);
        QCOMPARE(text::leftGraphemes(input, 1), first);
        // Asking for exactly the full length, or for more, gives the whole text back. For the
        // empty row this also covers a count of zero.
        QCOMPARE(text::leftGraphemes(input, length), input);
        QCOMPARE(text::leftGraphemes(input, length + 5), input);
        if (length > 1)
            QCOMPARE(text::leftGraphemes(input, length - 1).size(), text::graphemeBoundaries(input).at(length - 2));
    }

    // Every line of Unicode's own grapheme break test: "÷" marks a break,
    // "×" none, between code points given in hex.
    void unicodeGraphemeBreakTest_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<qsizetype>>("ends");
        QFile file(QStringLiteral(BRELIC_GRAPHEME_BREAK_TEST));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        int lineNumber = 0;
        int cases = 0;
        while (!file.atEnd()) {
            ++lineNumber;
            // Drops the remark after the hash sign, so lines that are pure remarks become empty
            // and are skipped.
            const QString line = QString::fromUtf8(file.readLine()).section(QLatin1Char('#'), 0, 0).trimmed();
            if (line.isEmpty())
                continue;
            QString input;
            QList<qsizetype> ends;
            for (const QString &token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (token == QStringLiteral("\u00F7")) {
                    // The mark before the first code point ends nothing and is passed over. The
                    // line "÷ 0020 × 0308 ÷ 0020 ÷" gives the ends 2 and 3.
                    if (!input.isEmpty())
                        ends.append(input.size());
                } else if (token != QStringLiteral("\u00D7")) {
                    bool ok = false;
                    const char32_t cp = token.toUInt(&ok, 16);
                    QVERIFY2(ok, qPrintable(line));
                    // Code points above FFFF take two units in a QString. Since the ends are read
                    // from input.size(), they count units and not code points, as
                    // graphemeBoundaries() does.
                    if (cp <= 0xFFFF)
                        input.append(QChar(char16_t(cp)));
                    else
                        input.append(QString::fromUcs4(&cp, 1));
                }
            }
            // The number was raised before empty lines were skipped, so a failing row names the
            // true line in the data file.
            QTest::addRow("line %d", lineNumber) << input << ends;
            ++cases;
        }
        // An empty file must not pass quietly.
        QVERIFY(cases > 0);
    }
    void unicodeGraphemeBreakTest()
    {
        QFETCH(QString, input);
        QFETCH(QList<qsizetype>, ends);
        QCOMPARE(text::graphemeBoundaries(input), ends);
        QCOMPARE(text::graphemeLength(input), ends.size());
    }

    void upperIsLocaleIndependentFullMapping()
    {
        QCOMPARE(text::upper(QStringLiteral("stra\u00dfe")), QStringLiteral("STRASSE"));
        // Under Turkish rules a small i would get a dotted capital, so the system locale must play
        // no part.
        QCOMPARE(text::upper(QStringLiteral("i")), QStringLiteral("I"));
    }

    void canonicalEquality_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("identical") << "Ada" << "Ada" << true;
        QTest::newRow("ascii differs") << "Ada" << "ada" << false;
        QTest::newRow("precomposed vs decomposed") << QStringLiteral("Zo\u00eb") << QStringLiteral("Zoe\u0308") << true;
        QTest::newRow("hangul syllable vs jamo") << QStringLiteral("\uac00") << QStringLiteral("\u1100\u1161") << true;
        QTest::newRow("angstrom sign vs letter") << QStringLiteral("\u212b") << QStringLiteral("\u00c5") << true;
        // The ligature and the two letters match only under compatibility normalisation. Canonical
        // equality has to keep them apart.
        QTest::newRow("compatibility only is not equal") << QStringLiteral("\ufb01") << QStringLiteral("fi") << false;
        QTest::newRow("latin-1 differ") << QStringLiteral("\u00e9") << QStringLiteral("\u00e8") << false;
    }
    void canonicalEquality()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(text::equal(a, b), equal);
        // Equal strings must also hash alike inside lists and as map keys, or containers keyed by
        // these hashes would miss entries.
        if (equal) {
            QCOMPARE(text::hash(a), text::hash(b));
            QCOMPARE(text::hash(QList<QString>{a, "x"}), text::hash(QList<QString>{b, "x"}));
            // The keys may be spelled differently, and then QMap's own comparison would call the
            // maps unequal. text::equal() has to match the keys canonically.
            QMap<QString, qint64> ma{{a, 1}}, mb{{b, 1}};
            QVERIFY(text::equal(ma, mb));
            QCOMPARE(text::hash(ma), text::hash(mb));
        }
        QCOMPARE(text::equal(std::optional<QString>(a), std::optional<QString>(b)), equal);
    }

    void optionalsAndLists()
    {
        QVERIFY(text::equal(std::optional<QString>(), std::optional<QString>()));
        // An optional holding a null string still holds a value, so it differs from an empty
        // optional.
        QVERIFY(!text::equal(std::optional<QString>(), std::optional<QString>(QString())));
        QVERIFY(!text::equal(QList<QString>{"a", "b"}, QList<QString>{"b", "a"}));
        // The shorter list is a prefix of the longer one, so comparing just the shared elements
        // would wrongly find them equal.
        QVERIFY(!text::equal(QList<QString>{"a"}, QList<QString>{"a", "a"}));
    }
};

QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
