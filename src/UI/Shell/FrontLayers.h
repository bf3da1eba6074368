#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// What lies in front of the screens and takes a back press (Escape, Alt+Left,
// the Back key, the mouse's back button) before they do: open menus and
// shown full-screen covers, newest last. A layer has a back() that tells
// whether it went back, or else a close(); a loader hands the press on to
// what it loaded.
class FrontLayers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void add(QObject *layer);
    Q_INVOKABLE void remove(QObject *layer);
    Q_INVOKABLE bool isEmpty();
    // Hands a back press to the newest layer: what its back() returns, or
    // false after its close(). False when there is none: the press stops
    // here all the same while a layer is shown.
    Q_INVOKABLE bool back();

private:
    void prune();

    QList<QPointer<QObject>> m_layers;
};

} // namespace brelic::ui
