/*
 * Saves photos as files in one folder. addPhoto hands the bytes to a worker thread, where
 * writeNewFile fills a temporary file in that folder and renames it to the first free name. The
 * outcome comes back as text, and the awaiting coroutine throws a non-empty one as a
 * PlatformError. The worker gets copies of folder, name and bytes, so it shares no state with the
 * library object.
 */
#include "Data/Repository/Photo/PhotoLibrary.h"

#include "Core/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

namespace brelic {

namespace {

const QString kFileErrorDomain = QStringLiteral("NSCocoaErrorDomain");
constexpr qint64 kWriteFailed = 512;

PlatformError writeError(const QString &fileName, const QString &why)
{
    return PlatformError(kFileErrorDomain, kWriteFailed,
                         QStringLiteral("The file \u201C%1\u201D couldn't be saved: %2").arg(fileName, why));
}

// "name.jpg", then "name 2.jpg", "name 3.jpg", ...
QString candidateName(const QString &fileName, int n)
{
    if (n == 1)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // Cuts the last suffix and its dot: for "beach.jpg" the size 9 less 3 less 1 leaves "beach",
    // so n = 2 gives "beach 2.jpg". Without a suffix the number goes at the end.
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return suffix.isEmpty() ? QStringLiteral("%1 %2").arg(base).arg(n)
                            : QStringLiteral("%1 %2.%3").arg(base).arg(n).arg(suffix);
}

// Runs off the calling thread and yields why it failed (empty on success);
// the bytes are written in full before the file takes its name, so the folder
// never shows half a photo.
QString writeNewFile(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return QStringLiteral("not a file name");
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder cannot be created");
    // Made in the target folder so that the rename stays on one file system. Until auto-removal is
    // switched off, an early return below deletes it.
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".brelic-XXXXXX.part")));
    if (!temp.open())
        return temp.errorString();
    // Flushing here brings out a failed write while the file still has its temporary name.
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return temp.errorString();
    // rename() never replaces an existing file, so two saves cannot clobber each other.
    for (int n = 1; n < 10000; ++n) {
        const QString target = QDir(folder).filePath(candidateName(fileName, n));
        if (QFileInfo::exists(target))
            continue;
        if (temp.rename(target)) {
            // Otherwise the destructor would delete the photo just saved.
            temp.setAutoRemove(false);
            return {};
        }
        // A target that exists now was taken since the check above, so the next number is tried;
        // without one the rename itself failed.
        if (!QFileInfo::exists(target))
            return temp.errorString();
    }
    return QStringLiteral("too many copies");
}

QFuture<QString> writeInBackground(QString folder, QString fileName, QByteArray bytes)
{
    return QtConcurrent::run([folder, fileName, bytes] { return writeNewFile(folder, fileName, bytes); });
}

} // namespace

PicturesFolderLibrary::PicturesFolderLibrary(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::home().filePath(QStringLiteral("Pictures"));
}

QCoro::Task<PhotoLibrary::Authorization> PicturesFolderLibrary::requestAddAuthorization()
{
    co_return Authorization::authorized;
}

QCoro::Task<void> PicturesFolderLibrary::addPhoto(QByteArray bytes, QString fileName)
{
    const QString failure = co_await writeInBackground(m_folder, fileName, bytes);
    if (!failure.isEmpty())
        throw writeError(fileName, failure);
}

} // namespace brelic
