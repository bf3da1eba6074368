#pragma once

#include "Data/Storage/AuthTokenSource.h"
#include "Data/Storage/ImageStore.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace brelic {

struct ImageStoreConfig {
    QString baseUrl; // "SUPABASE_URL"
    QString anonKey; // "SUPABASE_ANON_KEY"
    QString bucket = QStringLiteral("quor"); // "SUPABASE_BUCKET"
};

struct ImageStoreTimeouts {
    std::chrono::milliseconds idle{60'000};   // no bytes moved for this long
    std::chrono::milliseconds total{180'000}; // whole request
};

// A configuration the client cannot work with. The text names the key,
// never its value.
class ImageStoreConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace storage { class NetworkThread; }

// The HTTPS client of the hosted object store's storage interface.
//
// Threads: all requests run on one network thread of the client's own, which
// owns the one QNetworkAccessManager (a manager belongs to one thread, and
// callers come from the GUI thread and from the upload worker's thread).
// Each call hands its request over and awaits the answer as a QFuture, so the
// caller resumes on its own thread; the caller's thread needs an event loop.
// Progress callbacks run on the network thread.
//
// Credentials go only over https or over http to a loopback host; redirects
// are never followed. Nothing about requests is logged.
class SupabaseImageStore final : public ImageStore {
public:
    // Throws ImageStoreConfigError for a base URL without scheme and host, a
    // plain-http URL to another machine, an empty key or an empty bucket.
    SupabaseImageStore(ImageStoreConfig config, std::shared_ptr<AuthTokenSource> auth,
                       ImageStoreTimeouts timeouts = {});
    ~SupabaseImageStore() override;

    SupabaseImageStore(const SupabaseImageStore &) = delete;
    SupabaseImageStore &operator=(const SupabaseImageStore &) = delete;

    QCoro::Task<QString> upload(QString path, QByteArray bytes,
                                std::function<void(double)> onProgress = {}) override;
    QCoro::Task<QByteArray> download(QString path, qint64 maxBytes) override;
    QCoro::Task<void> remove(QString path) override;

    // The protocol steps, public for the upload worker, which drives them
    // itself and records progress between them.
    QCoro::Task<QString> idToken();
    QCoro::Task<void> putObject(QString token, QString path, QByteArray bytes,
                                std::function<void(double)> onProgress = {});
    QCoro::Task<QString> signedUrl(QString token, QString path);

    QUrl storageRoot() const { return m_storageRoot; }

private:
    QUrl m_storageRoot;
    QByteArray m_anonKey;
    QString m_bucket;
    std::shared_ptr<AuthTokenSource> m_auth;
    std::unique_ptr<storage::NetworkThread> m_network;
};

} // namespace brelic
