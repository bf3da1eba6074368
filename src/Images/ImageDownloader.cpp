/*
 * Runs HTTP downloads, each known by the caller's id, and reports bytes or an error text through
 * one callback. start() files the reply under its id, and finished() takes it out again before
 * reporting. That entry decides whether a reply may still report: abort() and shutdown() remove it
 * first, so what they stop ends silently. Stops decided in here leave a reason under the same id
 * for finished() to use.
 */
#include "Images/ImageDownloader.h"

#include "Images/ImageUrlRule.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace brelic {

ImageDownloader::ImageDownloader(int timeoutMs, qint64 maxBytes, Done done)
    : m_timeoutMs(timeoutMs), m_maxBytes(maxBytes), m_done(std::move(done))
{
}

ImageDownloader::~ImageDownloader() = default;

void ImageDownloader::start(quint64 id, const QUrl &url)
{
    if (!m_nam)
        m_nam = new QNetworkAccessManager(this); // made here so it belongs to this thread
    QNetworkRequest request(url);
    // Every hop is checked against the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A transfer that stalls this long is aborted by Qt and arrives in finished() as
    // OperationCanceledError.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_nam->get(request);
    m_replies.insert(id, reply);
    connect(reply, &QNetworkReply::redirected, reply, [this, id, reply](const QUrl &target) {
        if (ImageUrlRule::isAllowedRemote(target)) {
            emit reply->redirectAllowed();
        } else {
            // The reason is stored before abort(), because abort() makes the reply emit finished,
            // which reads it.
            m_abortReasons.insert(id, QStringLiteral("redirect to a refused address"));
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, id, reply](qint64 received, qint64 total) {
        // Stop as soon as the announced or the received length passes the limit.
        if (received > m_maxBytes || total > m_maxBytes) {
            // Without an announced length total is -1, so only the received count can trip the
            // limit.
            m_abortReasons.insert(id, QStringLiteral("image too large"));
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { finished(id, reply); });
}

void ImageDownloader::finished(quint64 id, QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_replies.value(id) != reply)
        return;
    m_replies.remove(id);
    const QString reason = m_abortReasons.take(id);
    QString error;
    QByteArray bytes;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A stored reason goes first, since the reply itself would only say that it was cancelled.
    if (!reason.isEmpty())
        error = reason;
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        error = QStringLiteral("timed out or cancelled");
    else if (reply->error() != QNetworkReply::NoError)
        error = status.isValid() ? QStringLiteral("HTTP status %1").arg(status.toInt()) : reply->errorString();
    else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        error = QStringLiteral("HTTP status %1").arg(status.toInt());
    else
        bytes = reply->readAll();
    if (error.isEmpty() && bytes.isEmpty())
        error = QStringLiteral("empty response");
    if (m_done)
        m_done(id, std::move(bytes), std::move(error));
}

void ImageDownloader::abort(quint64 id)
{
    QNetworkReply *reply = m_replies.take(id);
    if (!reply)
        return;
    // Taken out first, so the aborted reply reports nothing.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ImageDownloader::shutdown()
{
    m_done = nullptr;
    const auto replies = m_replies;
    m_replies.clear();
    // Replies are deleted directly and before their manager, as the thread's event loop may not
    // run again for a deleteLater.
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
    delete m_nam;
    m_nam = nullptr;
}

} // namespace brelic
