#include "Data/Upload/Worker/StagedFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <limits>

namespace brelic::StagedFiles {

namespace {

std::optional<QString> localPath(const QString &localUri)
{
    const QUrl url(localUri);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

std::optional<QString> insideFolder(const QString &canonicalFolder, const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return std::nullopt;
    if (QFileInfo(canonical).absolutePath() != canonicalFolder)
        return std::nullopt;
    return canonical;
}

} // namespace

std::optional<QString> resolve(const QString &stagingDir, const QString &localUri)
{
    const auto path = localPath(localUri);
    if (!path)
        return std::nullopt;
    const QString folder = QDir(stagingDir).canonicalPath();
    if (folder.isEmpty())
        return std::nullopt;
    if (const auto found = insideFolder(folder, *path))
        return found;
    // Rows keep absolute paths, which go stale when the profile is moved or
    // restored elsewhere: a staging folder that is gone from its old place
    // is looked up by the file's name in the current one.
    const QFileInfo named(*path);
    if (named.exists() || named.isSymLink())
        return std::nullopt;
    if (QFileInfo(named.absolutePath()).fileName() != QDir(stagingDir).dirName() || named.fileName().isEmpty())
        return std::nullopt;
    return insideFolder(folder, QDir(folder).filePath(named.fileName()));
}

void remove(const QString &stagingDir, const QString &localUri)
{
    if (const auto path = resolve(stagingDir, localUri))
        QFile::remove(*path);
}

void sweepOrphans(const QString &stagingDir, const QStringList &referencedUris, qint64 nowMillis)
{
    // By name: rows keep absolute paths, and the folder may be reached by
    // another path than the one they name (a linked home folder, a moved or
    // restored profile). Keeping a file too many is harmless; deleting one
    // that a row still waits for loses the photo.
    QSet<QString> referenced;
    for (const QString &uri : referencedUris) {
        if (const auto path = localPath(uri))
            referenced.insert(QFileInfo(*path).fileName());
    }

    const QDir dir(stagingDir);
    if (!dir.exists())
        return;
    const qint64 cutoff = nowMillis - kOrphanAgeMillis;
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (referenced.contains(entry.fileName()))
            continue;
        const QDateTime modified = entry.lastModified();
        const qint64 modifiedMillis = modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        if (modifiedMillis > cutoff)
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace brelic::StagedFiles
