/*
 * Turns a picked file into JPEG bytes: ImageSource opens and checks it, decodeScaled yields a
 * bounded bitmap, and encodeJpeg writes it out. Roll photos go through prepare, while covers and
 * avatars share prepareSingle with their own limits.
 */
#include "Images/ImageProcessor.h"

#include "Images/CaptureTime.h"
#include "Images/ImageEncoding.h"
#include "Images/ImageSource.h"

namespace brelic {

using namespace imageprep;

ImageProcessor::ImageProcessor()
{
    initializeLibraries();
}

ProcessedUpload ImageProcessor::prepare(const QUrl &url) const
{
    ImageSource source = ImageSource::open(url);
    // Read before decoding, because decodeScaled frees a HEIF source's context and heifExif then
    // returns nothing.
    const std::optional<qint64> capturedAt = readCaptureTime(source);

    // One decode: the thumbnail comes from the full bitmap (see the header).
    const QImage full = source.decodeScaled(photoMaxEdge);
    // fitWithin has already kept the proportions, so the scaler can take the size literally:
    // 2560x1707 becomes 480x320.
    const QImage thumbnail = full.scaled(fitWithin(full.size(), thumbnailMaxEdge), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    if (thumbnail.isNull())
        throwUnreadable();

    ProcessedUpload upload;
    upload.full = encodeJpeg(full, photoQuality);
    upload.thumbnail = encodeJpeg(thumbnail, thumbnailQuality);
    upload.capturedAt = capturedAt;
    return upload;
}

ProcessedImage ImageProcessor::prepareCover(const QUrl &url) const
{
    return prepareSingle(url, coverMaxEdge, coverQuality);
}

ProcessedImage ImageProcessor::prepareAvatar(const QUrl &url) const
{
    return prepareSingle(url, avatarMaxEdge, avatarQuality);
}

ProcessedImage ImageProcessor::prepareSingle(const QUrl &url, int maxEdge, int quality) const
{
    ImageSource source = ImageSource::open(url);
    return encodeJpeg(source.decodeScaled(maxEdge), quality);
}

} // namespace brelic
