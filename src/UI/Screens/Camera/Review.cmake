# The camera flow and its review step.
list(APPEND CAMERA_QML CameraFlow.qml)
