#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace brelic {

// Fetches image bytes. Lives on the loader's network thread, which has an event
// loop; every method runs on that thread (the loader invokes them queued).
class ImageDownloader : public QObject {
    Q_OBJECT
public:
    // Called on the network thread when a download ends; error is empty on success.
    using Done = std::function<void(quint64 id, QByteArray bytes, QString error)>;

    ImageDownloader(int timeoutMs, qint64 maxBytes, Done done);
    ~ImageDownloader() override;

    void start(quint64 id, const QUrl &url);
    void abort(quint64 id);
    void setTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }
    void shutdown();

private:
    void finished(quint64 id, QNetworkReply *reply);

    QNetworkAccessManager *m_nam = nullptr;
    QHash<quint64, QNetworkReply *> m_replies;
    QHash<quint64, QString> m_abortReasons;
    int m_timeoutMs;
    qint64 m_maxBytes;
    Done m_done;
};

} // namespace brelic
