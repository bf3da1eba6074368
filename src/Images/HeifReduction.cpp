/*
 * Decodes a HEIF picture into 8-bit 4:2:0 planes, shrinks each plane by area averaging and only
 * then mixes the small planes into RGB. Two paths fill the same Reduced struct: one decodes a
 * grid's tiles a row at a time, on several threads, into a strip buffer; the other decodes the
 * whole picture in one go. Both feed a PlaneReducer per plane, top row first, and toRgb combines
 * the results. Luma and chroma are reduced to the same output size, so toRgb uses one index for
 * every plane. The code relies on throwUnreadable not returning.
 */
#include "Images/HeifReduction.h"

#include "Images/ImageSource.h"

#include <QFile>

#include <libheif/heif.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <vector>

namespace brelic::imageprep::heif {

namespace {

// ---- scaling and colour -------------------------------------------------

// Which source samples make up each output sample of an area average, and
// with what weight (weights of one output sum to 1).
struct Taps {
    // Output o averages `count[o]` samples starting at source index `first[o]`.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // `stride` per output
    // Fixed spacing of the weight table: those of output o begin at o * stride, and slots past its
    // count stay 0.
    int stride = 0;
};

// Maps each output to the source span it covers and weighs samples by their overlap with that
// span. For 10 samples to 4 the scale is 2.5: output 1 covers 2.5 to 5, so samples 2, 3 and 4
// overlap by 0.5, 1 and 1, which become weights 0.2, 0.4 and 0.4. Both sizes must be at least 1,
// as the target is a divisor and the clamp needs a last sample.
Taps areaTaps(int source, int target)
{
    Taps taps;
    const double scale = double(source) / double(target);
    // A span this wide touches at most ceil(scale) + 1 samples, as it may begin and end inside a
    // sample; the stride reserves that many.
    taps.stride = int(std::ceil(scale)) + 1;
    taps.first.resize(size_t(target));
    taps.count.resize(size_t(target));
    taps.weights.assign(size_t(target) * size_t(taps.stride), 0.0f);
    for (int o = 0; o < target; ++o) {
        const double start = o * scale;
        const double end = std::min(double(source), (o + 1) * scale);
        const int i0 = std::clamp(int(std::floor(start)), 0, source - 1);
        const int i1 = std::clamp(int(std::ceil(end)), i0 + 1, source);
        // The cap keeps a rounding error in the span from writing into the next output's weights.
        const int n = std::min(i1 - i0, taps.stride);
        taps.first[size_t(o)] = i0;
        taps.count[size_t(o)] = n;
        double total = 0;
        for (int k = 0; k < n; ++k) {
            const double w = std::min(end, double(i0 + k + 1)) - std::max(start, double(i0 + k));
            taps.weights[size_t(o) * size_t(taps.stride) + size_t(k)] = float(std::max(0.0, w));
            total += std::max(0.0, w);
        }
        // Dividing by the sum actually reached keeps flat areas at their exact level, even where
        // rounding or the picture's edge shortened the span.
        for (int k = 0; k < n; ++k)
            taps.weights[size_t(o) * size_t(taps.stride) + size_t(k)] /= float(total > 0 ? total : 1);
    }
    return taps;
}

// Tiles of one row decoded at once; each holds a decoder and one tile.
constexpr int kTileThreads = 4;

// A borrowed view of one channel: the pixels belong to the heif_image, which must outlive it. Rows
// are `stride` bytes apart, which may be more than `width`.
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

    // Takes the next source row, which must hold the full source width. It is first averaged
    // across into m_row, then added with its vertical weight to the output rows it overlaps. The
    // row number is counted here, not passed in, so rows must come in order and none may be left
    // out.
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
            // A row on a border counts for both neighbours: at a scale of 2.5, source row 2 gives
            // 0.2 of itself to output row 0 and 0.2 to output row 1.
            const float wy = m_down.weights[size_t(oy) * size_t(m_down.stride) + size_t(m_y - first)];
            std::vector<float> &sum = m_sum[k];
            for (int ox = 0; ox < m_width; ++ox)
                sum[size_t(ox)] += wy * m_row[size_t(ox)];
        }
        // An output row is finished once its last contributing source row has been added. This is
        // a loop because one source row can finish several: when 50 chroma rows serve 100 output
        // rows, each finishes two.
        while (m_next < m_height && m_down.first[size_t(m_next)] + m_down.count[size_t(m_next)] - 1 <= m_y) {
            uint8_t *target = m_out.data() + qsizetype(m_next) * m_width;
            for (int ox = 0; ox < m_width; ++ox)
                target[ox] = uint8_t(std::clamp(std::lround(m_sum[0][size_t(ox)]), 0L, 255L));
            // The next row's partial sum becomes the current one, and the freed buffer is cleared
            // for the row after it.
            std::swap(m_sum[0], m_sum[1]);
            std::fill(m_sum[1].begin(), m_sum[1].end(), 0.0f);
            ++m_next;
        }
        ++m_y;
    }

    // Complete only after every source row has been pushed; output rows not yet finished still
    // hold 0.
    const std::vector<uint8_t> &result() const { return m_out; }

private:
    Taps m_across;
    Taps m_down;
    int m_width;
    int m_height;
    int m_y = 0;
    // The output row that m_sum[0] is building; m_sum[1] belongs to the one after it.
    int m_next = 0;
    std::vector<float> m_row;
    std::vector<float> m_sum[2];
    std::vector<uint8_t> m_out;
};

// Luma weights of red and blue; green's weight is what remains to 1. Without full range, luma runs
// from 16 to 235 and chroma from 16 to 240.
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
    // Other matrices keep the BT.601 weights, but the range flag is still taken from the profile.
    default:
        break;
    }
    m.fullRange = nclx->full_range_flag != 0;
    // libheif allocates the profile for the caller, so it has to be freed here.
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

// Asks for the bits in use, not the storage size, because the reducers read one byte per sample.
// False too when the channel is absent.
bool isEightBit(const heif_image *image, heif_channel channel)
{
    return heif_image_has_channel(image, channel) && heif_image_get_bits_per_pixel_range(image, channel) == 8;
}

// Owns the decoded image and releases it at scope end. Pass it by reference, since a copy would
// release the same image twice.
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

// ---- reduction ----------------------------------------------------------

// The reduced planes of a picture and how to turn them into RGB.
struct Reduced {
    int width = 0;
    int height = 0;
    // All have the size width x height once reduced, chroma included. `alpha` stays null for an
    // opaque picture.
    std::unique_ptr<PlaneReducer> y, cb, cr, alpha;
    Matrix matrix;
};

// Undoes the YCbCr mix. With BT.601 at full range, Y 100, Cb 128 and Cr 178 give red 100 + 1.402 *
// 50 = 170.1, blue 100 and green (100 - 0.299 * 170.1 - 0.114 * 100) / 0.587 = 64.3.
QImage toRgb(const Reduced &r)
{
    QImage image(r.width, r.height, r.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throwUnreadable();
    const std::vector<uint8_t> &y = r.y->result();
    const Matrix &m = r.matrix;
    const double kg = 1.0 - m.kr - m.kb;
    // Stretches limited range to 0..255: luma 235 becomes (235 - 16) * 255 / 219 = 255.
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
            // Uses red and blue before clamping, as the luma equation holds only for the unclamped
            // values.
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

// Asks libheif for 8-bit 4:2:0, reducing deeper samples to 8 bits, and then checks what really
// came back. `decoded` owns the image even when the result is false. With ignoreGeometry the
// file's rotation, mirroring and cropping are left out.
bool decode420(const heif_image_handle *handle, DecodedImage &decoded, bool ignoreGeometry)
{
    DecodingOptions options;
    options.options->ignore_transformations = ignoreGeometry ? 1 : 0;
    options.options->convert_hdr_to_8bit = 1;
    return heif_decode_image(handle, &decoded.image, heif_colorspace_YCbCr, heif_chroma_420, options.options).code
               == heif_error_Ok
           && isPlanar420(decoded.image);
}

Reduced reduceGridPlanes(const heif_image_handle *primary, QFile &file, const ItemTables &tables, const Grid &grid,
                         int maxEdge)
{
    Reduced r;
    const QSize target = fitWithin(QSize(grid.width, grid.height), maxEdge);
    r.width = target.width();
    r.height = target.height();
    // 4:2:0 chroma rounds up, so an odd last column or row still has a sample.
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
        // The last row of tiles may reach past the picture: with height 3024 and tiles of 512, row
        // 5 starts at 2560 and only 464 lines count.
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
            // libheif reads this buffer without copying it, so `files` must stay unchanged until
            // the tile is decoded.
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
            // Only the worker that takes the very first tile writes the matrix, so no lock is
            // needed; it is used after the workers have been joined.
            if (row == 0 && column == 0)
                r.matrix = matrixOf(primary, decoded.image);
            const Plane py = planeOf(decoded.image, heif_channel_Y);
            const Plane pb = planeOf(decoded.image, heif_channel_Cb);
            const Plane pr = planeOf(decoded.image, heif_channel_Cr);
            // The copies below trust these sizes, so a tile smaller than the grid declares must be
            // refused first.
            if (!py.data || !pb.data || !pr.data || py.width < grid.tileWidth || py.height < grid.tileHeight
                || pb.width < (grid.tileWidth + 1) / 2 || pb.height < tileChromaHeight
                || pr.width < (grid.tileWidth + 1) / 2 || pr.height < tileChromaHeight)
                throwUnreadable();
            // Cuts the last column to the picture: with width 4032 and tiles of 512, column 7
            // starts at 3584 and gives 448 luma and 224 chroma samples.
            const int columns = std::min(grid.tileWidth, grid.width - left);
            for (int line = 0; line < rows; ++line)
                std::memcpy(&y[size_t(line) * size_t(grid.width) + size_t(left)], py.data + qsizetype(line) * py.stride,
                            size_t(columns));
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
        // Workers draw columns from this shared counter, so each tile is decoded once and a slow
        // one does not hold up the rest.
        std::atomic<int> next{0};
        const auto work = [&] {
            for (int column = next++; column < int(files.size()); column = next++)
                decodeColumn(column);
        };
        std::vector<std::future<void>> helpers;
        // Starts at 1 because this thread works too: eight tiles get three helpers.
        for (int i = 1; i < std::min<int>(kTileThreads, int(files.size())); ++i)
            helpers.push_back(std::async(std::launch::async, work));
        // An error is kept until all helpers have ended, since they use this loop's local buffers.
        // If several fail, the last one collected is thrown.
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
        // Pushing waits until the whole strip is filled, because the reducers need full-width rows
        // in order and are not made for several threads.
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

Reduced reduceWholePlanes(const heif_image_handle *primary, bool ignoreGeometry, int maxEdge)
{
    DecodedImage decoded;
    if (!decode420(primary, decoded, ignoreGeometry))
        throwUnreadable();
    // Sizes come from the decoded planes, not the handle, so they fit whether or not libheif
    // applied the geometry.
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
    // Alpha that is not 8-bit is left out, and the picture then becomes opaque.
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

// The result keeps the stored orientation, as tiles are decoded without transformations; turning
// it upright is up to the caller. Alpha is not read on this path.
QImage reduceGrid(const heif_image_handle *primary, QFile &file, const ItemTables &tables, const Grid &grid,
                  int maxEdge)
{
    return toRgb(reduceGridPlanes(primary, file, tables, grid, maxEdge));
}

// With ignoreGeometry false, libheif has already applied the transformations, and the caller must
// not apply them again.
QImage reduceWhole(const heif_image_handle *primary, bool ignoreGeometry, int maxEdge)
{
    return toRgb(reduceWholePlanes(primary, ignoreGeometry, maxEdge));
}

} // namespace brelic::imageprep::heif
