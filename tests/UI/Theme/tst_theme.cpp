/*
 * Checks colours, brushes and fonts against values written out in the tests, so a changed token or
 * face shows up as a failed row. The colour tokens are compared with literals first, and the Theme
 * object is then compared with those tokens. The font tests look up a face's description, then the
 * font it resolves to, and finally the extra spacing that brings a line to its design height. One
 * face table feeds both the lookup and the resolving test. Tests of real faces need those fonts
 * available, while the fallback tests use a name that has no face.
 */
#include "UI/Theme/Colors.h"
#include "UI/Theme/Fonts.h"
#include "UI/Theme/Theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QtTest>

using namespace brelic::ui;

class TstTheme : public QObject {
    Q_OBJECT

private slots:
    void opaqueTokens_data();
    void opaqueTokens();
    void translucentTokens();
    void translucentTokensFollowTheirBase();
    void goldBrush();
    void hairlineBrush();
    void qmlSingletonMatchesTokens();

    void faceTable_data();
    void faceTable();
    void installedFacesResolve_data();
    void installedFacesResolve();
    void missingFaceUsesDefaultFont();
    void lineSpacingWithMissingFace_data();
    void lineSpacingWithMissingFace();
    void lineSpacingWithLoadedFace_data();
    void lineSpacingWithLoadedFace();
};

// The hex strings are lower case because QColor::name() writes them so and the comparison is
// exact.
void TstTheme::opaqueTokens_data()
{
    QTest::addColumn<QColor>("token");
    QTest::addColumn<QString>("hex");
    QTest::newRow("Ink") << QColor(Colors::Ink) << "#0b0a08";
    QTest::newRow("Surface") << QColor(Colors::Surface) << "#141210";
    QTest::newRow("Raised") << QColor(Colors::Raised) << "#1c1916";
    QTest::newRow("Gold") << QColor(Colors::Gold) << "#d4af37";
    QTest::newRow("GoldLight") << QColor(Colors::GoldLight) << "#e5c158";
    QTest::newRow("GoldDeep") << QColor(Colors::GoldDeep) << "#a8842a";
    QTest::newRow("OnGold") << QColor(Colors::OnGold) << "#14110a";
    QTest::newRow("Ivory") << QColor(Colors::Ivory) << "#f3ede0";
    QTest::newRow("IvoryMuted") << QColor(Colors::IvoryMuted) << "#b9b0a0";
    QTest::newRow("Muted") << QColor(Colors::Muted) << "#8e8578";
    QTest::newRow("ErrorColor") << QColor(Colors::ErrorColor) << "#ffb4ab";
    QTest::newRow("ErrorContainer") << QColor(Colors::ErrorContainer) << "#93000a";
    QTest::newRow("OnErrorContainer") << QColor(Colors::OnErrorContainer) << "#ffdad6";
}

void TstTheme::opaqueTokens()
{
    QFETCH(QColor, token);
    QFETCH(QString, hex);
    QCOMPARE(token.name(QColor::HexRgb), hex);
    // The hex form above leaves alpha out, so opacity needs its own check.
    QCOMPARE(token.alpha(), 255);
    // QColor equality also compares the colour model, so an HSV colour with the same hex would not
    // equal an RGB one.
    QCOMPARE(token.spec(), QColor::Rgb);
}

void TstTheme::translucentTokens()
{
    struct Row { QColor token; QColor base; qreal opacity; };
    const Row rows[] = {
        {Colors::photoScrimTop(), Qt::black, 0.6},
        {Colors::photoScrimBottom(), Qt::black, 0.8},
        {Colors::outline(), Colors::Gold, 0.45},
        {Colors::outlineVariant(), Colors::Ivory, 0.12},
    };
    for (const Row &r : rows) {
        // rgb() reports full alpha whatever the colour's own, so this compares the base hue alone
        // and the next check covers opacity.
        QCOMPARE(r.token.rgb(), r.base.rgb());
        // QColor stores alpha as a 16-bit integer, so 0.45 comes back slightly off and needs a
        // tolerance.
        QVERIFY2(qAbs(r.token.alphaF() - r.opacity) < 1e-3, qPrintable(r.token.name(QColor::HexArgb)));
    }
}

// The last check uses outline(), which already has opacity 0.45: applying 0.5 must give 0.225,
// whereas replacing the alpha would give 0.5.
void TstTheme::translucentTokensFollowTheirBase()
{
    // Derived, not written out: the rule applied to another base moves with it.
    const QColor other(10, 200, 30);
    QCOMPARE(Colors::withOpacity(other, 0.45).rgb(), other.rgb());
    QVERIFY(qAbs(Colors::withOpacity(other, 0.45).alphaF() - 0.45) < 1e-3);
    // A translucent base multiplies, not replaces.
    QVERIFY(qAbs(Colors::withOpacity(Colors::outline(), 0.5).alphaF() - 0.225) < 1e-3);
}

void TstTheme::goldBrush()
{
    // The namespace is needed because the plain name would find this test method instead of the
    // function. The same holds in hairlineBrush().
    const Brush &b = brelic::ui::goldBrush();
    QVERIFY(b.vertical);
    QCOMPARE(b.stops.size(), 3);
    QCOMPARE(b.stops[0].first, 0.0);
    QCOMPARE(b.stops[0].second, QColor(Colors::GoldLight));
    // The middle stop sits past the half, so the light part of the gradient is longer than the
    // deep part.
    QCOMPARE(b.stops[1].first, 0.55);
    QCOMPARE(b.stops[1].second, QColor(Colors::Gold));
    QCOMPARE(b.stops[2].first, 1.0);
    QCOMPARE(b.stops[2].second, QColor(Colors::GoldDeep));
}

void TstTheme::hairlineBrush()
{
    const Brush &b = brelic::ui::hairlineBrush();
    QVERIFY(!b.vertical);
    QCOMPARE(b.stops.size(), 3);
    QCOMPARE(b.stops[0].first, 0.0);
    // Both ends are pinned by alpha alone; their red, green and blue are left open.
    QCOMPARE(b.stops[0].second.alpha(), 0);
    QCOMPARE(b.stops[1].first, 0.5);
    QCOMPARE(b.stops[1].second.rgb(), QColor(Colors::Gold).rgb());
    // The centre is Gold at opacity 0.55, so the line fades out evenly to both sides.
    QVERIFY(qAbs(b.stops[1].second.alphaF() - 0.55) < 1e-3);
    QCOMPARE(b.stops[2].first, 1.0);
    QCOMPARE(b.stops[2].second.alpha(), 0);
}

void TstTheme::qmlSingletonMatchesTokens()
{
    // Built directly, without a QML engine, so the getters are tested as plain C++ calls.
    Theme theme;
    QCOMPARE(theme.ink(), QColor(Colors::Ink));
    QCOMPARE(theme.gold(), QColor(Colors::Gold));
    QCOMPARE(theme.onErrorContainer(), QColor(Colors::OnErrorContainer));
    QCOMPARE(theme.outline(), Colors::outline());
    QCOMPARE(theme.outlineVariant(), Colors::outlineVariant());
    QCOMPARE(theme.photoScrimBottom(), Colors::photoScrimBottom());
    const QVariantList gold = theme.goldBrushStops();
    QCOMPARE(gold.size(), 3);
    // Each stop reaches QML as a map with the keys "position" and "color", and these names must
    // stay in step with the QML that reads them.
    QCOMPARE(gold[1].toMap().value("position").toReal(), 0.55);
    QCOMPARE(gold[2].toMap().value("color").value<QColor>(), QColor(Colors::GoldDeep));
    // Just the first four numbers are compared, the two control points of the curve; what follows
    // them is not fixed here.
    QCOMPARE(theme.designCurve().mid(0, 4), (QVariantList{0.2, 0.8, 0.2, 1.0}));
    QCOMPARE(theme.pressDuration(), 120);
}

void TstTheme::faceTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    // Weights are cast to int in the rows because the streamed type must match the column type.
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::newRow("Manrope-Regular") << "Manrope-Regular" << "Manrope" << int(QFont::Normal) << false;
    QTest::newRow("Manrope-SemiBold") << "Manrope-SemiBold" << "Manrope" << int(QFont::DemiBold) << false;
    QTest::newRow("Manrope-Bold") << "Manrope-Bold" << "Manrope" << int(QFont::Bold) << false;
    QTest::newRow("CormorantGaramond-SemiBold")
        << "CormorantGaramond-SemiBold" << "Cormorant Garamond" << int(QFont::DemiBold) << false;
    QTest::newRow("CormorantGaramond-MediumItalic")
        << "CormorantGaramond-MediumItalic" << "Cormorant Garamond" << int(QFont::Medium) << true;
    QTest::newRow("JetBrainsMono-Medium") << "JetBrainsMono-Medium" << "JetBrains Mono" << int(QFont::Medium) << false;
}

// Compares the description alone; whether a matching font exists is left to
// installedFacesResolve().
void TstTheme::faceTable()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    const auto face = Fonts::face(name);
    QVERIFY(face.has_value());
    QCOMPARE(face->family, family);
    QCOMPARE(face->weight, weight);
    QCOMPARE(face->italic, italic);
}

// Reusing the table means a face added there must also be available as a real font.
void TstTheme::installedFacesResolve_data() { faceTable_data(); }

void TstTheme::installedFacesResolve()
{
    // The faces are installed or bundled on this machine: each resolves to a
    // font of its own weight and slant, not the default font.
    QFETCH(QString, name);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QVERIFY2(Fonts::isAvailable(name), qPrintable(name));
    const QFont font = Fonts::font(name, 16);
    // QFont holds what was asked for, QFontInfo what the system matched, so a silent substitution
    // shows up only here.
    const QFontInfo info(font);
    // A prefix is enough, so a resolved family name with something appended still passes.
    QVERIFY2(info.family().startsWith(Fonts::face(name)->family), qPrintable(info.family()));
    QCOMPARE(info.weight(), weight);
    QCOMPARE(info.italic(), italic);
    QCOMPARE(font.pixelSize(), 16);
}

void TstTheme::missingFaceUsesDefaultFont()
{
    // Must come before the calls that log the warning. The test also fails if the message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Nowhere-Regular"));
    QVERIFY(!Fonts::isAvailable(QStringLiteral("Nowhere-Regular")));
    QVERIFY(!Fonts::face(QStringLiteral("Nowhere-Regular")).has_value());
    const QFont font = Fonts::font(QStringLiteral("Nowhere-Regular"), 14);
    // Only the family falls back to the application's font; the requested pixel size is kept.
    QCOMPARE(font.family(), QGuiApplication::font().family());
    QCOMPARE(font.pixelSize(), 14);
}

// Expected is the line height less 1.2 times the size, floored at 0. For 16/20 that is 20 - 19.2 =
// 0.8, and for 14/20 it is 20 - 16.8 = 3.2. For 22/26 it is 26 - 26.4 = -0.4, which becomes 0.
void TstTheme::lineSpacingWithMissingFace_data()
{
    QTest::addColumn<qreal>("size");
    QTest::addColumn<qreal>("lineHeight");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("button 16/20") << 16.0 << 20.0 << 0.8;
    QTest::newRow("body 14/20") << 14.0 << 20.0 << 3.2;
    QTest::newRow("dialog title 22/26 floors at 0") << 22.0 << 26.0 << 0.0;
    QTest::newRow("readout 10/12 exactly 0") << 10.0 << 12.0 << 0.0;
    QTest::newRow("hero 64/64 never negative") << 64.0 << 64.0 << 0.0;
}

void TstTheme::lineSpacingWithMissingFace()
{
    QFETCH(qreal, size);
    QFETCH(qreal, lineHeight);
    QFETCH(qreal, expected);
    QCOMPARE(Fonts::naturalLineHeight(QStringLiteral("Nowhere-Regular"), size), 1.2 * size);
    // The tolerance absorbs rounding, since 20 - 19.2 is not exactly 0.8 in floating point.
    QVERIFY(qAbs(Fonts::lineSpacing(QStringLiteral("Nowhere-Regular"), size, lineHeight) - expected) < 1e-9);
    // The overload that takes a style must give the same spacing as the one with separate
    // arguments.
    const QuorTextStyle style{QStringLiteral("Nowhere-Regular"), size, lineHeight, 0};
    QVERIFY(qAbs(Fonts::lineSpacing(style) - expected) < 1e-9);
}

void TstTheme::lineSpacingWithLoadedFace_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<qreal>("lineHeight");
    QTest::newRow("Manrope-Regular 14/20") << "Manrope-Regular" << 14.0 << 20.0;
    QTest::newRow("Manrope-Bold 16/20") << "Manrope-Bold" << 16.0 << 20.0;
    QTest::newRow("Cormorant 26/30") << "CormorantGaramond-SemiBold" << 26.0 << 30.0;
    QTest::newRow("Cormorant 44/46") << "CormorantGaramond-SemiBold" << 44.0 << 46.0;
    QTest::newRow("JetBrains 10/12") << "JetBrainsMono-Medium" << 10.0 << 12.0;
    // A line height of 4 lies far below what a 16 pixel face needs, so the difference is negative
    // and must be floored.
    QTest::newRow("below natural: 0") << "Manrope-Regular" << 16.0 << 4.0;
}

void TstTheme::lineSpacingWithLoadedFace()
{
    QFETCH(QString, face);
    QFETCH(qreal, size);
    QFETCH(qreal, lineHeight);
    // The expected height is measured from the font itself, so no metrics are written out and a
    // font with other metrics needs no new numbers.
    const qreal natural = QFontMetricsF(Fonts::font(face, size)).lineSpacing();
    QCOMPARE(Fonts::naturalLineHeight(face, size), natural);
    // The face's own metrics, not the 1.2 x size stand-in.
    QVERIFY(qAbs(natural - 1.2 * size) > 1e-6);
    const qreal spacing = Fonts::lineSpacing(face, size, lineHeight);
    QVERIFY(spacing >= 0);
    QCOMPARE(spacing, qMax<qreal>(0, lineHeight - natural));
}

// Creates the application object before any test runs, which the font lookups need.
QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
