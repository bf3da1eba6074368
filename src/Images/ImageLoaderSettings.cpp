/*
 * Builds the limits the app's image loader runs with, from physical memory and a caches folder;
 * fields forApp does not set, such as maxDownloadBytes, keep the struct's defaults.
 */
#include "Images/ImageLoaderSettings.h"

#include <QDir>
#include <unistd.h>

namespace brelic {

ImageLoaderSettings ImageLoaderSettings::forApp(const QString &cachesFolder, const QStringList &localRoots)
{
    ImageLoaderSettings s;
    s.memoryBytes = physicalMemoryBytes() / 4;
    s.diskBytes = 268'435'456;
    s.diskFolder = QDir(cachesFolder).filePath(QStringLiteral("images"));
    s.memoryExpiryMs = 600'000;
    s.diskExpiryMs = 90LL * 24 * 3600 * 1000;
    s.downloadTimeoutMs = 30'000;
    s.localRoots = localRoots;
    return s;
}

qint64 ImageLoaderSettings::physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 when it cannot tell. The 1 GiB fallback gives forApp a memory limit of
    // 256 MiB.
    if (pages <= 0 || pageSize <= 0)
        return 1LL << 30; // a modest guess rather than no memory cache at all
    return qint64(pages) * qint64(pageSize);
}

} // namespace brelic
