/*
 * Pins the text form of a PhotoFilter: the fixed words all and fav, and by:uid:name with the name
 * percent-escaped. QtTest runs each test slot once for every row of the _data slot with the
 * matching name, so a new case is just a new row. Encoding is compared with exact text, encode
 * followed by decode with the starting filter, and decode alone with hand-written text, including
 * malformed text that must fall back or be kept as it stands.
 */
#include "Domain/PhotoFilterCodec.h"

#include <QtTest>

using namespace brelic;

class TstPhotoFilterCodec : public QObject {
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<PhotoFilter>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << PhotoFilter::all() << "all";
        QTest::newRow("favorites") << PhotoFilter::favorites() << "fav";
        QTest::newRow("two words") << PhotoFilter::byUploader("u1", "Ada Lovelace") << "by:u1:Ada%20Lovelace";
        // The percent sign itself has to be escaped, or a name holding %20 as plain text would
        // come back with a space.
        QTest::newRow("colon and percent") << PhotoFilter::byUploader("u1", "a:b%c") << "by:u1:a%3Ab%25c";
        QTest::newRow("non-latin letters stay") << PhotoFilter::byUploader("u1", QStringLiteral("\u00c9lo\u00efse \u5c71\u7530"))
                                                << QStringLiteral("by:u1:\u00c9lo\u00efse%20\u5c71\u7530");
        // The emoji takes two QChars but is escaped as the four UTF-8 bytes of one code point, not
        // half by half.
        QTest::newRow("emoji as utf-8 bytes") << PhotoFilter::byUploader("u1", QStringLiteral("\U0001F600"))
                                              << "by:u1:%F0%9F%98%80";
        QTest::newRow("digits of other scripts stay") << PhotoFilter::byUploader("u1", QStringLiteral("\u0663x"))
                                                      << QStringLiteral("by:u1:\u0663x");
        // Only the name is escaped: the space in the uid stays, and an empty name still leaves the
        // second colon.
        QTest::newRow("uid unchanged") << PhotoFilter::byUploader("a b", "") << "by:a b:";
        // A lone surrogate has no UTF-8 form, so the whole name is left unescaped and even the
        // space after it does not become %20.
        QTest::newRow("lone surrogate left as is") << PhotoFilter::byUploader("u1", QString(QChar(0xD800)) + " x")
                                                   << QString("by:u1:") + QChar(0xD800) + " x";
    }
    void encode()
    {
        QFETCH(PhotoFilter, filter);
        QFETCH(QString, expected);
        QCOMPARE(PhotoFilterCodec::encode(filter), expected);
    }

    void roundTrip_data()
    {
        QTest::addColumn<PhotoFilter>("filter");
        QTest::newRow("all") << PhotoFilter::all();
        QTest::newRow("fav") << PhotoFilter::favorites();
        QTest::newRow("plain") << PhotoFilter::byUploader("u1", "Ada Lovelace");
        QTest::newRow("colons") << PhotoFilter::byUploader("u1", "a:b::c:");
        // None of these percent signs starts a valid escape, so the name survives only if encode
        // turns each into %25.
        QTest::newRow("percent") << PhotoFilter::byUploader("u1", "100% %zz %4");
        QTest::newRow("cyrillic") << PhotoFilter::byUploader("u1", QStringLiteral("\u0410\u043d\u043d\u0430 \u041a."));
        QTest::newRow("arabic and emoji") << PhotoFilter::byUploader("u1", QStringLiteral("\u0633\u0627\u0631\u0629 \U0001F44B\U0001F3FD"));
        QTest::newRow("combining marks") << PhotoFilter::byUploader("u1", QStringLiteral("Zoe\u0308"));
        QTest::newRow("empty name") << PhotoFilter::byUploader("u1", "");
        // The uid must come back untrimmed, although decode treats a uid of nothing but blanks as
        // missing.
        QTest::newRow("spaces around uid") << PhotoFilter::byUploader(" u1 ", "x");
    }
    void roundTrip()
    {
        QFETCH(PhotoFilter, filter);
        QCOMPARE(PhotoFilterCodec::decode(PhotoFilterCodec::encode(filter)), filter);
    }

    void decode_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<PhotoFilter>("expected");
        using O = std::optional<QString>;
        QTest::newRow("none") << O() << PhotoFilter::all();
        QTest::newRow("ALL") << O("ALL") << PhotoFilter::all();
        // Matching is case-sensitive: FAV is not the stored word fav, so it falls back to all like
        // other unknown text.
        QTest::newRow("FAV") << O("FAV") << PhotoFilter::all();
        QTest::newRow("fav") << O("fav") << PhotoFilter::favorites();
        QTest::newRow("other text") << O("starred") << PhotoFilter::all();
        QTest::newRow("BY prefix") << O("BY:u1:x") << PhotoFilter::all();
        QTest::newRow("prefix alone") << O("by:") << PhotoFilter::all();
        QTest::newRow("prefix then colon") << O("by::Ada") << PhotoFilter::all();
        QTest::newRow("prefix, spaces, colon") << O("by: \t :Ada") << PhotoFilter::all();
        QTest::newRow("uid only") << O("by:u1") << PhotoFilter::byUploader("u1", "");
        QTest::newRow("uid and colon") << O("by:u1:") << PhotoFilter::byUploader("u1", "");
        QTest::newRow("name keeps later colons") << O("by:u1:a:b") << PhotoFilter::byUploader("u1", "a:b");
        // One malformed escape keeps the whole name as written, so the valid %20 before the lone
        // percent is not decoded either.
        QTest::newRow("trailing lone percent") << O("by:u1:Ada%20L%") << PhotoFilter::byUploader("u1", "Ada%20L%");
        QTest::newRow("percent with one hex digit") << O("by:u1:a%2") << PhotoFilter::byUploader("u1", "a%2");
        QTest::newRow("percent with non-hex") << O("by:u1:a%zz%20") << PhotoFilter::byUploader("u1", "a%zz%20");
        // The hex digits are valid here, but the byte FF cannot occur in UTF-8, so again nothing
        // in the name is decoded.
        QTest::newRow("invalid utf-8") << O("by:u1:%FF%20") << PhotoFilter::byUploader("u1", "%FF%20");
        QTest::newRow("truncated utf-8") << O("by:u1:%F0%9F") << PhotoFilter::byUploader("u1", "%F0%9F");
        QTest::newRow("lower-case hex") << O("by:u1:%c3%a9") << PhotoFilter::byUploader("u1", QStringLiteral("\u00e9"));
        QTest::newRow("unescaped non-latin kept") << O(QStringLiteral("by:u1:\u5c71%20x"))
                                                  << PhotoFilter::byUploader("u1", QStringLiteral("\u5c71 x"));
    }
    void decode()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(PhotoFilter, expected);
        const PhotoFilter actual = PhotoFilterCodec::decode(text);
        // Comparing the parts one by one lets a failing row show which of them differs.
        QCOMPARE(actual.kind(), expected.kind());
        QCOMPARE(actual.uid(), expected.uid());
        QCOMPARE(actual.name(), expected.name());
    }
};

QTEST_GUILESS_MAIN(TstPhotoFilterCodec)
#include "tst_photofiltercodec.moc"
