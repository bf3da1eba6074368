#pragma once

// The network between the app and a real server on loopback, as a relay that
// tests can make misbehave: it passes bytes both ways, holds what clients
// send while stalled (a network that stops moving), or answers every request
// with 503 (a server that fails). Lives on the thread that creates it, which
// must serve events while connections are busy.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace brelic::testing {

class NetworkRelay {
public:
    enum class Mode { pass, stall, fail };

    explicit NetworkRelay(quint16 targetPort) : m_targetPort(targetPort)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                accept(client);
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("NetworkRelay: could not listen");
    }

    ~NetworkRelay()
    {
        // The sockets go with the server; none of their signals may reach
        // this relay while it is being torn down.
        for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
            socket->disconnect();
    }
    NetworkRelay(const NetworkRelay &) = delete;
    NetworkRelay &operator=(const NetworkRelay &) = delete;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Leaving a stall sends on what was held.
    void setMode(Mode mode)
    {
        m_mode = mode;
        if (mode != Mode::stall) {
            for (const auto &link : std::as_const(m_links))
                flush(*link);
        }
    }

    // Bytes held back by stalls since the relay was made.
    qint64 heldBytes() const { return m_held; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending; // from the client, not yet sent on
        bool upstreamReady = false;
    };

    void accept(QTcpSocket *client)
    {
        client->setParent(&m_server);
        auto link = std::make_shared<Link>();
        link->client = client;
        m_links.append(link);
        if (m_mode == Mode::fail) {
            QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
                client->readAll();
                client->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [this, link] { drop(link); });
            return;
        }
        auto *upstream = new QTcpSocket(&m_server);
        link->upstream = upstream;
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, link] {
            const QByteArray bytes = link->client->readAll();
            link->pending += bytes;
            if (m_mode == Mode::stall)
                m_held += bytes.size();
            else
                flush(*link);
        });
        QObject::connect(upstream, &QTcpSocket::connected, upstream, [this, link] {
            link->upstreamReady = true;
            if (m_mode != Mode::stall)
                flush(*link);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [link] {
            if (link->client)
                link->client->write(link->upstream->readAll());
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, [this, link] { drop(link); });
        QObject::connect(upstream, &QTcpSocket::disconnected, upstream, [this, link] { drop(link); });
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }

    static void flush(Link &link)
    {
        if (link.upstreamReady && link.upstream && !link.pending.isEmpty()) {
            link.upstream->write(link.pending);
            link.pending.clear();
        }
    }

    void drop(const std::shared_ptr<Link> &link)
    {
        if (link->client) {
            link->client->disconnectFromHost();
            link->client->deleteLater();
        }
        if (link->upstream) {
            link->upstream->disconnectFromHost();
            link->upstream->deleteLater();
        }
        m_links.removeAll(link);
    }

    quint16 m_targetPort;
    Mode m_mode = Mode::pass;
    qint64 m_held = 0;
    QList<std::shared_ptr<Link>> m_links;
    QTcpServer m_server; // last: its sockets go first
};

} // namespace brelic::testing
