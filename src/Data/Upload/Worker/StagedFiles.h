#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brelic::StagedFiles {

// The local path of a staged image named by a queue row's file URL, only when
// its canonical path lies directly inside the staging folder. Anything else
// (not a file URL, gone, a folder, a link out of the folder) gives none, so a
// damaged or forged row can never make the worker read or delete another file.
// A row naming a staging folder that no longer exists (the profile was moved)
// finds its file by name in the current staging folder.
std::optional<QString> resolve(const QString &stagingDir, const QString &localUri);

// Removes the staged image of a row; a file that is gone or lies elsewhere
// is left alone. Errors are ignored.
void remove(const QString &stagingDir, const QString &localUri);

// Removes every entry of the staging folder whose name no row's file has and that
// was last modified at or before nowMillis - 300 s. An unreadable
// modification time counts as the distant past. Errors are ignored.
void sweepOrphans(const QString &stagingDir, const QStringList &referencedUris, qint64 nowMillis);

inline constexpr qint64 kOrphanAgeMillis = 300'000;

} // namespace brelic::StagedFiles
