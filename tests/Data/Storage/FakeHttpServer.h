#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace brelic::testing {

// A scripted HTTP server on a loopback port: each request that arrives takes
// the next canned answer. It stands in for the hosted store where a test
// needs answers the real server never gives.
class FakeHttpServer : public QObject {
public:
    enum class Mode {
        respond, // write the bytes, then close
        stall,   // read the request, never answer
        drop,    // write the bytes, then cut the connection
        trickle, // write the bytes, then one more byte every 50 ms
    };
    struct Answer {
        QByteArray bytes;
        Mode mode = Mode::respond;
    };
    struct Recorded {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };

    QList<Answer> script;
    QList<Recorded> requests;
    int connections = 0;

    FakeHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    static QByteArray http(int status, const QByteArray &body, const QByteArray &extraHeaders = {},
                           bool withLength = true)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nConnection: close\r\n";
        if (withLength)
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += extraHeaders + "\r\n" + body;
        return out;
    }

    static Answer reply(int status, const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        return Answer{http(status, body, extraHeaders), Mode::respond};
    }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Recorded request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        requests.append(request);
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

        // Qt resends a request once when the connection closes before any
        // answer; the resend gets the same answer again.
        if (!script.isEmpty())
            m_last = script.takeFirst();
        const Answer answer = m_last ? *m_last : reply(500, "no answer scripted");
        switch (answer.mode) {
        case Mode::stall:
            break;
        case Mode::respond:
            socket->write(answer.bytes);
            socket->disconnectFromHost();
            break;
        case Mode::drop:
            socket->write(answer.bytes);
            socket->flush();
            socket->abort();
            break;
        case Mode::trickle: {
            socket->write(answer.bytes);
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(50);
            break;
        }
        }
    }

    QTcpServer m_server;
    std::optional<Answer> m_last;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace brelic::testing
