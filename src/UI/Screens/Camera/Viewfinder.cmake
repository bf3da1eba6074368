# The camera screen with its permission gate and viewfinder, and the QR scanner.
list(APPEND CAMERA_SOURCES
  CameraPreview.h CameraPreview.cpp
  CameraTypes.h CameraTypes.cpp
  CameraContentModel.h CameraContentModel.cpp)
list(APPEND CAMERA_QML
  CameraScreen.qml CameraPermissionGate.qml CameraAccessPrompt.qml
  CameraContent.qml ViewfinderBrackets.qml ViewfinderGrid.qml ViewfinderTopBar.qml ViewfinderBottomBar.qml
  RoundCameraButton.qml
  ScanQrScreen.qml ScannerPermissionPage.qml ScannerContent.qml)
list(APPEND CAMERA_LIBS brelic_camera brelic_photo_picking)
list(APPEND CAMERA_IMPORTS QtQuick.Shapes)
