// bench_imageprep prepare IN OUTDIR
//     Runs ImageProcessor::prepare() on IN once and writes full.jpg and
//     thumb.jpg into OUTDIR; prints its own time and peak memory.
// bench_imageprep make WIDTH HEIGHT OUT
//     Writes a camera-like JPEG: soft gradients and shapes under sensor
//     noise, 4:2:0 at quality 92, with the EXIF a phone writes.
// bench_imageprep make-heic WIDTH HEIGHT TILE OUT
//     The same picture as HEIC (HEVC 4:2:0, quality 80): a grid of TILE x
//     TILE coded tiles as phones write it, or one coded image for TILE 0.

#include "Core/AppError.h"
#include "Images/ImageProcessor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <libheif/heif.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

using namespace brelic;

namespace {

// Gives the high-water mark of resident memory for the whole process. On Linux ru_maxrss counts
// kilobytes, and it never falls again, so memory already freed still shows.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Replaces an existing file but creates no directories, so the target directory has to exist. A
// short write counts as failure, just like a failed open.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int prepare(const QString &in, const QString &outDir)
{
    // The clock also covers building the processor and writing both files, because it is read only
    // when the result line is printed.
    QElapsedTimer timer;
    timer.start();
    try {
        const ImageProcessor processor;
        const ProcessedUpload upload = processor.prepare(QUrl::fromLocalFile(in));
        // The thumbnail is not attempted when writing the full image fails. That case returns 1
        // without printing a result line.
        if (!writeAll(outDir + "/full.jpg", upload.full.bytes) || !writeAll(outDir + "/thumb.jpg", upload.thumbnail.bytes))
            return 1;
        std::printf("full %dx%d %lld bytes, thumbnail %dx%d %lld bytes, %lld ms, peak %ld KB\n", upload.full.width,
                    upload.full.height, qint64(upload.full.bytes.size()), upload.thumbnail.width,
                    upload.thumbnail.height, qint64(upload.thumbnail.bytes.size()), timer.elapsed(),
                    peakKilobytes());
        return 0;
    } catch (const AppErrorException &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}

// Draws shapes first and noise second, both from fixed seeds, so repeated runs at one size measure
// the same picture. Width and height must be at least 1, since both are used as divisors of a
// remainder.
QImage cameraLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the noise loop takes raw scan lines of the same
        // image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(90, 140, 210));
        // The two stops at 0.55 and 0.56 put nearly the whole change from sky to ground into one
        // hundredth of the height, which reads as a horizon edge.
        sky.setColorAt(0.55, QColor(200, 215, 230));
        sky.setColorAt(0.56, QColor(70, 110, 60));
        sky.setColorAt(1, QColor(40, 60, 30));
        painter.fillRect(image.rect(), sky);
        quint32 seed = 99;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < 400; ++i) {
            // The radius grows with the picture: for a width of 1200 the remainder is 0 to 100,
            // giving radii from 4 to 104 pixels.
            const int r = int(next() % quint32(width / 12 + 1)) + 4;
            const QPointF centre(next() % quint32(width), next() % quint32(height));
            QRadialGradient blob(centre, r);
            blob.setColorAt(0, QColor::fromHsv(int(next() % 360), 120 + int(next() % 100), 120 + int(next() % 120)));
            // Fading to full transparency lets each blob melt into what lies beneath it, with no
            // hard rim.
            blob.setColorAt(1, QColor(0, 0, 0, 0));
            painter.setBrush(blob);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre, r, r);
        }
    }
    // Sensor noise keeps the file as heavy as a real photo of the same size.
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, shifted to -8 to 7. High bits are used because the
            // low bits of such a generator repeat with short periods.
            const int n = int(seed >> 28) - 8;
            const QRgb p = line[x];
            // One offset goes to all three channels, so the noise changes brightness far more than
            // hue. Clamping stops a sum such as 250 + 7 from spilling over into the neighbouring
            // channel's bits.
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

// Works in two passes: Qt writes the finished JPEG, then Exiv2 reopens it by name and puts the
// metadata in. If the second pass fails, the JPEG stays on disk although the result is 1.
int make(int width, int height, const QString &out)
{
    const QImage image = cameraLike(width, height);
    QImageWriter writer(out, "jpeg");
    writer.setQuality(92);
    if (!writer.write(image))
        return 1;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(out).toStdString());
        // Loads what the file already holds, so that writing back changes the EXIF block and
        // carries the other metadata along.
        file->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = std::string("Bench");
        exif["Exif.Image.Model"] = std::string("Camera");
        // The explicit 16-bit type matches the EXIF short this tag is defined as. Value 1 means
        // the pixels are already upright.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Image.DateTime"] = std::string("2024:07:14 18:30:05");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:07:14 18:30:05");
        file->setExifData(exif);
        file->writeMetadata();
    } catch (const Exiv2::AnyError &e) {
        std::fprintf(stderr, "exif: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Encodes `rgb` as one HEVC-coded HEIF item in memory: 8-bit Y'CbCr 4:2:0,
// BT.601 full range, as a phone writes it.
QByteArray encodeHeicItem(const QImage &rgb)
{
    const int width = rgb.width();
    const int height = rgb.height();
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    // Rounds up so that an odd last column or row still has a chroma sample: width 5 needs 3
    // columns, and x = 4 lands in column 2.
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    // The chain stops at the first failure. Encoder and image start as null, so the cleanup at the
    // end releases just what was really created.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_encoder_set_lossy_quality(encoder, 80).code == heif_error_Ok
        && heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &image).code == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_Y, width, height, 8).code == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_Cb, cw, ch, 8).code == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_Cr, cw, ch, 8).code == heif_error_Ok;
    QByteArray bytes;
    if (ok) {
        // The result is not checked: an encoder that does not know this parameter carries on with
        // its own setting.
        heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
        // Strides are in bytes and may exceed the plane's width, so each row must be addressed
        // through its stride.
        int ys = 0, bs = 0, rs = 0;
        uint8_t *yp = heif_image_get_plane(image, heif_channel_Y, &ys);
        uint8_t *bp = heif_image_get_plane(image, heif_channel_Cb, &bs);
        uint8_t *rp = heif_image_get_plane(image, heif_channel_Cr, &rs);
        // Rounding can leave the byte range: pure blue gives Cb = 128 + 127.5 = 255.5, which
        // rounds to 256 and is held at 255.
        const auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                yp[qsizetype(y) * ys + x] = clamp(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
                // True only when x and y are both even, so each 2 x 2 block takes its chroma from
                // its top left pixel, without averaging.
                if ((x | y) % 2 == 0) {
                    bp[qsizetype(y / 2) * bs + x / 2] = clamp(128 - 0.168736 * qRed(p) - 0.331264 * qGreen(p) + 0.5 * qBlue(p));
                    rp[qsizetype(y / 2) * rs + x / 2] = clamp(128 + 0.5 * qRed(p) - 0.418688 * qGreen(p) - 0.081312 * qBlue(p));
                }
            }
        }
        heif_writer writer{};
        writer.writer_api_version = 1;
        // Appends to the QByteArray passed as userdata, so the output is complete even if it is
        // delivered in several pieces.
        writer.write = [](heif_context *, const void *data, size_t size, void *userdata) {
            static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
        };
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write(context, &writer, &bytes).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    // An empty array is the failure signal; makeHeic() tests for it directly or through
    // codedItem().
    return ok ? bytes : QByteArray();
}

// ---- just enough ISOBMFF to take a coded item apart and build a grid ----

quint64 be(const QByteArray &d, qsizetype at, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(d.at(at + i));
    return v;
}

// Payload ranges of the child boxes in [begin, end).
QList<std::tuple<QByteArray, qsizetype, qsizetype>> boxes(const QByteArray &d, qsizetype begin, qsizetype end)
{
    QList<std::tuple<QByteArray, qsizetype, qsizetype>> out;
    while (begin + 8 <= end) {
        // The size counts the 8-byte header too. Smaller values, including the special sizes 0 and
        // 1, and boxes reaching past the end stop the walk; the boxes found before that are still
        // returned.
        const qsizetype size = qsizetype(be(d, begin, 4));
        if (size < 8 || begin + size > end)
            break;
        out.append({d.mid(begin + 4, 4), begin + 8, begin + size});
        begin += size;
    }
    return out;
}

// The 'hvcC' box (whole) and the coded bytes of the single item of a file.
bool codedItem(const QByteArray &file, QByteArray *hvcC, QByteArray *data)
{
    for (const auto &[type, b, e] : boxes(file, 0, file.size())) {
        if (type != "meta")
            continue;
        // 'meta' is a full box, so its children start after 4 bytes of version and flags. 'iprp'
        // and 'ipco' are plain boxes and need no such skip.
        for (const auto &[t2, b2, e2] : boxes(file, b + 4, e)) {
            if (t2 == "iprp") {
                for (const auto &[t3, b3, e3] : boxes(file, b2, e2)) {
                    if (t3 != "ipco")
                        continue;
                    for (const auto &[t4, b4, e4] : boxes(file, b3, e3)) {
                        // Goes back over the 8 header bytes, because makeHeic() puts the box into
                        // its own 'ipco' unchanged.
                        if (t4 == "hvcC")
                            *hvcC = file.mid(b4 - 8, e4 - b4 + 8);
                    }
                }
            } else if (t2 == "iloc") {
                const int version = quint8(file.at(b2));
                const int sizes = quint8(file.at(b2 + 4));
                // Each half byte is a field width in bytes: 0x44 means 4-byte offsets and 4-byte
                // lengths.
                const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
                const int sizes2 = quint8(file.at(b2 + 5));
                // The index width exists from version 1 on; in version 0 those bits are reserved
                // and must not move the read position.
                const int baseSize = sizes2 >> 4, indexSize = version >= 1 ? (sizes2 & 15) : 0;
                qsizetype at = b2 + 6;
                // Item count and item id both widen from 2 to 4 bytes at version 2.
                const int idBytes = version < 2 ? 2 : 4;
                const quint64 count = be(file, at, idBytes);
                at += idBytes;
                if (count < 1)
                    return false;
                at += idBytes;                  // item id
                if (version >= 1)
                    at += 2;                    // construction method
                at += 2;                        // data reference index
                const quint64 base = baseSize ? be(file, at, baseSize) : 0;
                at += baseSize;
                const quint64 extents = be(file, at, 2);
                at += 2;
                data->clear();
                // Joins the first item's extents in order. Offsets are taken as positions in the
                // whole file, relative to the base.
                for (quint64 x = 0; x < extents; ++x) {
                    at += indexSize;
                    const quint64 offset = be(file, at, offsetSize);
                    at += offsetSize;
                    const quint64 length = be(file, at, lengthSize);
                    at += lengthSize;
                    data->append(file.mid(qsizetype(base + offset), qsizetype(length)));
                }
            }
        }
    }
    return !hvcC->isEmpty() && !data->isEmpty();
}

// Keeps the low 8 bits only. The wider writers below build on it, most significant byte first, so
// u32(600) gives 00 00 02 58; u16 silently drops anything above 65535.
QByteArray u8(int v) { return QByteArray(1, char(v)); }
QByteArray u16(quint32 v) { return u8(v >> 8) + u8(v & 0xff); }
QByteArray u32(quint32 v) { return u16(v >> 16) + u16(v & 0xffff); }
// The stored size includes the 8 bytes of size and type, which is what boxes() expects when
// reading. The type must be exactly four characters.
QByteArray box(const char *type, const QByteArray &payload) { return u32(quint32(8 + payload.size())) + type + payload; }
QByteArray fullBox(const char *type, int version, int flags, const QByteArray &payload)
{
    // Adds one version byte and three flag bytes before the payload, so a full box is 12 bytes
    // longer than its payload.
    return box(type, u8(version) + u8(flags >> 16) + u16(quint32(flags & 0xffff)) + payload);
}

// A grid image of tile x tile items, as phone cameras write large photos
// (one coded picture that large is beyond every HEVC level).
int makeHeic(int width, int height, int tile, const QString &out)
{
    heif_init(nullptr);
    const QImage picture = cameraLike(width, height);
    if (tile <= 0) {
        const QByteArray file = encodeHeicItem(picture);
        return !file.isEmpty() && writeAll(out, file) ? 0 : 1;
    }
    // Rounds up so that a partly filled last column or row gets its own tiles: 4000 x 3000 with
    // tile 512 gives 8 columns and 6 rows.
    const int columns = (width + tile - 1) / tile;
    const int rows = (height + tile - 1) / tile;
    QByteArray hvcC;
    QList<QByteArray> coded;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Tiles past the picture's edge repeat its last pixels.
            QImage part(tile, tile, QImage::Format_RGB32);
            // A new QImage has undefined pixels, and the drawing covers just the part the picture
            // reaches; the rest of an edge tile keeps this fill.
            part.fill(Qt::black);
            // The temporary painter ends with this statement, so the tile is complete before it is
            // encoded.
            QPainter(&part).drawImage(0, 0, picture, c * tile, r * tile, tile, tile);
            QByteArray itemHvcC, data;
            if (!codedItem(encodeHeicItem(part), &itemHvcC, &data))
                return 1;
            // The last tile's decoder configuration stands for all of them, which relies on every
            // tile having the same size and encoder settings.
            hvcC = itemHvcC;
            coded.append(data);
        }
    }
    const int tiles = int(coded.size());
    // Tiles have the ids 1 to tiles in row order and the grid takes the next one: 48 tiles make it
    // item 49.
    const int gridId = tiles + 1;
    // Version 0 and flags 0 select 16-bit output dimensions. Rows and columns are stored less one,
    // so 8 columns are written as 7, and one byte allows at most 256 of each. The output size
    // crops the overhang of the edge tiles.
    const QByteArray gridData = u8(0) + u8(0) + u8(rows - 1) + u8(columns - 1) + u16(quint32(width)) + u16(quint32(height));

    QByteArray infe;
    for (int i = 1; i <= tiles; ++i)
        infe += fullBox("infe", 2, 1 /* hidden */, u16(quint32(i)) + u16(0) + "hvc1" + u8(0));
    infe += fullBox("infe", 2, 0, u16(quint32(gridId)) + u16(0) + "grid" + u8(0));
    // The 'dimg' reference names the grid, the count and then its tiles. A reader fills the grid
    // row by row in this order, so it must match the encoding loop.
    QByteArray refs = u16(quint32(gridId)) + u16(quint32(tiles));
    for (int i = 1; i <= tiles; ++i)
        refs += u16(quint32(i));
    // The position in 'ipco' is the property's number: 1 is hvcC, 2 the tile size, 3 the full
    // picture size. The associations below depend on this order.
    const QByteArray ipco = box("ipco", hvcC + fullBox("ispe", 0, 0, u32(quint32(tile)) + u32(quint32(tile)))
                                            + fullBox("ispe", 0, 0, u32(quint32(width)) + u32(quint32(height))));
    QByteArray ipma = u32(quint32(tiles + 1));
    // Each tile gets two properties: 0x81 is number 1 with the essential bit set, as no tile
    // decodes without its hvcC, and 2 is the tile size.
    for (int i = 1; i <= tiles; ++i)
        ipma += u16(quint32(i)) + u8(2) + u8(0x81) + u8(2);
    // The grid item has no coded data of its own to configure, so it carries just property 3, the
    // full size.
    ipma += u16(quint32(gridId)) + u8(1) + u8(3);

    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    // iloc is built twice: its size fixes where mdat's data starts.
    auto buildMeta = [&](quint32 dataStart) {
        // Declares 4-byte offsets and lengths and no base offset, so the offsets below count from
        // the start of the file.
        QByteArray iloc = u8(0x44) + u8(0x00) + u16(quint32(tiles + 1));
        quint32 offset = dataStart;
        // Offsets add up in the order tiles, then grid payload; 'mdat' has to be filled in the
        // same order.
        for (int i = 1; i <= tiles + 1; ++i) {
            const qsizetype length = i <= tiles ? coded[i - 1].size() : gridData.size();
            iloc += u16(quint32(i)) + u16(0) + u16(1) + u32(offset) + u32(quint32(length));
            offset += quint32(length);
        }
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, u32(0) + "pict" + u32(0) + u32(0) + u32(0) + u8(0))
                           + fullBox("pitm", 0, 0, u16(quint32(gridId))) + fullBox("iloc", 0, 0, iloc)
                           + fullBox("iinf", 0, 0, u16(quint32(tiles + 1)) + infe)
                           + fullBox("iref", 0, 0, box("dimg", refs))
                           + box("iprp", ipco + fullBox("ipma", 0, 0, ipma)));
    };
    // All fields have fixed widths, so the size measured with a start of 0 also holds for the real
    // one.
    const qsizetype metaSize = buildMeta(0).size();
    // The extra 8 bytes are the header of 'mdat', since offsets point at its payload.
    const quint32 dataStart = quint32(ftyp.size() + metaSize + 8);
    QByteArray mdat;
    for (const QByteArray &data : coded)
        mdat += data;
    mdat += gridData;
    return writeAll(out, ftyp + buildMeta(dataStart) + box("mdat", mdat)) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Counts include the program name. Exit codes are 0 for success, 1 for a failed run and 2 for
    // wrong usage.
    if (args.size() == 4 && args[1] == "prepare")
        return prepare(args[2], args[3]);
    if (args.size() == 5 && args[1] == "make")
        return make(args[2].toInt(), args[3].toInt(), args[4]);
    // Text that is no number becomes 0 through toInt(), which for TILE selects the single coded
    // image.
    if (args.size() == 6 && args[1] == "make-heic")
        return makeHeic(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5]);
    std::fprintf(stderr, "usage: %s prepare IN OUTDIR | make WIDTH HEIGHT OUT | make-heic WIDTH HEIGHT TILE OUT\n",
                 argv[0]);
    return 2;
}
