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

QString standardized(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

std::optional<QString> resolve(const QString &stagingDir, const QString &localUri)
{
    const QUrl url(localUri);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return std::nullopt;
    const QString folder = QDir(stagingDir).canonicalPath();
    if (folder.isEmpty() || QFileInfo(canonical).absolutePath() != folder)
        return std::nullopt;
    return canonical;
}

void remove(const QString &stagingDir, const QString &localUri)
{
    if (const auto path = resolve(stagingDir, localUri))
        QFile::remove(*path);
}

void sweepOrphans(const QString &stagingDir, const QStringList &referencedUris, qint64 nowMillis)
{
    QSet<QString> referenced;
    for (const QString &uri : referencedUris) {
        const QUrl url(uri);
        if (url.isValid() && url.isLocalFile())
            referenced.insert(standardized(url.toLocalFile()));
    }

    const QDir dir(stagingDir);
    if (!dir.exists())
        return;
    const qint64 cutoff = nowMillis - kOrphanAgeMillis;
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (referenced.contains(standardized(entry.filePath())))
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
