#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

namespace brelic::ui {

// Awaits `work` on behalf of `owner`. Empty when the owner was destroyed
// meanwhile: the command then returns without touching it.
template <typename T>
QCoro::Task<std::optional<T>> whileAlive(QObject *owner, QCoro::Task<T> work)
{
    QPointer<QObject> self(owner);
    T value = co_await std::move(work);
    if (!self)
        co_return std::nullopt;
    co_return std::optional<T>(std::move(value));
}

} // namespace brelic::ui
