#pragma once

#include "Device/Camera/CameraSession.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// Shows a capture session's frames full-bleed: the picture fills the item and
// the overflow is cropped. Hands itself to its owner once made (`layerReady`),
// so taps can be turned into the camera's points of interest.
class CameraPreview : public QQuickPaintedItem, public brelic::camera::PreviewLayer {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::camera::CameraSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameShown)

public:
    explicit CameraPreview(QQuickItem *parent = nullptr);

    camera::CameraSession *session() const { return m_session; }
    // Taken once: later changes are ignored, as the view is made once.
    void setSession(camera::CameraSession *session);
    bool hasFrame() const { return m_hasFrame; }

    void paint(QPainter *painter) override;
    QPointF captureDevicePointOfInterest(QPointF layerPoint) const override;
    // The part of the frame the item shows (frame pixels).
    QRectF visibleFrameRect() const;

signals:
    void sessionChanged();
    void layerReady(QObject *layer);
    void frameShown();

protected:
    void componentComplete() override;

private:
    QPointer<camera::CameraSession> m_session;
    bool m_sessionTaken = false;
    bool m_hasFrame = false;
};

} // namespace brelic::ui
