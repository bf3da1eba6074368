#pragma once

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP/1.1 server on the loopback interface for image tests and the
// gallery: serves fixed bodies by path, counts requests, can hold answers back
// or never answer, and notices clients that hang up before they got one.
class TestImageServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location; // for redirects
    };

    TestImageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TestImageServer::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void serve(const QString &path, const QByteArray &body) { m_answers[path] = Answer{200, body, {}}; }
    void serve(const QString &path, const Answer &answer) { m_answers[path] = answer; }
    int requests(const QString &path) const { return m_requests.value(path); }
    // Requests for a path, whatever their query.
    int requestsIgnoringQuery(const QString &path) const
    {
        int n = 0;
        for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it)
            if (it.key().section(QLatin1Char('?'), 0, 0) == path)
                n += it.value();
        return n;
    }
    int totalRequests() const
    {
        int n = 0;
        for (int v : m_requests)
            n += v;
        return n;
    }
    int hungUp() const { return m_hungUp; }
    // Requests for this path are read but never answered.
    void neverAnswer(const QString &path) { m_neverAnswer.insert(path); }

    // While held, requests are read and counted but not answered.
    void hold(bool on)
    {
        m_hold = on;
        if (!on) {
            const auto waiting = m_waiting;
            m_waiting.clear();
            for (const auto &[socket, path] : waiting)
                if (socket)
                    answer(socket, path);
        }
    }
    int waiting() const { return int(m_waiting.size()); }

    static QByteArray encode(const QImage &image, const char *format, int quality = 85)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        writer.write(image);
        return bytes;
    }

    // A picture with some structure, so encoders do real work.
    static QImage picture(int w, int h, QColor base = QColor(200, 120, 40))
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(base);
        for (int y = 0; y < h; y += qMax(1, h / 16))
            for (int x = 0; x < w; ++x)
                image.setPixelColor(x, y, Qt::white);
        return image;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0 || socket->property("seen").toBool())
                    return;
                socket->setProperty("seen", true);
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
                m_requests[path] += 1;
                if (m_neverAnswer.contains(path.section(QLatin1Char('?'), 0, 0)))
                    return; // stays loading until the client gives up
                if (m_hold)
                    m_waiting.append({QPointer<QTcpSocket>(socket), path});
                else
                    answer(socket, path);
            });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket, buffer] {
                if (!socket->property("answered").toBool() && socket->property("seen").toBool())
                    ++m_hungUp;
                delete buffer;
                socket->deleteLater();
            });
        }
    }

    void answer(QTcpSocket *socket, const QString &path)
    {
        socket->setProperty("answered", true);
        // The query only tells requests apart; answers go by path.
        const Answer a = m_answers.value(path.section(QLatin1Char('?'), 0, 0), Answer{404, "not found", {}});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
        head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        if (!a.location.isEmpty())
            head += "Location: " + a.location + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + a.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_requests;
    bool m_hold = false;
    QList<std::pair<QPointer<QTcpSocket>, QString>> m_waiting;
    int m_hungUp = 0;
    QSet<QString> m_neverAnswer;
};
