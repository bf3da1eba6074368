#pragma once

// Area-averaged decoding straight from a HEIF picture's YCbCr planes: the
// full-size picture is never converted to RGB.

#include "Images/HeifBoxes.h"

#include <QImage>

class QFile;
struct heif_image_handle;

namespace brelic::imageprep::heif {

// Tile by tile: each tile is decoded alone and its rows go straight into
// the reducers, so the composed picture never exists at full size.
QImage reduceGrid(const heif_image_handle *primary, QFile &file, const ItemTables &tables, const Grid &grid,
                  int maxEdge);

// The whole picture decoded at once (held in its 4:2:0 planes), then reduced.
QImage reduceWhole(const heif_image_handle *primary, bool ignoreGeometry, int maxEdge);

} // namespace brelic::imageprep::heif
