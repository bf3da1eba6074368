#pragma once

// Proving that something did not happen without sleeping: what must not
// happen would come as an event of this thread's loop (a queued call, a zero
// timer, a coroutine resumed by a queued signal). A marker posted now is
// handled after every event already posted; posted again from there, after
// what those posted in turn. Once the marker has gone round `turns` times,
// everything started before the call has had its chance.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace brelic::testing {

namespace detail {
inline void postTurn(QObject *context, std::shared_ptr<std::atomic<int>> left)
{
    QMetaObject::invokeMethod(
        context,
        [context, left] {
            if (--*left > 0)
                postTurn(context, left);
        },
        Qt::QueuedConnection);
}
} // namespace detail

// `context` picks the thread whose loop is waited on (the main thread's by
// default); the wait itself runs this thread's loop.
inline bool settled(QObject *context = nullptr, int turns = 3, int timeoutMs = 20000)
{
    auto left = std::make_shared<std::atomic<int>>(turns);
    detail::postTurn(context ? context : QCoreApplication::instance(), left);
    return QTest::qWaitFor([left] { return left->load() <= 0; }, timeoutMs);
}

// The same for work handed to the global thread pool that reports back to
// this thread (QtConcurrent awaited by a coroutine): the pool quiet, then the
// loop settled, `rounds` times, for chains that go back and forth.
inline bool poolSettled(int rounds = 3, int timeoutMs = 20000)
{
    for (int i = 0; i < rounds; ++i) {
        if (!QThreadPool::globalInstance()->waitForDone(timeoutMs) || !settled(nullptr, 3, timeoutMs))
            return false;
    }
    return true;
}

} // namespace brelic::testing
