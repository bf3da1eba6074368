/*
 * Opens a local image file, checks its type and declared size, and decodes it once at a bounded
 * size. open chooses by content between libheif and QImageReader; m_decoder records the choice,
 * and only that route's decoder object is set. decodeScaled uses that object up, so heifExif has
 * to be called before it. Failures end in throwUnreadable, except in heifExif, which returns
 * nothing.
 */
#include "Images/ImageSource.h"

#include "Core/AppError.h"
#include "Images/HeifDecoding.h"
#include "Images/ImageCompleteness.h"
#include "Images/ImageProcessor.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace brelic::imageprep {

namespace {

// What the phone's decoder takes from a picker. The installed Qt plugins
// read more (SVG, ICO, TGA, MNG, PBM, XPM...), which are refused.
bool isAllowedQtFormat(const QByteArray &format)
{
    static const QByteArray allowed[] = {"jpeg", "jpg", "png", "webp", "gif", "bmp", "tiff", "tif"};
    return std::find(std::begin(allowed), std::end(allowed), format.toLower()) != std::end(allowed);
}

bool withinPixelCap(QSize size)
{
    // Widened before multiplying: 50'000 x 50'000 is 2.5 billion, more than a 32-bit int holds,
    // and a wrapped product could pass the cap.
    return size.width() > 0 && size.height() > 0
        && qint64(size.width()) * qint64(size.height()) <= ImageProcessor::maxSourcePixels;
}

// HEIC and other HEIF images; AVIF shares the container but is not one of
// the accepted formats.
bool looksLikeHeif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    // The first 12 bytes of such a container hold the box size, the box type and the main brand,
    // the least that can be judged.
    if (head.size() < 12)
        return false;
    const auto *data = reinterpret_cast<const uint8_t *>(head.constData());
    // A file libheif does not fully support goes to the Qt route instead, where the format list
    // decides.
    if (heif_check_filetype(data, int(head.size())) != heif_filetype_yes_supported)
        return false;
    const heif_brand brand = heif_main_brand(data, int(head.size()));
    return brand != heif_avif && brand != heif_avis;
}

// Releases the handle on every way out of a scope, including when throwUnreadable throws.
struct HeifHandle {
    heif_image_handle *handle = nullptr;
    ~HeifHandle() { if (handle) heif_image_handle_release(handle); }
};

} // namespace

void initializeLibraries()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait for it to end, so none goes on with
    // half-built library state.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        heif_init(nullptr);
    });
}

QSize fitWithin(QSize size, int maxEdge)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= maxEdge)
        return size;
    // For maxEdge 2560, 4000x3000 has a factor of 0.64 and becomes 2560x1920. For maxEdge 480,
    // 10000x3 would round to a height of 0, which is lifted to 1.
    const double factor = double(maxEdge) / double(longest);
    const auto shorter = [&](int side) { return std::max(1, int(std::lround(side * factor))); };
    return size.width() >= size.height() ? QSize(maxEdge, shorter(size.height()))
                                         : QSize(shorter(size.width()), maxEdge);
}

void throwUnreadable()
{
    throw AppErrorException(AppError::validation(QStringLiteral("Could not read that image")));
}

void ImageSource::HeifContextDeleter::operator()(heif_context *context) const
{
    heif_context_free(context);
}

// Defaulted here rather than in the header, where QImageReader is only declared: destroying the
// unique_ptr's object needs the complete type.
ImageSource::ImageSource(ImageSource &&) noexcept = default;
ImageSource &ImageSource::operator=(ImageSource &&) noexcept = default;
ImageSource::~ImageSource() = default;

ImageSource ImageSource::open(const QUrl &url)
{
    initializeLibraries();
    if (!url.isLocalFile())
        throwUnreadable();

    ImageSource source;
    source.m_path = url.toLocalFile();

    if (looksLikeHeif(source.m_path)) {
        source.m_decoder = Decoder::Heif;
        source.m_format = "heif";
        source.m_heif.reset(heif_context_alloc());
        if (!source.m_heif)
            throwUnreadable();
        // Reading the file parses the boxes only; pixels are decoded later.
        const heif_error error = heif_context_read_from_file(
            source.m_heif.get(), QFile::encodeName(source.m_path).constData(), nullptr);
        if (error.code != heif_error_Ok)
            throwUnreadable();
        HeifHandle primary;
        if (heif_context_get_primary_image_handle(source.m_heif.get(), &primary.handle).code != heif_error_Ok)
            throwUnreadable();
        source.m_size = QSize(heif_image_handle_get_width(primary.handle),
                              heif_image_handle_get_height(primary.handle));
        // Only pictures above kMaxWholeHeifPixels have to be decodable in tiles; smaller ones may
        // be coded either way.
        if (qint64(source.m_size.width()) * source.m_size.height() > kMaxWholeHeifPixels
            && !decodesTileByTile(primary.handle, source.m_path))
            throwUnreadable();
    } else {
        source.m_reader = std::make_unique<QImageReader>(source.m_path);
        // Makes format() name what the file holds, so a PNG called photo.jpg is treated as png.
        source.m_reader->setDecideFormatFromContent(true);
        source.m_format = source.m_reader->format();
        if (!isAllowedQtFormat(source.m_format))
            throwUnreadable();
        // The header alone, before anything is decoded. Qt reports a
        // top-down bitmap's height as negative, as the file stores it.
        const QSize declared = source.m_reader->size();
        // Without abs, a top-down bitmap would fail the check for a positive height below.
        source.m_size = QSize(declared.width(), std::abs(declared.height()));
    }

    // Also catches a size the reader could not tell: Qt's invalid -1x-1 arrives here as -1x1 and
    // fails on its width.
    if (!withinPixelCap(source.m_size))
        throwUnreadable();
    if (source.m_decoder == Decoder::Qt && !holdsWholeImage(source.m_path, source.m_format))
        throwUnreadable();
    return source;
}

QImage ImageSource::decodeScaled(int maxEdge)
{
    QImage image;
    if (m_decoder == Decoder::Qt) {
        if (!m_reader)
            throwUnreadable();
        // The size is given in stored orientation, and the reader turns the pixels afterwards. The
        // limit still holds, since a quarter turn only swaps the sides: 2560x1920 becomes
        // 1920x2560.
        const QSize target = fitWithin(m_size, maxEdge);
        if (target != m_size)
            m_reader->setScaledSize(target);
        m_reader->setAutoTransform(true);
        if (!m_reader->read(&image))
            throwUnreadable();
        // Closes the file and makes a second call throw.
        m_reader.reset();
    } else {
        HeifHandle primary;
        // Fetched anew, because the handle open used was released at the end of its block.
        if (!m_heif || heif_context_get_primary_image_handle(m_heif.get(), &primary.handle).code != heif_error_Ok)
            throwUnreadable();
        image = decodeHeifScaled(primary.handle, m_path, maxEdge);
        m_heif.reset();
    }
    if (image.isNull())
        throwUnreadable();
    // Qt reads "name@2x.png" as a high-density image; here every pixel counts as one.
    image.setDevicePixelRatio(1.0);
    // A handler that ignores the requested size must not leak a larger image.
    if (std::max(image.width(), image.height()) > maxEdge)
        image = image.scaled(fitWithin(image.size(), maxEdge), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QByteArray> ImageSource::heifExif() const
{
    if (!m_heif)
        return std::nullopt;
    HeifHandle primary;
    if (heif_context_get_primary_image_handle(m_heif.get(), &primary.handle).code != heif_error_Ok)
        return std::nullopt;
    heif_item_id id = 0;
    // Room for one ID only, so the first Exif block is used and others are ignored.
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary.handle, "Exif", &id, 1) < 1)
        return std::nullopt;
    const size_t size = heif_image_handle_get_metadata_size(primary.handle, id);
    // Guards the four offset bytes read below and keeps size - 4 from wrapping around.
    if (size < 4)
        return std::nullopt;
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(primary.handle, id, block.data()).code != heif_error_Ok)
        return std::nullopt;
    // The block opens with a big-endian offset to the TIFF header.
    const auto *bytes = reinterpret_cast<const uchar *>(block.constData());
    const quint32 offset = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    // The offset counts from after its own four bytes. In a block of 100 bytes, 6 starts the
    // result at byte 10, 96 gives an empty result, and 97 is refused.
    if (offset > size - 4)
        return std::nullopt;
    return block.mid(qsizetype(4 + offset));
}

} // namespace brelic::imageprep
