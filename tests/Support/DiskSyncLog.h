#pragma once

// Records every fsync() and fdatasync() of the test process (the synced
// path and the calling thread) and then performs it, so tests can check what
// reaches the disk and where the wait for it happens. Include in exactly one
// source file of a test: it defines the two functions for the whole process.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <cstdio>

#include <sys/syscall.h>
#include <unistd.h>

namespace brelic::testing {

struct DiskSync {
    QString path; // canonical, as the kernel names the open file
    QThread *thread = nullptr;
};

inline QMutex &diskSyncMutex()
{
    static QMutex mutex;
    return mutex;
}

inline QList<DiskSync> &diskSyncList()
{
    static QList<DiskSync> list;
    return list;
}

inline void noteDiskSync(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    const QString path = n > 0 ? QFile::decodeName(QByteArray(target, static_cast<int>(n))) : QString();
    QMutexLocker lock(&diskSyncMutex());
    diskSyncList().append({path, QThread::currentThread()});
}

inline QList<DiskSync> diskSyncs()
{
    QMutexLocker lock(&diskSyncMutex());
    return diskSyncList();
}

inline void clearDiskSyncs()
{
    QMutexLocker lock(&diskSyncMutex());
    diskSyncList().clear();
}

} // namespace brelic::testing

extern "C" int fsync(int fd)
{
    brelic::testing::noteDiskSync(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    brelic::testing::noteDiskSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
