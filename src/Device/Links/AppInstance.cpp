#include "Device/Links/AppInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace brelic {

namespace {

// Links are short; anything bigger is not from our own launcher.
constexpr qint64 kMaxMessageBytes = 256 * 1024;

QString canonical(const QString &dir)
{
    const QString path = QFileInfo(dir).canonicalFilePath();
    return path.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : path;
}

} // namespace

AppInstance::AppInstance(QObject *parent) : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &AppInstance::accept);
}

AppInstance::~AppInstance() = default;

QString AppInstance::serverName(const QString &profileDir, const QString &backendDir)
{
    const QByteArray key = (canonical(profileDir) + QLatin1Char('\n') + canonical(backendDir)).toUtf8();
    return QStringLiteral("brelic-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool AppInstance::forward(const QString &name, const QStringList &links, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has the links.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

bool AppInstance::listen(const QString &name)
{
    // With access options set, Qt binds aside and renames over the name, so
    // it would silently take a live instance's place: ask first.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000))
        return false;
    // Nobody answers: whatever is left there is from a crash.
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

void AppInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A silent peer is dropped rather than held for good.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QJsonDocument document = QJsonDocument::fromJson(socket->readLine());
            QStringList links;
            for (const QJsonValue &value : document.array()) {
                if (value.isString())
                    links.append(value.toString());
            }
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!links.isEmpty())
                emit linksReceived(links);
        });
    }
}

} // namespace brelic
