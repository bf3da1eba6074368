/*
 * Copies picked files into a folder and yields the paths of the copies. The coroutine stage runs
 * copyOne on a worker thread for one item after another, so the result keeps the order of the
 * picks.
 */
#include "Platform/PhotoPicking/PhotoPicking.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>

namespace brelic::PhotoPicking {

namespace {
// An empty result stands for each kind of failure: not a local file, unreadable, empty or not
// written.
QString copyOne(const QUrl &item, const QString &folder)
{
    QFile in(item.toLocalFile());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    if (bytes.isEmpty())
        return {};
    // A fresh UUID per copy keeps two picks of the same file apart.
    const QString path = QDir(folder).filePath(
        QStringLiteral("pick_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".img"));
    // QSaveFile puts the file at its path only on commit, so a failed write leaves no partial copy
    // there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return path;
}
} // namespace

QCoro::Task<QStringList> stage(QList<QUrl> items, QString folder)
{
    QDir().mkpath(folder);
    QStringList staged;
    for (const QUrl &item : items) {
        const QString path = co_await QtConcurrent::run(copyOne, item, folder);
        // Failed items are left out, so the list may be shorter than the input, or empty.
        if (!path.isEmpty())
            staged.append(path);
    }
    co_return staged;
}

} // namespace brelic::PhotoPicking
