/*
 * Checks how invite codes are made, cleaned up, read from links and validated. The functions are
 * tested against each other where they meet: what generate() makes at length six must come back
 * from fromLink(), both bare and inside joinLink(). They differ in strictness: normalise() lets
 * foreign characters through, isWellFormed() accepts capital Latin letters and digits at several
 * lengths, and fromLink() accepts just six characters of the alphabet.
 */
#include "Core/InviteCodes.h"

#include <QSet>
#include <QtTest>

using namespace brelic;

class TstInviteCodes : public QObject {
    Q_OBJECT
private slots:
    void alphabetIsFixed()
    {
        QString joined;
        for (QChar c : InviteCodes::alphabet())
            joined.append(c);
        // Order counts as well as content. The 30 characters leave out I, O, S, 0, 1 and 5.
        QCOMPARE(joined, QStringLiteral("ABCDEFGHJKLMNPQRTUVWXYZ2346789"));
    }

    void generateUsesOnlyTheAlphabet_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("0") << 0;
        QTest::newRow("6") << 6;
        QTest::newRow("9") << 9;
    }
    void generateUsesOnlyTheAlphabet()
    {
        QFETCH(int, length);
        // The two iterators come from separate calls, so alphabet() has to hand back the same
        // container both times.
        const QSet<QChar> allowed(InviteCodes::alphabet().cbegin(), InviteCodes::alphabet().cend());
        QSet<QChar> seen;
        QSet<QString> codes;
        for (int i = 0; i < 3000; ++i) {
            const QString code = InviteCodes::generate(length);
            QCOMPARE(code.size(), qsizetype(length));
            for (QChar c : code) {
                QVERIFY2(allowed.contains(c), qPrintable(code));
                seen.insert(c);
            }
            codes.insert(code);
            // Codes of other lengths are skipped because fromLink() refuses them, as its
            // nine-character row shows.
            if (length == 6)
                QCOMPARE(InviteCodes::fromLink(code), std::optional<QString>(code));
        }
        if (length == 6) {
            // 18,000 draws reach every character, and codes rarely repeat.
            QCOMPARE(seen.size(), qsizetype(30));
            // Six places of 30 characters give 729 million codes. With even draws, 3,000 codes
            // form about 4.5 million pairs, so some 0.006 repeats are expected, and the limit
            // tolerates nine.
            QVERIFY(codes.size() > 2990);
        }
    }

    void normalise_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        // Spaces, hyphens and underscores go even from the middle, while the row with the inner
        // tab shows that other white space is removed at the ends only.
        QTest::newRow("typed with separators") << "  ab c-d_e\n" << "ABCDE";
        QTest::newRow("line breaks at both ends") << "\r\nabc234\n" << "ABC234";
        QTest::newRow("outside alphabet passes") << "io5-01!" << "IO501!";
        QTest::newRow("inner tab stays") << "ab\tcd" << "AB\tCD";
        QTest::newRow("not cut") << "abcdefghjk" << "ABCDEFGHJK";
        // One letter can become two, so the result may be longer than the input.
        QTest::newRow("sharp s full mapping") << QStringLiteral("\u00df") << "SS";
    }
    void normalise()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(InviteCodes::normalise(input), expected);
    }

    void fromLink_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty = none
        QTest::newRow("link, lower case, trailing slash") << "https://brelic.app/join/abcdef/" << "ABCDEF";
        QTest::newRow("bare code with hyphen") << "ABC-234" << "ABC234";
        // Neither scheme nor host is checked. What counts is the last part of the path, after
        // outer white space and trailing slashes are gone.
        QTest::newRow("any host") << " http://x.y/z/join/xyz789 \n" << "XYZ789";
        QTest::newRow("several trailing slashes") << "join/QWERTY///" << "QWERTY";
        // The query isn't cut off: the last part is "ABCDEF?x=1", which is too long and has
        // characters outside the alphabet, so there is no code.
        QTest::newRow("query after the code") << "https://h/join/ABCDEF?x=1" << "";
        QTest::newRow("nine characters") << "https://h/join/ABCDEFGHJ" << "";
        QTest::newRow("five characters") << "ABCDE" << "";
        QTest::newRow("contains I") << "ABCDEI" << "";
        QTest::newRow("contains O") << "ABCDEO" << "";
        QTest::newRow("contains S") << "ABCDES" << "";
        QTest::newRow("contains 0") << "ABCDE0" << "";
        QTest::newRow("contains 1") << "ABCDE1" << "";
        QTest::newRow("contains 5") << "ABCDE5" << "";
        QTest::newRow("only slashes") << "////" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("non-latin letters") << QStringLiteral("ABCDE\u00c9") << "";
    }
    void fromLink()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const auto code = InviteCodes::fromLink(input);
        // An empty column means nullopt, so returning an optional with an empty string in it would
        // fail here.
        if (expected.isEmpty())
            QCOMPARE(code, std::nullopt);
        else
            QCOMPARE(code, std::optional<QString>(expected));
    }

    // The link we share must parse back to its code.
    void joinLinkRoundTrips()
    {
        // The length must be six, or fromLink() would turn down the link whatever its form.
        const QString code = InviteCodes::generate(6);
        const QString link = InviteCodes::joinLink(code);
        QVERIFY(link.startsWith(QStringLiteral("https://")));
        QVERIFY(link.contains(QStringLiteral("/join/")));
        QCOMPARE(InviteCodes::fromLink(link), std::optional<QString>(code));
    }

    void wellFormed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ok");
        QTest::newRow("regular") << "ABC234" << true;
        QTest::newRow("digits outside alphabet are still safe") << "ABC015" << true;
        QTest::newRow("nine") << "ABCDEFGHJ" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("path separator") << "AB/CD" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("lower case") << "abc234" << false;
        QTest::newRow("punctuation") << "ABC!23" << false;
        // This is a Greek capital that looks like a Latin A, and the next row has a digit from
        // outside ASCII. Checks by Unicode class, such as QChar::isUpper() or isDigit(), would
        // accept both, so the ranges have to be ASCII ones.
        QTest::newRow("non-latin capital") << QStringLiteral("AB\u0391") << false;
        QTest::newRow("fullwidth digit") << QStringLiteral("AB\uff12") << false;
    }
    void wellFormed()
    {
        QFETCH(QString, code);
        QFETCH(bool, ok);
        QCOMPARE(InviteCodes::isWellFormed(code), ok);
    }
};

QTEST_GUILESS_MAIN(TstInviteCodes)
#include "tst_invitecodes.moc"
