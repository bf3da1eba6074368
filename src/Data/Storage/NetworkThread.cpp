/*
 * Runs HTTP requests on a thread of its own and gives each caller a future of the answer. send()
 * wraps the request in an Exchange and queues it to the NetworkContext, which lives on that thread
 * and alone touches the network manager and the table of active replies. Signals of the reply
 * collect the body, restart the idle timer and enforce the size limit; finished leads to
 * complete(), which turns the outcome into one Answer. Failures travel inside the Answer and are
 * not thrown.
 */
#include "Data/Storage/NetworkThread.h"

#include "Data/Storage/StorageProtocol.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace brelic::storage {

namespace {

// Error bodies and sign answers are small; a bigger one is cut here so a
// misbehaving server cannot fill memory (a cut JSON body then reads as junk).
constexpr qint64 kOtherBodyCap = 1 << 20;

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// One request with its promise and the body received so far. After send() has queued it, it is
// used on the network thread. The abort field records why the client itself stopped the transfer,
// which the reply's own error cannot tell.
struct Exchange {
    enum class Abort { none, timedOut, overLimit, shutdown };

    Request request;
    QPromise<Answer> promise;
    bool reported = false;
    Abort abort = Abort::none;
    QByteArray body;

    void report(Answer answer)
    {
        if (reported)
            return;
        reported = true;
        promise.addResult(std::move(answer));
        promise.finish();
    }

    // An exchange dropped before it was completed still answers, as cancelled. A QPromise
    // destroyed unfinished would cancel its future and leave the waiting side without a result.
    ~Exchange()
    {
        if (!reported) {
            Answer answer;
            answer.transport = cancelledError();
            report(std::move(answer));
        }
    }
};

// Yields 0 as long as no status line has arrived.
int statusOf(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

} // namespace

class NetworkContext : public QObject {
public:
    explicit NetworkContext(ImageStoreTimeouts timeouts) : m_timeouts(timeouts) {}

    void start(const std::shared_ptr<Exchange> &exchange);
    void shutdown();

private:
    void take(QNetworkReply *reply, Exchange &exchange);
    void complete(QNetworkReply *reply, const std::shared_ptr<Exchange> &exchange);

    ImageStoreTimeouts m_timeouts;
    QNetworkAccessManager *m_manager = nullptr;
    QHash<QNetworkReply *, std::shared_ptr<Exchange>> m_active;
};

void NetworkContext::start(const std::shared_ptr<Exchange> &exchange)
{
    // Created on first use because start() runs on the network thread, and a manager must be used
    // on the thread it belongs to. The constructor of the context runs on the caller's thread.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    const Request &spec = exchange->request;
    QNetworkRequest request(spec.url);
    // A redirect is not followed: the 3xx status goes back to the caller as the answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : spec.headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (spec.method == "GET")
        reply = m_manager->get(request);
    else if (spec.method == "DELETE")
        reply = m_manager->deleteResource(request);
    else if (spec.method == "POST")
        reply = m_manager->post(request, spec.body);
    else
        reply = m_manager->sendCustomRequest(request, spec.method, spec.body);
    m_active.insert(reply, exchange);

    // The idle timer restarts whenever bytes move in either direction; the total timer runs once
    // and also ends a transfer that keeps trickling. Both are children of the reply and go with
    // it.
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(m_timeouts.idle);
    auto *total = new QTimer(reply);
    total->setSingleShot(true);
    total->setInterval(m_timeouts.total);

    Exchange *ex = exchange.get(); // owned by m_active until finished
    auto timedOut = [reply, ex] {
        // The reason must be set before abort(), which emits finished at once and so runs
        // complete() inside this call.
        ex->abort = Exchange::Abort::timedOut;
        reply->abort();
    };
    connect(idle, &QTimer::timeout, reply, timedOut);
    connect(total, &QTimer::timeout, reply, timedOut);

    connect(reply, &QNetworkReply::uploadProgress, reply, [idle, ex](qint64 sent, qint64 expected) {
        idle->start();
        if (ex->request.onProgress) {
            if (auto fraction = progressFraction(sent, expected))
                ex->request.onProgress(*fraction);
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [idle] { idle->start(); });
    // Refuses a success body by its announced length before it is transferred. With a limit of
    // 1000, a Content-Length of 1000 passes and 1001 aborts. A missing or understated length is
    // caught by the count in take().
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, ex] {
        if (!ex->request.successBodyLimit || !isSuccess(statusOf(reply)))
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > *ex->request.successBodyLimit) {
            ex->abort = Exchange::Abort::overLimit;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply, ex, idle] {
        idle->start();
        take(reply, *ex);
    });
    // The connection holds a shared pointer, so the exchange outlives its removal from m_active in
    // complete(), and the raw pointers in the other handlers stay valid.
    connect(reply, &QNetworkReply::finished, this, [this, reply, exchange] { complete(reply, exchange); });

    idle->start();
    total->start();
}

// Moves what has arrived into the exchange, stopping the transfer once a
// limited success body passes its limit.
void NetworkContext::take(QNetworkReply *reply, Exchange &exchange)
{
    if (exchange.abort != Exchange::Abort::none)
        return;
    const QByteArray chunk = reply->readAll();
    const int status = statusOf(reply);
    if (exchange.request.successBodyLimit && isSuccess(status)) {
        exchange.body += chunk;
        if (exchange.body.size() > *exchange.request.successBodyLimit) {
            // abort() re-enters take() through complete(); with the reason already set, that inner
            // call returns at once.
            exchange.abort = Exchange::Abort::overLimit;
            exchange.body.clear();
            reply->abort();
        }
        return;
    }
    // Applies to error bodies and to success bodies without a limit. With 1048000 bytes held there
    // is room for 576 more; the rest is read and dropped while the transfer goes on.
    const qint64 room = kOtherBodyCap - exchange.body.size();
    if (room > 0)
        exchange.body += chunk.left(room);
}

void NetworkContext::complete(QNetworkReply *reply, const std::shared_ptr<Exchange> &exchange)
{
    // Picks up bytes that arrived without a readyRead of their own. After an abort this does
    // nothing.
    take(reply, *exchange);
    m_active.remove(reply);
    reply->deleteLater();

    Answer answer;
    const int status = statusOf(reply);
    switch (exchange->abort) {
    case Exchange::Abort::timedOut:
        answer.transport = timedOutError();
        break;
    case Exchange::Abort::shutdown:
        answer.transport = cancelledError();
        break;
    case Exchange::Abort::overLimit:
        answer.answered = true;
        answer.status = status;
        answer.overLimit = true;
        break;
    case Exchange::Abort::none: {
        const QNetworkReply::NetworkError error = reply->error();
        // Network-layer and proxy errors (codes below 200) mean the exchange
        // broke, even when a status line had already arrived.
        if (error != QNetworkReply::NoError && error < 200) {
            answer.transport = transportError(error);
        } else if (status > 0) {
            answer.answered = true;
            answer.status = status;
            answer.body = std::move(exchange->body);
        }
        break;
    }
    }
    exchange->report(std::move(answer));
}

void NetworkContext::shutdown()
{
    // Iterates over a copy, because each abort() runs complete(), which removes the reply from
    // m_active.
    const auto active = m_active;
    for (auto it = active.begin(); it != active.end(); ++it) {
        it.value()->abort = Exchange::Abort::shutdown;
        it.key()->abort();
    }
    m_active.clear();
    delete m_manager;
    m_manager = nullptr;
}

NetworkThread::NetworkThread(ImageStoreTimeouts timeouts)
{
    m_thread.setObjectName(QStringLiteral("brelic.objectstore.network"));
    m_context = new NetworkContext(timeouts);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

// Blocks until shutdown() has run on the network thread, so it must not be called from that
// thread, where it would deadlock. The context is deleted only after the thread has ended, when no
// event can reach it any more.
NetworkThread::~NetworkThread()
{
    QMetaObject::invokeMethod(m_context, [context = m_context] { context->shutdown(); },
                              Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

QFuture<Answer> NetworkThread::send(Request request)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->request = std::move(request);
    exchange->promise.start();
    // The future is taken before the exchange is queued; from then on the network thread may
    // report at any moment.
    QFuture<Answer> future = exchange->promise.future();
    QMetaObject::invokeMethod(m_context, [context = m_context, exchange] { context->start(exchange); },
                              Qt::QueuedConnection);
    return future;
}

} // namespace brelic::storage
