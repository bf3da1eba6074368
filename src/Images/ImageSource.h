#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QImageReader;
struct heif_context;

namespace brelic::imageprep {

// Image-library state that must exist before the first worker thread reads
// an image (Exiv2's XMP toolkit, log muting, libheif plugins). Idempotent.
void initializeLibraries();

// The longest side limited to maxEdge, the other in proportion (at least 1);
// sizes already within the limit are returned unchanged.
QSize fitWithin(QSize size, int maxEdge);

// An opened image file whose format is allowed and whose declared size is
// within the pixel cap. Nothing has been decoded yet.
class ImageSource {
public:
    enum class Decoder { Qt, Heif };

    // Throws AppErrorException(validation "Could not read that image").
    static ImageSource open(const QUrl &url);

    ImageSource(ImageSource &&) noexcept;
    ImageSource &operator=(ImageSource &&) noexcept;
    ~ImageSource();

    Decoder decoder() const { return m_decoder; }
    // "jpeg", "png", ... for Qt sources; "heif" for libheif ones.
    QByteArray format() const { return m_format; }
    // Size as declared by the file (for Qt sources before the orientation is applied).
    QSize declaredSize() const { return m_size; }
    QString path() const { return m_path; }

    // Upright pixels, longest side at most maxEdge, never enlarged, device
    // pixel ratio 1. Consumes the source's decoder: call once.
    // Throws AppErrorException(validation "Could not read that image").
    QImage decodeScaled(int maxEdge);

    // The raw EXIF block (TIFF header onwards) of a HEIF source, if any.
    std::optional<QByteArray> heifExif() const;

private:
    ImageSource() = default;

    QString m_path;
    Decoder m_decoder = Decoder::Qt;
    QByteArray m_format;
    QSize m_size;
    std::unique_ptr<QImageReader> m_reader;
    struct HeifContextDeleter {
        void operator()(heif_context *context) const;
    };
    std::unique_ptr<heif_context, HeifContextDeleter> m_heif;
};

[[noreturn]] void throwUnreadable();

} // namespace brelic::imageprep
