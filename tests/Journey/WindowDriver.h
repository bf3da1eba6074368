#pragma once

// Drives a QQuickView as a person would: finds items by objectName through the
// visual tree (items a Repeater, Loader or Popup makes are not always QObject
// children of what draws them), waits for them to be on screen and taps them.
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <functional>

namespace brelic::testing {

class WindowDriver {
public:
    explicit WindowDriver(QQuickView *view) : m_view(view) {}

    // As drawn: visible, its own opacity times every parent's (an entrance
    // fades a parent) fully opaque, and of some size. A person taps nothing else.
    static bool shown(const QQuickItem *item)
    {
        if (!item || !item->isVisible() || item->width() <= 0)
            return false;
        qreal opacity = 1;
        for (const QQuickItem *i = item; i; i = i->parentItem())
            opacity *= i->opacity();
        return opacity > 0.99;
    }

    // The first item under `from` (the whole window when null) that matches;
    // a shown match wins over a hidden one of the same name.
    QQuickItem *find(const std::function<bool(QQuickItem *)> &match, QQuickItem *from = nullptr) const
    {
        QQuickItem *hidden = nullptr;
        QList<QQuickItem *> queue{from ? from : m_view->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *next = queue.takeFirst();
            if (match(next)) {
                if (shown(next))
                    return next;
                if (!hidden)
                    hidden = next;
            }
            queue.append(next->childItems());
        }
        return hidden;
    }
    QQuickItem *item(const QString &name, QQuickItem *from = nullptr) const
    {
        return find([&name](QQuickItem *i) { return i->objectName() == name; }, from);
    }
    // An item whose `text` contains `text`.
    QQuickItem *withText(const QString &text, QQuickItem *from = nullptr) const
    {
        return find([&text](QQuickItem *i) { return i->property("text").toString().contains(text); }, from);
    }

    QQuickItem *waitFor(const std::function<QQuickItem *()> &lookup, int timeoutMs = 10000) const
    {
        QQuickItem *found = nullptr;
        const bool ok = QTest::qWaitFor(
            [&] {
                found = lookup();
                return shown(found);
            },
            timeoutMs);
        return ok ? found : nullptr;
    }
    QQuickItem *waitFor(const QString &name, int timeoutMs = 10000) const
    {
        return waitFor([&] { return item(name); }, timeoutMs);
    }

    bool tap(QQuickItem *target) const
    {
        if (!shown(target))
            return false;
        QTest::mouseClick(m_view, Qt::LeftButton, {}, settledCentre(target).toPoint());
        return true;
    }
    // The item's centre in the window once the layout has settled: a field
    // that just appeared moves the others, a cover rises, a bar slides in.
    static QPointF settledCentre(QQuickItem *target)
    {
        const auto centreOf = [target] { return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)); };
        QPointF centre = centreOf();
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(50);
            const QPointF now = centreOf();
            if (now == centre)
                break;
            centre = now;
        }
        return centre;
    }
    bool tap(const QString &name) const { return tap(waitFor(name)); }

    void typeText(const QString &text) const
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_view, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    bool typeInto(const QString &fieldName, const QString &text) const
    {
        if (!tap(fieldName))
            return false;
        typeText(text);
        return true;
    }

private:
    QQuickView *m_view;
};

} // namespace brelic::testing
