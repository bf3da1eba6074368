#pragma once

#include <QString>
#include <QStringList>

namespace brelic {

// Limits and places of the image loader. The composition root fills it once at
// start-up from the app's folders; tests build their own.
struct ImageLoaderSettings {
    qint64 memoryBytes = 0;          // decoded bitmaps kept in memory, by their byte size
    qint64 diskBytes = 0;            // downloaded files kept under diskFolder
    QString diskFolder;              // empty: no disk cache
    qint64 memoryExpiryMs = 600'000; // an unused bitmap is dropped after this
    qint64 diskExpiryMs = 90LL * 24 * 3600 * 1000;
    int downloadTimeoutMs = 30'000;
    qint64 maxDownloadBytes = 64LL * 1024 * 1024;
    QStringList localRoots;          // local images are read only from inside these folders

    // The values the app runs with: a quarter of the physical memory, 256 MiB on
    // disk under cachesFolder, and the app's own folders as the local roots.
    static ImageLoaderSettings forApp(const QString &cachesFolder, const QStringList &localRoots);

    static qint64 physicalMemoryBytes();
};

} // namespace brelic
