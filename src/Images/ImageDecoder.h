#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace brelic {

struct DecodedImage {
    QImage image;    // null on failure
    QString error;
    bool ok() const { return !image.isNull(); }
};

// Turns bytes or a file into an upright bitmap, scaled down while decoding so
// that its longer side is at most maxPixelSize (0: full size). CPU-heavy: the
// loader calls it on worker threads only. Virtual so tests can watch it.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual DecodedImage decode(const QByteArray &bytes, int maxPixelSize) const;
    virtual DecodedImage decodeFile(const QString &path, int maxPixelSize) const;

    // Larger sources are refused before any pixel is decoded.
    static constexpr qint64 kMaxSourcePixels = 120'000'000;
    static QSize scaledSizeFor(QSize source, int maxPixelSize);

protected:
    static DecodedImage decodeDevice(QIODevice *device, int maxPixelSize);
};

} // namespace brelic
