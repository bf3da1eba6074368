/*
 * Keeps decoded bitmaps in a QCache whose cost is their byte size, and adds an idle limit that is
 * checked on lookup. One mutex guards the lot, because even a lookup reorders QCache's entries. No
 * timer runs: an idle bitmap stays counted until get asks for its key or others need the room.
 */
#include "Images/ImageMemoryCache.h"

#include <QDateTime>

namespace brelic {

ImageMemoryCache::ImageMemoryCache(qint64 maxBytes, qint64 expiryMs, Clock clock)
    : m_cache(qMax<qint64>(0, maxBytes)), m_expiryMs(expiryMs), m_clock(std::move(clock))
{
}

// Called with the mutex held, so a supplied clock must not call back into the cache.
qint64 ImageMemoryCache::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

std::optional<QImage> ImageMemoryCache::get(const QString &key)
{
    std::lock_guard lock(m_mutex);
    Entry *entry = m_cache.object(key);
    if (!entry)
        return std::nullopt;
    const qint64 t = now();
    // With a limit of 600'000 ms, an entry last used at 1'000 is dropped from 601'000 on. A limit
    // of 0 or less turns expiry off.
    if (m_expiryMs > 0 && t - entry->lastUsedMs >= m_expiryMs) {
        m_cache.remove(key);
        return std::nullopt;
    }
    entry->lastUsedMs = t; // use keeps an entry alive
    return entry->image;
}

void ImageMemoryCache::insert(const QString &key, const QImage &image)
{
    if (image.isNull())
        return;
    std::lock_guard lock(m_mutex);
    // QCache takes ownership and deletes the entry itself when it does not fit.
    m_cache.insert(key, new Entry{image, now()}, qMax<qsizetype>(1, image.sizeInBytes()));
}

void ImageMemoryCache::setLimits(qint64 maxBytes, qint64 expiryMs)
{
    std::lock_guard lock(m_mutex);
    // QCache evicts at once when the new limit is below the current total.
    m_cache.setMaxCost(qMax<qint64>(0, maxBytes));
    m_expiryMs = expiryMs;
}

void ImageMemoryCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_cache.clear();
}

qint64 ImageMemoryCache::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_cache.totalCost();
}

int ImageMemoryCache::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_cache.count());
}

qint64 ImageMemoryCache::maxBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_cache.maxCost();
}

bool ImageMemoryCache::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_cache.contains(key);
}

} // namespace brelic
