# The camera screen with its permission gate and viewfinder, and the QR scanner.
list(APPEND CAMERA_QML CameraScreen.qml ScanQrScreen.qml)
