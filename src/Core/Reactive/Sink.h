#pragma once

#include "Core/Reactive/Cancellable.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace brelic::rx {

template <typename T>
struct Handlers {
    std::function<void(T)> onValue;
    std::function<void(std::exception_ptr)> onFailure;
    std::function<void()> onFinished;
};

namespace detail {

// The machinery below Stream<T> works on values of any type, so that it is
// compiled once instead of once per value type in every unit that uses it;
// only the typed edges (Sink<T>, Stream<T>) look inside a Box.
struct BoxOps {
    void (*destroy)(void *) noexcept;
    void *(*clone)(const void *);
};

template <typename T>
void boxDestroy(void *p) noexcept {
    delete static_cast<T *>(p);
}

template <typename T>
void *boxClone(const void *p) {
    return new T(*static_cast<const T *>(p));
}

template <typename T>
constexpr BoxOps makeBoxOps() {
    if constexpr (std::is_copy_constructible_v<T>)
        return BoxOps{&boxDestroy<T>, &boxClone<T>};
    else
        return BoxOps{&boxDestroy<T>, nullptr};
}

template <typename T>
inline constexpr BoxOps boxOps = makeBoxOps<T>();

// Owns one heap value of a type known only to whoever made it.
class Box {
public:
    Box() noexcept = default;
    template <typename T, typename... Args>
    static Box make(Args &&...args) {
        return Box(new T(std::forward<Args>(args)...), &boxOps<T>);
    }

    Box(Box &&other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)), m_ops(other.m_ops) {}
    Box &operator=(Box &&other) noexcept {
        Box old(std::move(*this));
        m_ptr = std::exchange(other.m_ptr, nullptr);
        m_ops = other.m_ops;
        return *this;
    }
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;
    ~Box() {
        if (m_ptr)
            m_ops->destroy(m_ptr);
    }

    // A copy of the value; the type must be copyable.
    Box clone() const;

    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    template <typename T>
    T &as() const noexcept {
        return *static_cast<T *>(m_ptr);
    }

private:
    Box(void *ptr, const BoxOps *ops) noexcept : m_ptr(ptr), m_ops(ops) {}

    void *m_ptr = nullptr;
    const BoxOps *m_ops = nullptr;
};

struct Event {
    enum Kind : unsigned char { Value, Failure, Finished };
    Kind kind = Value;
    Box value;
    std::exception_ptr error;
};

// What a subscriber hands to the core. onValue may move out of the box.
struct ErasedHandlers {
    std::function<void(Box)> onValue;
    std::function<void(std::exception_ptr)> onFailure;
    std::function<void()> onFinished;
};

// The receiving end of one subscription. Events from any number of threads
// are queued and handed to the handlers one at a time, in queue order, by
// whichever thread finds nobody else draining; handlers never run under the
// lock, and never on two threads at once. An event sent from inside a
// handler is delivered after that handler returns.
//
// Cancellation: once cancel() returns, no event starts to be delivered. An
// event whose delivery already began on another thread may still finish
// (handlers are never waited for: waiting could deadlock with a lock the
// cancelling thread holds). Cancelling from inside a handler or on the
// thread that delivers, e.g. the thread receiveOn() targets, therefore
// means nothing more arrives.
class SinkState final : public CancelTarget {
public:
    explicit SinkState(ErasedHandlers handlers);
    ~SinkState() override;

    void push(Event event);
    // Safe to call at any time from any thread: returns at once when another
    // thread is draining (it will pick up what was queued before).
    void drain();
    void cancel() override;
    void setUpstream(Cancellable upstream);
    bool isActive() const;

private:
    struct DrainGuard;
    static void deliver(const ErasedHandlers &h, Event event);

    mutable std::mutex m_mutex;
    std::deque<Event> m_queue;
    std::shared_ptr<const ErasedHandlers> m_handlers;
    Cancellable m_upstream;
    bool m_closed = false;   // no more events accepted (terminal queued, or cancelled)
    bool m_ended = false;    // no more events delivered (terminal delivered, or cancelled)
    bool m_draining = false;
};

// Sink<T> without the type: a weak handle on one subscription's SinkState.
class SinkRef {
public:
    SinkRef() noexcept = default;
    explicit SinkRef(std::weak_ptr<SinkState> state) noexcept : m_state(std::move(state)) {}

    void send(Box value) const;
    void fail(std::exception_ptr error) const;
    void finish() const;
    void enqueue(Box value) const;
    void enqueueFailure(std::exception_ptr error) const;
    void enqueueFinish() const;
    void drain() const;
    bool isActive() const;

private:
    std::weak_ptr<SinkState> m_state;
};

} // namespace detail

// What a stream's subscribe function writes into. A light, copyable handle
// that does not keep the subscription alive: once the subscriber cancels,
// every call is a no-op, so producers may capture it freely (no cycles).
// After fail() or finish() nothing more is accepted.
//
// Ordering across threads: events are delivered in the order they were
// enqueued. A producer that must fix the order under a lock of its own calls
// enqueue...() while holding that lock and drain() after releasing it;
// send()/fail()/finish() do both at once.
template <typename T>
class Sink {
public:
    Sink() = default;
    explicit Sink(detail::SinkRef ref) noexcept : m_ref(std::move(ref)) {}

    void send(T value) const { m_ref.send(detail::Box::make<T>(std::move(value))); }
    void fail(std::exception_ptr error) const { m_ref.fail(std::move(error)); }
    void finish() const { m_ref.finish(); }

    void enqueue(T value) const { m_ref.enqueue(detail::Box::make<T>(std::move(value))); }
    void enqueueFailure(std::exception_ptr error) const { m_ref.enqueueFailure(std::move(error)); }
    void enqueueFinish() const { m_ref.enqueueFinish(); }
    void drain() const { m_ref.drain(); }

    // False once the subscriber cancelled or a failure or finish was sent.
    bool isActive() const { return m_ref.isActive(); }

private:
    detail::SinkRef m_ref;
};

} // namespace brelic::rx
