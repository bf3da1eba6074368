#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace brelic::ui {

// A zoom factor and the offset drawn after it, as QML reads them.
struct ZoomState {
    Q_GADGET
    QML_VALUE_TYPE(zoomState)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)

public:
    double scale = 1.0;
    double x = 0;
    double y = 0;
    bool operator==(const ZoomState &) const = default;
};

// The geometry of a zoomable view W x H: content scaled about the centre and
// then moved by an offset that never uncovers the space beyond its edges.
class ZoomMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // How long a single tap waits for a second one, in ms.
    Q_PROPERTY(int doubleTapInterval READ doubleTapInterval CONSTANT)

public:
    using QObject::QObject;
    static ZoomMath *create(QQmlEngine *, QJSEngine *) { return new ZoomMath; }

    static constexpr double kZoomedAbove = 1.01;
    static constexpr double kDoubleTapScale = 2.5;

    struct Zoom {
        double scale = 1.0;
        QPointF offset;
        bool operator==(const Zoom &) const = default;
    };

    // The largest offset on each axis that keeps content scaled by s covering the frame.
    static QSizeF limit(QSizeF frame, double s);
    static QPointF clamp(QPointF v, QSizeF limit);
    static bool isZoomed(double s) { return s > kZoomedAbove; }
    static int doubleTapInterval();

    // A double tap at p: back to 1 when zoomed, else 2.5 keeping p under the finger.
    static Zoom doubleTap(QSizeF frame, Zoom now, QPointF p);
    // A pinch change: magnification m since the pinch began at pinchBase.
    static Zoom pinch(QSizeF frame, Zoom now, double m, double pinchBase, double maxScale);
    // A drag change: translation t since the drag began at panBase.
    static QPointF pan(QSizeF frame, double scale, QPointF panBase, QPointF t);

    // QML forms; a zoom is {scale, x, y}.
    Q_INVOKABLE bool zoomed(double s) const { return isZoomed(s); }
    Q_INVOKABLE brelic::ui::ZoomState doubleTapAt(double w, double h, double scale, double ox, double oy,
                                                  double px, double py) const;
    Q_INVOKABLE brelic::ui::ZoomState pinchBy(double w, double h, double scale, double ox, double oy, double m,
                                              double pinchBase, double maxScale) const;
    Q_INVOKABLE QPointF panBy(double w, double h, double scale, double bx, double by, double tx, double ty) const;

private:
    static ZoomState toState(const Zoom &z);
};

} // namespace brelic::ui
