/*
 * Picks a capture backend and manages its life on a session thread: made by the factory, moved and
 * started, then stopped and deleted there before the thread ends.
 */
#include "Device/Camera/CameraBackend.h"

#include "Device/Camera/FakeCameraBackend.h"
#include "Device/Camera/QtCameraBackend.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace brelic::camera {

std::unique_ptr<CameraBackend> makeCameraBackend(BackendUse use)
{
    const bool forcedFake = qEnvironmentVariable("BRELIC_CAMERA") == QLatin1String("fake");
    if (!forcedFake && !QMediaDevices::videoInputs().isEmpty())
        return std::make_unique<QtCameraBackend>();
    auto fake = std::make_unique<FakeCameraBackend>();
    if (use == BackendUse::qrCodes)
        fake->setFrame(FakeCameraBackend::qrFrame(FakeCameraBackend::defaultQrText()));
    return fake;
}

void runOnOwnThread(CameraBackend *backend, QThread &thread, const QString &name)
{
    thread.setObjectName(name);
    backend->moveToThread(&thread);
    thread.start();
}

void shutDown(CameraBackend *backend, QThread &thread)
{
    // The blocking call returns only after the delete, so the event loop is still running while
    // the backend goes away; calling this from the backend's own thread would deadlock.
    QMetaObject::invokeMethod(
        backend,
        [backend] {
            if (backend->isRunning())
                backend->stopSession();
            delete backend;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

} // namespace brelic::camera
