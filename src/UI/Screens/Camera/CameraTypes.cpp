#include "UI/Screens/Camera/CameraTypes.h"

#include "App/AppContainer.h"

#include <QDir>

namespace brelic::ui {

camera::CameraAccess &cameraAccessFor(const AppContainer &container)
{
    return camera::CameraAccess::forFile(
        QDir(container.paths().applicationSupportDir).filePath(QStringLiteral("camera-access")));
}

QmlCameraPermission::QmlCameraPermission(QObject *parent)
    : camera::CameraPermission(cameraAccessFor(AppContainer::shared()), parent)
{
}

} // namespace brelic::ui
