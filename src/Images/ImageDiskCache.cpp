/*
 * Keeps byte arrays as files in one folder, within a size limit and an optional expiry, and drops
 * the least recently used first. An in-memory index of sizes and last uses is built from the
 * folder on first need. Public methods that touch the index take the mutex, and the Locked helpers
 * expect it to be held. File modification times carry the last use across restarts.
 */
#include "Images/ImageDiskCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace brelic {

namespace {
// Only files with this ending are indexed, so others in the folder are neither counted nor
// trimmed.
const QLatin1String kSuffix(".img");
}

ImageDiskCache::ImageDiskCache(QString folder, qint64 maxBytes, qint64 expiryMs, Clock clock)
    : m_folder(std::move(folder)), m_maxBytes(maxBytes), m_expiryMs(expiryMs), m_clock(std::move(clock))
{
}

qint64 ImageDiskCache::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString ImageDiskCache::fileNameFor(const QString &key)
{
    // A hash keeps any URL (query, slashes, length) out of the file name.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
        + kSuffix;
}

void ImageDiskCache::loadIndexLocked()
{
    if (m_indexed)
        return;
    m_indexed = true;
    QDir().mkpath(m_folder);
    const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files);
    for (const QFileInfo &info : files) {
        m_entries.insert(info.fileName(), Entry{info.size(), info.lastModified().toMSecsSinceEpoch()});
        m_total += info.size();
    }
    trimLocked(m_maxBytes);
}

// Deletes the file even when it is not indexed, as another instance may have written it. Iterators
// to the entry are invalid afterwards.
void ImageDiskCache::removeLocked(const QString &name)
{
    const auto it = m_entries.find(name);
    if (it != m_entries.end()) {
        m_total -= it->size;
        m_entries.erase(it);
    }
    QFile::remove(QDir(m_folder).filePath(name));
}

// Sorts a copy, because removeLocked changes m_entries. With a limit of 100 and sizes 50, 40 and
// 30 from oldest to newest, only the 50 goes, leaving 70.
void ImageDiskCache::trimLocked(qint64 limit)
{
    if (m_total <= limit)
        return;
    QList<std::pair<qint64, QString>> byAge;
    byAge.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byAge.append({it->lastUsedMs, it.key()});
    std::sort(byAge.begin(), byAge.end());
    for (const auto &[used, name] : byAge) {
        if (m_total <= limit)
            break;
        removeLocked(name);
    }
}

std::optional<QByteArray> ImageDiskCache::get(const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (m_folder.isEmpty() || m_maxBytes <= 0)
        return std::nullopt;
    loadIndexLocked();
    const QString name = fileNameFor(key);
    const QString path = QDir(m_folder).filePath(name);
    auto it = m_entries.find(name);
    if (it == m_entries.end()) {
        // Written by another instance over the same folder since we looked.
        const QFileInfo info(path);
        if (!info.isFile())
            return std::nullopt;
        it = m_entries.insert(name, Entry{info.size(), info.lastModified().toMSecsSinceEpoch()});
        m_total += info.size();
    }
    const qint64 t = now();
    // Expiry counts from the last use, as each hit renews the time. With an expiry of 1000 and a
    // last use at 5000, a read at 5999 succeeds and one at 6000 removes the entry. Zero or less
    // turns expiry off.
    if (m_expiryMs > 0 && t - it->lastUsedMs >= m_expiryMs) {
        removeLocked(name);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        removeLocked(name);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // The modification time records the last use, so a restart keeps the order.
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(t), QFileDevice::FileModificationTime);
    file.close();
    it->lastUsedMs = t;
    return bytes;
}

bool ImageDiskCache::put(const QString &key, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_folder.isEmpty() || bytes.size() > m_maxBytes)
        return false;
    loadIndexLocked();
    const QString name = fileNameFor(key);
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file and its
    // index entry as they were.
    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    const auto it = m_entries.find(name);
    // Takes the replaced size out first: with a total of 300, replacing 100 bytes by 40 must give
    // 240.
    if (it != m_entries.end())
        m_total -= it->size;
    const qint64 t = now();
    QFile written(QDir(m_folder).filePath(name));
    if (written.open(QIODevice::ReadWrite)) {
        written.setFileTime(QDateTime::fromMSecsSinceEpoch(t), QFileDevice::FileModificationTime);
    }
    m_entries.insert(name, Entry{bytes.size(), t});
    m_total += bytes.size();
    trimLocked(m_maxBytes);
    // Trimming may have dropped the new entry itself if the others carry later times.
    return m_entries.contains(name);
}

void ImageDiskCache::remove(const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (m_folder.isEmpty())
        return;
    loadIndexLocked();
    removeLocked(fileNameFor(key));
}

void ImageDiskCache::setLimits(qint64 maxBytes, qint64 expiryMs)
{
    std::lock_guard lock(m_mutex);
    m_maxBytes = maxBytes;
    m_expiryMs = expiryMs;
    // Before the first indexing there is nothing to trim; loadIndexLocked applies the new limit
    // then.
    if (m_indexed)
        trimLocked(m_maxBytes);
}

qint64 ImageDiskCache::totalBytes()
{
    std::lock_guard lock(m_mutex);
    if (m_folder.isEmpty())
        return 0;
    loadIndexLocked();
    return m_total;
}

} // namespace brelic
