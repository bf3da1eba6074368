#pragma once

#include <QCache>
#include <QImage>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace brelic {

// Decoded bitmaps by key, bounded by their total byte size (least recently used
// go first) and by an idle time. Safe to use from any thread.
class ImageMemoryCache {
public:
    using Clock = std::function<qint64()>;

    ImageMemoryCache(qint64 maxBytes, qint64 expiryMs, Clock clock = {});

    std::optional<QImage> get(const QString &key);
    void insert(const QString &key, const QImage &image);
    void setLimits(qint64 maxBytes, qint64 expiryMs);
    void clear();

    qint64 totalBytes() const;
    int count() const;
    qint64 maxBytes() const;
    bool contains(const QString &key) const;

private:
    struct Entry {
        QImage image;
        qint64 lastUsedMs;
    };
    qint64 now() const;

    mutable std::mutex m_mutex;
    QCache<QString, Entry> m_cache;
    qint64 m_expiryMs;
    Clock m_clock;
};

} // namespace brelic
