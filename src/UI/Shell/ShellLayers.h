#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace brelic::ui {

// Where full-screen covers go: the root view names its cover layer here, so a
// cover raised by any screen lies over every screen and under the dialogs.
class ShellLayers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *coverLayer READ coverLayer WRITE setCoverLayer NOTIFY coverLayerChanged)
public:
    using QObject::QObject;
    static ShellLayers *create(QQmlEngine *, QJSEngine *) { return new ShellLayers; }

    QQuickItem *coverLayer() const { return m_coverLayer; }

    void setCoverLayer(QQuickItem *layer)
    {
        if (m_coverLayer == layer)
            return;
        m_coverLayer = layer;
        emit coverLayerChanged();
    }

signals:
    void coverLayerChanged();

private:
    QPointer<QQuickItem> m_coverLayer;
};

} // namespace brelic::ui
