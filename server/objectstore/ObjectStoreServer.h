#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace brelic::objectstore {

// The local stand-in for the hosted object store: the /storage/v1 requests the
// app's client makes, plus the plain GET of a signed URL that image views make.
// Objects live under <backendDir>/objectstore/buckets/<bucket>/<key> (a key
// that is also the folder of other keys inside that folder, see
// ObjectFiles). Access
// follows the hosted rules; roll membership is read from the backend folder's
// document database.
struct ObjectStoreOptions {
    QString backendDir;
    QByteArray apiKey;                       // required; compared in constant time
    QStringList buckets{QStringLiteral("quor")};
    qint64 maxObjectBytes = 50LL * 1024 * 1024;
    // 0: the port saved in the backend folder, or a free one that is then saved.
    int port = 0;
    std::chrono::seconds ioTimeout{90};      // per read or write; above the client's 60 s idle time-out
    // A request's head must arrive within headTimeout of its first byte, its
    // body within bodyTimeout of the head; a slower client is cut off.
    std::chrono::seconds headTimeout{10};
    std::chrono::seconds bodyTimeout{120};
    // From the first byte of an answer to its last; a client that reads
    // slower is cut off.
    std::chrono::seconds responseTimeout{120};
    // Connections one peer may hold at once, every loopback address counting
    // as one peer. At the cap, a connection that waits for its next request
    // is closed to make room; only when all of them are busy with a request
    // is a new one refused (503). One app instance opens at most 12 (its
    // object-store client and its image loader each use one
    // QNetworkAccessManager, which keeps up to 6 connections per host), so
    // five instances on one machine stay well below the cap.
    int maxConnectionsPerClient = 96;
    // Above the cap, so that a new connection always finds a thread to be
    // admitted or refused on; raised to that when set lower.
    int workerThreads = 128;
    qint64 tokenSkewSeconds = 30;
    std::function<qint64()> nowSeconds;      // the clock; empty: system time
};

class ObjectStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs on threads of its own; start() returns once the socket is bound.
class ObjectStoreServer {
public:
    explicit ObjectStoreServer(ObjectStoreOptions options);
    ~ObjectStoreServer(); // stops

    ObjectStoreServer(const ObjectStoreServer &) = delete;
    ObjectStoreServer &operator=(const ObjectStoreServer &) = delete;

    // Binds 127.0.0.1 and starts serving. Throws ObjectStoreError when the
    // port cannot be bound or the backend folder cannot be used.
    void start();
    void stop();

    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Where the port of a backend folder is kept.
    static QString portFilePath(const QString &backendDir);
    static QString objectRoot(const QString &backendDir);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brelic::objectstore
