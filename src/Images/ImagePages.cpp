/*
 * Puts large bitmaps on anonymous memory mappings and records their addresses in a process-wide
 * registry. newBitmap maps and registers, QImage calls release when the last image sharing the
 * pixels goes, and onOwnPages asks the registry whether a copy is needed. Small sizes and failed
 * mappings fall back to ordinary QImage storage.
 */
#include "Images/ImagePages.h"

#include <QColorSpace>

#include <sys/mman.h>

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace brelic {

namespace {

struct Pages {
    void *data;
    size_t length;
};

// The pixels of every bitmap on pages of its own, so a second copy is never
// made. Never destroyed: a bitmap may be let go while the process exits.
struct Registry {
    std::mutex mutex;
    std::unordered_set<const void *> pixels;
};
Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

void release(void *info)
{
    auto *pages = static_cast<Pages *>(info);
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        // Must come before munmap: once unmapped, the same address can go to a newBitmap call on
        // another thread, and a late erase would remove that bitmap's entry.
        r.pixels.erase(pages->data);
    }
    munmap(pages->data, pages->length);
    delete pages;
}

} // namespace

QImage newBitmap(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    // The stride QImage itself would choose, so a decoder treats it like its own.
    const qsizetype bits = qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
    // Rounds each row up to whole 32-bit words: 101 pixels of 24 bits are 2424 bits, so 76 words
    // or 304 bytes.
    const qsizetype bytesPerLine = ((bits + 31) >> 5) << 2;
    const qsizetype length = bytesPerLine * size.height();
    if (length < kOwnPagesMinBytes)
        return QImage(size, format);
    void *data = mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return QImage(size, format);
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        r.pixels.insert(data);
    }
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, format, release,
                  new Pages{data, size_t(length)});
}

bool isOnOwnPages(const QImage &image)
{
    if (image.isNull())
        return false;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // constBits rather than bits, which would detach a shared image and give the address of a
    // fresh copy.
    return r.pixels.count(image.constBits()) > 0;
}

QImage onOwnPages(const QImage &image)
{
    if (image.sizeInBytes() < kOwnPagesMinBytes || isOnOwnPages(image))
        return image;
    QImage out = newBitmap(image.size(), image.format());
    // The copy below is one block, so both strides must match; otherwise the caller keeps the
    // image it passed.
    if (!isOnOwnPages(out) || out.bytesPerLine() != image.bytesPerLine())
        return image;
    std::memcpy(out.bits(), image.constBits(), size_t(image.sizeInBytes()));
    out.setColorSpace(image.colorSpace());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    // Pixels in these formats are indexes into the colour table and mean nothing without it.
    if (out.format() == QImage::Format_Indexed8 || out.format() == QImage::Format_Mono
        || out.format() == QImage::Format_MonoLSB)
        out.setColorTable(image.colorTable());
    return out;
}

} // namespace brelic
