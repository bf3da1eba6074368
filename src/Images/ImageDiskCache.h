#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace brelic {

// Downloaded image files by URL, one file per URL under a folder of their own.
// Bounded by total size (least recently used go first) and by an idle time.
// Every call touches the disk: call it off the GUI thread. Safe from any thread;
// several instances over the same folder see each other's files.
class ImageDiskCache {
public:
    using Clock = std::function<qint64()>;

    ImageDiskCache(QString folder, qint64 maxBytes, qint64 expiryMs, Clock clock = {});

    std::optional<QByteArray> get(const QString &key);
    bool put(const QString &key, const QByteArray &bytes);
    void remove(const QString &key);
    void setLimits(qint64 maxBytes, qint64 expiryMs);

    qint64 totalBytes();
    QString folder() const { return m_folder; }
    static QString fileNameFor(const QString &key);

private:
    struct Entry {
        qint64 size;
        qint64 lastUsedMs;
    };
    void loadIndexLocked();
    void trimLocked(qint64 limit);
    void removeLocked(const QString &name);
    qint64 now() const;

    std::mutex m_mutex;
    QString m_folder;
    qint64 m_maxBytes;
    qint64 m_expiryMs;
    Clock m_clock;
    bool m_indexed = false;
    QHash<QString, Entry> m_entries; // by file name
    qint64 m_total = 0;
};

} // namespace brelic
