#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <functional>

namespace brelic {

// Scheduler state lives on the GUI thread: call there directly, or post the
// call from any other thread (without waiting for it).
inline void runOnGuiThread(const std::function<void()> &call)
{
    if (!call)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
}

} // namespace brelic
