#pragma once

#include "Images/ImageDecoder.h"
#include "Images/ImageLoaderSettings.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace brelic {

class ImageDiskCache;
class ImageDownloader;
class ImageMemoryCache;

struct ImageRequest {
    QUrl url;
    int maxPixelSize = 0; // longer side after decoding; 0 keeps the full size
    bool local = false;   // a file of the app's own: memory cache only, never the disk cache
    bool circle = false;  // cut to the inscribed circle after decoding (avatars)
    // Above 0: cut to what fills `frame`, with continuous corners of this radius
    // (in frame units), so a view draws rounded photos without a mask of its own.
    qreal cornerRadius = 0;
    QSizeF frame = {};
    bool rounded() const;
};

struct ImageResult {
    QImage image;
    QString error;
    bool fromMemory = false;
    bool ok() const { return !image.isNull(); }
};

// Loads images for the views: remote ones through a disk cache of the downloads
// and a memory cache of decoded bitmaps, local ones through the memory cache
// only. Downloads run on a network thread of its own, file reads and decoding on
// a worker pool; the GUI thread only looks up the memory cache. Requests for the
// same address and size share one job, and requests for the same address share
// one download. Its methods are safe to call from any thread.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const ImageResult &)>;

    explicit ImageLoader(const ImageLoaderSettings &settings, std::shared_ptr<const ImageDecoder> decoder = {},
                         QObject *parent = nullptr);
    ~ImageLoader() override;

    // The instance the views use. configureShared() sets the settings it is built
    // with (or applies them if it exists already); without it the app's folders
    // under the standard locations are used.
    static ImageLoader *shared();
    static void configureShared(const ImageLoaderSettings &settings);

    void applySettings(const ImageLoaderSettings &settings);
    ImageLoaderSettings settings() const;

    // A decoded bitmap already in memory, or nothing. Cheap; never touches the disk.
    std::optional<QImage> cached(const ImageRequest &request);

    // Starts or joins a load. The callback runs once, later, on the thread of
    // context, unless the ticket is cancelled first. Whoever owns context must
    // cancel its tickets before context is destroyed.
    quint64 load(const ImageRequest &request, QObject *context, Callback callback);
    void cancel(quint64 ticket);

    static QString cacheKey(const ImageRequest &request);

    // For tests and benchmarks.
    int downloadsStarted() const { return m_downloadsStarted.load(); }
    int pendingJobs() const;
    ImageMemoryCache &memoryCache() { return *m_memory; }

private:
    struct Job;
    struct Waiter;
    struct Download {
        quint64 id = 0;
        QList<std::shared_ptr<Job>> jobs;
    };

    void startJob(const std::shared_ptr<Job> &job);
    void requestDownload(const std::shared_ptr<Job> &job);
    void downloadDone(quint64 id, const QByteArray &bytes, const QString &error);
    void decodeAndFinish(const std::shared_ptr<Job> &job, const QByteArray &bytes);
    void finish(const std::shared_ptr<Job> &job, const ImageResult &result);
    void finishDecoded(const std::shared_ptr<Job> &job, const DecodedImage &decoded);
    void post(const Waiter &waiter, const ImageResult &result);
    std::shared_ptr<ImageDiskCache> diskCache() const;

    mutable std::mutex m_mutex;
    ImageLoaderSettings m_settings;
    std::shared_ptr<const ImageDecoder> m_decoder;
    std::unique_ptr<ImageMemoryCache> m_memory;
    std::shared_ptr<ImageDiskCache> m_disk;
    QHash<QString, std::shared_ptr<Job>> m_jobs;         // by cache key
    QHash<quint64, std::shared_ptr<Job>> m_ticketJobs;   // by ticket
    QHash<QString, Download> m_downloads;                // by address
    QHash<quint64, QString> m_downloadUrls;              // download id -> address
    quint64 m_nextTicket = 0;
    quint64 m_nextDownload = 0;
    bool m_shuttingDown = false;
    std::atomic<int> m_downloadsStarted{0};

    QThreadPool m_pool;
    QThread m_networkThread;
    ImageDownloader *m_downloader = nullptr;
};

} // namespace brelic
