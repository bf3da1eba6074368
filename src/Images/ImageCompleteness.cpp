#include "Images/ImageCompleteness.h"

#include <QByteArrayView>
#include <QFile>
#include <QtEndian>

#include <cstdlib>
#include <optional>

namespace brelic::imageprep {

namespace {

bool readExactly(QFile &file, char *into, qint64 size)
{
    return file.read(into, size) == size;
}

std::optional<quint8> readByte(QFile &file)
{
    char c = 0;
    if (!file.getChar(&c))
        return std::nullopt;
    return quint8(c);
}

// Entropy-coded data never holds 0xFF 0xD9 (a data 0xFF is followed by 0x00,
// restart markers are 0xD0..0xD7), so the end-of-image marker after the
// first scan starts is the end of the picture. Trailers after it (maker
// data, a second MPO frame) are allowed.
bool jpegIsWhole(QFile &file)
{
    const qint64 size = file.size();
    if (size < 4)
        return false;

    // Most files simply end with the marker.
    char tail[2];
    if (file.seek(size - 2) && readExactly(file, tail, 2) && quint8(tail[0]) == 0xFF && quint8(tail[1]) == 0xD9)
        return true;

    // Walk the segments to the first scan (an embedded preview in APP1 has
    // an end marker of its own, so no blind search before it).
    if (!file.seek(2))
        return false;
    for (;;) {
        const auto prefix = readByte(file);
        if (!prefix || *prefix != 0xFF)
            return false;
        auto marker = readByte(file);
        while (marker && *marker == 0xFF)
            marker = readByte(file);
        if (!marker)
            return false;
        if ((*marker >= 0xD0 && *marker <= 0xD7) || *marker == 0x01)
            continue;
        uchar length[2];
        if (!readExactly(file, reinterpret_cast<char *>(length), 2))
            return false;
        const quint16 segment = qFromBigEndian<quint16>(length);
        if (segment < 2 || !file.seek(file.pos() + segment - 2) || file.pos() > size)
            return false;
        if (*marker == 0xDA)
            break;
    }

    constexpr qint64 chunkSize = 1 << 20;
    char carried = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(chunkSize);
        if (chunk.isEmpty())
            return false;
        if (quint8(carried) == 0xFF && quint8(chunk[0]) == 0xD9)
            return true;
        if (QByteArrayView(chunk).indexOf(QByteArrayView("\xFF\xD9", 2)) >= 0)
            return true;
        carried = chunk.back();
    }
    return false;
}

bool skipSubBlocks(QFile &file)
{
    for (;;) {
        const auto size = readByte(file);
        if (!size)
            return false;
        if (*size == 0)
            return true;
        if (file.pos() + *size > file.size() || !file.seek(file.pos() + *size))
            return false;
    }
}

// Walks the blocks up to the end of the first frame's data.
bool gifIsWhole(QFile &file)
{
    char screen[13];
    if (!readExactly(file, screen, 13))
        return false;
    const quint8 flags = quint8(screen[10]);
    if (flags & 0x80) {
        const qint64 table = 3 * (qint64(2) << (flags & 7));
        if (file.pos() + table > file.size() || !file.seek(file.pos() + table))
            return false;
    }
    for (;;) {
        const auto introducer = readByte(file);
        if (!introducer)
            return false;
        if (*introducer == 0x21) {
            if (!readByte(file) || !skipSubBlocks(file))
                return false;
        } else if (*introducer == 0x2C) {
            char descriptor[9];
            if (!readExactly(file, descriptor, 9))
                return false;
            const quint8 local = quint8(descriptor[8]);
            if (local & 0x80) {
                const qint64 table = 3 * (qint64(2) << (local & 7));
                if (file.pos() + table > file.size() || !file.seek(file.pos() + table))
                    return false;
            }
            return readByte(file).has_value() && skipSubBlocks(file);
        } else {
            return false;
        }
    }
}

// Uncompressed bitmaps must hold every row; compressed ones are left to Qt.
bool bmpIsWhole(QFile &file)
{
    uchar header[34];
    if (!readExactly(file, reinterpret_cast<char *>(header), sizeof header))
        return false;
    const qint64 pixelsAt = qFromLittleEndian<quint32>(header + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(header + 14);
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(header + 18);
        height = qFromLittleEndian<quint16>(header + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(header + 24);
    } else {
        width = qFromLittleEndian<qint32>(header + 18);
        height = std::llabs(qFromLittleEndian<qint32>(header + 22));
        bitsPerPixel = qFromLittleEndian<quint16>(header + 28);
        compression = qFromLittleEndian<quint32>(header + 30);
    }
    // BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS
    if (compression != 0 && compression != 3 && compression != 6)
        return true;
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return width > 0 && pixelsAt + rowBytes * height <= file.size();
}

} // namespace

bool holdsWholeImage(const QString &path, const QByteArray &format)
{
    const bool jpeg = format == "jpeg" || format == "jpg";
    if (!jpeg && format != "gif" && format != "bmp")
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (jpeg)
        return jpegIsWhole(file);
    return format == "gif" ? gifIsWhole(file) : bmpIsWhole(file);
}

} // namespace brelic::imageprep
