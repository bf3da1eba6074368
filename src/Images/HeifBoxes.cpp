/*
 * Finds the coded tiles of a HEIF grid picture and wraps one tile at a time as a small file of its
 * own. The bytes from metaBox go to readItemTables, whose tables then serve gridOf, itemData and
 * standaloneTile. The tables hold views into the bytes they were read from, so those bytes must
 * outlive them unchanged. Input that is malformed, or of a form not handled here, gives an empty
 * optional.
 */
#include "Images/HeifBoxes.h"

#include <QFile>

namespace brelic::imageprep::heif {

namespace {

// Bounds-checked big-endian reads over one box's payload.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_data.size() - m_pos; }

    // Failure sticks: once a read runs past the end, this one and the later ones return 0, so a
    // caller can read several fields and check ok() once. Zero bytes is a valid request and gives
    // 0, which the optional fields of 'iloc' rely on. The bytes 01 02 read as 258.
    quint64 read(int bytes)
    {
        if (!m_ok || bytes > left()) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(m_data[m_pos++]);
        return value;
    }
    void skip(qsizetype bytes)
    {
        if (bytes > left())
            m_ok = false;
        else
            m_pos += bytes;
    }
    QByteArrayView take(qsizetype bytes)
    {
        if (!m_ok || bytes > left()) {
            m_ok = false;
            return {};
        }
        // The view shares the bytes of the payload; nothing is copied.
        const QByteArrayView out = m_data.sliced(m_pos, bytes);
        m_pos += bytes;
        return out;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// The child boxes of a payload; none when a size does not fit.
std::optional<QList<Box>> children(QByteArrayView data)
{
    QList<Box> boxes;
    Reader in(data);
    while (in.left() > 0) {
        quint64 size = in.read(4);
        const quint64 typeCode = in.read(4);
        qsizetype header = 8;
        // Size 1 means that the real size follows the type as 64 bits, which makes the header 16
        // bytes long.
        if (size == 1) {
            size = in.read(8);
            header = 16;
        } else if (size == 0) {
            // Size 0 means that the box runs to the end of the data. The 8 header bytes are
            // already consumed, so they are added back to what is left.
            size = quint64(in.left()) + 8;
        }
        // The header test comes first so that the subtraction cannot wrap around. A box of size 20
        // with an 8-byte header needs 12 more bytes here. One bad box discards the whole list, as
        // the start of the next one is then unknown.
        if (!in.ok() || size < quint64(header) || size - quint64(header) > quint64(in.left()))
            return std::nullopt;
        QByteArray type(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            type[i] = char((typeCode >> (24 - 8 * i)) & 0xff);
        boxes.append({type, in.take(qsizetype(size) - header)});
    }
    return boxes;
}

// Returns the first box of the type, or null. The pointer leads into the list, so the list must
// stay alive and unchanged while it is used.
const Box *find(const QList<Box> &boxes, const char *type)
{
    for (const Box &box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

} // namespace

// Hops from one top-level box to the next by their sizes, reading just the headers until 'meta'
// turns up, so large picture data is not loaded.
std::optional<QByteArray> metaBox(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Far more than any real item table; a larger one is left to libheif.
    constexpr quint64 kMaxMeta = 8 * 1024 * 1024;
    qint64 offset = 0;
    while (offset + 8 <= file.size()) {
        if (!file.seek(offset))
            return std::nullopt;
        // 16 bytes cover the long header form; a small box at the end of the file may yield fewer,
        // but 8 are required.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return std::nullopt;
        Reader in(head);
        quint64 size = in.read(4);
        const QByteArray type = head.mid(4, 4);
        qint64 header = 8;
        if (size == 1) {
            size = in.read(8);
            header = 16;
        } else if (size == 0) {
            size = quint64(file.size() - offset);
        }
        // A size of at least the header also makes the offset grow on each round, so the loop
        // ends.
        if (!in.ok() || size < quint64(header) || size > quint64(file.size() - offset))
            return std::nullopt;
        if (type == "meta") {
            if (size > kMaxMeta || !file.seek(offset + header))
                return std::nullopt;
            const QByteArray payload = file.read(qint64(size) - header);
            if (payload.size() != qint64(size) - header)
                return std::nullopt;
            return payload;
        }
        offset += qint64(size);
    }
    return std::nullopt;
}

std::optional<ItemTables> readItemTables(const QByteArray &meta)
{
    if (meta.size() < 4)
        return std::nullopt;
    // 'meta' is a full box: version and flags come first.
    const auto boxes = children(QByteArrayView(meta).sliced(4));
    if (!boxes)
        return std::nullopt;
    // These three boxes are required. 'iloc', 'iref' and 'idat' may be absent, which leaves their
    // tables empty.
    const Box *pitm = find(*boxes, "pitm");
    const Box *iinf = find(*boxes, "iinf");
    const Box *iprp = find(*boxes, "iprp");
    if (!pitm || !iinf || !iprp)
        return std::nullopt;

    ItemTables tables;
    Reader primaryIn(pitm->payload);
    const quint64 pitmVersion = primaryIn.read(1);
    primaryIn.skip(3);
    tables.primary = primaryIn.read(pitmVersion == 0 ? 2 : 4);
    if (!primaryIn.ok())
        return std::nullopt;

    Reader infoIn(iinf->payload);
    const quint64 iinfVersion = infoIn.read(1);
    infoIn.skip(3);
    // The entry count is skipped: the entries are found by walking the child boxes to the end of
    // the payload.
    infoIn.skip(iinfVersion == 0 ? 2 : 4);
    const auto entries = infoIn.ok() ? children(infoIn.take(infoIn.left())) : std::nullopt;
    if (!entries)
        return std::nullopt;
    for (const Box &entry : *entries) {
        if (entry.type != "infe")
            continue;
        Reader in(entry.payload);
        const quint64 version = in.read(1);
        in.skip(3);
        // Entries before version 2 carry no four-letter item type, so such items stay out of
        // `types`.
        if (version < 2)
            continue;
        const quint64 id = in.read(version == 2 ? 2 : 4);
        in.skip(2);
        const QByteArrayView type = in.take(4);
        // A truncated entry is dropped by itself, whereas a truncated 'iloc' or 'ipma' rejects all
        // the tables.
        if (in.ok())
            tables.types.insert(id, type.toByteArray());
    }

    if (const Box *iloc = find(*boxes, "iloc")) {
        Reader in(iloc->payload);
        const quint64 version = in.read(1);
        in.skip(3);
        const quint64 sizes = in.read(1);
        const quint64 sizes2 = in.read(1);
        // Each half byte gives the width of a field in bytes: 0x44 means 4-byte offsets and 4-byte
        // lengths. A width of 0 means the field is absent and reads as 0.
        const int offsetSize = int(sizes >> 4), lengthSize = int(sizes & 15), baseSize = int(sizes2 >> 4);
        const int indexSize = version >= 1 ? int(sizes2 & 15) : 0;
        const quint64 count = in.read(version < 2 ? 2 : 4);
        for (quint64 i = 0; i < count && in.ok(); ++i) {
            const quint64 id = in.read(version < 2 ? 2 : 4);
            ItemLocation location;
            if (version >= 1)
                location.method = int(in.read(2) & 15);
            in.skip(2); // data reference: this file
            const quint64 base = in.read(baseSize);
            const quint64 extents = in.read(2);
            for (quint64 e = 0; e < extents && in.ok(); ++e) {
                in.skip(indexSize);
                const quint64 offset = in.read(offsetSize);
                const quint64 length = in.read(lengthSize);
                // Stored with the base already added, so itemData can use the offset as it is.
                location.extents.append({base + offset, length});
            }
            tables.locations.insert(id, location);
        }
        if (!in.ok())
            return std::nullopt;
    }
    if (const Box *iref = find(*boxes, "iref")) {
        Reader head(iref->payload);
        const quint64 version = head.read(1);
        head.skip(3);
        const int idSize = version == 0 ? 2 : 4;
        const auto refs = head.ok() ? children(head.take(head.left())) : std::nullopt;
        if (!refs)
            return std::nullopt;
        for (const Box &ref : *refs) {
            if (ref.type != "dimg")
                continue;
            Reader in(ref.payload);
            const quint64 from = in.read(idSize);
            const quint64 count = in.read(2);
            QList<quint64> to;
            for (quint64 i = 0; i < count && in.ok(); ++i)
                to.append(in.read(idSize));
            // The order of the targets is kept, since gridOf takes it as the order of the tiles.
            if (in.ok())
                tables.derived.insert(from, to);
        }
    }
    if (const Box *idat = find(*boxes, "idat"))
        tables.idat = idat->payload;

    const auto properties = children(iprp->payload);
    if (!properties)
        return std::nullopt;
    const Box *ipco = find(*properties, "ipco");
    const Box *ipma = find(*properties, "ipma");
    if (!ipco || !ipma)
        return std::nullopt;
    const auto items = children(ipco->payload);
    if (!items)
        return std::nullopt;
    // The order must stay as in the file, because the associations below refer to these boxes by
    // position, counted from 1.
    tables.propertyBoxes = *items;
    Reader in(ipma->payload);
    const quint64 version = in.read(1);
    const quint64 flags = in.read(3);
    const quint64 count = in.read(4);
    for (quint64 e = 0; e < count && in.ok(); ++e) {
        const quint64 id = in.read(version < 1 ? 2 : 4);
        const quint64 associations = in.read(1);
        // Creates the list on first use, so an item that is listed twice gathers the properties of
        // both entries.
        QList<int> &list = tables.properties[id];
        for (quint64 a = 0; a < associations && in.ok(); ++a) {
            // The top bit marks a property as essential and is masked off: 0x81 gives index 1.
            // Flag bit 0 selects the two-byte form.
            const quint64 index = (flags & 1) ? (in.read(2) & 0x7fff) : (in.read(1) & 0x7f);
            // Index 0 stands for no property. With it and indexes past the end left out, at(index
            // - 1) needs no check elsewhere.
            if (index > 0 && index <= quint64(items->size()))
                list.append(int(index));
        }
    }
    if (!in.ok())
        return std::nullopt;
    return tables;
}

const Box *propertyOf(const ItemTables &tables, quint64 item, const char *type)
{
    for (const int index : tables.properties.value(item)) {
        const Box &box = tables.propertyBoxes.at(index - 1);
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

std::optional<QByteArray> itemData(QFile &file, const ItemTables &tables, quint64 item, qint64 limit)
{
    const auto location = tables.locations.constFind(item);
    if (location == tables.locations.cend())
        return std::nullopt;
    QByteArray data;
    for (const Extent &extent : location->extents) {
        // What is already collected never exceeds the limit, so the difference stays non-negative:
        // with a limit of 64 and 60 bytes read, the next extent may hold 4.
        if (extent.length == 0 || extent.length > quint64(limit - data.size()))
            return std::nullopt;
        if (location->method == 1) {
            // The offset is checked before it is subtracted, since unsigned subtraction would
            // otherwise wrap around.
            if (extent.offset > quint64(tables.idat.size())
                || extent.length > quint64(tables.idat.size()) - extent.offset)
                return std::nullopt;
            data += tables.idat.sliced(qsizetype(extent.offset), qsizetype(extent.length));
        } else if (location->method == 0) {
            if (!file.seek(qint64(extent.offset)))
                return std::nullopt;
            const QByteArray part = file.read(qint64(extent.length));
            if (part.size() != qint64(extent.length))
                return std::nullopt;
            data += part;
        } else {
            return std::nullopt;
        }
    }
    // An item with a location but no extents gives an empty array, not an absent value.
    return data;
}

std::optional<Grid> gridOf(QFile &file, const ItemTables &tables)
{
    if (tables.types.value(tables.primary) != "grid")
        return std::nullopt;
    const auto descriptor = itemData(file, tables, tables.primary, 64);
    if (!descriptor)
        return std::nullopt;
    Reader in(*descriptor);
    in.skip(1);
    const quint64 flags = in.read(1);
    Grid grid;
    // Rows and columns are stored less one, so the bytes 0 to 255 mean 1 to 256.
    grid.rows = int(in.read(1)) + 1;
    grid.columns = int(in.read(1)) + 1;
    const int fieldSize = (flags & 1) ? 4 : 2;
    const quint64 width = in.read(fieldSize);
    const quint64 height = in.read(fieldSize);
    // The upper bound keeps the conversion to int exact.
    if (!in.ok() || width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20)
        return std::nullopt;
    grid.width = int(width);
    grid.height = int(height);
    grid.tiles = tables.derived.value(tables.primary);
    if (grid.tiles.size() != qsizetype(grid.rows) * grid.columns)
        return std::nullopt;
    for (const quint64 tile : std::as_const(grid.tiles)) {
        // standaloneTile dereferences both 'hvcC' and 'ispe' without a check, so a tile has to
        // pass here before it is handed over.
        const Box *ispe = propertyOf(tables, tile, "ispe");
        if (tables.types.value(tile) != "hvc1" || !propertyOf(tables, tile, "hvcC") || !ispe)
            return std::nullopt;
        // Properties of a tile beyond its coding (rotation and the like) are not followed here.
        for (const int index : tables.properties.value(tile)) {
            const QByteArray &type = tables.propertyBoxes.at(index - 1).type;
            if (type != "hvcC" && type != "ispe" && type != "colr" && type != "pixi")
                return std::nullopt;
        }
        Reader size(ispe->payload);
        size.skip(4);
        const int w = int(size.read(4));
        const int h = int(size.read(4));
        // tileWidth is 0 until the first tile sets it; the later tiles must then match its size. A
        // stored size too large for int turns negative and is refused too.
        if (!size.ok() || w <= 0 || h <= 0 || (grid.tileWidth && (w != grid.tileWidth || h != grid.tileHeight)))
            return std::nullopt;
        grid.tileWidth = w;
        grid.tileHeight = h;
    }
    // Tiles of odd size would put chroma samples between two strip columns.
    if (grid.tileWidth % 2 != 0 || grid.tileHeight % 2 != 0)
        return std::nullopt;
    // The tiles must cover the picture and may overhang it: 8 columns of 512 give 4096, enough for
    // a width of 4032.
    if (qint64(grid.tileWidth) * grid.columns < grid.width || qint64(grid.tileHeight) * grid.rows < grid.height)
        return std::nullopt;
    return grid;
}

QByteArray standaloneTile(const ItemTables &tables, quint64 tile, const QByteArray &coded)
{
    const auto u8 = [](quint32 v) { return QByteArray(1, char(v & 0xff)); };
    const auto u16 = [&](quint32 v) { return u8(v >> 8) + u8(v); };
    const auto u32 = [&](quint32 v) { return u16(v >> 16) + u16(v); };
    const auto box = [&](const char *type, const QByteArray &payload) {
        // The size field counts its own 4 bytes and the 4 of the type, hence the 8.
        return u32(quint32(8 + payload.size())) + type + payload;
    };
    const auto fullBox = [&](const char *type, const QByteArray &payload) { return box(type, u32(0) + payload); };
    const Box *hvcC = propertyOf(tables, tile, "hvcC");
    const Box *ispe = propertyOf(tables, tile, "ispe");
    // The order fixes the property indexes: 'hvcC' is 1 and 'ispe' is 2, as the 'ipma' box below
    // refers to them.
    const QByteArray ipco =
        box("ipco", box("hvcC", hvcC->payload.toByteArray()) + box("ispe", ispe->payload.toByteArray()));
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    // Describes a single item with id 1, of type 'hvc1' and primary, whose one extent starts at
    // `dataStart`. In 'ipma', 0x81 is property 1 marked essential and 2 is property 2.
    const auto meta = [&](quint32 dataStart) {
        return fullBox(
            "meta",
            fullBox("hdlr", u32(0) + "pict" + u32(0) + u32(0) + u32(0) + u8(0)) + fullBox("pitm", u16(1))
                + fullBox("iloc", u8(0x44) + u8(0) + u16(1) + u16(1) + u16(0) + u16(1) + u32(dataStart)
                                      + u32(quint32(coded.size())))
                + fullBox("iinf", u16(1) + box("infe", u8(2) + u8(0) + u16(0) + u16(1) + u16(0) + "hvc1" + u8(0)))
                + box("iprp", ipco + fullBox("ipma", u32(1) + u16(1) + u8(2) + u8(0x81) + u8(2))));
    };
    // The offset field is four bytes whatever its value, so meta(0) is as long as the final box
    // and can be measured first. The 8 is the header of 'mdat', which comes before the coded
    // bytes.
    const quint32 dataStart = quint32(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(dataStart) + box("mdat", coded);
}

} // namespace brelic::imageprep::heif
