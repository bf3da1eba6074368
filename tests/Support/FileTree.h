#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace brelic::testing {

// Every regular file under dir (hidden ones too), relative to it, sorted:
// what a test compares to prove nothing was left behind.
inline QStringList filesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace brelic::testing
