# The camera flow and its review step.
list(APPEND CAMERA_SOURCES CameraViewModel.h CameraViewModel.cpp ReviewViewModel.h ReviewViewModel.cpp)
list(APPEND CAMERA_QML CameraFlow.qml ReviewScreen.qml ReviewCaptionField.qml FlowReview.qml)
