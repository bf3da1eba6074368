#pragma once

#include "Core/ImageStoreError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

namespace brelic {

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
