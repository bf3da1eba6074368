#pragma once

// A file whose reader waits until the test lets its bytes through: a named
// pipe. Whoever opens it for reading (staging a pick, off the GUI thread)
// blocks until release() hands over the bytes and closes it, so a test can
// act while the read is under way.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brelic::testing {

class GatedFile {
public:
    // `path` must not exist yet.
    explicit GatedFile(QString path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    }
    // A reader still waiting gets an empty file, so no thread stays blocked.
    ~GatedFile()
    {
        if (m_made && !m_released) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        ::unlink(QFile::encodeName(m_path).constData());
    }
    GatedFile(const GatedFile &) = delete;
    GatedFile &operator=(const GatedFile &) = delete;

    bool isValid() const { return m_made; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }

    // Waits for the reader to open the file, then writes `bytes` and closes
    // it. False when no reader came.
    bool release(const QByteArray &bytes, int timeoutMs = 20000)
    {
        int fd = -1;
        const bool opened = QTest::qWaitFor(
            [&] {
                fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
                return fd >= 0;
            },
            timeoutMs);
        if (!opened)
            return false;
        m_released = true;
        // Blocking from here on: the reader drains the pipe as it goes.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
        ::close(fd);
        return written == bytes.size();
    }

private:
    QString m_path;
    bool m_made = false;
    bool m_released = false;
};

} // namespace brelic::testing
