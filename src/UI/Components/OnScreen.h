#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace brelic::ui {

// Whether an item can be seen: it and its parents are visible, its window is
// shown and not minimised, and no layer that covers the whole window lies
// over it. Looping animations run only while `shown`, so nothing animates
// under a full-screen cover, a pushed screen or a hidden tab.
//
// A layer that hides everything outside itself says so with
// `OnScreen.coversWindow: true` (a full-screen cover once it has risen); the
// newest such layer of a window wins.
class OnScreenAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool coversWindow READ coversWindow WRITE setCoversWindow NOTIFY coversWindowChanged)
public:
    explicit OnScreenAttached(QObject *owner);
    ~OnScreenAttached() override;

    bool shown() const { return m_shown; }
    bool coversWindow() const { return m_coversWindow; }
    void setCoversWindow(bool covers);

signals:
    void shownChanged();
    void coversWindowChanged();

private:
    void watchWindow(QQuickWindow *window);
    void update();

    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_windowVisibility;
    bool m_shown = false;
    bool m_coversWindow = false;
};

class OnScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OnScreen is an attached property")
    QML_ATTACHED(brelic::ui::OnScreenAttached)
public:
    static OnScreenAttached *qmlAttachedProperties(QObject *object) { return new OnScreenAttached(object); }
};

} // namespace brelic::ui
