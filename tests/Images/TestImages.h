#pragma once

// Image files the preparation tests make for themselves: coloured quadrants
// (to see where a corner lands), EXIF written with Exiv2, HEIC written with
// libheif, and hand-made headers that lie about their size.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace testimages {

// The upright picture: red top-left, green top-right, blue bottom-left,
// yellow bottom-right.
QImage quadrants(QSize upright);
QColor expectedQuadrant(bool right, bool bottom);

// The pixels a camera would store so that EXIF orientation `orientation`
// (1..8) shows `upright`.
QImage storedForOrientation(const QImage &upright, int orientation);

// Writes with Qt's writer in the given format ("jpeg", "png", ...).
bool writeImage(const QImage &image, const QString &path, const char *format, int quality = 95);

// EXIF entries to add to an existing file: integers become SHORTs, texts ASCII.
struct ExifEntries {
    std::optional<int> orientation;
    std::optional<std::string> dateTimeOriginal;
    std::optional<std::string> dateTime;
    bool gps = false;
    // An embedded JPEG preview, as cameras write into IFD1.
    QByteArray jpegPreview;
};
bool writeExif(const QString &path, const ExifEntries &entries);
// The same entries as a bare TIFF-structured EXIF block (for HEIF).
QByteArray exifBlock(const ExifEntries &entries);

// Whether this libheif can encode HEVC at all.
bool canWriteHeic();
// `stored` encoded as HEIC, shown with `orientation` through irot/imir boxes,
// with an optional EXIF block.
bool writeHeic(const QImage &stored, const QString &path, int orientation = 1, const QByteArray &exif = {});

// `stored` as phone cameras write large photos: a grid of tile x tile
// HEVC-coded items cut to the picture's size, shown turned counter-clockwise
// by quarterTurns (irot on the grid).
bool writeHeicGrid(const QImage &stored, const QString &path, int tile, int quarterTurns = 0);

// `heic` with every 'ispe' box changed to declare width x height.
QByteArray withHeifSize(QByteArray heic, quint32 width, quint32 height);

// A GIF of an image with at most 128 distinct colours (Qt writes no GIF).
QByteArray gifOf(const QImage &image);

// The sum of the first quantisation table of a JPEG, and the sum the
// standard luminance table gives at a quality (as libjpeg scales it).
int jpegLuminanceTableSum(const QByteArray &jpeg);
int luminanceTableSumAtQuality(int quality);

// Every marker of a JPEG before its first scan (0xE0 for APP0, 0xFE for COM...).
QList<int> jpegMarkersBeforeScan(const QByteArray &jpeg);

// A complete, tiny PNG whose header declares width x height.
QByteArray pngDeclaring(quint32 width, quint32 height);
// `jpeg` with its frame header changed to declare width x height.
QByteArray withJpegFrameSize(QByteArray jpeg, quint16 width, quint16 height);
// `bmp` with its info header changed to declare width x height.
QByteArray withBmpSize(QByteArray bmp, qint32 width, qint32 height);

// Colour at a point given as fractions of the width and height.
QColor colourAt(const QImage &image, double fx, double fy);
bool closeTo(const QColor &a, const QColor &b, int tolerance = 48);

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace testimages
