#include "Images/HeifDecoding.h"

#include "Images/ImageSource.h"

#include <QByteArrayView>
#include <QColorSpace>
#include <QFile>
#include <QHash>
#include <QTransform>

#include <libheif/heif.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace brelic::imageprep {

namespace {

// ---- boxes ------------------------------------------------------------

// Bounds-checked big-endian reads over one box's payload.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_data.size() - m_pos; }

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
        const QByteArrayView out = m_data.sliced(m_pos, bytes);
        m_pos += bytes;
        return out;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

struct Box {
    QByteArray type;
    QByteArrayView payload;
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
        if (size == 1) {
            size = in.read(8);
            header = 16;
        } else if (size == 0) {
            size = quint64(in.left()) + 8;
        }
        if (!in.ok() || size < quint64(header) || size - quint64(header) > quint64(in.left()))
            return std::nullopt;
        QByteArray type(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            type[i] = char((typeCode >> (24 - 8 * i)) & 0xff);
        boxes.append({type, in.take(qsizetype(size) - header)});
    }
    return boxes;
}

const Box *find(const QList<Box> &boxes, const char *type)
{
    for (const Box &box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

// The 'meta' box of the file, read from its top level.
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

// ---- scaling and colour -------------------------------------------------

// Which source samples make up each output sample of an area average, and
// with what weight (weights of one output sum to 1).
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // `stride` per output
    int stride = 0;
};

Taps areaTaps(int source, int target)
{
    Taps taps;
    const double scale = double(source) / double(target);
    taps.stride = int(std::ceil(scale)) + 1;
    taps.first.resize(size_t(target));
    taps.count.resize(size_t(target));
    taps.weights.assign(size_t(target) * size_t(taps.stride), 0.0f);
    for (int o = 0; o < target; ++o) {
        const double start = o * scale;
        const double end = std::min(double(source), (o + 1) * scale);
        const int i0 = std::clamp(int(std::floor(start)), 0, source - 1);
        const int i1 = std::clamp(int(std::ceil(end)), i0 + 1, source);
        const int n = std::min(i1 - i0, taps.stride);
        taps.first[size_t(o)] = i0;
        taps.count[size_t(o)] = n;
        double total = 0;
        for (int k = 0; k < n; ++k) {
            const double w = std::min(end, double(i0 + k + 1)) - std::max(start, double(i0 + k));
            taps.weights[size_t(o) * size_t(taps.stride) + size_t(k)] = float(std::max(0.0, w));
            total += std::max(0.0, w);
        }
        for (int k = 0; k < n; ++k)
            taps.weights[size_t(o) * size_t(taps.stride) + size_t(k)] /= float(total > 0 ? total : 1);
    }
    return taps;
}

// Tiles of one row decoded at once; each holds a decoder and one tile.
constexpr int kTileThreads = 4;

struct Plane {
    const uint8_t *data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Area-averages a plane fed one source row at a time, top to bottom, so
// that only the reduced plane and two rows of sums are held.
class PlaneReducer {
public:
    PlaneReducer(int sourceWidth, int sourceHeight, int width, int height)
        : m_across(areaTaps(sourceWidth, width)), m_down(areaTaps(sourceHeight, height)), m_width(width),
          m_height(height), m_row(static_cast<size_t>(width)), m_sum{std::vector<float>(static_cast<size_t>(width)),
                                                                     std::vector<float>(static_cast<size_t>(width))},
          m_out(static_cast<size_t>(width) * static_cast<size_t>(height))
    {
    }

    void push(const uint8_t *line)
    {
        for (int ox = 0; ox < m_width; ++ox) {
            const float *w = &m_across.weights[size_t(ox) * size_t(m_across.stride)];
            const uint8_t *s = line + m_across.first[size_t(ox)];
            float v = 0;
            for (int t = 0; t < m_across.count[size_t(ox)]; ++t)
                v += w[t] * float(s[t]);
            m_row[size_t(ox)] = v;
        }
        for (int k = 0; k < 2 && m_next + k < m_height; ++k) {
            const int oy = m_next + k;
            const int first = m_down.first[size_t(oy)];
            if (m_y < first || m_y >= first + m_down.count[size_t(oy)])
                continue;
            const float wy = m_down.weights[size_t(oy) * size_t(m_down.stride) + size_t(m_y - first)];
            std::vector<float> &sum = m_sum[k];
            for (int ox = 0; ox < m_width; ++ox)
                sum[size_t(ox)] += wy * m_row[size_t(ox)];
        }
        while (m_next < m_height && m_down.first[size_t(m_next)] + m_down.count[size_t(m_next)] - 1 <= m_y) {
            uint8_t *target = m_out.data() + qsizetype(m_next) * m_width;
            for (int ox = 0; ox < m_width; ++ox)
                target[ox] = uint8_t(std::clamp(std::lround(m_sum[0][size_t(ox)]), 0L, 255L));
            std::swap(m_sum[0], m_sum[1]);
            std::fill(m_sum[1].begin(), m_sum[1].end(), 0.0f);
            ++m_next;
        }
        ++m_y;
    }

    const std::vector<uint8_t> &result() const { return m_out; }

private:
    Taps m_across;
    Taps m_down;
    int m_width;
    int m_height;
    int m_y = 0;
    int m_next = 0;
    std::vector<float> m_row;
    std::vector<float> m_sum[2];
    std::vector<uint8_t> m_out;
};

struct Matrix {
    double kr = 0.299;
    double kb = 0.114;
    bool fullRange = true;
};

// From the item's own profile first (a grid's tiles are decoded without
// it), then from what the decoder found; without either, what libheif
// assumes: BT.601, full range.
Matrix matrixOf(const heif_image_handle *item, heif_image *image)
{
    Matrix m;
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(item, &nclx).code != heif_error_Ok || !nclx) {
        nclx = nullptr;
        if (heif_image_get_nclx_color_profile(image, &nclx).code != heif_error_Ok)
            nclx = nullptr;
    }
    if (!nclx)
        return m;
    switch (nclx->matrix_coefficients) {
    case heif_matrix_coefficients_ITU_R_BT_709_5:
        m.kr = 0.2126;
        m.kb = 0.0722;
        break;
    case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
    case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
        m.kr = 0.2627;
        m.kb = 0.0593;
        break;
    case heif_matrix_coefficients_SMPTE_240M:
        m.kr = 0.212;
        m.kb = 0.087;
        break;
    default:
        break;
    }
    m.fullRange = nclx->full_range_flag != 0;
    heif_nclx_color_profile_free(nclx);
    return m;
}

Plane planeOf(const heif_image *image, heif_channel channel)
{
    Plane plane;
    plane.data = heif_image_get_plane_readonly(image, channel, &plane.stride);
    plane.width = heif_image_get_width(image, channel);
    plane.height = heif_image_get_height(image, channel);
    return plane;
}

bool isEightBit(const heif_image *image, heif_channel channel)
{
    return heif_image_has_channel(image, channel) && heif_image_get_bits_per_pixel_range(image, channel) == 8;
}

struct DecodedImage {
    heif_image *image = nullptr;
    ~DecodedImage()
    {
        if (image)
            heif_image_release(image);
    }
};

struct DecodingOptions {
    heif_decoding_options *options = heif_decoding_options_alloc();
    ~DecodingOptions() { heif_decoding_options_free(options); }
};

} // namespace

namespace {

// A rotation (quarter turns counter-clockwise) or a mirroring (by its axis
// field), in the order the item lists them.
struct GeometryStep {
    enum class Kind { RotateCcw, Mirror } kind;
    int value;
};

struct Extent {
    quint64 offset = 0;
    quint64 length = 0;
};

struct ItemLocation {
    int method = 0; // 0: file offsets, 1: inside 'idat'
    QList<Extent> extents;
};

// The item tables of a file's 'meta' box, as far as decoding needs them.
struct ItemTables {
    quint64 primary = 0;
    QHash<quint64, QByteArray> types;
    QHash<quint64, ItemLocation> locations;
    QHash<quint64, QList<quint64>> derived; // 'dimg' references: grid -> tiles in order
    QHash<quint64, QList<int>> properties;  // item -> 1-based indexes into `propertyBoxes`
    QList<Box> propertyBoxes;
    QByteArrayView idat;
};

std::optional<ItemTables> readItemTables(const QByteArray &meta)
{
    if (meta.size() < 4)
        return std::nullopt;
    // 'meta' is a full box: version and flags come first.
    const auto boxes = children(QByteArrayView(meta).sliced(4));
    if (!boxes)
        return std::nullopt;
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
        if (version < 2)
            continue;
        const quint64 id = in.read(version == 2 ? 2 : 4);
        in.skip(2);
        const QByteArrayView type = in.take(4);
        if (in.ok())
            tables.types.insert(id, type.toByteArray());
    }

    if (const Box *iloc = find(*boxes, "iloc")) {
        Reader in(iloc->payload);
        const quint64 version = in.read(1);
        in.skip(3);
        const quint64 sizes = in.read(1);
        const quint64 sizes2 = in.read(1);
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
    tables.propertyBoxes = *items;
    Reader in(ipma->payload);
    const quint64 version = in.read(1);
    const quint64 flags = in.read(3);
    const quint64 count = in.read(4);
    for (quint64 e = 0; e < count && in.ok(); ++e) {
        const quint64 id = in.read(version < 1 ? 2 : 4);
        const quint64 associations = in.read(1);
        QList<int> &list = tables.properties[id];
        for (quint64 a = 0; a < associations && in.ok(); ++a) {
            const quint64 index = (flags & 1) ? (in.read(2) & 0x7fff) : (in.read(1) & 0x7f);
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

// The bytes of an item, read from the file or the 'idat' box; none when
// they are larger than `limit` or do not fit.
std::optional<QByteArray> itemData(QFile &file, const ItemTables &tables, quint64 item, qint64 limit)
{
    const auto location = tables.locations.constFind(item);
    if (location == tables.locations.cend())
        return std::nullopt;
    QByteArray data;
    for (const Extent &extent : location->extents) {
        if (extent.length == 0 || extent.length > quint64(limit - data.size()))
            return std::nullopt;
        if (location->method == 1) {
            if (extent.offset > quint64(tables.idat.size()) || extent.length > quint64(tables.idat.size()) - extent.offset)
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
    return data;
}

// A grid whose tiles can be decoded one by one.
struct Grid {
    int rows = 0;
    int columns = 0;
    int width = 0;  // of the composed picture
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    QList<quint64> tiles; // row by row
};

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
    grid.rows = int(in.read(1)) + 1;
    grid.columns = int(in.read(1)) + 1;
    const int fieldSize = (flags & 1) ? 4 : 2;
    const quint64 width = in.read(fieldSize);
    const quint64 height = in.read(fieldSize);
    if (!in.ok() || width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20)
        return std::nullopt;
    grid.width = int(width);
    grid.height = int(height);
    grid.tiles = tables.derived.value(tables.primary);
    if (grid.tiles.size() != qsizetype(grid.rows) * grid.columns)
        return std::nullopt;
    for (const quint64 tile : std::as_const(grid.tiles)) {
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
        if (!size.ok() || w <= 0 || h <= 0 || (grid.tileWidth && (w != grid.tileWidth || h != grid.tileHeight)))
            return std::nullopt;
        grid.tileWidth = w;
        grid.tileHeight = h;
    }
    // Tiles of odd size would put chroma samples between two strip columns.
    if (grid.tileWidth % 2 != 0 || grid.tileHeight % 2 != 0)
        return std::nullopt;
    if (qint64(grid.tileWidth) * grid.columns < grid.width || qint64(grid.tileHeight) * grid.rows < grid.height)
        return std::nullopt;
    return grid;
}

// A file of one coded item, the tile, that libheif decodes on its own.
QByteArray standaloneTile(const ItemTables &tables, quint64 tile, const QByteArray &coded)
{
    const auto u8 = [](quint32 v) { return QByteArray(1, char(v & 0xff)); };
    const auto u16 = [&](quint32 v) { return u8(v >> 8) + u8(v); };
    const auto u32 = [&](quint32 v) { return u16(v >> 16) + u16(v); };
    const auto box = [&](const char *type, const QByteArray &payload) {
        return u32(quint32(8 + payload.size())) + type + payload;
    };
    const auto fullBox = [&](const char *type, const QByteArray &payload) { return box(type, u32(0) + payload); };
    const Box *hvcC = propertyOf(tables, tile, "hvcC");
    const Box *ispe = propertyOf(tables, tile, "ispe");
    const QByteArray ipco = box("ipco", box("hvcC", hvcC->payload.toByteArray()) + box("ispe", ispe->payload.toByteArray()));
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    const auto meta = [&](quint32 dataStart) {
        return fullBox("meta", fullBox("hdlr", u32(0) + "pict" + u32(0) + u32(0) + u32(0) + u8(0))
                                   + fullBox("pitm", u16(1))
                                   + fullBox("iloc", u8(0x44) + u8(0) + u16(1) + u16(1) + u16(0) + u16(1)
                                                         + u32(dataStart) + u32(quint32(coded.size())))
                                   + fullBox("iinf", u16(1) + box("infe", u8(2) + u8(0) + u16(0) + u16(1) + u16(0)
                                                                             + "hvc1" + u8(0)))
                                   + box("iprp", ipco + fullBox("ipma", u32(1) + u16(1) + u8(2) + u8(0x81) + u8(2))));
    };
    const quint32 dataStart = quint32(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(dataStart) + box("mdat", coded);
}

} // namespace

namespace {

// The reduced planes of a picture and how to turn them into RGB.
struct Reduced {
    int width = 0;
    int height = 0;
    std::unique_ptr<PlaneReducer> y, cb, cr, alpha;
    Matrix matrix;
};

QImage toRgb(const Reduced &r)
{
    QImage image(r.width, r.height, r.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throwUnreadable();
    const std::vector<uint8_t> &y = r.y->result();
    const Matrix &m = r.matrix;
    const double kg = 1.0 - m.kr - m.kb;
    const double yScale = m.fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = m.fullRange ? 1.0 : 255.0 / 224.0;
    const double yOffset = m.fullRange ? 0.0 : 16.0;
    const auto clamp = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
    for (int row = 0; row < r.height; ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        const size_t base = size_t(row) * size_t(r.width);
        for (int x = 0; x < r.width; ++x) {
            const double Y = (double(y[base + size_t(x)]) - yOffset) * yScale;
            const double Cb = (double(r.cb->result()[base + size_t(x)]) - 128.0) * cScale;
            const double Cr = (double(r.cr->result()[base + size_t(x)]) - 128.0) * cScale;
            const double red = Y + 2.0 * (1.0 - m.kr) * Cr;
            const double blue = Y + 2.0 * (1.0 - m.kb) * Cb;
            const double green = (Y - m.kr * red - m.kb * blue) / kg;
            line[x] = qRgba(clamp(red), clamp(green), clamp(blue), r.alpha ? r.alpha->result()[base + size_t(x)] : 255);
        }
    }
    return image;
}

bool isPlanar420(const heif_image *image)
{
    return heif_image_get_colorspace(image) == heif_colorspace_YCbCr
        && heif_image_get_chroma_format(image) == heif_chroma_420 && isEightBit(image, heif_channel_Y)
        && isEightBit(image, heif_channel_Cb) && isEightBit(image, heif_channel_Cr);
}

bool decode420(const heif_image_handle *handle, DecodedImage &decoded, bool ignoreGeometry)
{
    DecodingOptions options;
    options.options->ignore_transformations = ignoreGeometry ? 1 : 0;
    options.options->convert_hdr_to_8bit = 1;
    return heif_decode_image(handle, &decoded.image, heif_colorspace_YCbCr, heif_chroma_420, options.options).code
        == heif_error_Ok
        && isPlanar420(decoded.image);
}

// Tile by tile: each tile is decoded alone and its rows go straight into
// the reducers, so the composed picture never exists at full size.
Reduced reduceGrid(const heif_image_handle *primary, QFile &file, const ItemTables &tables, const Grid &grid,
                   int maxEdge)
{
    Reduced r;
    const QSize target = fitWithin(QSize(grid.width, grid.height), maxEdge);
    r.width = target.width();
    r.height = target.height();
    const int chromaWidth = (grid.width + 1) / 2;
    const int chromaHeight = (grid.height + 1) / 2;
    r.y = std::make_unique<PlaneReducer>(grid.width, grid.height, r.width, r.height);
    r.cb = std::make_unique<PlaneReducer>(chromaWidth, chromaHeight, r.width, r.height);
    r.cr = std::make_unique<PlaneReducer>(chromaWidth, chromaHeight, r.width, r.height);

    // One row of tiles at a time: its planes, cut to the picture's width.
    const int tileChromaHeight = (grid.tileHeight + 1) / 2;
    std::vector<uint8_t> y(size_t(grid.width) * size_t(grid.tileHeight));
    std::vector<uint8_t> cb(size_t(chromaWidth) * size_t(tileChromaHeight));
    std::vector<uint8_t> cr(cb.size());
    // A coded tile is far smaller than its pixels; more is not a tile.
    const qint64 maxCoded = qint64(grid.tileWidth) * grid.tileHeight * 4 + 65536;
    for (int row = 0; row < grid.rows; ++row) {
        const int top = row * grid.tileHeight;
        if (top >= grid.height)
            break;
        const int rows = std::min(grid.tileHeight, grid.height - top);
        // Read in turn (one file), decoded side by side (disjoint parts of the strip).
        std::vector<QByteArray> files;
        for (int column = 0; column < grid.columns && column * grid.tileWidth < grid.width; ++column) {
            const quint64 id = grid.tiles.at(qsizetype(row) * grid.columns + column);
            const std::optional<QByteArray> coded = itemData(file, tables, id, maxCoded);
            if (!coded)
                throwUnreadable();
            files.push_back(standaloneTile(tables, id, *coded));
        }
        const auto decodeColumn = [&](int column) {
            const int left = column * grid.tileWidth;
            const QByteArray &single = files[size_t(column)];
            struct Context {
                heif_context *context = heif_context_alloc();
                heif_image_handle *handle = nullptr;
                ~Context()
                {
                    if (handle)
                        heif_image_handle_release(handle);
                    heif_context_free(context);
                }
            } tile;
            DecodedImage decoded;
            if (!tile.context
                || heif_context_read_from_memory_without_copy(tile.context, single.constData(), size_t(single.size()),
                                                              nullptr)
                           .code
                    != heif_error_Ok
                || heif_context_get_primary_image_handle(tile.context, &tile.handle).code != heif_error_Ok
                || !decode420(tile.handle, decoded, true))
                throwUnreadable();
            if (row == 0 && column == 0)
                r.matrix = matrixOf(primary, decoded.image);
            const Plane py = planeOf(decoded.image, heif_channel_Y);
            const Plane pb = planeOf(decoded.image, heif_channel_Cb);
            const Plane pr = planeOf(decoded.image, heif_channel_Cr);
            if (!py.data || !pb.data || !pr.data || py.width < grid.tileWidth || py.height < grid.tileHeight
                || pb.width < (grid.tileWidth + 1) / 2 || pb.height < tileChromaHeight
                || pr.width < (grid.tileWidth + 1) / 2 || pr.height < tileChromaHeight)
                throwUnreadable();
            const int columns = std::min(grid.tileWidth, grid.width - left);
            for (int line = 0; line < rows; ++line)
                std::memcpy(&y[size_t(line) * size_t(grid.width) + size_t(left)],
                            py.data + qsizetype(line) * py.stride, size_t(columns));
            const int chromaLeft = left / 2;
            const int chromaColumns = std::min((grid.tileWidth + 1) / 2, chromaWidth - chromaLeft);
            const int chromaRows = std::min(tileChromaHeight, chromaHeight - top / 2);
            for (int line = 0; line < chromaRows; ++line) {
                std::memcpy(&cb[size_t(line) * size_t(chromaWidth) + size_t(chromaLeft)],
                            pb.data + qsizetype(line) * pb.stride, size_t(chromaColumns));
                std::memcpy(&cr[size_t(line) * size_t(chromaWidth) + size_t(chromaLeft)],
                            pr.data + qsizetype(line) * pr.stride, size_t(chromaColumns));
            }
        };
        std::atomic<int> next{0};
        const auto work = [&] {
            for (int column = next++; column < int(files.size()); column = next++)
                decodeColumn(column);
        };
        std::vector<std::future<void>> helpers;
        for (int i = 1; i < std::min<int>(kTileThreads, int(files.size())); ++i)
            helpers.push_back(std::async(std::launch::async, work));
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        for (std::future<void> &helper : helpers) {
            try {
                helper.get();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        for (int line = 0; line < rows; ++line)
            r.y->push(&y[size_t(line) * size_t(grid.width)]);
        const int chromaRows = std::min(tileChromaHeight, chromaHeight - top / 2);
        for (int line = 0; line < chromaRows; ++line) {
            r.cb->push(&cb[size_t(line) * size_t(chromaWidth)]);
            r.cr->push(&cr[size_t(line) * size_t(chromaWidth)]);
        }
    }
    return r;
}

// The whole picture decoded at once (held in its 4:2:0 planes), then reduced.
Reduced reduceWhole(const heif_image_handle *primary, bool ignoreGeometry, int maxEdge)
{
    DecodedImage decoded;
    if (!decode420(primary, decoded, ignoreGeometry))
        throwUnreadable();
    const Plane py = planeOf(decoded.image, heif_channel_Y);
    const Plane pb = planeOf(decoded.image, heif_channel_Cb);
    const Plane pr = planeOf(decoded.image, heif_channel_Cr);
    if (!py.data || !pb.data || !pr.data || py.width <= 0 || py.height <= 0 || pb.width <= 0 || pb.height <= 0
        || pr.width != pb.width || pr.height != pb.height)
        throwUnreadable();
    Reduced r;
    const QSize target = fitWithin(QSize(py.width, py.height), maxEdge);
    r.width = target.width();
    r.height = target.height();
    r.matrix = matrixOf(primary, decoded.image);
    r.y = std::make_unique<PlaneReducer>(py.width, py.height, r.width, r.height);
    r.cb = std::make_unique<PlaneReducer>(pb.width, pb.height, r.width, r.height);
    r.cr = std::make_unique<PlaneReducer>(pr.width, pr.height, r.width, r.height);
    for (int line = 0; line < py.height; ++line)
        r.y->push(py.data + qsizetype(line) * py.stride);
    for (int line = 0; line < pb.height; ++line) {
        r.cb->push(pb.data + qsizetype(line) * pb.stride);
        r.cr->push(pr.data + qsizetype(line) * pr.stride);
    }
    if (isEightBit(decoded.image, heif_channel_Alpha)) {
        const Plane pa = planeOf(decoded.image, heif_channel_Alpha);
        if (pa.data && pa.width > 0 && pa.height > 0) {
            r.alpha = std::make_unique<PlaneReducer>(pa.width, pa.height, r.width, r.height);
            for (int line = 0; line < pa.height; ++line)
                r.alpha->push(pa.data + qsizetype(line) * pa.stride);
        }
    }
    return r;
}

} // namespace

namespace {

// What the boxes say about the primary image: its geometry and, when it can
// be reduced tile by tile, its grid.
struct Layout {
    std::optional<QByteArray> meta; // the tables point into these bytes
    std::optional<ItemTables> tables;
    QList<GeometryStep> steps;
    bool ownGeometry = false; // applied here to the reduced picture; a crop is left to libheif
    std::optional<Grid> grid;
};

void readLayout(const heif_image_handle *primary, QFile &file, Layout &layout)
{
    layout.meta = metaBox(file.fileName());
    if (layout.meta)
        layout.tables = readItemTables(*layout.meta);
    if (!layout.tables)
        return;
    bool cropped = false;
    for (const int index : layout.tables->properties.value(layout.tables->primary)) {
        const Box &property = layout.tables->propertyBoxes.at(index - 1);
        if (property.type == "irot" && !property.payload.isEmpty())
            layout.steps.append({GeometryStep::Kind::RotateCcw, quint8(property.payload[0]) & 3});
        else if (property.type == "imir" && !property.payload.isEmpty())
            layout.steps.append({GeometryStep::Kind::Mirror, quint8(property.payload[0]) & 1});
        else if (property.type == "clap")
            cropped = true;
    }
    layout.ownGeometry = !cropped;
    // Transparency comes as a picture of its own, which the tile path does not compose.
    if (layout.ownGeometry && !heif_image_handle_has_alpha_channel(primary))
        layout.grid = gridOf(file, *layout.tables);
}

} // namespace

bool decodesTileByTile(const heif_image_handle *primary, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Layout layout;
    readLayout(primary, file, layout);
    return layout.grid.has_value();
}

QImage decodeHeifScaled(const heif_image_handle *primary, const QString &path, int maxEdge)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwUnreadable();
    Layout layout;
    readLayout(primary, file, layout);

    const qint64 pixels = qint64(heif_image_handle_get_width(primary)) * heif_image_handle_get_height(primary);
    if (!layout.grid && pixels > kMaxWholeHeifPixels)
        throwUnreadable();
    QImage image = toRgb(layout.grid ? reduceGrid(primary, file, *layout.tables, *layout.grid, maxEdge)
                                     : reduceWhole(primary, layout.ownGeometry, maxEdge));

    if (layout.ownGeometry) {
        for (const GeometryStep &step : std::as_const(layout.steps)) {
            if (step.kind == GeometryStep::Kind::RotateCcw) {
                if (step.value != 0)
                    image = image.transformed(QTransform().rotate(-90.0 * step.value));
            } else {
                // As the libheif here reads the axis (0: top and bottom swap), so that
                // a file comes out the same whichever path decodes it.
                image = image.mirrored(step.value == 1, step.value == 0);
            }
        }
    }

    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(primary);
    if (iccSize > 0) {
        QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(primary, icc.data()).code == heif_error_Ok)
            image.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
    return image;
}

} // namespace brelic::imageprep
