#include "Device/PhotoPicking/PhotoPicking.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <optional>

namespace brelic::PhotoPicking {

namespace {

// Pickers hand out images of a few tens of megabytes at most; anything far
// bigger is not a photo and would only exhaust memory.
constexpr qint64 kMaxItemBytes = 256LL * 1024 * 1024;

std::optional<QByteArray> loadItem(const QUrl &item)
{
    if (!item.isLocalFile())
        return std::nullopt;
    QFile file(item.toLocalFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxItemBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Written under a temporary name and moved into place.
std::optional<QString> writeItem(const QByteArray &bytes, const QString &folder)
{
    const QString path = QDir(folder).filePath(stagedFileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return path;
}

} // namespace

QString stagedFileName()
{
    return QStringLiteral("pick_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".img");
}

QCoro::Task<QStringList> stage(QList<QUrl> items, QString folder)
{
    QDir().mkpath(folder); // an existing folder is the normal case; failures show as failed writes
    QStringList staged;
    for (const QUrl &item : std::as_const(items)) {
        const std::optional<QByteArray> bytes = co_await QtConcurrent::run(loadItem, item);
        if (!bytes)
            continue;
        const std::optional<QString> path = co_await QtConcurrent::run(writeItem, *bytes, folder);
        if (path)
            staged.append(*path);
    }
    co_return staged;
}

} // namespace brelic::PhotoPicking
