/*
 * Checks that preparing a photo, cover or avatar yields an upright, size-limited JPEG free of
 * metadata, and that unreadable or oversized input ends in one fixed validation error. Qt Test
 * calls the _data slot first, and its rows reach the slot of the same name through QFETCH. A
 * typical test writes an image into a shared temporary directory, passes its file URL to the
 * processor, decodes the returned bytes and compares size, colours and JPEG markers. Since the
 * directory is shared, a test must write its file before handing it over and not count on what
 * another test left there.
 */
#include "Core/AppError.h"
#include "Images/ImageEncoding.h"
#include "Images/ImageProcessor.h"

#include "TestImages.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

using namespace brelic;
using namespace testimages;

namespace {

// Selects the processor call in sizes(): Photo goes to prepare, which returns a full picture and a
// thumbnail, while Cover and Avatar go to calls that return a single image.
enum class Preset { Photo, Cover, Avatar };

// What an operation threw, as "kind: text", or "none" when it returned.
template <class F>
QString failureOf(F &&operation)
{
    // Only AppErrorException becomes a string. Any other exception leaves this function, so an
    // unexpected type cannot pass for the expected failure.
    try {
        operation();
    } catch (const AppErrorException &e) {
        // Kind and text are joined so that one comparison covers both, as in "unknown: Could not
        // encode image". An error without text shows "-" in its place.
        return AppError::kindName(e.appError.kind()) + QStringLiteral(": ") + e.appError.text().value_or("-");
    }
    // The operation returned normally. Tests that expect a refusal compare against a full error
    // string, so "none" makes them fail.
    return QStringLiteral("none");
}

// The one message expected for every kind of bad input, whether damaged, oversized, of a refused
// format, not local or not there. A change to the wording or the error kind has to be made here
// too.
const QString unreadableImage = QStringLiteral("validation: Could not read that image");

// Each corner of an upright quadrant image, sampled inside its quadrant.
bool showsUpright(const QImage &image, QString *why)
{
    // Goes top-left, top-right, bottom-left, bottom-right and stops at the first mismatch. A wrong
    // rotation or a mirroring moves at least two quadrants, so four samples are enough to notice
    // it.
    for (const bool bottom : {false, true}) {
        for (const bool right : {false, true}) {
            // Sampling at 15% and 85% keeps clear of the quadrant borders, where scaling and JPEG
            // compression blend neighbouring colours. In a 640 pixel wide image that is around
            // columns 96 and 544.
            const QColor seen = colourAt(image, right ? 0.85 : 0.15, bottom ? 0.85 : 0.15);
            const QColor wanted = expectedQuadrant(right, bottom);
            if (!closeTo(seen, wanted)) {
                *why = QStringLiteral("%1-%2 is %3, expected %4")
                           .arg(bottom ? "bottom" : "top", right ? "right" : "left", seen.name(), wanted.name());
                return false;
            }
        }
    }
    return true;
}

// Only the JFIF header may precede the picture: no EXIF or XMP (APP1),
// no ICC profile (APP2), no other application data, no comment.
bool carriesNoMetadata(const QByteArray &jpeg, QString *why)
{
    // Marker 0xE0, the JFIF header, lies just below the refused range and passes. 0xFE is the
    // comment marker, which lies outside the application range and needs its own test.
    for (const int marker : jpegMarkersBeforeScan(jpeg)) {
        if ((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE) {
            *why = QStringLiteral("marker 0x%1 present").arg(marker, 0, 16);
            return false;
        }
    }
    return true;
}

// Pixels that no codec squeezes to almost nothing.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run, so files cut at a fraction of their
    // length are cut at a repeatable place. The unsigned arithmetic wraps around, which is well
    // defined.
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Red and green are plain ramps and the noise is in blue alone. The shift by 24 takes
            // the top byte of the seed, so the value stays within 0 to 255.
            image.setPixel(x, y, qRgb(x % 256, y % 256, int(seed >> 24)));
        }
    }
    return image;
}

QImage decoded(const ProcessedImage &image)
{
    // Bytes that do not decode give a null image of size 0x0, so the size comparisons made by
    // callers also catch broken output.
    return QImage::fromData(image.bytes, "jpeg");
}

} // namespace

// One object serves the whole run. Qt Test finds the private slots through the meta-object, runs
// them in order of declaration and treats a slot ending in _data as the table for its partner, so
// renaming one of a pair means renaming both.
class TstImageProcessor : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the test object is destroyed. Names that include the data tag
    // or a loop index keep rows from overwriting each other's files.
    QTemporaryDir m_dir;
    // Reused by nearly all tests, so they also show that one call leaves nothing behind that
    // disturbs the next.
    ImageProcessor m_processor;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A JPEG of the upright quadrants as a camera stores it for `orientation`.
    QString cameraJpeg(const QString &name, QSize upright, int orientation = 1)
    {
        // An empty return value means that writing failed, so callers check for it before going
        // on. Otherwise the processor would be blamed for a file that was never made.
        const QString file = path(name);
        // The pixels are stored turned, and the tag written below tells a reader how to undo that.
        // Orientations 5 to 8 swap the sides, so an upright 640x400 is stored as 400x640.
        const QImage stored = storedForOrientation(quadrants(upright), orientation);
        if (!writeImage(stored, file, "jpeg", 90))
            return {};
        ExifEntries exif;
        exif.orientation = orientation;
        // Orientation 1 writes no EXIF here, so these files also cover the case of a photo without
        // the tag. EXIF goes in second because it is added to a JPEG that already exists.
        if (orientation != 1 && !writeExif(file, exif))
            return {};
        return file;
    }

private slots:
    // A failure here makes Qt Test skip the remaining tests, which could not write their files
    // anyway.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every EXIF orientation comes out upright, in JPEG and (when libheif
    // can write it) HEIC, with the corner colours where they belong.
    void orientation_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("orientation");
        // Two containers times eight orientations give sixteen rows, tagged "jpeg-1" to "heic-8".
        // The HEIC rows are added even without an encoder, and then show up as skipped.
        for (const QString &container : {QStringLiteral("jpeg"), QStringLiteral("heic")}) {
            for (int orientation = 1; orientation <= 8; ++orientation)
                QTest::newRow(qPrintable(container + u'-' + QString::number(orientation))) << container << orientation;
        }
    }

    void orientation()
    {
        QFETCH(QString, container);
        QFETCH(int, orientation);
        const QSize upright(640, 400);
        QString file;
        if (container == "jpeg") {
            file = cameraJpeg(QStringLiteral("orient-%1.jpg").arg(orientation), upright, orientation);
        } else {
            if (!canWriteHeic())
                QSKIP("this libheif has no HEVC encoder");
            file = path(QStringLiteral("orient-%1.heic").arg(orientation));
            // Clearing the name reports a failed HEIC write the way cameraJpeg does, so the single
            // check below serves both branches.
            if (!writeHeic(storedForOrientation(quadrants(upright), orientation), file, orientation))
                file.clear();
        }
        QVERIFY(!file.isEmpty());

        const ProcessedUpload upload = m_processor.prepare(QUrl::fromLocalFile(file));
        // 640x400 is under the photo limit of 2560, so the full picture keeps its size. For
        // orientations 5 to 8 this also shows that the sides were swapped back.
        QCOMPARE(QSize(upload.full.width, upload.full.height), upright);
        // The longest side shrinks from 640 to 480, a factor of 0.75, which takes 400 to 300.
        QCOMPARE(QSize(upload.thumbnail.width, upload.thumbnail.height), QSize(480, 300));
        QString why;
        for (const ProcessedImage *image : {&upload.full, &upload.thumbnail}) {
            const QImage pixels = decoded(*image);
            // Compares the reported size with the size really encoded, since the two are separate
            // values and could drift apart.
            QCOMPARE(pixels.size(), QSize(image->width, image->height));
            QVERIFY2(showsUpright(pixels, &why), qPrintable(why));
            QVERIFY2(carriesNoMetadata(image->bytes, &why), qPrintable(why));
        }
    }

    // Longest side per preset, never enlarged, the other side in proportion.
    void sizes_data()
    {
        QTest::addColumn<QSize>("source"); // as shown
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Preset>("preset");
        QTest::addColumn<QSize>("expected");
        // Filled only for photos. Cover and avatar rows carry an invalid QSize here, which the
        // test body does not look at.
        QTest::addColumn<QSize>("expectedThumbnail");

        // Full size and thumbnail are limited separately, at 2560 and 480. Rows at a limit, one
        // above and one below it catch off-by-one errors in the decision to shrink.
        const auto photo = [](const char *name, QSize source, int orientation, QSize full, QSize thumbnail) {
            QTest::newRow(name) << source << orientation << Preset::Photo << full << thumbnail;
        };
        // Stored 4000x3000 landscape, shown portrait.
        photo("camera 4000x3000 turned a quarter", {3000, 4000}, 6, {1920, 2560}, {360, 480});
        photo("small 1000x800 kept", {1000, 800}, 1, {1000, 800}, {480, 384});
        photo("exactly 2560 kept", {2560, 1440}, 1, {2560, 1440}, {480, 270});
        photo("one over 2560", {2561, 1441}, 1, {2560, 1440}, {480, 270});
        // The full picture stays as it is while the thumbnail still shrinks: 1000 * 480 / 2559 is
        // 187.6, which rounds to 188.
        photo("one under 2560", {2559, 1000}, 1, {2559, 1000}, {480, 188});
        photo("exactly 480 kept twice", {480, 320}, 1, {480, 320}, {480, 320});
        photo("one over 480", {481, 321}, 1, {481, 321}, {480, 320});
        photo("tiny 1x1", {1, 1}, 1, {1, 1}, {1, 1});
        photo("wide panorama", {9000, 1200}, 1, {2560, 341}, {480, 64});
        photo("tall panorama", {1200, 9000}, 1, {341, 2560}, {64, 480});
        // The thumbnail's short side would be 20 * 480 / 12000 = 0.8. Truncating that would give
        // an image without height, so the result must be at least one pixel.
        photo("sliver keeps one pixel", {12000, 20}, 1, {2560, 4}, {480, 1});

        // Covers are limited to 1280 and avatars to 512 on the longest side. For 3000x2000 that
        // gives 1280x853 and 512x341, where the exact short sides are 853.3 and 341.3.
        const auto single = [](const char *name, Preset preset, QSize source, QSize expected) {
            QTest::newRow(name) << source << 1 << preset << expected << QSize();
        };
        single("cover 3000x2000", Preset::Cover, {3000, 2000}, {1280, 853});
        single("cover exactly 1280", Preset::Cover, {1280, 720}, {1280, 720});
        single("cover one over", Preset::Cover, {721, 1281}, {720, 1280});
        single("cover small kept", Preset::Cover, {800, 600}, {800, 600});
        single("avatar 3000x2000", Preset::Avatar, {3000, 2000}, {512, 341});
        single("avatar exactly 512", Preset::Avatar, {512, 512}, {512, 512});
        single("avatar one over", Preset::Avatar, {513, 513}, {512, 512});
        single("avatar small kept", Preset::Avatar, {200, 300}, {200, 300});
    }

    void sizes()
    {
        QFETCH(QSize, source);
        QFETCH(int, orientation);
        QFETCH(Preset, preset);
        QFETCH(QSize, expected);
        QFETCH(QSize, expectedThumbnail);

        const QString file = cameraJpeg(QStringLiteral("size-%1.jpg").arg(QTest::currentDataTag()), source,
                                        orientation);
        QVERIFY(!file.isEmpty());
        const QUrl url = QUrl::fromLocalFile(file);

        // The shorter side may round either way; the longest side is exact.
        const auto check = [](const ProcessedImage &image, QSize wanted) {
            QCOMPARE(std::max(image.width, image.height), std::max(wanted.width(), wanted.height()));
            QVERIFY2(std::abs(image.width - wanted.width()) <= 1 && std::abs(image.height - wanted.height()) <= 1,
                     qPrintable(QStringLiteral("%1x%2").arg(image.width).arg(image.height)));
            QCOMPARE(decoded(image).size(), QSize(image.width, image.height));
        };
        switch (preset) {
        case Preset::Photo: {
            const ProcessedUpload upload = m_processor.prepare(url);
            check(upload.full, expected);
            // Needed because a failed check above returns only from the lambda. Without it the
            // thumbnail would be checked as well and add a second failure for the same row.
            if (QTest::currentTestFailed())
                return;
            check(upload.thumbnail, expectedThumbnail);
            break;
        }
        case Preset::Cover:
            check(m_processor.prepareCover(url), expected);
            break;
        case Preset::Avatar:
            check(m_processor.prepareAvatar(url), expected);
            break;
        }
    }

    // Each output's quantisation table is the one its preset's quality gives.
    void qualitiesFollowPresets()
    {
        // At 3000x2000 the source exceeds all the limits, so the four outputs are really scaled
        // and encoded anew and none could be the source passed through.
        const QString file = cameraJpeg(QStringLiteral("quality.jpg"), {3000, 2000});
        QVERIFY(!file.isEmpty());
        const QUrl url = QUrl::fromLocalFile(file);
        const ProcessedUpload upload = m_processor.prepare(url);
        // A JPEG does not store its quality setting, but the setting scales the quantisation
        // table, so the table's sum gives it away. Expected are 88 for the full photo and the
        // cover, 75 for the thumbnail and 85 for the avatar.
        QCOMPARE(jpegLuminanceTableSum(upload.full.bytes), luminanceTableSumAtQuality(88));
        QCOMPARE(jpegLuminanceTableSum(upload.thumbnail.bytes), luminanceTableSumAtQuality(75));
        QCOMPARE(jpegLuminanceTableSum(m_processor.prepareCover(url).bytes), luminanceTableSumAtQuality(88));
        QCOMPARE(jpegLuminanceTableSum(m_processor.prepareAvatar(url).bytes), luminanceTableSumAtQuality(85));
        // The sums tell neighbouring qualities apart.
        QVERIFY(luminanceTableSumAtQuality(85) != luminanceTableSumAtQuality(88));
        QVERIFY(luminanceTableSumAtQuality(87) != luminanceTableSumAtQuality(88));
    }

    // Each accepted container, decided by content: a JPEG named .img works.
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        for (const char *format : {"jpeg", "png", "webp", "gif", "bmp", "tiff"})
            QTest::newRow(format) << QString(format) << QStringLiteral("quadrants.%1").arg(format);
        // These two rows give names that say nothing or something false about the content. They
        // would fail if the format were chosen by file extension.
        QTest::newRow("jpeg named .img") << QStringLiteral("jpeg") << QStringLiteral("photo.img");
        QTest::newRow("png named .jpg") << QStringLiteral("png") << QStringLiteral("really-png.jpg");
        QTest::newRow("heic") << QStringLiteral("heic") << QStringLiteral("quadrants.heic");
    }

    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        const QImage upright = quadrants({800, 600});
        const QString file = path(fileName);
        if (format == "heic") {
            if (!canWriteHeic())
                QSKIP("this libheif has no HEVC encoder");
            QVERIFY(writeHeic(upright, file));
        } else if (format == "gif") {
            // GIF has its own helper because Qt's image plugins read that format but do not write
            // it.
            QVERIFY(writeFile(file, gifOf(upright)));
        } else {
            QVERIFY(writeImage(upright, file, qPrintable(format)));
        }
        // Read before the call, so that the comparison at the end covers anything prepare might do
        // to the file.
        const QByteArray before = readFile(file);

        const ProcessedUpload upload = m_processor.prepare(QUrl::fromLocalFile(file));
        QCOMPARE(QSize(upload.full.width, upload.full.height), QSize(800, 600));
        QCOMPARE(QSize(upload.thumbnail.width, upload.thumbnail.height), QSize(480, 360));
        QString why;
        QVERIFY2(showsUpright(decoded(upload.full), &why), qPrintable(why));
        QVERIFY2(showsUpright(decoded(upload.thumbnail), &why), qPrintable(why));
        // The source was written without a capture date, so none may be made up, for instance from
        // the file's own timestamp.
        QVERIFY(!upload.capturedAt.has_value());
        // The source is only read.
        QCOMPARE(readFile(file), before);
    }

    // Whatever is not an accepted, intact image fails the same way.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");

        // The plain JPEG feeds the cut-header row, the PNG the bad-checksum row. A failed QVERIFY
        // in a data slot leaves the slot at once, so later rows are not added and the run is
        // marked as failed.
        QBuffer jpegBuffer;
        jpegBuffer.open(QIODevice::WriteOnly);
        QVERIFY(quadrants({300, 200}).save(&jpegBuffer, "jpeg"));
        const QByteArray jpeg = jpegBuffer.data();
        QBuffer pngBuffer;
        pngBuffer.open(QIODevice::WriteOnly);
        QVERIFY(quadrants({300, 200}).save(&pngBuffer, "png"));
        const QByteArray png = pngBuffer.data();

        QTest::newRow("text named .img") << QByteArray("These are not the pixels you are looking for.\n")
                                         << QStringLiteral("note.img");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("empty.jpg");
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
                                           "<rect width=\"400\" height=\"300\" fill=\"red\"/></svg>")
                             << QStringLiteral("drawing.svg");
        QTest::newRow("svg named .jpg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                                                      "height=\"30\"><rect width=\"40\" height=\"30\"/></svg>")
                                        << QStringLiteral("drawing.jpg");
        QTest::newRow("jpeg cut inside its header") << jpeg.left(120) << QStringLiteral("cut-header.jpg");
        // A photo with its lower part missing is not a photo to upload.
        for (const char *format : {"jpeg", "png", "webp", "gif", "bmp", "tiff", "heic"}) {
            const QString file = path(QStringLiteral("whole.%1").arg(format));
            // Noise keeps the pixel data large compared with the headers, so a cut at two thirds
            // of the file lands among the pixels. Flat quadrants could shrink until the cut hit
            // something else.
            const QImage noisy = noise({400, 300});
            if (QByteArray(format) == "heic") {
                // Without an encoder the row is left out altogether, unlike in the tests that add
                // it and then skip.
                if (!canWriteHeic())
                    continue;
                QVERIFY(writeHeic(noisy, file));
            } else if (QByteArray(format) == "gif") {
                QVERIFY(writeFile(file, gifOf(quadrants({400, 300}))));
            } else {
                QVERIFY(writeImage(noisy, file, format));
            }
            const QByteArray whole = readFile(file);
            // A file of 90000 bytes keeps its first 60000. Its header is intact and the size can
            // be read, so only a check of the pixel data can tell that the picture is incomplete.
            QTest::addRow("%s cut inside its pixels", format) << whole.left(whole.size() * 2 / 3)
                                                               << QStringLiteral("cut.%1").arg(format);
        }
        {
            QBuffer progressive;
            progressive.open(QIODevice::WriteOnly);
            QImageWriter writer(&progressive, "jpeg");
            // A progressive JPEG spreads the whole picture over several scans. Cut short, it can
            // still decode to a full-sized but coarse image, so counting decoded rows would not
            // reveal the loss.
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(noise({400, 300})));
            QTest::newRow("progressive jpeg cut between scans")
                << progressive.data().left(progressive.data().size() * 2 / 3) << QStringLiteral("cut-prog.jpg");
        }
        QTest::newRow("png with a bad checksum")
            << [&] {
                   QByteArray broken = png;
                   // The chunk data starts right after the four letters of its type. One changed
                   // byte, 20 bytes in, leaves the length and structure intact but no longer
                   // matches the chunk's CRC.
                   const qsizetype pixels = png.indexOf("IDAT") + 4;
                   broken[pixels + 20] = char(broken[pixels + 20] ^ 0x5A);
                   return broken;
               }()
            << QStringLiteral("broken.png");

        // These are intact pictures in formats Qt can read, so the refusal has to come from the
        // processor's own choice of formats and not from a decoding error.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        for (const char *format : {"ico", "xpm", "ppm", "xbm"}) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(icon.save(&buffer, format));
            QTest::addRow("other format %s", format) << buffer.data() << QStringLiteral("icon.%1").arg(format);
        }
    }

    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        const QString file = path(fileName);
        QVERIFY(writeFile(file, bytes));
        const QUrl url = QUrl::fromLocalFile(file);
        // The three entry points must refuse with the same kind and text, so that a check added to
        // only one of them is noticed.
        QCOMPARE(failureOf([&] { m_processor.prepare(url); }), unreadableImage);
        QCOMPARE(failureOf([&] { m_processor.prepareCover(url); }), unreadableImage);
        QCOMPARE(failureOf([&] { m_processor.prepareAvatar(url); }), unreadableImage);
    }

    // Whole files pass the completeness checks: data after the end marker
    // (maker trailers, a second MPO frame), progressive scans, an embedded
    // EXIF preview, bottom-up and top-down bitmaps.
    void wholeFilesAccepted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage upright = quadrants({640, 480});
        // A null image, the default, stands for the shared quadrant picture. A failed write gives
        // empty bytes, which the test body refuses for rows that use them as they are.
        const auto encoded = [&](const char *format, bool progressive = false, const QImage &image = {}) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            writer.setProgressiveScanWrite(progressive);
            writer.write(image.isNull() ? upright : image);
            return buffer.data();
        };
        const QByteArray jpeg = encoded("jpeg");
        // A completeness check that expects the end marker in the very last bytes would wrongly
        // refuse this file and the next one.
        QTest::newRow("jpeg with a trailer") << jpeg + QByteArray(5000, '\x42');
        QTest::newRow("jpeg followed by another jpeg") << jpeg + encoded("jpeg");
        QTest::newRow("progressive jpeg") << encoded("jpeg", true);
        // A search that stops at the first end marker would find the preview's and take the
        // picture for cut off. Any failure while building the file returns empty bytes, which the
        // test body reports.
        QTest::newRow("jpeg with exif preview and trailer") << [&] {
            // The preview's own end marker sits inside APP1, before the picture.
            const QString file = path("with-preview.jpg");
            ExifEntries exif;
            exif.orientation = 1;
            exif.jpegPreview = encoded("jpeg", false, upright.scaled(160, 120));
            if (!writeFile(file, jpeg) || !writeExif(file, exif))
                return QByteArray();
            return readFile(file) + QByteArray(64, '\0');
        }();
        const QByteArray bmp = encoded("bmp");
        QTest::newRow("bmp") << bmp;
        QTest::newRow("bmp top-down") << [&] {
            // Negative height: rows stored from the top.
            QByteArray flipped = withBmpSize(bmp, 640, -480);
            // Offset 10 of a BMP header holds the position of the pixel data as a little-endian
            // 32-bit number.
            const qsizetype pixels = qFromLittleEndian<quint32>(bmp.constData() + 10);
            // Rows hold three bytes per pixel and are padded to a multiple of four. 640 * 3 = 1920
            // already is one, so no padding has to be added; another width might need it.
            const qsizetype row = 640 * 3;
            for (int y = 0; y < 480; ++y)
                flipped.replace(pixels + y * row, row, bmp.mid(pixels + (479 - y) * row, row));
            return flipped;
        }();
        QTest::newRow("gif with trailing bytes") << gifOf(upright) + QByteArray(100, '\0');
    }

    void wholeFilesAccepted()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        // The neutral extension leaves the content as the only clue to the format.
        const QString file = path(QStringLiteral("whole-%1.img").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(file, bytes));
        const ProcessedImage cover = m_processor.prepareCover(QUrl::fromLocalFile(file));
        // 640x480 is below the cover limit of 1280, so the size must come through unchanged.
        QCOMPARE(QSize(cover.width, cover.height), QSize(640, 480));
        QString why;
        QVERIFY2(showsUpright(decoded(cover), &why), qPrintable(why));
    }

    void missingOrNonLocalFile()
    {
        // Covers a path with no file, a directory, a remote URL and an empty URL. They must give
        // the ordinary validation error, so callers need no separate handling for them.
        QCOMPARE(failureOf([&] { m_processor.prepare(QUrl::fromLocalFile(path("nowhere.jpg"))); }), unreadableImage);
        QCOMPARE(failureOf([&] { m_processor.prepare(QUrl::fromLocalFile(m_dir.path())); }), unreadableImage);
        QCOMPARE(failureOf([&] { m_processor.prepareCover(QUrl("https://example.com/a.jpg")); }), unreadableImage);
        QCOMPARE(failureOf([&] { m_processor.prepareAvatar(QUrl()); }), unreadableImage);
    }

    // Headers that declare far more pixels than any phone photo are refused
    // from the header alone, before the decoder is asked for a single row.
    void oversizedHeaderRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QBuffer jpegBuffer;
        jpegBuffer.open(QIODevice::WriteOnly);
        QVERIFY(quadrants({64, 48}).save(&jpegBuffer, "jpeg"));
        QBuffer bmpBuffer;
        bmpBuffer.open(QIODevice::WriteOnly);
        QVERIFY(quadrants({64, 48}).save(&bmpBuffer, "bmp"));

        QTest::newRow("png 50000x50000") << pngDeclaring(50000, 50000);
        // That is 100,100,000 pixels in a very flat shape, so a limit that looks only at the
        // shorter side would let it through.
        QTest::newRow("png 100000x1001") << pngDeclaring(100000, 1001);
        // The frame header stores each side in 16 bits, at most 65535, so 60000 still fits. Only
        // the declared size changes; the coded data is still that of a 64x48 picture.
        QTest::newRow("jpeg 60000x60000") << withJpegFrameSize(jpegBuffer.data(), 60000, 60000);
        QTest::newRow("bmp 30000x30000") << withBmpSize(bmpBuffer.data(), 30000, 30000);
        // Below the general cap, but one coded picture that libheif would
        // hold several times over at full size (a real one: a file whose
        // header lies fails in libheif anyway).
        const QString heic = path(QStringLiteral("whole.heic"));
        // 4100x4000 is 16.4 million pixels, far fewer than in the other rows. The flat colour
        // keeps the file small even though the picture is whole.
        QImage flat(4100, 4000, QImage::Format_RGB32);
        flat.fill(Qt::darkGreen);
        // The row exists only where the file could be written, so its absence is not counted as a
        // failure.
        if (canWriteHeic() && writeHeic(flat, heic))
            QTest::newRow("heic whole 4100x4000") << readFile(heic);
    }

    void oversizedHeaderRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString file = path(QStringLiteral("huge-%1.img").arg(QTest::currentDataTag()));
        QVERIFY(writeFile(file, bytes));
        // Refused from the header: decoding 2.5 gigapixels would run into the test's time limit.
        const QString error = failureOf([&] { m_processor.prepare(QUrl::fromLocalFile(file)); });
        QCOMPARE(error, unreadableImage);
    }

    // Large HEIC photos are grids of separately coded tiles. Each tile is
    // decoded alone and reduced into place: cut at the picture's edges,
    // turned as the grid says, at every output size.
    void heicGrid_data()
    {
        QTest::addColumn<QSize>("upright");
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("quarterTurns"); // counter-clockwise, on the grid
        // Covering 1100x700 takes 5 by 3 tiles of 256, which is 1280x768. The last column
        // therefore has 180 columns of padding and the last row 68 rows, which must not show in
        // the result.
        QTest::newRow("tiles cut at both edges") << QSize(1100, 700) << 256 << 0;
        // The tile is larger than the picture on both sides, so it is cut at the right and at the
        // bottom at once.
        QTest::newRow("a single tile, cut") << QSize(300, 200) << 512 << 0;
        QTest::newRow("turned a quarter") << QSize(700, 1100) << 256 << 1;
        QTest::newRow("turned half") << QSize(1100, 700) << 256 << 2;
        QTest::newRow("turned three quarters") << QSize(700, 1100) << 256 << 3;
    }
    void heicGrid()
    {
        QFETCH(QSize, upright);
        QFETCH(int, tile);
        QFETCH(int, quarterTurns);
        if (!canWriteHeic())
            QSKIP("this libheif has no HEVC encoder");
        // Stored turned clockwise, so that the counter-clockwise turn shows it upright.
        const QImage stored = quadrants(upright).transformed(QTransform().rotate(90.0 * quarterTurns));
        const QString file = path(QStringLiteral("grid-%1.heic").arg(QTest::currentDataTag()));
        QVERIFY(writeHeicGrid(stored, file, tile, quarterTurns));

        const ProcessedUpload upload = m_processor.prepare(QUrl::fromLocalFile(file));
        const ProcessedImage avatar = m_processor.prepareAvatar(QUrl::fromLocalFile(file));
        QCOMPARE(QSize(upload.full.width, upload.full.height), upright);
        const int longest = std::max(upright.width(), upright.height());
        // Follows the avatar rule of at most 512 on the longest side without enlarging. 1100x700
        // gives 512x326, as 700 * 512 / 1100 is 325.8, and 300x200 stays as it is. The match is
        // exact here, without the one-pixel tolerance of sizes().
        const QSize avatarSize = longest <= 512 ? upright
                                                : QSize(std::lround(upright.width() * 512.0 / longest),
                                                        std::lround(upright.height() * 512.0 / longest));
        QCOMPARE(QSize(avatar.width, avatar.height), avatarSize);
        QString why;
        // The three outputs ask for different reductions of the same tiles, so a misplaced tile or
        // a rounding gap at one scale is not hidden by the others.
        for (const ProcessedImage *image : {&upload.full, &upload.thumbnail, &avatar}) {
            const QImage pixels = decoded(*image);
            QVERIFY2(showsUpright(pixels, &why), qPrintable(why));
            // The tiles' padding past the picture's edges stays out of it.
            QVERIFY2(closeTo(colourAt(pixels, 0.995, 0.995), expectedQuadrant(true, true)),
                     qPrintable(colourAt(pixels, 0.995, 0.995).name()));
            QVERIFY2(closeTo(colourAt(pixels, 0.005, 0.005), expectedQuadrant(false, false)),
                     qPrintable(colourAt(pixels, 0.005, 0.005).name()));
        }
    }

    // A comment, an ICC profile, GPS and orientation in the source: none
    // reaches the output, and the tagged colours are converted, not dropped.
    void metadataDropped()
    {
        // A colour that Adobe RGB and sRGB put in visibly different places.
        const QColor tagged(60, 170, 90);
        QImage image(900, 600, QImage::Format_RGB32);
        image.fill(tagged);
        image.setText(QStringLiteral("Description"), QStringLiteral("secret holiday comment"));
        // This only labels the pixels as Adobe RGB and leaves their numbers alone, so the file
        // holds the values of tagged together with a profile that gives them another meaning.
        image.setColorSpace(QColorSpace::AdobeRgb);
        const QString file = path("tagged.jpg");
        QVERIFY(writeImage(image, file, "jpeg", 92));
        ExifEntries exif;
        exif.orientation = 1;
        exif.dateTimeOriginal = "2024:07:14 18:30:05";
        exif.gps = true;
        QVERIFY(writeExif(file, exif));

        // The source really carries them, or the test proves nothing.
        const QList<int> sourceMarkers = jpegMarkersBeforeScan(readFile(file));
        // 0xFE is the comment, 0xE1 the EXIF block and 0xE2 the ICC profile.
        QVERIFY(sourceMarkers.contains(0xFE));
        QVERIFY(sourceMarkers.contains(0xE1));
        QVERIFY(sourceMarkers.contains(0xE2));

        const ProcessedUpload upload = m_processor.prepare(QUrl::fromLocalFile(file));
        const ProcessedImage cover = m_processor.prepareCover(QUrl::fromLocalFile(file));
        const ProcessedImage avatar = m_processor.prepareAvatar(QUrl::fromLocalFile(file));
        QString why;
        for (const ProcessedImage *out : {&upload.full, &upload.thumbnail, &cover, &avatar}) {
            QVERIFY2(carriesNoMetadata(out->bytes, &why), qPrintable(why));
            // Searches the raw bytes as well, which would find the text even in a place the marker
            // check does not look at.
            QVERIFY(!out->bytes.contains("secret holiday comment"));
            const QImage pixels = decoded(*out);
            QVERIFY(pixels.text().isEmpty());
            QVERIFY(!pixels.colorSpace().isValid());
        }
        // Qt's own conversion supplies the expected colour, so no hand-computed value has to be
        // kept in step.
        const QColor inSrgb = QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace::SRgb)
                                  .map(tagged);
        // If the two colours were close, dropping the profile without converting would pass
        // unnoticed. The tolerance of 6 used below is well under 15, so the unconverted colour
        // cannot be accepted.
        QVERIFY(!closeTo(inSrgb, tagged, 15));
        const QColor seen = colourAt(decoded(upload.full), 0.5, 0.5);
        QVERIFY2(closeTo(seen, inSrgb, 6), qPrintable(seen.name() + " for " + inSrgb.name()));
    }

    // Transparent areas become white, opaque ones keep their colour.
    void alphaOverWhite()
    {
        QImage image(600, 400, QImage::Format_ARGB32);
        // The transparent fill has black beneath its zero alpha, so an encoder that merely ignored
        // alpha would give black where white is expected.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The left half is opaque blue, the upper right half-transparent red, and the lower right
        // stays transparent. The three samples below fall well inside these areas.
        painter.fillRect(0, 0, 300, 400, QColor(0, 0, 200));
        painter.fillRect(300, 0, 300, 200, QColor(200, 0, 0, 128));
        // Ends painting before the image is written, so that the painter no longer holds it.
        painter.end();
        const QString file = path("alpha.png");
        QVERIFY(writeImage(image, file, "png"));

        const ProcessedUpload upload = m_processor.prepare(QUrl::fromLocalFile(file));
        for (const ProcessedImage *out : {&upload.full, &upload.thumbnail}) {
            const QImage pixels = decoded(*out);
            QVERIFY(closeTo(colourAt(pixels, 0.2, 0.5), QColor(0, 0, 200), 24));
            QVERIFY(closeTo(colourAt(pixels, 0.8, 0.8), Qt::white, 24));
            // Red at alpha 128 over white gives 200 * 128/255 + 255 * 127/255, about 227, and for
            // green and blue 255 * 127/255 = 127.
            QVERIFY2(closeTo(colourAt(pixels, 0.8, 0.2), QColor(227, 127, 127), 30),
                     qPrintable(colourAt(pixels, 0.8, 0.2).name()));
        }
    }

    // "name@2x.png" must not shrink by its device pixel ratio.
    void highDensityNameKeepsPixels()
    {
        // Qt gives an image read from such a name a device pixel ratio of 2, under which 800x600
        // pixels count as 400x300. Sizes must therefore be worked out in real pixels.
        const QString file = path("screen@2x.png");
        QVERIFY(writeImage(quadrants({800, 600}), file, "png"));
        const ProcessedImage cover = m_processor.prepareCover(QUrl::fromLocalFile(file));
        QCOMPARE(QSize(cover.width, cover.height), QSize(800, 600));
    }

    void encodeFailureIsUnknown()
    {
        // A null image cannot be encoded. The kind differs from the validation error used for bad
        // files, because here the input file is not at fault.
        QCOMPARE(failureOf([] { imageprep::encodeJpeg(QImage(), 88); }),
                 QStringLiteral("unknown: Could not encode image"));
    }

    // Calls on several threads at once give what calls one by one give.
    void concurrentCallsAreIndependent()
    {
        QStringList files;
        // Widths run from 1200 to 1700 and dates from the 1st to the 6th, so a result that ended
        // up with the wrong file would differ. The date pattern has room for one digit, which
        // allows at most nine files.
        for (int i = 0; i < 6; ++i) {
            const QString file = cameraJpeg(QStringLiteral("parallel-%1.jpg").arg(i), {1200 + 100 * i, 900},
                                            1 + i % 8);
            QVERIFY(!file.isEmpty());
            ExifEntries exif;
            exif.dateTimeOriginal = QStringLiteral("2023:05:0%1 10:00:00").arg(i + 1).toStdString();
            QVERIFY(writeExif(file, exif));
            files << file;
        }
        QList<ProcessedUpload> sequential;
        for (const QString &file : files)
            sequential << m_processor.prepare(QUrl::fromLocalFile(file));

        // Shared by the worker threads through a const reference, so prepare must stay callable on
        // a const object. It outlives the workers because blockingMapped waits for them.
        const ImageProcessor processor;
        const QList<ProcessedUpload> parallel = QtConcurrent::blockingMapped(
            files, [&processor](const QString &file) { return processor.prepare(QUrl::fromLocalFile(file)); });
        QCOMPARE(parallel.size(), sequential.size());
        // blockingMapped returns results in the order of its input, whichever thread finishes
        // first, so equal indexes belong to the same file.
        for (qsizetype i = 0; i < parallel.size(); ++i) {
            QVERIFY(parallel[i] == sequential[i]);
            // Equality alone would also hold if the date were lost in both runs, so its presence
            // is checked separately.
            QVERIFY(parallel[i].capturedAt.has_value());
        }
    }
};

// Starts a QCoreApplication without a window system, which is enough because the painting here
// fills rectangles on a QImage and uses no fonts or widgets. The moc include has to follow because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstImageProcessor)
#include "tst_imageprocessor.moc"
