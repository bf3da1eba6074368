#pragma once

#include "Device/Camera/CameraAccess.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace brelic::camera {

// The camera authorization status as one screen sees it: read when the object
// is made, and again only when a request finishes.
class CameraPermission : public QObject {
    Q_OBJECT
    // AuthorizationStatus as an int: 0 not determined, 1 restricted, 2 denied, 3 authorized.
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)
    Q_PROPERTY(bool isDeniedForever READ isDeniedForever NOTIFY statusChanged)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY statusChanged)
    // The system side: its prompt and Settings page are drawn by the screen.
    Q_PROPERTY(brelic::camera::CameraAccess *access READ access CONSTANT)

public:
    explicit CameraPermission(CameraAccess &access, QObject *parent = nullptr);

    AuthorizationStatus status() const { return m_status; }
    int statusValue() const { return int(m_status); }
    bool isDeniedForever() const
    {
        return m_status == AuthorizationStatus::denied || m_status == AuthorizationStatus::restricted;
    }
    bool isAuthorized() const { return m_status == AuthorizationStatus::authorized; }
    CameraAccess *access() const { return m_access; }

    // Denied or restricted: opens the app's page in Settings. Otherwise asks
    // for access and, once answered, reads the status again (the answer
    // itself is not used).
    Q_INVOKABLE void request();

signals:
    void statusChanged();

private:
    QCoro::Task<> askForAccess();

    QPointer<CameraAccess> m_access;
    AuthorizationStatus m_status;
};

} // namespace brelic::camera
