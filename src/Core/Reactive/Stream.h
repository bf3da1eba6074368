#pragma once

#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Sink.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace brelic::rx {

template <typename T>
class Stream;

template <typename T>
struct IsStream : std::false_type {};
template <typename T>
struct IsStream<Stream<T>> : std::true_type {};

namespace detail {

// Stream<T> without the type. Every operator is implemented here once; the
// typed layer only moves values into and out of boxes.
class StreamCore {
public:
    using Producer = std::function<Cancellable(SinkRef)>;

    // Finishes at once without a value.
    StreamCore();
    explicit StreamCore(Producer producer);

    Cancellable subscribe(ErasedHandlers handlers) const;

    // transform is copied per subscription and takes the value out of its box.
    StreamCore map(std::function<Box(Box)> transform) const;
    StreamCore removeDuplicates(std::function<bool(const Box &, const Box &)> same) const;
    StreamCore receiveOn(QObject *context) const;
    StreamCore orElse(Box fallback) const;
    // The values are streams; innerOf takes the StreamCore out of one.
    StreamCore switchToLatest(StreamCore (*innerOf)(Box &)) const;

    static StreamCore just(Box value);
    static StreamCore failed(std::exception_ptr error);
    static StreamCore never();

private:
    std::shared_ptr<const Producer> m_producer;
};

// Lets the typed functions of this layer reach the core of a Stream<T>.
struct StreamAccess {
    template <typename T>
    static const StreamCore &core(const Stream<T> &stream) noexcept {
        return stream.m_core;
    }
    template <typename T>
    static Stream<T> wrap(StreamCore core) {
        return Stream<T>(std::move(core));
    }
};

} // namespace detail

// A cold stream of values that may end with one failure (any exception) or a
// finish. Nothing runs until subscribe(); every subscription runs the
// producer again and is independent of all others (two subscribers, two
// listeners). Streams never remove repeated values on their own.
//
// Delivery: a subscription's handlers run one at a time and in order, on the
// thread that produced the value unless receiveOn() moves them; they never
// run under a lock of this layer, so a handler may cancel its own
// subscription or subscribe again. See detail::SinkState for what cancel()
// guarantees across threads.
template <typename T>
class Stream {
public:
    using Value = T;
    using Producer = std::function<Cancellable(Sink<T>)>;

    // A stream that finishes at once without a value.
    Stream() = default;
    // The producer runs once per subscription, on the subscribing thread. It
    // writes into the sink and returns what stops it (an empty Cancellable
    // when there is nothing to stop).
    explicit Stream(Producer producer)
        : m_core([producer = std::move(producer)](detail::SinkRef sink) { return producer(Sink<T>(std::move(sink))); }) {}

    [[nodiscard]] Cancellable subscribe(std::function<void(T)> onValue,
                                        std::function<void(std::exception_ptr)> onFailure = {},
                                        std::function<void()> onFinished = {}) const;

    template <typename F>
    auto map(F transform) const -> Stream<std::decay_t<std::invoke_result_t<F &, T>>>;

    // Drops a value equal to the one delivered just before it.
    Stream<T> removeDuplicates() const
        requires std::equality_comparable<T>;
    template <typename Same>
    Stream<T> removeDuplicates(Same same) const;

    // Delivers every event through the event loop of the context's thread, in
    // order. The subscription must be cancelled before the context is
    // destroyed (a view model's Cancellable members see to that); cancelling
    // on the context's thread means nothing more is delivered, also of what
    // was already queued.
    Stream<T> receiveOn(QObject *context) const { return Stream<T>(m_core.receiveOn(context)); }
    // receiveOn() the application object: delivery on the GUI thread. The
    // application object must exist when subscribing.
    Stream<T> receiveOnMain() const { return receiveOn(QCoreApplication::instance()); }

    // A failure becomes one fallback value followed by the finish.
    Stream<T> orElse(T fallback) const { return Stream<T>(m_core.orElse(detail::Box::make<T>(std::move(fallback)))); }

    // For a stream of streams: follows the latest inner stream, cancelling
    // the previous one first. Finishes when the outer stream and the current
    // inner stream have finished; a failure of either fails the result.
    template <typename S = T>
        requires IsStream<S>::value
    S switchToLatest() const;

    template <typename F>
    auto switchMap(F makeStream) const -> std::invoke_result_t<F &, T>;

private:
    template <typename>
    friend class Stream;
    friend struct detail::StreamAccess;

    explicit Stream(detail::StreamCore core) noexcept : m_core(std::move(core)) {}

    detail::StreamCore m_core;
};

// ---- sources --------------------------------------------------------------

template <typename T>
Stream<T> just(T value) {
    return detail::StreamAccess::wrap<T>(detail::StreamCore::just(detail::Box::make<T>(std::move(value))));
}

template <typename T>
Stream<T> empty() {
    return Stream<T>();
}

template <typename T>
Stream<T> fail(std::exception_ptr error) {
    return detail::StreamAccess::wrap<T>(detail::StreamCore::failed(std::move(error)));
}

template <typename T>
Stream<T> never() {
    return detail::StreamAccess::wrap<T>(detail::StreamCore::never());
}

// ---- implementation -------------------------------------------------------

template <typename T>
Cancellable Stream<T>::subscribe(std::function<void(T)> onValue, std::function<void(std::exception_ptr)> onFailure,
                                 std::function<void()> onFinished) const {
    std::function<void(detail::Box)> value;
    if (onValue)
        value = [onValue = std::move(onValue)](detail::Box v) { onValue(std::move(v.as<T>())); };
    return m_core.subscribe(detail::ErasedHandlers{std::move(value), std::move(onFailure), std::move(onFinished)});
}

template <typename T>
template <typename F>
auto Stream<T>::map(F transform) const -> Stream<std::decay_t<std::invoke_result_t<F &, T>>> {
    using U = std::decay_t<std::invoke_result_t<F &, T>>;
    return Stream<U>(m_core.map([transform = std::move(transform)](detail::Box v) mutable {
        return detail::Box::make<U>(transform(std::move(v.as<T>())));
    }));
}

template <typename T>
template <typename Same>
Stream<T> Stream<T>::removeDuplicates(Same same) const {
    return Stream<T>(m_core.removeDuplicates([same = std::move(same)](const detail::Box &last, const detail::Box &v) mutable {
        return bool(same(last.as<T>(), v.as<T>()));
    }));
}

template <typename T>
Stream<T> Stream<T>::removeDuplicates() const
    requires std::equality_comparable<T>
{
    return removeDuplicates([](const T &a, const T &b) { return a == b; });
}

namespace detail {

template <typename T, typename S>
StreamCore innerCoreOf(Box &value) {
    if constexpr (std::is_same_v<T, S>)
        return StreamAccess::core(value.as<S>());
    else
        return StreamAccess::core(S(std::move(value.as<T>())));
}

} // namespace detail

template <typename T>
template <typename S>
    requires IsStream<S>::value
S Stream<T>::switchToLatest() const {
    return S(m_core.switchToLatest(&detail::innerCoreOf<T, S>));
}

template <typename T>
template <typename F>
auto Stream<T>::switchMap(F makeStream) const -> std::invoke_result_t<F &, T> {
    return map(std::move(makeStream)).switchToLatest();
}

} // namespace brelic::rx
