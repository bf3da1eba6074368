#pragma once

#include <QImage>
#include <QString>

struct heif_image_handle;

namespace brelic::imageprep {

// libheif holds a picture it decodes whole several times over (about 6
// bytes a pixel); above this many pixels such a picture would not fit the
// memory image preparation may take. Grids, as cameras write large photos,
// are decoded tile by tile and need no such cap.
inline constexpr qint64 kMaxWholeHeifPixels = 16'000'000;

// Whether the primary image is a grid that decodeHeifScaled reduces tile by
// tile (read from the file's boxes; nothing is decoded).
bool decodesTileByTile(const heif_image_handle *primary, const QString &path);

// Decodes the primary image of a HEIF file upright, area-averaged to at most
// maxEdge. The full-size picture is never converted to RGB: a grid is
// reduced tile by tile, anything else from its 8-bit 4:2:0 planes, and the
// rotation and mirroring are applied to the reduced picture.
// Throws AppErrorException(validation) when it cannot be decoded or is a
// whole picture over kMaxWholeHeifPixels.
QImage decodeHeifScaled(const heif_image_handle *primary, const QString &path, int maxEdge);

} // namespace brelic::imageprep
