#pragma once

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace brelic::testing {

// A client connection from a chosen loopback address, for clients that
// stall on purpose. A receive buffer size, when given, holds back what the
// server can send ahead of a slow reader.
inline std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress &from, int port, int receiveBuffer = 0)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(from))
        qFatal("cannot bind a client socket to %s", qPrintable(from.toString()));
    if (receiveBuffer > 0) {
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
        socket->setReadBufferSize(receiveBuffer);
    }
    socket->connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket->waitForConnected(10000))
        qFatal("cannot connect to the object store");
    return socket;
}

} // namespace brelic::testing
