/*
 * Keeps the camera authorization as one word in a text file and lets coroutines wait for a
 * person's answer to a prompt. A request made while the status is undetermined creates a shared
 * pending answer, or joins the one already waiting; the answering call writes the file first, then
 * clears the prompt and wakes the waiters. The status is read from the file on each call, so
 * nothing here caches it.
 */
#include "Device/Camera/CameraAccess.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

namespace brelic::camera {

QString toStored(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::authorized:
        return QStringLiteral("authorized");
    case AuthorizationStatus::notDetermined:
        break;
    }
    return QStringLiteral("notDetermined");
}

AuthorizationStatus authorizationFromStored(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("restricted"))
        return AuthorizationStatus::restricted;
    if (t == QLatin1String("denied"))
        return AuthorizationStatus::denied;
    if (t == QLatin1String("authorized"))
        return AuthorizationStatus::authorized;
    return AuthorizationStatus::notDetermined;
}

CameraAccess &CameraAccess::forFile(const QString &statusFile)
{
    static QMutex lock;
    static QHash<QString, CameraAccess *> instances;
    // The absolute path is the key, so a relative and an absolute spelling of the same file share
    // one instance.
    const QString key = QFileInfo(statusFile).absoluteFilePath();
    QMutexLocker locker(&lock);
    CameraAccess *&access = instances[key];
    if (!access)
        access = new CameraAccess(key); // kept for the process, as the system's would be
    return *access;
}

CameraAccess::CameraAccess(QString statusFile, QObject *parent) : QObject(parent), m_file(std::move(statusFile)) {}

CameraAccess::~CameraAccess()
{
    // Wakes requests still waiting, with a refusal; each holds its own reference to the answer, so
    // it can read it after this object is gone.
    if (m_pending)
        m_pending->finish(false);
}

AuthorizationStatus CameraAccess::status() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return AuthorizationStatus::notDetermined;
    // 64 bytes are ample for the longest stored word, notDetermined, at 13 characters; unknown
    // text reads as not determined.
    return authorizationFromStored(QString::fromUtf8(file.read(64)));
}

void CameraAccess::setStatus(AuthorizationStatus status)
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toStored(status).toUtf8());
        file.commit();
    }
    emit statusWritten();
}

QCoro::Task<bool> CameraAccess::requestAccess()
{
    if (status() == AuthorizationStatus::notDetermined) {
        if (m_autoAnswer) {
            setStatus(*m_autoAnswer ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
        } else {
            std::shared_ptr<AccessAnswer> pending = m_pending;
            if (!pending) {
                pending = std::make_shared<AccessAnswer>();
                m_pending = pending;
                emit promptChanged();
            }
            // A slot on promptChanged may answer at once; finished has then already fired, and
            // waiting for it would never end.
            if (!pending->done)
                co_await qCoro(pending.get(), &AccessAnswer::finished);
            // The access object may be gone now; only the shared answer is read.
            co_return pending->granted;
        }
    }
    co_return status() == AuthorizationStatus::authorized;
}

void CameraAccess::answer(bool granted)
{
    if (!m_pending)
        return;
    setStatus(granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
    // Moving the answer out makes promptShown false before its listeners run, while the local
    // pointer keeps the answer alive for the wake-up.
    std::shared_ptr<AccessAnswer> pending = std::move(m_pending);
    emit promptChanged();
    pending->finish(granted);
}

void CameraAccess::openSettings()
{
    if (m_settingsShown)
        return;
    m_settingsShown = true;
    emit settingsChanged();
}

void CameraAccess::setAllowedInSettings(bool allowed)
{
    setStatus(allowed ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
}

void CameraAccess::closeSettings()
{
    if (!m_settingsShown)
        return;
    m_settingsShown = false;
    emit settingsChanged();
}

} // namespace brelic::camera
