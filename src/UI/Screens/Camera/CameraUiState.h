#pragma once

#include "Device/Camera/CameraBackend.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The viewfinder's state: lens, flash, grid, self-timer, zoom, the focus
// marker and whether picks are being staged.
struct CameraUiState {
    Q_GADGET
    QML_VALUE_TYPE(cameraUiState)
    Q_PROPERTY(bool lensBack MEMBER lensBack)
    // 0 off, 1 on, 2 auto.
    Q_PROPERTY(int flashMode READ flashModeValue)
    Q_PROPERTY(bool isCapturing MEMBER isCapturing)
    Q_PROPERTY(bool showGrid MEMBER showGrid)
    Q_PROPERTY(int timerSeconds MEMBER timerSeconds)
    Q_PROPERTY(int countdown MEMBER countdown)
    Q_PROPERTY(qreal zoomRatio MEMBER zoomRatio)
    Q_PROPERTY(qreal pinchStart MEMBER pinchStart)
    Q_PROPERTY(bool hasFocusPoint MEMBER hasFocusPoint)
    // Kept after the marker clears, so it fades out where it was.
    Q_PROPERTY(QPointF focusPoint MEMBER focusPoint)
    Q_PROPERTY(bool staging MEMBER staging)
    Q_PROPERTY(bool shutterReady READ shutterReady)
    Q_PROPERTY(bool showsZoomReadout READ showsZoomReadout)
    Q_PROPERTY(QString zoomText READ zoomText)
    Q_PROPERTY(QString flashSymbol READ flashSymbol)
    Q_PROPERTY(QString gridLabel READ gridLabel)
    // "" when the timer is off, else "3s" or "10s".
    Q_PROPERTY(QString timerText READ timerText)

public:
    bool lensBack = true;
    camera::FlashMode flashMode = camera::FlashMode::off;
    bool isCapturing = false;
    bool showGrid = false;
    int timerSeconds = 0;
    int countdown = 0;
    qreal zoomRatio = 1.0;
    qreal pinchStart = 1.0;
    bool hasFocusPoint = false;
    QPointF focusPoint;
    bool staging = false;
    bool cameraAvailable = false;

    bool operator==(const CameraUiState &) const = default;

    int flashModeValue() const { return int(flashMode); }
    bool shutterReady() const { return !isCapturing && countdown == 0 && cameraAvailable; }
    bool showsZoomReadout() const { return zoomRatio > 1.05; }
    QString zoomText() const;
    QString flashSymbol() const;
    QString gridLabel() const;
    QString timerText() const;
};

} // namespace brelic::ui
