/*
 * Checks the helpers that components draw with, through their return values and without showing a
 * window. Symbol names are looked up as ligatures, outlines are probed by asking whether chosen
 * points lie inside the path, and QR images are handed to an independent decoder, so the encoder
 * is not judged by its own output. The tests build their own inputs, but the symbol lookup
 * remembers across calls which unknown names it has already logged.
 */
#include "UI/Components/ContinuousShape.h"
#include "UI/Components/QrCode.h"
#include "UI/Components/SystemSymbols.h"

#include <QtTest>

// Has to precede the ZXing header: it makes text() return a UTF-8 std::string, which the
// fromStdString comparison below depends on.
#define ZX_USE_UTF8 1
#include <ReadBarcode.h>

using namespace brelic::ui;

class TstComponentHelpers : public QObject {
    Q_OBJECT

private slots:
    void everySymbolTheScreensUseIsMapped_data();
    void everySymbolTheScreensUseIsMapped();
    void unknownSymbolDrawsNothingAndLogsOnce();

    void capsuleLeavesCornersOut();
    void zeroRadiusIsASharpRectangle();
    void radiusIsCappedAtHalfTheShorterSide();

    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void qrCodeHasTheAskedPixelSize();
    void qrCodeFailsQuietly();
};

void TstComponentHelpers::everySymbolTheScreensUseIsMapped_data()
{
    QTest::addColumn<QString>("name");
    const char *names[] = {"arrow.clockwise", "arrow.down.to.line", "arrow.triangle.2.circlepath.camera",
                           "bell.fill", "bolt.badge.automatic", "bolt.fill", "bolt.slash", "camera.fill",
                           "checkmark", "checkmark.circle", "chevron.left", "chevron.right", "doc.on.doc",
                           "ellipsis", "eye", "eye.slash", "gearshape.fill", "grid", "house.fill",
                           "link.badge.plus", "pencil", "person.2.fill", "person.3.fill", "person.badge.plus",
                           "person.fill", "photo.badge.plus", "photo.on.rectangle", "play.fill", "plus",
                           "qrcode.viewfinder", "rectangle.portrait.and.arrow.right", "square.and.arrow.up",
                           "star", "star.fill", "timer", "trash", "trash.fill", "xmark"};
    // The symbol name doubles as the row's tag, so a failing run says which symbol lost its
    // mapping. A symbol newly used by a screen needs an entry in the list above to be covered.
    for (const char *n : names)
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TstComponentHelpers::everySymbolTheScreensUseIsMapped()
{
    QFETCH(QString, name);
    // isKnown() and ligatureFor() must agree: a name reported as known but without a ligature
    // would leave an icon blank.
    QVERIFY(SystemSymbols::isKnown(name));
    const QString ligature = SystemSymbols::ligatureFor(name);
    QVERIFY(!ligature.isEmpty());
    // Ligature names are plain lower-case words with underscores.
    QVERIFY2(QRegularExpression(QStringLiteral("^[a-z0-9_]+$")).match(ligature).hasMatch(), qPrintable(ligature));
}

void TstComponentHelpers::unknownSymbolDrawsNothingAndLogsOnce()
{
    // The expectation has to be registered before the lookup that logs, and the test fails if the
    // warning never comes. No earlier test in this process may look this name up, since that would
    // use up its single warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown system symbol.*no\\.such\\.symbol"));
    QCOMPARE(SystemSymbols::ligatureFor(QStringLiteral("no.such.symbol")), QString());
    // The second time stays silent: an unexpected message would fail the test.
    QTest::failOnWarning(QRegularExpression("no\\.such\\.symbol"));
    QCOMPARE(SystemSymbols::ligatureFor(QStringLiteral("no.such.symbol")), QString());
    QCOMPARE(SystemSymbols::ligatureFor(QString()), QString());
}

void TstComponentHelpers::capsuleLeavesCornersOut()
{
    const QRectF frame(0, 0, 200, 56);
    // A radius of -1 asks for a capsule. With circular ends the radius here is 56 / 2 = 28,
    // centred at (28, 28): the point (2, 28) is 26 away and inside, while (2, 2) is about 36.8
    // away and outside.
    const QPainterPath capsule = continuousRectPath(frame, -1);
    QVERIFY(capsule.contains(QPointF(100, 28)));
    QVERIFY(capsule.contains(QPointF(2, 28)));      // the round end's middle
    QVERIFY(!capsule.contains(QPointF(2, 2)));      // a corner of the frame
    QVERIFY(!capsule.contains(QPointF(198, 54)));
    // The rounding may only cut corners, so the outline must still reach all four sides of the
    // frame. The half-unit tolerance leaves room for curve arithmetic.
    const QRectF bounds = capsule.boundingRect();
    QVERIFY(qAbs(bounds.width() - 200) < 0.5);
    QVERIFY(qAbs(bounds.height() - 56) < 0.5);
}

void TstComponentHelpers::zeroRadiusIsASharpRectangle()
{
    const QPainterPath rect = continuousRectPath(QRectF(0, 0, 100, 40), 0);
    // Probing half a unit from the corner catches even slight rounding: a circular corner of
    // radius 2 has its centre about 2.12 from this point and would already exclude it.
    QVERIFY(rect.contains(QPointF(0.5, 0.5)));
    QVERIFY(rect.contains(QPointF(99.5, 39.5)));
}

void TstComponentHelpers::radiusIsCappedAtHalfTheShorterSide()
{
    // A radius beyond half the height draws the same capsule.
    const QRectF frame(0, 0, 120, 40);
    // The cap is min(120, 40) / 2 = 20. Of the points below, (3, 3) falls in the cut-off corner
    // and the other three lie inside, so both answers of contains() are compared.
    const QPainterPath big = continuousRectPath(frame, 500);
    const QPainterPath capsule = continuousRectPath(frame, -1);
    for (const QPointF p : {QPointF(3, 3), QPointF(20, 2), QPointF(1, 20), QPointF(60, 20)})
        QCOMPARE(big.contains(p), capsule.contains(p));
}

void TstComponentHelpers::qrCodeReadsBack_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("join link") << "https://brelic.app/join/K7Q2M9";
    // Holds characters outside Latin-1, one of them outside the basic plane, so a lossy text
    // conversion on the way into the code would show.
    QTest::newRow("non-latin") << QString::fromUtf8("Ski trip 🏔 Zürich");
}

void TstComponentHelpers::qrCodeReadsBack()
{
    QFETCH(QString, content);
    // One byte per pixel is the layout that the Lum format below tells the decoder to expect.
    const QImage image = encodeQrCode(content, 340).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!image.isNull());
    // The view borrows the pixels, so the image must outlive the decoding. The row stride is
    // passed explicitly because QImage pads rows to four bytes, which can make them longer than
    // the width.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    QVERIFY(result.isValid());
    QCOMPARE(QString::fromStdString(result.text()), content);
    // Level H is the highest error correction of QR codes; reading the text back alone would not
    // reveal a drop to a lower level.
    QCOMPARE(QString::fromStdString(result.ecLevel()), QStringLiteral("H"));
}

void TstComponentHelpers::qrCodeHasTheAskedPixelSize()
{
    // 170 points on a 2x and a 3x screen.
    for (int pixels : {340, 510}) {
        const QImage image = encodeQrCode(QStringLiteral("https://brelic.app/join/ABC123"), pixels);
        QCOMPARE(image.size(), QSize(pixels, pixels));
        // Hard module edges: only black and white.
        for (int i = 0; i < pixels; i += 7) {
            // Samples the diagonal, which crosses many module borders; smooth scaling would leave
            // grey pixels there.
            const QRgb c = image.pixel(i, i);
            QVERIFY(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
        }
    }
}

void TstComponentHelpers::qrCodeFailsQuietly()
{
    // A size of zero must give a null image, not a crash.
    QVERIFY(encodeQrCode(QStringLiteral("x"), 0).isNull());
    // Far beyond the capacity of the largest code at level H.
    QVERIFY(encodeQrCode(QString(5000, QLatin1Char('a')), 340).isNull());
    // The empty text still goes through the encoder.
    const QImage empty = encodeQrCode(QString(), 340);
    // Either outcome is accepted, a null image or one of full size; an image of another size is
    // not.
    QVERIFY(empty.isNull() || empty.size() == QSize(340, 340));
}

QTEST_MAIN(TstComponentHelpers)
#include "tst_componenthelpers.moc"
