#pragma once

#include "Images/ImageProcessor.h"

#include <QImage>

namespace brelic::imageprep {

// A fresh opaque RGB32 image with the bitmap's pixels in sRGB: no text keys,
// no colour space, no device pixel ratio, transparency laid over white.
// Returns a null image when memory runs out.
QImage strippedCopy(const QImage &bitmap);

// Encodes the bitmap's pixels, and nothing else of it, as a JPEG.
// Throws AppErrorException(unknown "Could not encode image").
ProcessedImage encodeJpeg(const QImage &bitmap, int quality);

} // namespace brelic::imageprep
