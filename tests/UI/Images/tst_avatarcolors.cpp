/*
 * Pins down how a seed text becomes an avatar colour and how pictures are fitted and cropped. The
 * colour tests follow the chain from text to hash, from hash to palette index and from index to
 * colour, with fixed expected values, so that a seed keeps its colour. The framing and crop tests
 * work on plain sizes and a painted image, with no files or screen involved.
 */
#include "UI/Components/Images/AvatarColors.h"
#include "Images/ImageFraming.h"

#include <QTest>

using namespace brelic;

class TestAvatarColors : public QObject {
    Q_OBJECT
private slots:
    void colourChoice_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<qint32>("hash");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << QString() << 0 << 0 << "#f2c27b";
        // The hash is h = 31 * h + code unit: 83 * 961 + 97 * 31 + 109 = 82879, and 82879 mod 8 =
        // 7.
        QTest::newRow("Sam") << "Sam" << 82879 << 7 << "#8fbfb4";
        QTest::newRow("Bob") << "Bob" << 66965 << 5 << "#e8a87c";
        // A negative hash is indexed by its magnitude: 364987182 mod 8 = 6, where a floored modulo
        // of the negative number would give 2.
        QTest::newRow("Someone") << "Someone" << -364987182 << 6 << "#b8a6d9";
        // The magnitude of this hash, 2147483648, does not fit in 32 signed bits, so negating it
        // there would overflow. Its remainder by 8 is 0.
        QTest::newRow("smallest hash") << "polygenelubricants" << qint32(INT32_MIN) << 0 << "#f2c27b";
        // The surrogates are hashed one by one: 55357 * 31 + 56832 = 1772899.
        QTest::newRow("emoji, two code units") << QString::fromUtf8("\U0001F600") << 1772899 << 3 << "#6f8f6a";
        // Wraps many times over.
        QTest::newRow("long text") << "the quick brown fox jumps over the lazy dog" << -2082818701 << 5 << "#e8a87c";
    }
    void colourChoice()
    {
        QFETCH(QString, seed);
        QFETCH(qint32, hash);
        QFETCH(int, index);
        QFETCH(QString, hex);
        // Checked in the order of the derivation, so the first failure shows which step went
        // wrong.
        QCOMPARE(javaHashCode(seed), hash);
        QCOMPARE(avatarColorIndex(seed), index);
        QCOMPARE(avatarColor(seed).name(), hex);
        // name() leaves the alpha out, so opacity needs its own check.
        QCOMPARE(avatarColor(seed).alpha(), 255);
    }

    void paletteOrder()
    {
        // The order matters as much as the colours: moving an entry would recolour every seed
        // whose index points at it.
        const QStringList expected = {"#f2c27b", "#e8b4c9", "#9ac6e8", "#6f8f6a",
                                      "#cfd7e2", "#e8a87c", "#b8a6d9", "#8fbfb4"};
        QStringList actual;
        for (const QColor &c : avatarPalette())
            actual << c.name();
        QCOMPARE(actual, expected);
    }

    void framing_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<bool>("fill");
        // The source is in image coordinates, the target in frame coordinates.
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("target");
        // Fill crops the overflow evenly on both sides and covers the frame.
        QTest::newRow("fill wide into square")
            << QSizeF(400, 200) << QSizeF(100, 100) << true << QRectF(100, 0, 200, 200) << QRectF(0, 0, 100, 100);
        // The larger scale wins, max(200 / 100, 100 / 400) = 2, so a 100 x 50 strip is visible,
        // starting at (400 - 50) / 2 = 175.
        QTest::newRow("fill tall into wide")
            << QSizeF(100, 400) << QSizeF(200, 100) << true << QRectF(0, 175, 100, 50) << QRectF(0, 0, 200, 100);
        // Fit shows the whole image, centred, with empty bands.
        QTest::newRow("fit wide into square")
            << QSizeF(400, 200) << QSizeF(100, 100) << false << QRectF(0, 0, 400, 200) << QRectF(0, 25, 100, 50);
        // The smaller scale wins, min(100 / 10, 100 / 20) = 5, giving 50 x 100 with a band of 25
        // on either side.
        QTest::newRow("fit small image grows")
            << QSizeF(10, 20) << QSizeF(100, 100) << false << QRectF(0, 0, 10, 20) << QRectF(25, 0, 50, 100);
        // A frame without area gives two empty rectangles.
        QTest::newRow("empty frame") << QSizeF(10, 10) << QSizeF(0, 10) << true << QRectF() << QRectF();
    }
    void framing()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, frame);
        QFETCH(bool, fill);
        QFETCH(QRectF, source);
        QFETCH(QRectF, target);
        const ImageFrame f = frameImage(image, frame, fill ? ContentFit::Fill : ContentFit::Fit);
        QCOMPARE(f.source, source);
        QCOMPARE(f.target, target);
    }

    void circleCropKeepsOnlyTheDisc()
    {
        QImage wide(300, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        // A diameter of 0 means the shorter side, here 100. The source format has no alpha, so the
        // clear corners below also show that the result gained it.
        const QImage c = circleCrop(wide, 0);
        QCOMPARE(c.size(), QSize(100, 100));
        QCOMPARE(c.pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(c.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(c.pixelColor(99, 99).alpha(), 0);
        // Just under the top edge but inside the disc, so the circle must reach the border.
        QCOMPARE(c.pixelColor(50, 1).alpha(), 255);
        QCOMPARE(circleCrop(wide, 40).size(), QSize(40, 40));
        QVERIFY(circleCrop(QImage(), 0).isNull());
    }
};

// A core application is enough, as QImage and QColor need no window system.
QTEST_GUILESS_MAIN(TestAvatarColors)
#include "tst_avatarcolors.moc"
