/*
 * Maps an object address to a file below its bucket and reads, stores or removes it there. Lookups
 * go through locate, which steps inside the folder when the key is also a folder; put builds the
 * missing folders and calls makeFolderOf when an object stands in the way. The operations on
 * objects take the mutex, and the private helpers rely on that without locking again, since the
 * mutex is not recursive.
 */
#include "ObjectFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace brelic::objectstore {

namespace {

// Expects canonical paths. The added slash keeps a sibling out: "/b/photos2/x" does not start with
// "/b/photos/". An empty path, which Qt returns for a missing file, is within nothing.
bool isWithin(const QString &canonicalPath, const QString &canonicalRoot)
{
    return !canonicalRoot.isEmpty() && !canonicalPath.isEmpty()
        && (canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/')));
}

} // namespace

// A key segment never holds a backslash (isSafeSegment).
QString ObjectFiles::inFolderName() { return QStringLiteral("\\object"); }

ObjectFiles::ObjectFiles(QString bucketsDir, QString tmpDir)
    : m_bucketsDir(std::move(bucketsDir)), m_tmpDir(std::move(tmpDir))
{
}

QString ObjectFiles::bucketDir(const QString &bucket) const { return m_bucketsDir + QLatin1Char('/') + bucket; }

// Resolves links on both sides, so a link that leads out of the bucket does not count as inside;
// nor does the bucket folder itself.
bool ObjectFiles::isInsideBucket(const QString &path, const QString &bucket) const
{
    const QString root = QFileInfo(bucketDir(bucket)).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical != root && isWithin(canonical, root);
}

std::optional<QString> ObjectFiles::locate(const ObjectAddress &address) const
{
    QString path = bucketDir(address.bucket) + QLatin1Char('/') + address.key;
    QFileInfo info(path);
    if (info.isDir()) {
        path += QLatin1Char('/') + inFolderName();
        info.setFile(path);
    }
    if (!info.isFile() || !isInsideBucket(path, address.bucket))
        return std::nullopt;
    return info.canonicalFilePath();
}

std::shared_ptr<QFile> ObjectFiles::open(const ObjectAddress &address) const
{
    std::lock_guard lock(m_mutex);
    const auto path = locate(address);
    if (!path)
        return {};
    auto file = std::make_shared<QFile>(*path);
    if (!file->open(QIODevice::ReadOnly))
        return {};
    // The open descriptor stays readable once the lock is gone, even if the object is then
    // replaced or removed.
    return file;
}

bool ObjectFiles::exists(const ObjectAddress &address) const
{
    std::lock_guard lock(m_mutex);
    return locate(address).has_value();
}

ObjectFiles::Put ObjectFiles::put(const ObjectAddress &address, const QString &ready, bool replace)
{
    std::lock_guard lock(m_mutex);
    const QString root = bucketDir(address.bucket);
    const QStringList segments = address.key.split(QLatin1Char('/'));
    QString folder = root;
    // Walks the folders only: for "a/b/c" it handles "a" and "a/b" and leaves "c" for the target.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        folder += QLatin1Char('/') + segments[i];
        const QFileInfo info(folder);
        if (info.isDir())
            continue;
        // An object sits where this key needs a folder: it moves into it.
        if (info.exists() ? !makeFolderOf(folder) : !QDir().mkdir(folder))
            return Put::Failed;
    }
    if (!isWithin(QFileInfo(folder).canonicalFilePath(), QFileInfo(root).canonicalFilePath()))
        return Put::InvalidKey;
    QString target = folder + QLatin1Char('/') + segments.last();
    if (QFileInfo(target).isDir())
        target += QLatin1Char('/') + inFolderName();
    const QByteArray from = QFile::encodeName(ready);
    const QByteArray to = QFile::encodeName(target);
    if (replace)
        return ::rename(from.constData(), to.constData()) == 0 ? Put::Stored : Put::Failed;
    // link fails with EEXIST instead of overwriting, so check and store are one step. `ready`
    // keeps its own name, which the caller has to remove.
    if (::link(from.constData(), to.constData()) == 0)
        return Put::Stored;
    return errno == EEXIST ? Put::AlreadyThere : Put::Failed;
}

bool ObjectFiles::remove(const ObjectAddress &address)
{
    std::lock_guard lock(m_mutex);
    const auto path = locate(address);
    return path && QFile::remove(*path);
}

bool ObjectFiles::makeFolderOf(const QString &path)
{
    // mkdtemp rewrites the XXXXXX in place, hence the writable byte array.
    QByteArray holder = QFile::encodeName(m_tmpDir + QStringLiteral("/folder-XXXXXX"));
    if (!::mkdtemp(holder.data()))
        return false;
    const QByteArray inside = holder + '/' + QFile::encodeName(inFolderName());
    const QByteArray file = QFile::encodeName(path);
    // The object gets its second name before the first one is touched.
    if (::link(file.constData(), inside.constData()) != 0) {
        ::rmdir(holder.constData());
        return false;
    }
    // One step swaps the file for the folder that holds it, so that even a
    // crash leaves the object reachable at its key.
    if (::renameat2(AT_FDCWD, holder.constData(), AT_FDCWD, file.constData(), RENAME_EXCHANGE) == 0) {
        ::unlink(holder.constData()); // the object's old name, now a second link
        return true;
    }
    // A file system without the swap: two steps, under the same lock.
    if (::unlink(file.constData()) == 0) {
        if (::rename(holder.constData(), file.constData()) == 0)
            return true;
        ::link(inside.constData(), file.constData());
    }
    ::unlink(inside.constData());
    ::rmdir(holder.constData());
    return false;
}

} // namespace brelic::objectstore
