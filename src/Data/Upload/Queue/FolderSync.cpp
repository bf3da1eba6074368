/*
 * Flushes a folder's entries by calling fsync on its descriptor, which O_DIRECTORY limits to
 * directories; a failed open returns quietly.
 */
#include "Data/Upload/Queue/FolderSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace brelic {

void syncFolder(const QString &directory)
{
    const QByteArray native = QFile::encodeName(directory);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace brelic
