// The app's faces and symbols on a machine that has no fonts of its own (the
// test runs with a font configuration that lists no font folder).
#include "UI/Components/SystemSymbols.h"
#include "UI/Theme/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QtTest>

using namespace brelic::ui;

class TstBundledFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFaceResolves_data();
    void everyFaceResolves();
    void facesCoverTheirTexts_data();
    void facesCoverTheirTexts();
    void symbolsDrawAsIcons();
    // Last two: they take the registered fonts away, then bring the symbols back.
    void missingSymbolFontDrawsNothing();
    void symbolFontAddedLaterDraws();
};

void TstBundledFonts::initTestCase()
{
    QVERIFY2(!QFontDatabase::families().contains(QStringLiteral("Manrope")),
             "the machine's own fonts are visible; the test would prove nothing");
    QVERIFY(Fonts::registerBundled());
    QVERIFY(Fonts::registerBundled());  // a second call changes nothing
}

void TstBundledFonts::everyFaceResolves_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Manrope-Regular", "Manrope-SemiBold", "Manrope-Bold", "CormorantGaramond-SemiBold",
                             "CormorantGaramond-MediumItalic", "JetBrainsMono-Medium"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstBundledFonts::everyFaceResolves()
{
    QFETCH(QString, name);
    const auto face = Fonts::face(name);
    QVERIFY(face);
    QVERIFY2(Fonts::isAvailable(name), qPrintable(name));
    const QFontInfo info(Fonts::font(name, 16));
    QCOMPARE(info.family(), face->family);
    QCOMPARE(info.weight(), face->weight);
    QCOMPARE(info.italic(), face->italic);
}

void TstBundledFonts::facesCoverTheirTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Names in titles: Polish, Czech, Vietnamese, Croatian, Turkish.
    const QString names = QStringLiteral("Łódź Jiří Kęstutis Nguyễn Thị Ngọc Phương Đorđe Şükrü");
    QTest::newRow("serif title, Latin Extended and Vietnamese") << "CormorantGaramond-SemiBold" << names;
    QTest::newRow("serif italic, Latin Extended and Vietnamese") << "CormorantGaramond-MediumItalic" << names;
    // The secure field's mask.
    QTest::newRow("body face has the mask bullet") << "Manrope-Regular" << QStringLiteral("\u2022");
}

void TstBundledFonts::facesCoverTheirTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QRawFont raw = QRawFont::fromFont(Fonts::font(name, 26));
    QVERIFY(raw.isValid());
    for (const QChar c : text) {
        if (!c.isSpace())
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("%1 lacks %2").arg(name, QString(c))));
    }
}

void TstBundledFonts::symbolsDrawAsIcons()
{
    QVERIFY(SystemSymbols::fontAvailable());
    QCOMPARE(SystemSymbols::ligatureFor(QStringLiteral("chevron.left")), QStringLiteral("chevron_left"));
    // The ligature shapes to one icon as wide as the font is high, not to its name in letters.
    QFont font(SystemSymbols::family());
    font.setPixelSize(24);
    QCOMPARE(QFontInfo(font).family(), SystemSymbols::family());
    QCOMPARE(QFontMetricsF(font).horizontalAdvance(QStringLiteral("chevron_left")), 24.0);
}

void TstBundledFonts::missingSymbolFontDrawsNothing()
{
    QFontDatabase::removeAllApplicationFonts();
    QVERIFY(!SystemSymbols::fontAvailable());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("symbol font .*Material Icons.* is missing"));
    QCOMPARE(SystemSymbols::ligatureFor(QStringLiteral("xmark")), QString());
    // Logged once, not once per symbol.
    QTest::failOnWarning(QRegularExpression("symbol font"));
    QCOMPARE(SystemSymbols::ligatureFor(QStringLiteral("plus")), QString());
}

void TstBundledFonts::symbolFontAddedLaterDraws()
{
    // The answer "missing" above must not outlive the font's return.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/brelic/fonts/MaterialIcons-Regular.ttf")) >= 0);
    QVERIFY(SystemSymbols::fontAvailable());
    QCOMPARE(SystemSymbols::ligatureFor(QStringLiteral("xmark")), QStringLiteral("close"));
}

QTEST_MAIN(TstBundledFonts)
#include "tst_bundledfonts.moc"
