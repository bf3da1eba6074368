/*
 * Works out whether an item is really visible to the user and keeps that answer current. Each
 * attached object listens to its item, to the item's window and to one registry of covering layers
 * shared by the whole process; any signal from these leads to update, which recomputes the answer
 * from scratch and emits only when it differs. Setting coversWindow changes the registry, whose
 * signal then makes the other attached objects recompute.
 */
#include "UI/Components/OnScreen.h"

#include <QList>
#include <QQuickWindow>

namespace brelic::ui {

namespace {

// The layers that cover their whole window, oldest first.
class Covers : public QObject {
    Q_OBJECT
public:
    static Covers &instance()
    {
        static Covers covers;
        return covers;
    }
    void set(QQuickItem *layer, bool covers)
    {
        // Removing first means a layer set again moves to the newest place and is never listed
        // twice; entries whose item has died go too.
        m_layers.removeIf([layer](const QPointer<QQuickItem> &l) { return !l || l == layer; });
        // A covering layer that is hidden or gone covers nothing.
        if (covers) {
            m_layers.append(layer);
            // Unique connections keep a repeated call for the same layer from emitting the signal
            // twice per change.
            connect(layer, &QQuickItem::visibleChanged, this, &Covers::changed, Qt::UniqueConnection);
            connect(layer, &QObject::destroyed, this, &Covers::changed, Qt::UniqueConnection);
        } else {
            disconnect(layer, nullptr, this, nullptr);
        }
        emit changed();
    }
    // The newest covering layer of a window, if any.
    QQuickItem *top(const QQuickWindow *window) const
    {
        for (auto it = m_layers.crbegin(); it != m_layers.crend(); ++it) {
            // Hidden layers are skipped but stay listed, so a layer counts again when it is shown,
            // and an older one takes over while it is not.
            if (*it && (*it)->window() == window && (*it)->isVisible())
                return *it;
        }
        return nullptr;
    }

signals:
    void changed();

private:
    QList<QPointer<QQuickItem>> m_layers;
};

QQuickItem *itemOf(QObject *object)
{
    // Attaching to a plain object uses its nearest item among the object parents; with none, shown
    // stays false.
    for (; object; object = object->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(object))
            return item;
    }
    return nullptr;
}

} // namespace

OnScreenAttached::OnScreenAttached(QObject *owner)
    : QObject(owner)
    , m_item(itemOf(owner))
{
    if (!m_item)
        return;
    connect(m_item, &QQuickItem::visibleChanged, this, &OnScreenAttached::update);
    connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        watchWindow(window);
        update();
    });
    connect(&Covers::instance(), &Covers::changed, this, &OnScreenAttached::update);
    watchWindow(m_item->window());
    update();
}

OnScreenAttached::~OnScreenAttached()
{
    // If the item is already gone its pointer reads null; the entry left behind is skipped by top
    // and dropped by the next set.
    if (m_coversWindow && m_item)
        Covers::instance().set(m_item, false);
}

void OnScreenAttached::setCoversWindow(bool covers)
{
    if (m_coversWindow == covers)
        return;
    m_coversWindow = covers;
    if (m_item)
        Covers::instance().set(m_item, covers);
    emit coversWindowChanged();
}

void OnScreenAttached::watchWindow(QQuickWindow *window)
{
    // Without this, an item moved to another window would still react to the old one.
    disconnect(m_windowVisibility);
    if (window)
        m_windowVisibility = connect(window, &QWindow::visibilityChanged, this, &OnScreenAttached::update);
}

void OnScreenAttached::update()
{
    bool shown = false;
    if (m_item && m_item->isVisible()) {
        if (QQuickWindow *window = m_item->window()) {
            const auto visibility = window->visibility();
            if (visibility != QWindow::Hidden && visibility != QWindow::Minimized) {
                QQuickItem *cover = Covers::instance().top(window);
                // The cover itself and the items inside it still count as shown; only what lies
                // outside it is hidden.
                shown = !cover || cover == m_item || cover->isAncestorOf(m_item);
            }
        }
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

} // namespace brelic::ui

#include "OnScreen.moc"
