#pragma once

#include "Data/Storage/SupabaseImageStore.h"
#include "Core/PlatformError.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QThread>
#include <QUrl>

#include <functional>
#include <optional>

namespace brelic::storage {

struct Request {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::function<void(double)> onProgress;
    // For a successful answer: stop as soon as the announced length or the
    // bytes received pass this. Negative: no limit beyond the safety cap.
    std::optional<qint64> successBodyLimit;
};

struct Answer {
    bool answered = false;  // an HTTP status arrived
    int status = 0;
    QByteArray body;
    bool overLimit = false; // stopped because the success body passed the limit
    std::optional<PlatformError> transport;
};

class NetworkContext;

// One thread that owns the QNetworkAccessManager and runs every request of
// the client, with its own idle and total timers (a time-out must read as a
// time-out, and Qt's own transfer time-out looks like a cancel).
class NetworkThread {
public:
    explicit NetworkThread(ImageStoreTimeouts timeouts);
    ~NetworkThread(); // cancels what is in flight

    // Safe from any thread. The future always ends with exactly one answer.
    QFuture<Answer> send(Request request);

private:
    QThread m_thread;
    NetworkContext *m_context = nullptr;
};

} // namespace brelic::storage
