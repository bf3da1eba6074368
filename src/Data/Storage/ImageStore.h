#pragma once

#include <QByteArray>
#include <QString>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brelic {

// A failure that the object store or its client decided. Transport failures
// (offline, time-out, cancelled) are not this type: they travel as
// PlatformError in the "NSURLErrorDomain".
struct ImageStoreError : std::exception {
    enum class Kind { notAuthenticated, notAuthorized, notFound, tooLarge, quota, other };

    explicit ImageStoreError(Kind k, std::optional<QString> msg = std::nullopt)
        : kind(k), message(std::move(msg)), m_what(description().toUtf8()) {}

    Kind kind;
    std::optional<QString> message;

    static QString kindName(Kind k)
    {
        switch (k) {
        case Kind::notAuthenticated: return QStringLiteral("notAuthenticated");
        case Kind::notAuthorized: return QStringLiteral("notAuthorized");
        case Kind::notFound: return QStringLiteral("notFound");
        case Kind::tooLarge: return QStringLiteral("tooLarge");
        case Kind::quota: return QStringLiteral("quota");
        case Kind::other: return QStringLiteral("other");
        }
        return QStringLiteral("other");
    }

    // The message when there is one, else the kind's name.
    QString description() const { return message ? *message : kindName(kind); }

    // Fixed at construction; kind and message are not meant to change afterwards.
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const ImageStoreError &o) const { return kind == o.kind && message == o.message; }

private:
    QByteArray m_what;
};

inline QString kindName(ImageStoreError::Kind k) { return ImageStoreError::kindName(k); }

// The object store as the rest of the app sees it. One shared instance serves
// every caller, from any thread that runs an event loop. Object paths are
// relative to the bucket; a leading "/" and empty segments are ignored.
//
// Failures are thrown: ImageStoreError for what the store or client decides,
// PlatformError for transport failures ("NSURLErrorDomain": -1001 timed out,
// -1009 not connected, -1004 cannot connect, -1005 connection lost, -999
// cancelled) and for a failed token request (passed through unchanged).
class ImageStore {
public:
    virtual ~ImageStore() = default;

    // Creates or replaces the object; returns a long-lived signed URL of it.
    // onProgress gets fractions in [0, 1] on the client's network thread.
    virtual QCoro::Task<QString> upload(QString path, QByteArray bytes,
                                        std::function<void(double)> onProgress = {}) = 0;

    // The object's bytes; tooLarge when it is bigger than maxBytes.
    virtual QCoro::Task<QByteArray> download(QString path, qint64 maxBytes) = 0;

    // Removes the object; an object that does not exist counts as removed.
    virtual QCoro::Task<void> remove(QString path) = 0;
};

} // namespace brelic
