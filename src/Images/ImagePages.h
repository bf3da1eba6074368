#pragma once

#include <QImage>

namespace brelic {

// Bitmaps that the memory cache and the views keep for minutes, and drop in an
// order of their own, are better off outside the allocator's heap: there they
// leave holes it never gives back (glibc serves even megabytes from the heap
// once one big block has been freed), while pages mapped for one bitmap alone
// go back to the system when its last holder lets it go. Below this size the
// heap's own reuse is the better deal.
inline constexpr qsizetype kOwnPagesMinBytes = 128 * 1024;

// A bitmap of that size and format with undefined pixels; on pages of its own
// when it is large enough and the pages can be had.
QImage newBitmap(QSize size, QImage::Format format);

// The image when it is small or on pages of its own already, else a copy that is.
QImage onOwnPages(const QImage &image);

bool isOnOwnPages(const QImage &image);

} // namespace brelic
