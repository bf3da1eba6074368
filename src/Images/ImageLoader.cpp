/*
 * Loads images by address for callers on other objects, sharing work between equal requests.
 * load() answers from memory or joins a job; a new job runs on the pool, which reads a local file
 * or the disk cache and otherwise asks the network thread for a download. Results go through
 * finishDecoded() for cropping and finish() for caching and delivery. m_mutex guards the job,
 * ticket and download tables, while decoding and disk access happen outside it. Callbacks arrive
 * queued on the context object's thread, even for a memory hit.
 */
#include "Images/ImageLoader.h"

#include "Images/ImageDiskCache.h"
#include "Images/ImageDownloader.h"
#include "Images/ImageFraming.h"
#include "Images/ImageMemoryCache.h"
#include "Images/ImagePages.h"
#include "Images/ImageUrlRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace brelic {

// One load() call. live is shared with the posted callback, so clearing it stops a call and the
// callback runs at most once.
struct ImageLoader::Waiter {
    quint64 ticket = 0;
    QObject *context = nullptr;
    Callback callback;
    std::shared_ptr<std::atomic_bool> live;
};

// One piece of work per cache key, however many callers wait for it. key and request are set
// before the job is shared and then only read; waiters and downloadUrl need m_mutex; cancelled is
// atomic because pool tasks read it without the lock.
struct ImageLoader::Job {
    QString key;
    ImageRequest request;
    QList<Waiter> waiters;
    std::atomic_bool cancelled{false};
    QString downloadUrl; // set while the job waits for a download
};

namespace {
// No lock guards these two, so shared() and configureShared() belong on one thread.
ImageLoader *s_shared = nullptr;
std::optional<ImageLoaderSettings> s_sharedSettings;
} // namespace

ImageLoader::ImageLoader(const ImageLoaderSettings &settings, std::shared_ptr<const ImageDecoder> decoder,
                         QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_decoder(decoder ? std::move(decoder) : std::make_shared<ImageDecoder>()),
      m_memory(std::make_unique<ImageMemoryCache>(settings.memoryBytes, settings.memoryExpiryMs)),
      m_disk(std::make_shared<ImageDiskCache>(settings.diskFolder, settings.diskBytes, settings.diskExpiryMs))
{
    // Between two and four threads: one core still gives 2, sixteen give 4.
    m_pool.setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 4));
    m_pool.setObjectName(QStringLiteral("ImageLoader.decode"));
    m_networkThread.setObjectName(QStringLiteral("ImageLoader.network"));
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread. The callback runs on the network thread.
    m_downloader = new ImageDownloader(settings.downloadTimeoutMs, settings.maxDownloadBytes,
                                       [this](quint64 id, QByteArray bytes, QString error) {
                                           downloadDone(id, bytes, error);
                                       });
    m_downloader->moveToThread(&m_networkThread);
    m_networkThread.start();
}

// Stops in dependency order: the flag turns away new work, then the network thread ends, then the
// pool. A download callback already under way may still queue a pool task, so the pool is drained
// last. Its tasks use this object and must be finished before the members go.
ImageLoader::~ImageLoader()
{
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
        m_jobs.clear();
        m_ticketJobs.clear();
        m_downloads.clear();
        m_downloadUrls.clear();
    }
    ImageDownloader *downloader = m_downloader;
    // Runs without m_mutex held, since the network thread may be waiting for it in downloadDone()
    // and would never reach this call. The downloader is deleted on the thread it lives on.
    QMetaObject::invokeMethod(downloader, [downloader] {
        downloader->shutdown();
        delete downloader;
    }, Qt::BlockingQueuedConnection);
    m_networkThread.quit();
    m_networkThread.wait();
    m_pool.clear();
    m_pool.waitForDone();
    if (s_shared == this)
        s_shared = nullptr;
}

ImageLoader *ImageLoader::shared()
{
    if (!s_shared) {
        ImageLoaderSettings settings = s_sharedSettings.value_or(ImageLoaderSettings::forApp(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
            {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
             QStandardPaths::writableLocation(QStandardPaths::CacheLocation)}));
        // Owned by the application object, so it stops before the process ends.
        s_shared = new ImageLoader(settings, {}, QCoreApplication::instance());
    }
    return s_shared;
}

void ImageLoader::configureShared(const ImageLoaderSettings &settings)
{
    s_sharedSettings = settings;
    if (s_shared)
        s_shared->applySettings(settings);
}

// Takes effect on a running loader. A new folder gets a new cache object, while tasks that already
// hold the old one keep it alive and finish with it. The timeout applies to downloads started
// after the queued call arrives.
void ImageLoader::applySettings(const ImageLoaderSettings &settings)
{
    std::lock_guard lock(m_mutex);
    m_memory->setLimits(settings.memoryBytes, settings.memoryExpiryMs);
    if (settings.diskFolder != m_settings.diskFolder)
        m_disk = std::make_shared<ImageDiskCache>(settings.diskFolder, settings.diskBytes, settings.diskExpiryMs);
    else
        m_disk->setLimits(settings.diskBytes, settings.diskExpiryMs);
    ImageDownloader *downloader = m_downloader;
    const int timeout = settings.downloadTimeoutMs;
    QMetaObject::invokeMethod(downloader, [downloader, timeout] { downloader->setTimeout(timeout); });
    m_settings = settings;
}

ImageLoaderSettings ImageLoader::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

std::shared_ptr<ImageDiskCache> ImageLoader::diskCache() const
{
    std::lock_guard lock(m_mutex);
    return m_disk;
}

bool ImageRequest::rounded() const
{
    return cornerRadius > 0 && !frame.isEmpty();
}

QString ImageLoader::cacheKey(const ImageRequest &request)
{
    QString shape = request.circle ? QStringLiteral("|circle|") : QStringLiteral("|");
    if (request.rounded())
        shape += QStringLiteral("r%1@%2x%3|")
                     .arg(request.cornerRadius, 0, 'f', 2)
                     .arg(request.frame.width(), 0, 'f', 2)
                     .arg(request.frame.height(), 0, 'f', 2);
    return (request.local ? QStringLiteral("file|") : QStringLiteral("net|"))
        + QString::number(qMax(0, request.maxPixelSize)) + shape + request.url.toString(QUrl::FullyEncoded);
}

std::optional<QImage> ImageLoader::cached(const ImageRequest &request)
{
    if (request.url.isEmpty())
        return std::nullopt;
    return m_memory->get(cacheKey(request));
}

// Counts jobs, not callers: two loads with the same key are one.
int ImageLoader::pendingJobs() const
{
    std::lock_guard lock(m_mutex);
    return int(m_jobs.size());
}

void ImageLoader::post(const Waiter &waiter, const ImageResult &result)
{
    // Qt drops the queued call if the context is destroyed before it runs.
    QMetaObject::invokeMethod(
        waiter.context,
        [callback = waiter.callback, live = waiter.live, result] {
            if (live->exchange(false))
                callback(result);
        },
        Qt::QueuedConnection);
}

// Returns a ticket for cancel(), or 0 during shutdown, when the callback is not called. An
// unusable address still gets a ticket and a posted error.
quint64 ImageLoader::load(const ImageRequest &request, QObject *context, Callback callback)
{
    Q_ASSERT(context);
    std::shared_ptr<Job> job;
    bool fresh = false;
    quint64 ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_shuttingDown)
            return 0;
        ticket = ++m_nextTicket;
        Waiter waiter{ticket, context, std::move(callback), std::make_shared<std::atomic_bool>(true)};
        const QString key = cacheKey(request);
        if (request.url.isEmpty() || !request.url.isValid()) {
            post(waiter, ImageResult{{}, QStringLiteral("no address"), false});
            return ticket;
        }
        // Memory and the job table are checked under one lock, and finish() updates both under it,
        // so a request finds either the stored image or the job still making it.
        if (std::optional<QImage> hit = m_memory->get(key)) {
            post(waiter, ImageResult{*hit, {}, true});
            return ticket;
        }
        job = m_jobs.value(key);
        if (!job) {
            job = std::make_shared<Job>();
            job->key = key;
            job->request = request;
            m_jobs.insert(key, job);
            fresh = true;
        }
        job->waiters.append(std::move(waiter));
        m_ticketJobs.insert(ticket, job);
    }
    // Called after the lock is released, because startJob() takes it again through finish() and
    // settings(). Others may join the job in between; finish() serves whoever is waiting by then.
    if (fresh)
        startJob(job);
    return ticket;
}

// Withdraws one caller. The job goes on while others wait, and the download goes on while jobs for
// other sizes or shapes share it. A ticket no longer in the table is ignored.
void ImageLoader::cancel(quint64 ticket)
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Job> job = m_ticketJobs.take(ticket);
    if (!job)
        return;
    for (qsizetype i = 0; i < job->waiters.size(); ++i) {
        if (job->waiters[i].ticket == ticket) {
            job->waiters[i].live->store(false);
            job->waiters.removeAt(i);
            break;
        }
    }
    if (!job->waiters.isEmpty())
        return;
    // Nobody waits any more: stop the work, and the download if no one shares it.
    job->cancelled = true;
    if (m_jobs.value(job->key) == job)
        m_jobs.remove(job->key);
    if (job->downloadUrl.isEmpty())
        return;
    auto it = m_downloads.find(job->downloadUrl);
    if (it == m_downloads.end())
        return;
    it->jobs.removeAll(job);
    if (!it->jobs.isEmpty())
        return;
    const quint64 id = it->id;
    m_downloadUrls.remove(id);
    m_downloads.erase(it);
    ImageDownloader *downloader = m_downloader;
    // Queued under the lock, as start() is, so the abort cannot overtake the start of the same id.
    // If the download ends first, downloadDone() no longer finds the id and drops it.
    QMetaObject::invokeMethod(downloader, [downloader, id] { downloader->abort(id); });
}

// Refused addresses finish at once on the calling thread; file and decode work goes to the pool.
// The roots and the disk cache are taken here, so a task keeps one set even if the settings
// change.
void ImageLoader::startJob(const std::shared_ptr<Job> &job)
{
    const ImageRequest request = job->request;
    if (!request.local && !ImageUrlRule::isAllowedRemote(request.url)) {
        finish(job, ImageResult{{}, QStringLiteral("address not allowed"), false});
        return;
    }
    if (request.local && !request.url.isLocalFile()) {
        finish(job, ImageResult{{}, QStringLiteral("not a local file"), false});
        return;
    }
    const QStringList roots = settings().localRoots;
    const std::shared_ptr<ImageDiskCache> disk = diskCache();
    (void)QtConcurrent::run(&m_pool, [this, job, roots, disk] {
        if (job->cancelled)
            return;
        const ImageRequest &req = job->request;
        if (req.local) {
            const QString path = ImageUrlRule::allowedLocalPath(req.url, roots);
            if (path.isEmpty()) {
                finish(job, ImageResult{{}, QStringLiteral("file not allowed"), false});
                return;
            }
            finishDecoded(job, m_decoder->decodeFile(path, req.maxPixelSize));
            return;
        }
        // The disk key is the bare address without size or shape, so one stored download serves
        // every variant.
        const QString urlKey = req.url.toString(QUrl::FullyEncoded);
        if (std::optional<QByteArray> bytes = disk->get(urlKey)) {
            DecodedImage decoded = m_decoder->decode(*bytes, req.maxPixelSize);
            if (decoded.ok()) {
                finishDecoded(job, decoded);
                return;
            }
            disk->remove(urlKey); // a damaged file: fetch it again
        }
        requestDownload(job);
    });
}

void ImageLoader::requestDownload(const std::shared_ptr<Job> &job)
{
    std::lock_guard lock(m_mutex);
    // Checked under the lock cancel() uses: either the cancellation is seen here, or cancel() sees
    // downloadUrl and leaves the download itself.
    if (job->cancelled || m_shuttingDown)
        return;
    const QString url = job->request.url.toString(QUrl::FullyEncoded);
    job->downloadUrl = url;
    auto it = m_downloads.find(url);
    if (it != m_downloads.end()) {
        it->jobs.append(job);
        return;
    }
    Download download;
    // A fresh id for each download keeps a late result of an aborted one from being taken for a
    // newer download of the same address.
    download.id = ++m_nextDownload;
    download.jobs.append(job);
    m_downloads.insert(url, download);
    m_downloadUrls.insert(download.id, url);
    ++m_downloadsStarted;
    ImageDownloader *downloader = m_downloader;
    const quint64 id = download.id;
    const QUrl address = job->request.url;
    QMetaObject::invokeMethod(downloader, [downloader, id, address] { downloader->start(id, address); });
}

// Runs on the network thread and hands decoding to the pool, so other transfers are not held up.
// Taking the entry out detaches the jobs, and a later cancel() then only marks them.
void ImageLoader::downloadDone(quint64 id, const QByteArray &bytes, const QString &error)
{
    QList<std::shared_ptr<Job>> jobs;
    std::shared_ptr<ImageDiskCache> disk;
    QString url;
    {
        std::lock_guard lock(m_mutex);
        if (m_shuttingDown)
            return;
        url = m_downloadUrls.take(id);
        if (url.isEmpty())
            return; // cancelled meanwhile
        jobs = m_downloads.take(url).jobs;
        for (const auto &job : jobs)
            job->downloadUrl.clear();
        disk = m_disk;
    }
    if (!error.isEmpty()) {
        for (const auto &job : jobs)
            finish(job, ImageResult{{}, error, false});
        return;
    }
    // Keep the download itself, so another size of the same image needs no new request.
    (void)QtConcurrent::run(&m_pool, [this, disk, url, bytes, jobs] {
        bool stored = false;
        // Each job decodes the same bytes again, as each may ask for a different size.
        for (const auto &job : jobs) {
            if (job->cancelled)
                continue;
            DecodedImage decoded = m_decoder->decode(bytes, job->request.maxPixelSize);
            // Only bytes that decode are worth keeping on disk.
            if (decoded.ok() && !stored) {
                disk->put(url, bytes);
                stored = true;
            }
            finishDecoded(job, decoded);
        }
    });
}

void ImageLoader::finishDecoded(const std::shared_ptr<Job> &job, const DecodedImage &decoded)
{
    if (!decoded.ok()) {
        finish(job, ImageResult{{}, decoded.error, false});
        return;
    }
    const ImageRequest &request = job->request;
    QImage image = decoded.image;
    // Circle wins if a request asks for both shapes. The 0 keeps the decoded resolution, already
    // limited by maxPixelSize.
    if (request.circle)
        image = circleCrop(image, 0);
    else if (request.rounded())
        image = roundedCrop(image, request.frame, request.cornerRadius);
    finish(job, ImageResult{onOwnPages(image), {}, false});
}

void ImageLoader::finish(const std::shared_ptr<Job> &job, const ImageResult &result)
{
    std::lock_guard lock(m_mutex);
    if (m_shuttingDown)
        return;
    // The image is stored even if every waiter has cancelled, so work already done can serve the
    // next request.
    if (result.ok())
        m_memory->insert(job->key, result.image);
    // A cancelled job can end after a new one has taken its key; the comparison leaves the newer
    // job in place.
    if (m_jobs.value(job->key) == job)
        m_jobs.remove(job->key);
    // Posted under the lock: an owner that cancels before it is destroyed is
    // never called afterwards.
    for (const Waiter &waiter : std::as_const(job->waiters)) {
        m_ticketJobs.remove(waiter.ticket);
        post(waiter, result);
    }
    job->waiters.clear();
}

} // namespace brelic
