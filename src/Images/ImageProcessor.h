#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace brelic {

// A complete JPEG file and the pixel size it encodes.
struct ProcessedImage {
    QByteArray bytes;
    int width = 0;
    int height = 0;

    bool operator==(const ProcessedImage &) const = default;
};

// What the upload worker sends for one roll photo.
struct ProcessedUpload {
    ProcessedImage full;
    ProcessedImage thumbnail;
    // Milliseconds since 1970; absent when the file has no usable capture date.
    std::optional<qint64> capturedAt;

    bool operator==(const ProcessedUpload &) const = default;
};

// Turns a picked or shot image file into upright, metadata-free JPEGs of a
// bounded size. Stateless and thread-safe: callers run it off the GUI thread
// (QtConcurrent), and concurrent calls are independent. Every failure is
// thrown as AppErrorException.
//
// Accepted sources: JPEG, PNG, WebP, GIF, BMP, TIFF and HEIC/HEIF, decided
// from the content, never from the file name. Sources of more than
// maxSourcePixels pixels are refused from their header, before decoding;
// files cut off before the end of their pixel data are refused too. HEIC
// grids (how cameras store large photos) are decoded tile by tile; a HEIC
// coded as one whole picture is refused above 16 MP, which libheif could not
// decode within the memory the JPEG path needs.
//
// The thumbnail is reduced from the full bitmap rather than decoded a second
// time: the full bitmap is at least as sharp as the thumbnail needs, and a
// second decode of a camera photo would cost more than both reductions.
class ImageProcessor {
public:
    // Large enough for every phone camera in use (200 MP sensors bin to 50 MP
    // photos), small enough that a hostile header cannot buy minutes of CPU.
    static constexpr qint64 maxSourcePixels = 100'000'000;

    static constexpr int photoMaxEdge = 2560;
    static constexpr int photoQuality = 88;
    static constexpr int thumbnailMaxEdge = 480;
    static constexpr int thumbnailQuality = 75;
    static constexpr int coverMaxEdge = 1280;
    static constexpr int coverQuality = 88;
    static constexpr int avatarMaxEdge = 512;
    static constexpr int avatarQuality = 85;

    // Also sets up the image libraries' process-wide state; make the first
    // instance before any worker thread uses one.
    ImageProcessor();

    // Roll photo: full image (2560 px, q88), thumbnail (480 px, q75), capture time.
    ProcessedUpload prepare(const QUrl &url) const;
    // Roll cover: 1280 px, q88.
    ProcessedImage prepareCover(const QUrl &url) const;
    // Profile photo: 512 px, q85.
    ProcessedImage prepareAvatar(const QUrl &url) const;

private:
    ProcessedImage prepareSingle(const QUrl &url, int maxEdge, int quality) const;
};

} // namespace brelic
