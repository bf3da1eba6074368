/*
 * Keeps a stack of weakly held layers and offers a back press to the newest one, dropping
 * destroyed layers before the stack is read.
 */
#include "UI/Shell/FrontLayers.h"

#include <QMetaObject>
#include <QVariant>

namespace brelic::ui {

void FrontLayers::add(QObject *layer)
{
    if (!layer)
        return;
    // Removing first keeps a layer in the list only once, and moves one that is added again to the
    // top.
    remove(layer);
    m_layers.append(layer);
}

void FrontLayers::remove(QObject *layer)
{
    m_layers.removeIf([layer](const QPointer<QObject> &shown) { return !shown || shown == layer; });
}

void FrontLayers::prune()
{
    m_layers.removeIf([](const QPointer<QObject> &shown) { return !shown; });
}

bool FrontLayers::isEmpty()
{
    prune();
    return m_layers.isEmpty();
}

bool FrontLayers::back()
{
    prune();
    if (m_layers.isEmpty())
        return false;
    QObject *layer = m_layers.last();
    // Walks from the layer through nested `item` properties, as a Loader has, until something
    // offers back(); an unset item ends the walk with a null target.
    for (QObject *target = layer; target;) {
        const QMetaObject *meta = target->metaObject();
        if (meta->indexOfMethod("back()") >= 0) {
            QVariant wentBack;
            QMetaObject::invokeMethod(target, "back", Q_RETURN_ARG(QVariant, wentBack));
            return wentBack.toBool();
        }
        if (meta->indexOfProperty("item") < 0)
            break;
        target = target->property("item").value<QObject *>();
    }
    if (layer->metaObject()->indexOfMethod("close()") >= 0) {
        // A menu leaves the stack as it closes.
        QMetaObject::invokeMethod(layer, "close");
        remove(layer);
    }
    return false;
}

} // namespace brelic::ui
