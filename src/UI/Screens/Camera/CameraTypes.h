/*
 * Registers the device layer's camera classes with QML from the UI side. The foreign structs hold
 * no data and only carry the registration macros. Anonymous ones can be used as property types but
 * not created by name.
 */
#pragma once

#include "Device/Camera/CameraAccess.h"
#include "Device/Camera/CameraController.h"
#include "Device/Camera/CameraPermission.h"
#include "Device/Camera/CameraSession.h"
#include "Device/Camera/QrScanner.h"

#include <QtQml/qqmlregistration.h>

namespace brelic {
struct Services;
}

namespace brelic::ui {

// The profile's camera access: a small file in its Application Support folder.
camera::CameraAccess &cameraAccessFor(const Services &services);

// A screen's camera permission, over the app's own profile.
class QmlCameraPermission : public brelic::camera::CameraPermission {
    Q_OBJECT
    QML_NAMED_ELEMENT(CameraPermission)
public:
    explicit QmlCameraPermission(QObject *parent = nullptr);
};

// Anonymous, because the QML name CameraPermission belongs to QmlCameraPermission above, whose
// constructor supplies the access object.
struct CameraPermissionForeign {
    Q_GADGET
    QML_FOREIGN(brelic::camera::CameraPermission)
    QML_ANONYMOUS
};

struct QrScannerForeign {
    Q_GADGET
    QML_FOREIGN(brelic::camera::QrScanner)
    QML_NAMED_ELEMENT(QrScanner)
};

// QML gets its controller from CameraContentModel's camera property, so the type must be known but
// needs no name.
struct CameraControllerForeign {
    Q_GADGET
    QML_FOREIGN(brelic::camera::CameraController)
    QML_ANONYMOUS
};

struct CameraSessionForeign {
    Q_GADGET
    QML_FOREIGN(brelic::camera::CameraSession)
    QML_ANONYMOUS
};

struct CameraAccessForeign {
    Q_GADGET
    QML_FOREIGN(brelic::camera::CameraAccess)
    QML_ANONYMOUS
};

} // namespace brelic::ui
