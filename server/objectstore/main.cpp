// brelic-objectstore: the local object store for one backend folder.
//
//   brelic-objectstore --backend DIR [--port N] [--bucket NAME]...
//                      [--api-key-file FILE] [--max-object-bytes N]
//
// The API key is read from FILE (default DIR/objectstore/anon-key, created
// with a random key on first start). Binds 127.0.0.1 only; stops cleanly on
// SIGTERM and SIGINT.
#include "ObjectStoreServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <pthread.h>

using brelic::objectstore::ObjectStoreOptions;
using brelic::objectstore::ObjectStoreServer;

namespace {

// Returns the exit status for bad arguments, so main can return the call itself. Failures during
// start-up exit with 1 instead.
int usage()
{
    std::fprintf(stderr,
                 "usage: brelic-objectstore --backend DIR [--port N] [--bucket NAME]... "
                 "[--api-key-file FILE] [--max-object-bytes N]\n");
    return 2;
}

// An existing file is decisive: if it is unreadable or blank the result is empty and main stops,
// and no new key is written over it.
QByteArray loadOrCreateKey(const QString &path)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().trimmed();
    }
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    const QByteArray key = QByteArray(reinterpret_cast<const char *>(raw), sizeof raw)
                               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves no
    // half-written key at path.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // Comes before the write so that the mode is narrowed before the key bytes arrive.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key + '\n');
    if (!out.commit())
        return {};
    return key;
}

} // namespace

int main(int argc, char **argv)
{
    ObjectStoreOptions options;
    options.backendDir = qEnvironmentVariable("BRELIC_BACKEND");
    QString keyFile;
    QStringList buckets;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // An option given last without its value matches no branch below and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--backend") && hasValue) {
            options.backendDir = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--port") && hasValue) {
            bool ok = false;
            options.port = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535)
                return usage();
        } else if (arg == QLatin1String("--bucket") && hasValue) {
            buckets.append(QString::fromLocal8Bit(argv[++i]));
        } else if (arg == QLatin1String("--api-key-file") && hasValue) {
            keyFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--max-object-bytes") && hasValue) {
            bool ok = false;
            options.maxObjectBytes = QString::fromLocal8Bit(argv[++i]).toLongLong(&ok);
            if (!ok || options.maxObjectBytes <= 0)
                return usage();
        } else {
            return usage();
        }
    }
    if (options.backendDir.isEmpty())
        return usage();
    // The names are collected apart from the options, so a first --bucket replaces the default
    // list instead of extending it.
    if (!buckets.isEmpty())
        options.buckets = buckets;
    // Has to precede loadOrCreateKey, which draws random bytes from libsodium. A result of 1 means
    // it was already initialised, so only negative values are failures.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "brelic-objectstore: libsodium failed to initialise\n");
        return 1;
    }
    if (keyFile.isEmpty())
        keyFile = ObjectStoreServer::objectRoot(options.backendDir) + QStringLiteral("/anon-key");
    options.apiKey = loadOrCreateKey(keyFile);
    if (options.apiKey.isEmpty()) {
        std::fprintf(stderr, "brelic-objectstore: cannot read or create the API key file\n");
        return 1;
    }

    // Signals are taken by sigwait below; the server's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Has to happen before start() creates threads. Unblocked, either signal would end the process
    // by its default action and stop() would not run; blocked, one that arrives during start-up
    // stays pending until sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ObjectStoreServer server(options);
    try {
        server.start();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "brelic-objectstore: %s\n", error.what());
        return 1;
    }
    std::printf("brelic-objectstore listening on %s\n", qPrintable(server.baseUrl()));
    // Standard output is fully buffered when it is a pipe, so without the flush a parent process
    // would not see the address while main sleeps in sigwait.
    std::fflush(stdout);

    int received = 0;
    // Since the signal is received here and not in a handler, stop() is not limited to
    // async-signal-safe calls.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
