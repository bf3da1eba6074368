/*
 * Makes pictures and image files whose content is known in advance, and reads back details of
 * encoded files. In a typical path quadrants draws an upright picture, storedForOrientation turns
 * it into the layout a camera would store, and one of the writers saves it; colourAt and closeTo
 * can then compare a loaded result with expectedQuadrant. HEIC tiles are coded by libheif, while
 * the grid around them is put together box by box. Other helpers patch the declared size of an
 * encoded image without touching its pixels. Failures come back as false, an empty array or -1.
 */
#include "TestImages.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <libheif/heif.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cstring>

namespace testimages {

// With odd sizes the extra column and row go to the right and bottom: a width of 5 splits into 2
// and 3. The four rectangles must cover everything, because a new QImage starts with undefined
// pixels.
QImage quadrants(QSize upright)
{
    QImage image(upright, QImage::Format_RGB32);
    const int w = upright.width();
    const int h = upright.height();
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, expectedQuadrant(false, false));
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, expectedQuadrant(true, false));
    painter.fillRect(0, h / 2, w / 2, h - h / 2, expectedQuadrant(false, true));
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, expectedQuadrant(true, true));
    return image;
}

// Four different colours, so any wrong turn or mirroring puts an unexpected colour in some corner.
QColor expectedQuadrant(bool right, bool bottom)
{
    if (!bottom)
        return right ? QColor(0, 200, 0) : QColor(220, 0, 0);
    return right ? QColor(240, 230, 0) : QColor(0, 0, 220);
}

// Walks the stored pixels and copies each from the place where it will be shown. With orientation
// 6 and an upright picture of 4 by 2, the stored one is 2 by 4, and its pixel (0, 0) comes from
// upright (3, 0), the top right corner. Expects an EXIF orientation from 1 to 8.
QImage storedForOrientation(const QImage &upright, int orientation)
{
    const int w = upright.width();
    const int h = upright.height();
    // Orientations 5 to 8 include a quarter turn, so width and height trade places.
    const bool swapped = orientation >= 5;
    QImage stored(swapped ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
    for (int sy = 0; sy < stored.height(); ++sy) {
        auto *line = reinterpret_cast<QRgb *>(stored.scanLine(sy));
        for (int sx = 0; sx < stored.width(); ++sx) {
            // Where the stored pixel is shown once the orientation is applied.
            int dx = sx;
            int dy = sy;
            switch (orientation) {
            case 2: dx = w - 1 - sx; break;
            case 3: dx = w - 1 - sx; dy = h - 1 - sy; break;
            case 4: dy = h - 1 - sy; break;
            case 5: dx = sy; dy = sx; break;
            case 6: dx = w - 1 - sy; dy = sx; break;
            case 7: dx = w - 1 - sy; dy = h - 1 - sx; break;
            case 8: dx = sy; dy = h - 1 - sx; break;
            default: break;
            }
            line[sx] = upright.pixel(dx, dy);
        }
    }
    return stored;
}

bool writeImage(const QImage &image, const QString &path, const char *format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

namespace {

Exiv2::ExifData exifData(const ExifEntries &entries)
{
    Exiv2::ExifData exif;
    // The cast selects the 16-bit EXIF type that the orientation tag is defined with.
    if (entries.orientation)
        exif["Exif.Image.Orientation"] = uint16_t(*entries.orientation);
    if (entries.dateTimeOriginal)
        exif["Exif.Photo.DateTimeOriginal"] = *entries.dateTimeOriginal;
    if (entries.dateTime)
        exif["Exif.Image.DateTime"] = *entries.dateTime;
    if (entries.gps) {
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
        auto latitude = Exiv2::Value::create(Exiv2::unsignedRational);
        // Degrees, minutes and seconds as fractions: 52, 31 and 12.34. The entry added below holds
        // its own copy of this value.
        latitude->read("52/1 31/1 1234/100");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), latitude.get());
    }
    if (!entries.jpegPreview.isEmpty()) {
        // ExifThumb works on exif by reference, so setting the thumbnail adds its entries to the
        // data returned here.
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(entries.jpegPreview.constData()),
                               long(entries.jpegPreview.size()));
    }
    return exif;
}

} // namespace

// Merges the entries into a file that already exists: tags present in entries replace the old ones
// and other metadata stays. Exiv2 reports problems by throwing, which becomes a warning and false
// here.
bool writeExif(const QString &path, const ExifEntries &entries)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return false;
        // Has to come before exifData(). Without it the existing tags would be absent from the
        // copy and lost when the metadata is written back.
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        for (const auto &datum : exifData(entries))
            exif[datum.key()] = datum.value();
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError &error) {
        qWarning("Exiv2: %s", error.what());
        return false;
    }
}

// Gives the same tags as writeExif but as a bare block in memory, usable as the exif argument of
// writeHeic.
QByteArray exifBlock(const ExifEntries &entries)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exifData(entries));
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

// libheif can be built without an HEVC encoder, so a test has to ask before it relies on
// writeHeic.
bool canWriteHeic()
{
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

// Every step runs only if the earlier ones succeeded, and all paths reach the release calls at the
// end. Handles start as null so that the cleanup can tell which ones were created.
bool writeHeic(const QImage &stored, const QString &path, int orientation, const QByteArray &exif)
{
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    heif_image_handle *handle = nullptr;
    heif_encoding_options *options = heif_encoding_options_alloc();
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_encoder_set_lossy_quality(encoder, 90).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are copied one at a time because libheif and QImage may pad them differently. Only
        // the three bytes per pixel are copied, never the padding.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        // Only records how the picture is to be turned. The pixels are coded as passed in, so
        // stored must already have the matching layout.
        options->image_orientation = heif_orientation(orientation);
        ok = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
    }
    // The Exif block is attached to the handle that encoding produced, so this has to stand
    // between encoding and writing the file.
    if (ok && !exif.isEmpty())
        ok = heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size())).code
            == heif_error_Ok;
    if (ok)
        ok = heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_encoding_options_free(options);
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

namespace {

QByteArray u8(quint32 v) { return QByteArray(1, char(v & 0xff)); }
// HEIF boxes store numbers with the high byte first: 0x1234 becomes 12 34. Bits above the width
// are dropped by u8.
QByteArray u16(quint32 v) { return u8(v >> 8) + u8(v); }
QByteArray u32(quint32 v) { return u16(v >> 16) + u16(v); }
// The size field counts its own four bytes and the four of the type, so a payload of 4 bytes gives
// a size of 12.
QByteArray box(const char *type, const QByteArray &payload) { return u32(quint32(8 + payload.size())) + type + payload; }
// The top byte is the version and the lower three are flags: 0x02000001 means version 2 with flag
// 1.
QByteArray fullBox(const char *type, quint32 versionAndFlags, const QByteArray &payload)
{
    return box(type, u32(versionAndFlags) + payload);
}

// Zero bytes give 0, which codedItem relies on for fields whose declared width is 0.
quint64 be(const QByteArray &d, qsizetype at, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(d.at(at + i));
    return v;
}

// The 'hvcC' box and the coded bytes of the one item libheif wrote.
bool codedItem(const QByteArray &file, QByteArray *hvcC, QByteArray *data)
{
    // Boxes are found by searching for their type text. The size field stands four bytes before
    // it, so the copy starts there and takes the box with its header. The check below also catches
    // a failed search, which gives -1.
    const qsizetype h = file.indexOf("hvcC");
    const qsizetype iloc = file.indexOf("iloc");
    if (h < 4 || iloc < 4)
        return false;
    *hvcC = file.mid(h - 4, qsizetype(be(file, h - 4, 4)));
    const qsizetype p = iloc + 4;
    const int version = quint8(file.at(p));
    // Two field widths share one byte: 0x44 means offsets and lengths of four bytes each.
    const int offsetSize = quint8(file.at(p + 4)) >> 4, lengthSize = quint8(file.at(p + 4)) & 15;
    const int baseSize = quint8(file.at(p + 5)) >> 4, indexSize = version >= 1 ? quint8(file.at(p + 5)) & 15 : 0;
    // Steps over the fixed fields to the base offset of the first item: 12 bytes after the type in
    // version 0, and 14 in version 1, which adds the construction method. Later items are not
    // read.
    qsizetype at = p + 6 + 2 + 2 + (version >= 1 ? 2 : 0) + 2; // count, id, method, data reference
    const quint64 base = baseSize ? be(file, at, baseSize) : 0;
    at += baseSize;
    const quint64 extents = be(file, at, 2);
    at += 2;
    data->clear();
    // An item may be split into several extents, which are joined in the order listed.
    for (quint64 x = 0; x < extents; ++x) {
        at += indexSize;
        const quint64 offset = be(file, at, offsetSize);
        const quint64 length = be(file, at + offsetSize, lengthSize);
        at += offsetSize + lengthSize;
        data->append(file.mid(qsizetype(base + offset), qsizetype(length)));
    }
    return !data->isEmpty();
}

} // namespace

// Codes each tile as a small HEIC of its own, lifts out the coded bytes and wraps them in a new
// file whose main item is a grid. Needs libheif's HEVC encoder. Width and height are stored in 16
// bits, and the row and column counts in 8.
bool writeHeicGrid(const QImage &stored, const QString &path, int tile, int quarterTurns)
{
    const int width = stored.width(), height = stored.height();
    // Rounds up so that a partly filled tile still counts: a width of 100 with tiles of 64 needs 2
    // columns.
    const int columns = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
    QByteArray hvcC;
    QList<QByteArray> coded;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QImage part(tile, tile, QImage::Format_RGB32);
            part.fill(Qt::black);
            // Parts beyond the right or bottom edge keep the black fill, so each tile has the full
            // size. The painter is a temporary and has finished before part is encoded.
            QPainter(&part).drawImage(0, 0, stored, c * tile, r * tile, tile, tile);
            const QString tilePath = path + QStringLiteral(".tile");
            QByteArray data;
            // hvcC is overwritten by each tile and the last one serves them all. That holds
            // because the tiles are coded with the same size and settings.
            if (!writeHeic(part, tilePath) || !codedItem(readFile(tilePath), &hvcC, &data))
                return false;
            QFile::remove(tilePath);
            coded.append(data);
        }
    }
    // Tiles are items 1 to tiles in row order and the grid takes the next number. The loops below
    // depend on this numbering.
    const quint32 tiles = quint32(coded.size()), grid = tiles + 1;
    // Rows and columns are stored less one, so two rows are written as 1. The zero flags select
    // 16-bit width and height.
    const QByteArray descriptor = u8(0) + u8(0) + u8(quint32(rows - 1)) + u8(quint32(columns - 1)) + u16(quint32(width))
        + u16(quint32(height));
    QByteArray infe, refs = u16(grid) + u16(tiles), ipma = u32(tiles + 1);
    for (quint32 i = 1; i <= tiles; ++i) {
        infe += fullBox("infe", 0x02000001, u16(i) + u16(0) + "hvc1" + u8(0)); // version 2, hidden
        refs += u16(i);
        // Properties are numbered from 1 in their order inside ipco. The high bit marks one as
        // essential, so 0x81 is the decoder configuration and 2 the tile size.
        ipma += u16(i) + u8(2) + u8(0x81) + u8(2);
    }
    infe += fullBox("infe", 0x02000000, u16(grid) + u16(0) + "grid" + u8(0));
    // The grid uses property 3, the full size, and property 4, the rotation, only when a turn is
    // asked for. Reordering ipco would break these numbers.
    ipma += quarterTurns ? u16(grid) + u8(2) + u8(3) + u8(0x84) : u16(grid) + u8(1) + u8(3);
    // The rotation counts quarter turns anticlockwise, so 1 means 90 degrees to the left.
    const QByteArray ipco = box("ipco", hvcC + fullBox("ispe", 0, u32(quint32(tile)) + u32(quint32(tile)))
                                            + fullBox("ispe", 0, u32(quint32(width)) + u32(quint32(height)))
                                            + box("irot", u8(quint32(quarterTurns))));
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    // Takes the file position of the first tile's bytes and lists each item after the one before.
    // With start 500 and tiles of 100 and 120 bytes, the offsets are 500, 600 and, for the
    // descriptor, 720.
    const auto meta = [&](quint32 start) {
        QByteArray iloc = u8(0x44) + u8(0) + u16(tiles + 1);
        for (quint32 i = 1; i <= tiles + 1; ++i) {
            const quint32 length = quint32(i <= tiles ? coded[i - 1].size() : descriptor.size());
            iloc += u16(i) + u16(0) + u16(1) + u32(start) + u32(length);
            start += length;
        }
        return fullBox("meta", 0,
                       fullBox("hdlr", 0, u32(0) + "pict" + u32(0) + u32(0) + u32(0) + u8(0))
                           + fullBox("pitm", 0, u16(grid)) + fullBox("iloc", 0, iloc)
                           + fullBox("iinf", 0, u16(tiles + 1) + infe) + fullBox("iref", 0, box("dimg", refs))
                           + box("iprp", ipco + fullBox("ipma", 0, ipma)));
    };
    QByteArray mdat;
    for (const QByteArray &data : std::as_const(coded))
        mdat += data;
    // The descriptor goes last, matching the order in which the item locations are counted.
    mdat += descriptor;
    // The offsets depend on the size of meta, which holds those offsets. They are always four
    // bytes wide, so meta(0) has the final size and can be measured first. The extra 8 is the
    // header of mdat.
    return writeFile(path, ftyp + meta(quint32(ftyp.size() + meta(0).size() + 8)) + box("mdat", mdat));
}

// Changes the declared size in every ispe box. Eight bytes replace eight, so the offsets elsewhere
// in the file stay valid. Width starts 8 bytes after the start of the type text, past the version
// and flags.
QByteArray withHeifSize(QByteArray heic, quint32 width, quint32 height)
{
    for (qsizetype at = heic.indexOf("ispe"); at >= 0; at = heic.indexOf("ispe", at + 4))
        heic.replace(at + 8, 8, u32(width) + u32(height));
    return heic;
}

namespace {

// Calls visit(marker, offset of the marker) for each segment before the first scan.
template <class Visit>
void walkJpeg(const QByteArray &jpeg, Visit visit)
{
    const auto *b = reinterpret_cast<const uchar *>(jpeg.constData());
    // Skips the two-byte start-of-image marker, which has no length field.
    qsizetype i = 2;
    while (i + 4 <= jpeg.size()) {
        if (b[i] != 0xFF)
            return;
        const int marker = b[i + 1];
        // Extra 0xFF bytes may pad the space before a marker, so move on by one and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xDA)
            return;
        visit(marker, i);
        // The length counts its own two bytes but not the marker: a length of 67 moves on by 69.
        i += 2 + qFromBigEndian<quint16>(b + i + 2);
    }
}

quint32 crc32(const QByteArray &bytes)
{
    // Built once, on first use. Entry n is the result of shifting byte n through eight steps, so
    // the loop below can handle a whole byte at a time.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ uchar(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The length counts only the data, while the checksum covers type and data but not the length.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(crc32(body), crc.data());
    return chunk + body + crc;
}

} // namespace

// Writes a GIF without a real compressor by emitting each pixel as a literal code. Returns an
// empty array when the picture has more than 128 colours, the most that 7-bit indices can name.
QByteArray gifOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    QByteArray indices;
    indices.reserve(qsizetype(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            // Forces the alpha byte so that pixels of the same colour share one palette entry.
            const QRgb pixel = rgb.pixel(x, y) | 0xFF000000u;
            qsizetype index = palette.indexOf(pixel);
            if (index < 0) {
                if (palette.size() == 128)
                    return {};
                index = palette.size();
                palette << pixel;
            }
            indices.append(char(index));
        }
    }
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char((value >> 8) & 0xFF));
    };
    le16(rgb.width());
    le16(rgb.height());
    gif.append(char(0xF6)); // global table of 128 entries
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < 128; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : 0;
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    gif.append(char(0x2C));
    le16(0);
    le16(0);
    le16(rgb.width());
    le16(rgb.height());
    gif.append('\0');
    // LZW with 7-bit literals: codes stay 8 bits wide as long as a clear code
    // comes before the table grows to 256 entries, so each code is one byte.
    constexpr int minimumCodeSize = 7;
    constexpr char clearCode = char(128);
    constexpr char endCode = char(129);
    gif.append(char(minimumCodeSize));
    QByteArray codes;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        // The first free code is 130, and 100 literals after a clear add at most 99 entries. The
        // table thus ends below 230, well short of 256.
        if (i % 100 == 0)
            codes.append(clearCode);
        codes.append(indices[i]);
    }
    codes.append(endCode);
    // Data goes in blocks led by a one-byte length, so 600 codes become blocks of 255, 255 and 90.
    // The zero byte after the loop ends the list.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append(char(0x3B));
    return gif;
}

// Returns -1 when no matching table stands before the first scan. A smaller sum means finer
// quantisation, and the result can be set against luminanceTableSumAtQuality.
int jpegLuminanceTableSum(const QByteArray &jpeg)
{
    int sum = -1;
    walkJpeg(jpeg, [&](int marker, qsizetype at) {
        // 8-bit precision, table 0.
        if (sum >= 0 || marker != 0xDB || at + 5 + 64 > jpeg.size() || jpeg[at + 4] != 0)
            return;
        sum = 0;
        for (int i = 0; i < 64; ++i)
            sum += uchar(jpeg[at + 5 + i]);
    });
    return sum;
}

int luminanceTableSumAtQuality(int quality)
{
    static constexpr int base[64] = {
        16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
        14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
        18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Quality 50 gives a scale of 100 and keeps the base values. Quality 85 gives 30, so 16
    // becomes (480 + 50) / 100 = 5. At 100 the scale is 0 and the lower limit makes each value 1,
    // for a sum of 64. The quality must be at least 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    int sum = 0;
    for (const int value : base)
        sum += std::clamp((value * scale + 50) / 100, 1, 255);
    return sum;
}

QList<int> jpegMarkersBeforeScan(const QByteArray &jpeg)
{
    QList<int> markers;
    walkJpeg(jpeg, [&](int marker, qsizetype) { markers << marker; });
    return markers;
}

QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    // A few filtered bytes of the first row; the rest is simply missing.
    const QByteArray pixels = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixels)
        + pngChunk("IEND", {});
}

QByteArray withJpegFrameSize(QByteArray jpeg, quint16 width, quint16 height)
{
    qsizetype frame = -1;
    walkJpeg(jpeg, [&](int marker, qsizetype at) {
        if (frame < 0 && marker >= 0xC0 && marker <= 0xC2)
            frame = at;
    });
    if (frame < 0)
        return {};
    // After the two-byte marker come a two-byte length and one byte of precision, which puts
    // height at 5 and width at 7. JPEG stores height first.
    qToBigEndian<quint16>(height, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(width, jpeg.data() + frame + 7);
    return jpeg;
}

QByteArray withBmpSize(QByteArray bmp, qint32 width, qint32 height)
{
    // The last byte written is at offset 25, so anything shorter than 26 bytes cannot hold both
    // fields.
    if (bmp.size() < 26)
        return {};
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

QColor colourAt(const QImage &image, double fx, double fy)
{
    return image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
}

// Each channel must be within the tolerance on its own, which leaves room for the small shifts of
// lossy coding.
bool closeTo(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array, so callers cannot tell them apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testimages
