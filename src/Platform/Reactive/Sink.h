#pragma once

#include "Platform/Reactive/Cancellable.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace brelic::rx {

template <typename T>
struct Handlers {
    std::function<void(T)> onValue;
    std::function<void(std::exception_ptr)> onFailure;
    std::function<void()> onFinished;
};

namespace detail {

struct Failure {
    std::exception_ptr error;
};
struct Finished {};

template <typename T>
using Event = std::variant<T, Failure, Finished>;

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
template <typename T>
class SinkState final : public CancelTarget {
public:
    explicit SinkState(Handlers<T> handlers)
        : m_handlers(std::make_shared<const Handlers<T>>(std::move(handlers))) {}

    void push(Event<T> event) {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        if (event.index() != 0)
            m_closed = true;
        m_queue.push_back(std::move(event));
    }

    // Safe to call at any time from any thread: returns at once when another
    // thread is draining (it will pick up what was queued before).
    void drain() {
        {
            std::lock_guard lock(m_mutex);
            if (m_draining || m_ended || m_queue.empty())
                return;
            m_draining = true;
        }
        for (;;) {
            std::optional<Event<T>> event;
            std::shared_ptr<const Handlers<T>> handlers;
            Cancellable upstream;
            {
                std::lock_guard lock(m_mutex);
                if (m_ended || m_queue.empty()) {
                    m_draining = false;
                    return;
                }
                event.emplace(std::move(m_queue.front()));
                m_queue.pop_front();
                if (event->index() == 0) {
                    handlers = m_handlers;
                } else {
                    // Terminal: this is the last delivery; release everything after it.
                    m_ended = true;
                    m_draining = false;
                    m_queue.clear();
                    handlers = std::move(m_handlers);
                    upstream = std::move(m_upstream);
                }
            }
            const bool terminal = event->index() != 0;
            DrainGuard guard{this, !terminal};
            deliver(*handlers, std::move(*event));
            guard.armed = false;
            if (terminal)
                return; // the upstream is cancelled as it goes out of scope
        }
    }

    void cancel() override {
        std::shared_ptr<const Handlers<T>> handlers;
        Cancellable upstream;
        std::deque<Event<T>> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            if (m_ended)
                return;
            m_ended = true;
            handlers = std::move(m_handlers);
            upstream = std::move(m_upstream);
            dropped.swap(m_queue);
        }
        upstream.cancel();
        // handlers and queued values are destroyed here, outside the lock.
    }

    void setUpstream(Cancellable upstream) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_ended) {
                m_upstream = std::move(upstream);
                return;
            }
        }
        upstream.cancel();
    }

    bool isActive() const {
        std::lock_guard lock(m_mutex);
        return !m_closed;
    }

private:
    // Resets the draining mark if a handler throws, so the sink is not wedged.
    struct DrainGuard {
        SinkState *self;
        bool armed;
        ~DrainGuard() {
            if (armed) {
                std::lock_guard lock(self->m_mutex);
                self->m_draining = false;
            }
        }
    };

    static void deliver(const Handlers<T> &h, Event<T> event) {
        switch (event.index()) {
        case 0:
            if (h.onValue)
                h.onValue(std::move(std::get<0>(event)));
            break;
        case 1:
            if (h.onFailure)
                h.onFailure(std::get<1>(event).error);
            break;
        default:
            if (h.onFinished)
                h.onFinished();
            break;
        }
    }

    mutable std::mutex m_mutex;
    std::deque<Event<T>> m_queue;
    std::shared_ptr<const Handlers<T>> m_handlers;
    Cancellable m_upstream;
    bool m_closed = false;   // no more events accepted (terminal queued, or cancelled)
    bool m_ended = false;    // no more events delivered (terminal delivered, or cancelled)
    bool m_draining = false;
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
    explicit Sink(std::weak_ptr<detail::SinkState<T>> state) : m_state(std::move(state)) {}

    void send(T value) const {
        if (auto s = m_state.lock()) {
            s->push(detail::Event<T>(std::in_place_index<0>, std::move(value)));
            s->drain();
        }
    }
    void fail(std::exception_ptr error) const {
        if (auto s = m_state.lock()) {
            s->push(detail::Event<T>(std::in_place_index<1>, detail::Failure{std::move(error)}));
            s->drain();
        }
    }
    void finish() const {
        if (auto s = m_state.lock()) {
            s->push(detail::Event<T>(std::in_place_index<2>));
            s->drain();
        }
    }

    void enqueue(T value) const {
        if (auto s = m_state.lock())
            s->push(detail::Event<T>(std::in_place_index<0>, std::move(value)));
    }
    void enqueueFailure(std::exception_ptr error) const {
        if (auto s = m_state.lock())
            s->push(detail::Event<T>(std::in_place_index<1>, detail::Failure{std::move(error)}));
    }
    void enqueueFinish() const {
        if (auto s = m_state.lock())
            s->push(detail::Event<T>(std::in_place_index<2>));
    }
    void drain() const {
        if (auto s = m_state.lock())
            s->drain();
    }

    // False once the subscriber cancelled or a failure or finish was sent.
    bool isActive() const {
        auto s = m_state.lock();
        return s && s->isActive();
    }

private:
    std::weak_ptr<detail::SinkState<T>> m_state;
};

} // namespace brelic::rx
