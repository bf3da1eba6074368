#pragma once

#include "Images/ImageFraming.h"

#include <QColor>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

using brelic::continuousRectPath;

// Fill (colour or linear gradient) and a stroke centred on the outline. The
// item's frame is the shape's frame; `margin` is the room drawn around it so a
// centred stroke is not cut off (the QML wrapper places the item accordingly).
class ContinuousShapeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool circle MEMBER m_circle WRITE setCircle NOTIFY changed)
    Q_PROPERTY(QColor fillColor MEMBER m_fillColor WRITE setFillColor NOTIFY changed)
    Q_PROPERTY(QVariantList fillStops MEMBER m_fillStops WRITE setFillStops NOTIFY changed)
    Q_PROPERTY(bool fillVertical MEMBER m_fillVertical WRITE setFillVertical NOTIFY changed)
    Q_PROPERTY(QColor strokeColor MEMBER m_strokeColor WRITE setStrokeColor NOTIFY changed)
    Q_PROPERTY(qreal strokeWidth MEMBER m_strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(qreal margin MEMBER m_margin WRITE setMargin NOTIFY changed)

public:
    explicit ContinuousShapeItem(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
    bool contains(const QPointF &point) const override;

    void setRadius(qreal v);
    void setCircle(bool v);
    void setFillColor(const QColor &v);
    void setFillStops(const QVariantList &v);
    void setFillVertical(bool v);
    void setStrokeColor(const QColor &v);
    void setStrokeWidth(qreal v);
    void setMargin(qreal v);

    QPainterPath shapePath() const;

signals:
    void changed();

private:
    qreal m_radius = -1;
    bool m_circle = false;
    QColor m_fillColor = Qt::transparent;
    QVariantList m_fillStops;
    bool m_fillVertical = true;
    QColor m_strokeColor = Qt::transparent;
    qreal m_strokeWidth = 0;
    qreal m_margin = 0;
};

// An invisible hit shape for a control: a rectangle, a continuous capsule or a
// circle filling the item. Used as a MouseArea's containmentMask.
class HitShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind MEMBER m_kind NOTIFY kindChanged)

public:
    enum Kind { Rectangle, Capsule, Circle };
    Q_ENUM(Kind)

    explicit HitShape(QQuickItem *parent = nullptr) : QQuickItem(parent) {}
    Q_INVOKABLE bool contains(const QPointF &point) const override;

signals:
    void kindChanged();

private:
    Kind m_kind = Capsule;
};

} // namespace brelic::ui
