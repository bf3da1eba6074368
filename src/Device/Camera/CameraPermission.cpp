/*
 * Caches the authorization for a screen and refreshes it after an access request ends.
 */
#include "Device/Camera/CameraPermission.h"

namespace brelic::camera {

CameraPermission::CameraPermission(CameraAccess &access, QObject *parent)
    : QObject(parent), m_access(&access), m_status(access.status())
{
}

void CameraPermission::request()
{
    if (!m_access)
        return;
    if (isDeniedForever()) {
        m_access->openSettings();
        return;
    }
    askForAccess();
}

QCoro::Task<> CameraPermission::askForAccess()
{
    // Either object may be destroyed while the prompt waits, so both are held weakly and checked
    // after the wait.
    QPointer<CameraPermission> self(this);
    QPointer<CameraAccess> access = m_access;
    co_await access->requestAccess();
    if (!self || !access)
        co_return;
    m_status = access->status();
    emit statusChanged();
}

} // namespace brelic::camera
