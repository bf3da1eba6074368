#pragma once

// The capture path of the viewfinder on a machine without a camera: the real
// capture-session controller over the still-image backend, writing into the
// app-wide captures folder. A shot is handed to the camera screen the way the
// viewfinder hands it on: its photoCaptured(url, capturedAt) signal.
// QML reaches it as the singleton StillCamera of "Brelic.TestStillCamera".
#include "App/AppContainer.h"
#include "Platform/Camera/CameraController.h"
#include "Platform/Camera/FakeCameraBackend.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace brelic::testing {

class StillCamera : public QObject {
    Q_OBJECT
    Q_PROPERTY(int failures READ failures NOTIFY changed)

public:
    ~StillCamera() override
    {
        if (m_controller) {
            m_controller->stop();
            m_controller->waitForSessionQueue();
        }
    }

    int failures() const { return m_failures; }

    // Takes one photo; once it is written, `screen` gets photoCaptured.
    Q_INVOKABLE void shoot(QObject *screen)
    {
        if (!m_controller) {
            m_controller = std::make_unique<camera::CameraController>(AppContainer::shared().capturesDir(),
                                                                      std::make_unique<camera::FakeCameraBackend>());
            m_controller->configure(camera::CameraPosition::back);
        }
        QPointer<QObject> target(screen);
        m_controller->capture(camera::FlashMode::off, [this, target](Result<QUrl> shot) {
            if (!shot || !target) {
                ++m_failures;
                emit changed();
                return;
            }
            QMetaObject::invokeMethod(target, "photoCaptured", Q_ARG(QUrl, shot.value()),
                                      Q_ARG(double, double(QDateTime::currentMSecsSinceEpoch())));
        });
    }

signals:
    void changed();

private:
    std::unique_ptr<camera::CameraController> m_controller;
    int m_failures = 0;
};

} // namespace brelic::testing
