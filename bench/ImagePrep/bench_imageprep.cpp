// bench_imageprep prepare IN OUTDIR
//     Runs ImageProcessor::prepare() on IN once and writes full.jpg and
//     thumb.jpg into OUTDIR; prints its own time and peak memory.
// bench_imageprep make WIDTH HEIGHT OUT
//     Writes a camera-like JPEG: soft gradients and shapes under sensor
//     noise, 4:2:0 at quality 92, with the EXIF a phone writes.

#include "Core/AppError.h"
#include "Data/Upload/ImageProcessor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <sys/resource.h>

#include <cstdio>

using namespace brelic;

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int prepare(const QString &in, const QString &outDir)
{
    QElapsedTimer timer;
    timer.start();
    try {
        const ImageProcessor processor;
        const ProcessedUpload upload = processor.prepare(QUrl::fromLocalFile(in));
        if (!writeAll(outDir + "/full.jpg", upload.full.bytes) || !writeAll(outDir + "/thumb.jpg", upload.thumbnail.bytes))
            return 1;
        std::printf("full %dx%d %lld bytes, thumbnail %dx%d %lld bytes, %lld ms, peak %ld KB\n", upload.full.width,
                    upload.full.height, qint64(upload.full.bytes.size()), upload.thumbnail.width,
                    upload.thumbnail.height, qint64(upload.thumbnail.bytes.size()), timer.elapsed(),
                    peakKilobytes());
        return 0;
    } catch (const AppErrorException &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}

int make(int width, int height, const QString &out)
{
    QImage image(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(90, 140, 210));
        sky.setColorAt(0.55, QColor(200, 215, 230));
        sky.setColorAt(0.56, QColor(70, 110, 60));
        sky.setColorAt(1, QColor(40, 60, 30));
        painter.fillRect(image.rect(), sky);
        quint32 seed = 99;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < 400; ++i) {
            const int r = int(next() % quint32(width / 12 + 1)) + 4;
            const QPointF centre(next() % quint32(width), next() % quint32(height));
            QRadialGradient blob(centre, r);
            blob.setColorAt(0, QColor::fromHsv(int(next() % 360), 120 + int(next() % 100), 120 + int(next() % 120)));
            blob.setColorAt(1, QColor(0, 0, 0, 0));
            painter.setBrush(blob);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre, r, r);
        }
    }
    // Sensor noise keeps the file as heavy as a real photo of the same size.
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 28) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    QImageWriter writer(out, "jpeg");
    writer.setQuality(92);
    if (!writer.write(image))
        return 1;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(out).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = std::string("Bench");
        exif["Exif.Image.Model"] = std::string("Camera");
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Image.DateTime"] = std::string("2024:07:14 18:30:05");
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:07:14 18:30:05");
        file->setExifData(exif);
        file->writeMetadata();
    } catch (const Exiv2::AnyError &e) {
        std::fprintf(stderr, "exif: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "prepare")
        return prepare(args[2], args[3]);
    if (args.size() == 5 && args[1] == "make")
        return make(args[2].toInt(), args[3].toInt(), args[4]);
    std::fprintf(stderr, "usage: %s prepare IN OUTDIR | make WIDTH HEIGHT OUT\n", argv[0]);
    return 2;
}
