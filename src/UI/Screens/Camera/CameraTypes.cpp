/*
 * Ties the camera permission made for QML to one access file, named camera-access, in the
 * application support folder of the registered services.
 */
#include "UI/Screens/Camera/CameraTypes.h"

#include "Domain/Services.h"

#include <QDir>

namespace brelic::ui {

camera::CameraAccess &cameraAccessFor(const Services &services)
{
    return camera::CameraAccess::forFile(
        QDir(services.applicationSupportDir).filePath(QStringLiteral("camera-access")));
}

QmlCameraPermission::QmlCameraPermission(QObject *parent)
    : camera::CameraPermission(cameraAccessFor(Services::instance()), parent)
{
}

} // namespace brelic::ui
