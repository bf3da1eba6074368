#include "Device/Camera/CaptureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <mutex>

namespace brelic::camera {

CaptureWrite writeCapture(const QString &folder, const QByteArray &data, qint64 nowMs)
{
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("Could not create the captures folder")};
    static std::mutex lock;
    static QHash<QString, qint64> lastGiven;
    QString path;
    {
        // Names are handed out under one lock and never twice, so two writers
        // of the same millisecond cannot end up renaming onto one file.
        std::lock_guard guard(lock);
        const QString key = QFileInfo(folder).absoluteFilePath();
        qint64 ms = nowMs;
        if (const auto it = lastGiven.constFind(key); it != lastGiven.cend() && ms <= *it)
            ms = *it + 1;
        QDir dir(folder);
        while (dir.exists(QStringLiteral("capture_%1.jpg").arg(ms)))
            ++ms;
        lastGiven.insert(key, ms);
        path = dir.filePath(QStringLiteral("capture_%1.jpg").arg(ms));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {{}, file.errorString()};
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return {{}, why};
    }
    if (!file.commit())
        return {{}, file.errorString()};
    return {path, std::nullopt};
}

} // namespace brelic::camera
