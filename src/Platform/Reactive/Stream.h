#pragma once

#include "Platform/Reactive/Cancellable.h"
#include "Platform/Reactive/Sink.h"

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
    Stream();
    // The producer runs once per subscription, on the subscribing thread. It
    // writes into the sink and returns what stops it (an empty Cancellable
    // when there is nothing to stop).
    explicit Stream(Producer producer) : m_producer(std::make_shared<const Producer>(std::move(producer))) {}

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
    Stream<T> receiveOn(QObject *context) const;
    // receiveOn() the application object: delivery on the GUI thread. The
    // application object must exist when subscribing.
    Stream<T> receiveOnMain() const { return receiveOn(QCoreApplication::instance()); }

    // A failure becomes one fallback value followed by the finish.
    Stream<T> orElse(T fallback) const;

    // For a stream of streams: follows the latest inner stream, cancelling
    // the previous one first. Finishes when the outer stream and the current
    // inner stream have finished; a failure of either fails the result.
    template <typename S = T>
        requires IsStream<S>::value
    S switchToLatest() const;

    template <typename F>
    auto switchMap(F makeStream) const -> std::invoke_result_t<F &, T>;

private:
    std::shared_ptr<const Producer> m_producer;
};

// ---- sources --------------------------------------------------------------

template <typename T>
Stream<T> just(T value) {
    return Stream<T>([value](Sink<T> sink) {
        sink.enqueue(value);
        sink.enqueueFinish();
        sink.drain();
        return Cancellable();
    });
}

template <typename T>
Stream<T> empty() {
    return Stream<T>();
}

template <typename T>
Stream<T> fail(std::exception_ptr error) {
    return Stream<T>([error](Sink<T> sink) {
        sink.fail(error);
        return Cancellable();
    });
}

template <typename T>
Stream<T> never() {
    return Stream<T>([](Sink<T>) { return Cancellable(); });
}

// ---- implementation -------------------------------------------------------

template <typename T>
Stream<T>::Stream()
    : Stream([](Sink<T> sink) {
          sink.finish();
          return Cancellable();
      }) {}

template <typename T>
Cancellable Stream<T>::subscribe(std::function<void(T)> onValue, std::function<void(std::exception_ptr)> onFailure,
                                 std::function<void()> onFinished) const {
    auto state = std::make_shared<detail::SinkState<T>>(
        Handlers<T>{std::move(onValue), std::move(onFailure), std::move(onFinished)});
    state->setUpstream((*m_producer)(Sink<T>(state)));
    return Cancellable(std::shared_ptr<CancelTarget>(std::move(state)));
}

template <typename T>
template <typename F>
auto Stream<T>::map(F transform) const -> Stream<std::decay_t<std::invoke_result_t<F &, T>>> {
    using U = std::decay_t<std::invoke_result_t<F &, T>>;
    return Stream<U>([up = *this, transform = std::move(transform)](Sink<U> down) {
        return up.subscribe([down, transform](T v) mutable { down.send(transform(std::move(v))); },
                            [down](std::exception_ptr e) { down.fail(std::move(e)); },
                            [down] { down.finish(); });
    });
}

template <typename T>
template <typename Same>
Stream<T> Stream<T>::removeDuplicates(Same same) const {
    return Stream<T>([up = *this, same = std::move(same)](Sink<T> down) {
        // Handlers of one subscription never overlap, so the last value needs no lock.
        auto last = std::make_shared<std::optional<T>>();
        return up.subscribe(
            [down, same, last](T v) mutable {
                if (*last && same(**last, v))
                    return;
                *last = v;
                down.send(std::move(v));
            },
            [down](std::exception_ptr e) { down.fail(std::move(e)); }, [down] { down.finish(); });
    });
}

template <typename T>
Stream<T> Stream<T>::removeDuplicates() const
    requires std::equality_comparable<T>
{
    return removeDuplicates([](const T &a, const T &b) { return a == b; });
}

template <typename T>
Stream<T> Stream<T>::orElse(T fallback) const {
    return Stream<T>([up = *this, fallback = std::move(fallback)](Sink<T> down) {
        return up.subscribe([down](T v) { down.send(std::move(v)); },
                            [down, fallback](std::exception_ptr) {
                                down.enqueue(fallback);
                                down.enqueueFinish();
                                down.drain();
                            },
                            [down] { down.finish(); });
    });
}

namespace detail {

template <typename T>
class ReceiveOnState final : public CancelTarget, public std::enable_shared_from_this<ReceiveOnState<T>> {
public:
    ReceiveOnState(QObject *context, Sink<T> down) : m_context(context), m_down(std::move(down)) {}

    void push(Event<T> event) {
        // Posting happens under the lock so that once cancel() returns no
        // thread can still post to a context that may be about to go away.
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        m_queue.push_back(std::move(event));
        if (m_posted)
            return;
        QObject *context = m_context.data();
        if (!context)
            return;
        m_posted = true;
        QMetaObject::invokeMethod(
            context,
            [weak = this->weak_from_this()] {
                if (auto self = weak.lock())
                    self->flush();
            },
            Qt::QueuedConnection);
    }

    void setUpstream(Cancellable upstream) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_cancelled) {
                m_upstream = std::move(upstream);
                return;
            }
        }
        upstream.cancel();
    }

    void cancel() override {
        Cancellable upstream;
        std::deque<Event<T>> dropped;
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return;
            m_cancelled = true;
            upstream = std::move(m_upstream);
            dropped.swap(m_queue);
        }
        upstream.cancel();
    }

private:
    void flush() {
        for (;;) {
            std::optional<Event<T>> event;
            {
                std::lock_guard lock(m_mutex);
                if (m_cancelled || m_queue.empty()) {
                    m_posted = false;
                    return;
                }
                event.emplace(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            switch (event->index()) {
            case 0:
                m_down.send(std::move(std::get<0>(*event)));
                break;
            case 1:
                m_down.fail(std::get<1>(*event).error);
                break;
            default:
                m_down.finish();
                break;
            }
        }
    }

    std::mutex m_mutex;
    QPointer<QObject> m_context;
    Sink<T> m_down;
    std::deque<Event<T>> m_queue;
    Cancellable m_upstream;
    bool m_posted = false;
    bool m_cancelled = false;
};

template <typename U>
class SwitchState final : public CancelTarget, public std::enable_shared_from_this<SwitchState<U>> {
public:
    explicit SwitchState(Sink<U> down) : m_down(std::move(down)) {}

    void setOuter(Cancellable outer) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_ended) {
                m_outer = std::move(outer);
                return;
            }
        }
        outer.cancel();
    }

    void onOuterValue(Stream<U> inner) {
        Cancellable previous;
        quint64 generation = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            generation = ++m_generation;
            previous = std::move(m_inner);
            m_innerActive = true;
        }
        previous.cancel();
        std::weak_ptr<SwitchState> weak = this->weak_from_this();
        Cancellable subscription = inner.subscribe(
            [weak, generation](U v) {
                if (auto self = weak.lock())
                    self->onInnerValue(generation, std::move(v));
            },
            [weak, generation](std::exception_ptr e) {
                if (auto self = weak.lock())
                    self->onInnerFailure(generation, std::move(e));
            },
            [weak, generation] {
                if (auto self = weak.lock())
                    self->onInnerFinished(generation);
            });
        std::lock_guard lock(m_mutex);
        if (!m_ended && generation == m_generation)
            m_inner = std::move(subscription);
        // Otherwise a newer inner stream (or a cancel) came first: the
        // subscription is cancelled as it goes out of scope, after the lock.
    }

    void onOuterFailure(std::exception_ptr error) { failWith(std::move(error), std::nullopt); }

    void onOuterFinished() {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_outerFinished = true;
            if (m_innerActive)
                return;
            m_ended = true;
            m_down.enqueueFinish();
        }
        m_down.drain();
    }

    void cancel() override {
        Cancellable inner, outer;
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
            inner = std::move(m_inner);
            outer = std::move(m_outer);
        }
    }

private:
    void onInnerValue(quint64 generation, U value) {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended || generation != m_generation)
                return;
            m_down.enqueue(std::move(value));
        }
        m_down.drain();
    }

    void onInnerFailure(quint64 generation, std::exception_ptr error) { failWith(std::move(error), generation); }

    void onInnerFinished(quint64 generation) {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended || generation != m_generation)
                return;
            m_innerActive = false;
            if (!m_outerFinished)
                return;
            m_ended = true;
            m_down.enqueueFinish();
        }
        m_down.drain();
    }

    // A failure of a superseded inner stream is ignored like its values.
    void failWith(std::exception_ptr error, std::optional<quint64> generation) {
        Cancellable inner, outer;
        {
            std::lock_guard lock(m_mutex);
            if (m_ended || (generation && *generation != m_generation))
                return;
            m_ended = true;
            m_down.enqueueFailure(std::move(error));
            inner = std::move(m_inner);
            outer = std::move(m_outer);
        }
        m_down.drain();
    }

    std::mutex m_mutex;
    Sink<U> m_down;
    Cancellable m_outer;
    Cancellable m_inner;
    quint64 m_generation = 0;
    bool m_innerActive = false;
    bool m_outerFinished = false;
    bool m_ended = false;
};

} // namespace detail

template <typename T>
Stream<T> Stream<T>::receiveOn(QObject *context) const {
    return Stream<T>([up = *this, context = QPointer<QObject>(context)](Sink<T> down) {
        auto state = std::make_shared<detail::ReceiveOnState<T>>(context.data(), down);
        std::weak_ptr<detail::ReceiveOnState<T>> weak = state;
        state->setUpstream(up.subscribe(
            [weak](T v) {
                if (auto self = weak.lock())
                    self->push(detail::Event<T>(std::in_place_index<0>, std::move(v)));
            },
            [weak](std::exception_ptr e) {
                if (auto self = weak.lock())
                    self->push(detail::Event<T>(std::in_place_index<1>, detail::Failure{std::move(e)}));
            },
            [weak] {
                if (auto self = weak.lock())
                    self->push(detail::Event<T>(std::in_place_index<2>));
            }));
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(state)));
    });
}

template <typename T>
template <typename S>
    requires IsStream<S>::value
S Stream<T>::switchToLatest() const {
    using U = typename S::Value;
    return S([up = *this](Sink<U> down) {
        auto state = std::make_shared<detail::SwitchState<U>>(down);
        std::weak_ptr<detail::SwitchState<U>> weak = state;
        state->setOuter(up.subscribe(
            [weak](S inner) {
                if (auto self = weak.lock())
                    self->onOuterValue(std::move(inner));
            },
            [weak](std::exception_ptr e) {
                if (auto self = weak.lock())
                    self->onOuterFailure(std::move(e));
            },
            [weak] {
                if (auto self = weak.lock())
                    self->onOuterFinished();
            }));
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(state)));
    });
}

template <typename T>
template <typename F>
auto Stream<T>::switchMap(F makeStream) const -> std::invoke_result_t<F &, T> {
    return map(std::move(makeStream)).switchToLatest();
}

} // namespace brelic::rx
