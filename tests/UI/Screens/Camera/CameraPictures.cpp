#include "CameraPictures.h"

#include "Domain/Services.h"
#include "UI/Screens/Camera/CameraTypes.h"

namespace brelic::testing {

CameraPictures::CameraPictures() : m_fixture(std::make_unique<ScreenFixture>()) {}

bool CameraPictures::access(int status)
{
    camera::CameraAccess &access = ui::cameraAccessFor(Services::instance());
    // A prompt a previous page left open is answered away first.
    if (access.promptShown())
        access.answer(false);
    access.closeSettings();
    access.setStatus(camera::AuthorizationStatus(status));
    return true;
}

} // namespace brelic::testing
