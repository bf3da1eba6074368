#pragma once

// Drives a QQuickView as a person would: finds items by objectName through the
// visual tree (items a Repeater, Loader or Popup makes are not always QObject
// children of what draws them), waits for them to be on screen and taps them.
#include <QDir>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QtTest>

#include <cmath>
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
    // `name` inside the shown item called `parent`.
    QQuickItem *within(const QString &parent, const QString &name, int timeoutMs = 10000) const
    {
        return waitFor([&]() -> QQuickItem * {
            QQuickItem *p = item(parent);
            return shown(p) ? item(name, p) : nullptr;
        }, timeoutMs);
    }

    // What still moves in the window, named for a message; empty when nothing
    // does. A finite animation that runs, or a Behavior whose property has not
    // reached the value it heads for. Endless animations (a spinner, the
    // shutter's pulse) never end and do not count.
    QString moving() const
    {
        QSet<QObject *> seen;
        QList<QObject *> queue{m_view->contentItem()};
        while (!queue.isEmpty()) {
            QObject *next = queue.takeFirst();
            if (!next || seen.contains(next))
                continue;
            seen.insert(next);
            if (const QString what = movingNow(next); !what.isEmpty())
                return what;
            queue.append(next->children());
            if (auto *item = qobject_cast<QQuickItem *>(next))
                queue.append(QList<QObject *>(item->childItems().cbegin(), item->childItems().cend()));
        }
        return {};
    }

    // Wholly inside every clipping parent (a page that slides in is not yet).
    static bool inView(const QQuickItem *item)
    {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem()) {
            if (!i->clip())
                continue;
            const QRectF bounds = i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
            if (!bounds.contains(rect))
                return false;
        }
        return true;
    }

    // Waits until nothing in the window moves and `subject` is drawn fully
    // opaque and in view: a picture taken then shows the screen at rest.
    bool waitSettled(QQuickItem *subject, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor([&] { return shown(subject) && inView(subject) && moving().isEmpty(); }, timeoutMs);
    }

#ifdef BRELIC_SHOTS_DIR // a target that takes pictures
    // A picture of the window once it rests (`subject`, else the whole
    // window), written to the shots folder as NAME.png. False, with a warning
    // that says what still moved, when it never came to rest.
    bool picture(const QString &name, QQuickItem *subject = nullptr) const
    {
        if (!waitSettled(subject ? subject : m_view->contentItem())) {
            qWarning("%s: the screen never came to rest (%s)", qPrintable(name), qPrintable(moving()));
            return false;
        }
        QDir().mkpath(QStringLiteral(BRELIC_SHOTS_DIR));
        return m_view->grabWindow().save(QStringLiteral(BRELIC_SHOTS_DIR "/") + name + QStringLiteral(".png"));
    }
#endif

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

    // Presses `target` in its centre, holds it until `until()` (or the time
    // runs out), then lets go; false when `until()` never held.
    bool hold(QQuickItem *target, const std::function<bool()> &until, int timeoutMs = 10000) const
    {
        if (!shown(target))
            return false;
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(m_view, Qt::LeftButton, {}, centre);
        const bool held = QTest::qWaitFor(until, timeoutMs);
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, centre);
        return held;
    }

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
    static QString movingNow(QObject *o)
    {
        if (o->inherits("QQuickAbstractAnimation")) {
            const bool runs = o->property("running").toBool() && !o->property("paused").toBool();
            if (runs && o->property("loops").toInt() >= 0)
                return QStringLiteral("an animation under ") + nameOf(o->parent());
        } else if (o->inherits("QQuickBehavior") && o->property("enabled").toBool()) {
            const QVariant to = o->property("targetValue");
            const auto target = o->property("targetProperty").value<QQmlProperty>();
            if (to.isValid() && target.isValid() && !near(target.read(), to))
                return QStringLiteral("%1 of %2").arg(target.name(), nameOf(target.object()));
        }
        return {};
    }
    // Equal, numbers within a hair (an eased end can stop just short).
    static bool near(const QVariant &a, const QVariant &b)
    {
        bool aNumber = false;
        bool bNumber = false;
        const double x = a.toDouble(&aNumber);
        const double y = b.toDouble(&bNumber);
        if (aNumber && bNumber)
            return std::abs(x - y) <= 1e-3 * std::max(1.0, std::abs(y));
        return a == b;
    }
    static QString nameOf(const QObject *o)
    {
        if (!o)
            return QStringLiteral("nothing");
        const QString name = o->objectName();
        return name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name;
    }

    QQuickView *m_view;
};

} // namespace brelic::testing
