import QtQuick
import Brelic.Screens.Camera
import Brelic.Screens.Home

// The camera over the home on the camera tab. The home's cover makes it by its
// address, so the home reads none of the camera's files before it opens.
CameraFlow {
    id: flow
    required property HomeScreen home
    groupId: flow.home.cameraGroupId
    onFinish: (shared) => flow.home.finishCamera(shared)
}
