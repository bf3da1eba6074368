/*
 * Builds the untyped streams: a stream is a shared producer function, and subscribing runs it
 * against a fresh sink. An operator wraps the stream before it in a new producer that subscribes
 * upstream and passes events down, so a chain runs from the last operator back to the source while
 * values travel the other way. map, removeDuplicates and orElse work directly in the handlers,
 * whereas receiveOn and switchToLatest keep a mutex-guarded state object per subscription. Those
 * two hold their upstream subscriptions, and their cancel() drops them outside the lock.
 */
#include "Core/Reactive/Stream.h"

namespace brelic::rx::detail {

namespace {

// One static producer serves default-built streams, so constructing them allocates nothing after
// the first.
const std::shared_ptr<const StreamCore::Producer> &finishAtOnce() {
    static const auto producer = std::make_shared<const StreamCore::Producer>([](SinkRef sink) {
        sink.finish();
        return Cancellable();
    });
    return producer;
}

// Gives an operator that changes values alone its two endings, which go to the sink below as they
// are.
ErasedHandlers forwardEndsTo(const SinkRef &down, std::function<void(Box)> onValue) {
    return ErasedHandlers{std::move(onValue), [down](std::exception_ptr e) { down.fail(std::move(e)); },
                          [down] { down.finish(); }};
}

} // namespace

StreamCore::StreamCore() : m_producer(finishAtOnce()) {}

// Copies of a stream share this const producer, which keeps the `up = *this` captures in the
// operators cheap.
StreamCore::StreamCore(Producer producer) : m_producer(std::make_shared<const Producer>(std::move(producer))) {}

Cancellable StreamCore::subscribe(ErasedHandlers handlers) const {
    auto state = std::make_shared<SinkState>(std::move(handlers));
    // The producer may send and even finish before it returns, as just() does, so the state has to
    // exist first and gets its upstream afterwards.
    state->setUpstream((*m_producer)(SinkRef(state)));
    return Cancellable(std::shared_ptr<CancelTarget>(std::move(state)));
}

StreamCore StreamCore::map(std::function<Box(Box)> transform) const {
    return StreamCore([up = *this, transform = std::move(transform)](SinkRef down) {
        return up.subscribe(
            forwardEndsTo(down, [down, transform](Box v) mutable { down.send(transform(std::move(v))); }));
    });
}

// Compares with the last value passed on: 1, 1, 2, 1 comes out as 1, 2, 1. The empty box in `last`
// lets the first value through without calling `same`.
StreamCore StreamCore::removeDuplicates(std::function<bool(const Box &, const Box &)> same) const {
    return StreamCore([up = *this, same = std::move(same)](SinkRef down) {
        // Handlers of one subscription never overlap, so the last value needs no lock.
        auto last = std::make_shared<Box>();
        return up.subscribe(forwardEndsTo(down, [down, same, last](Box v) mutable {
            // A dropped value does not replace `last`. If `same` means closer than 2, then 1, 2, 3
            // gives 1, 3, because 3 is compared with 1 and not with the dropped 2.
            if (*last && same(*last, v))
                return;
            *last = v.clone();
            down.send(std::move(v));
        }));
    });
}

StreamCore StreamCore::orElse(Box fallback) const {
    // The stored fallback stays untouched behind a shared pointer; a failing subscription sends
    // its own clone.
    auto shared = std::make_shared<const Box>(std::move(fallback));
    return StreamCore([up = *this, fallback = std::move(shared)](SinkRef down) {
        return up.subscribe(ErasedHandlers{[down](Box v) { down.send(std::move(v)); },
                                           [down, fallback](std::exception_ptr) {
                                               // Value and finish are both queued before drain()
                                               // hands them over, so the finish already stands
                                               // behind the value when delivery begins.
                                               down.enqueue(fallback->clone());
                                               down.enqueueFinish();
                                               down.drain();
                                           },
                                           [down] { down.finish(); }});
    });
}

StreamCore StreamCore::just(Box value) {
    auto shared = std::make_shared<const Box>(std::move(value));
    return StreamCore([value = std::move(shared)](SinkRef sink) {
        sink.enqueue(value->clone());
        sink.enqueueFinish();
        sink.drain();
        return Cancellable();
    });
}

StreamCore StreamCore::failed(std::exception_ptr error) {
    return StreamCore([error](SinkRef sink) {
        sink.fail(error);
        return Cancellable();
    });
}

// Keeps no reference to the sink and sends it nothing, neither a value nor an ending.
StreamCore StreamCore::never() {
    return StreamCore([](SinkRef) { return Cancellable(); });
}

// ---- receiveOn ------------------------------------------------------------

namespace {

// Carries events from the producing thread to the context's thread. push() queues them and posts
// flush(), which runs in the context's event loop and empties the queue in order.
class ReceiveOnState final : public CancelTarget, public std::enable_shared_from_this<ReceiveOnState> {
public:
    ReceiveOnState(QObject *context, SinkRef down) : m_context(context), m_down(std::move(down)) {}

    void push(Event event) {
        // Posting happens under the lock so that once cancel() returns no
        // thread can still post to a context that may be about to go away.
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        // Queued before m_posted is checked, because a flush already on its way will pick the
        // event up. Three pushes before the event loop runs cost one posted call that delivers
        // three events.
        m_queue.push_back(std::move(event));
        if (m_posted)
            return;
        QObject *context = m_context.data();
        if (!context)
            return;
        m_posted = true;
        // A queued connection goes through the event loop even when push() runs on the context's
        // own thread. The weak pointer keeps a posted call from prolonging the subscription's
        // life.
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

    // Upstream and leftover events are moved into locals, so that cancelling the one and
    // destroying the other happen after the mutex is released. A second call returns early.
    void cancel() override {
        Cancellable upstream;
        std::deque<Event> dropped;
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
    // Takes one event per round and delivers it without the lock, so a handler may call cancel();
    // the next round then sees m_cancelled and stops.
    void flush() {
        for (;;) {
            std::optional<Event> event;
            {
                std::lock_guard lock(m_mutex);
                if (m_cancelled || m_queue.empty()) {
                    // Cleared under the same lock that found the queue empty. A push() therefore
                    // either lands before this check and is delivered by this loop, or comes after
                    // it and posts a new flush.
                    m_posted = false;
                    return;
                }
                event.emplace(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            switch (event->kind) {
            case Event::Value:
                m_down.send(std::move(event->value));
                break;
            case Event::Failure:
                m_down.fail(event->error);
                break;
            case Event::Finished:
                m_down.finish();
                break;
            }
        }
    }

    // Guards the queue, the upstream and both flags; m_down is used by flush() without it.
    std::mutex m_mutex;
    QPointer<QObject> m_context;
    SinkRef m_down;
    std::deque<Event> m_queue;
    Cancellable m_upstream;
    bool m_posted = false;
    bool m_cancelled = false;
};

} // namespace

StreamCore StreamCore::receiveOn(QObject *context) const {
    return StreamCore([up = *this, context = QPointer<QObject>(context)](SinkRef down) {
        auto state = std::make_shared<ReceiveOnState>(context.data(), down);
        // The handlers hold the state weakly because the state owns the upstream subscription;
        // strong references could form a cycle. The returned Cancellable keeps the state alive.
        std::weak_ptr<ReceiveOnState> weak = state;
        state->setUpstream(up.subscribe(ErasedHandlers{
            [weak](Box v) {
                if (auto self = weak.lock())
                    self->push(Event{Event::Value, std::move(v), nullptr});
            },
            [weak](std::exception_ptr e) {
                if (auto self = weak.lock())
                    self->push(Event{Event::Failure, Box(), std::move(e)});
            },
            [weak] {
                if (auto self = weak.lock())
                    self->push(Event{Event::Finished, Box(), nullptr});
            }}));
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(state)));
    });
}

// ---- switchToLatest -------------------------------------------------------

namespace {

// Events for the sink below are queued under m_mutex, which fixes their order against a switch or
// an ending, and drained after it is released, since handlers may call back into cancel().
class SwitchState final : public CancelTarget, public std::enable_shared_from_this<SwitchState> {
public:
    explicit SwitchState(SinkRef down) : m_down(std::move(down)) {}

    // The outer stream can end while it is still being subscribed, as failed() does; its
    // subscription then arrives after m_ended is set and is cancelled here.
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

    void onOuterValue(StreamCore inner) {
        Cancellable previous;
        quint64 generation = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            // Numbers the inner streams from 1. Once the second raises this to 2, late events
            // still carrying 1 fail the comparison and are dropped.
            generation = ++m_generation;
            previous = std::move(m_inner);
            // Set before subscribing, since an inner stream such as just() finishes inside
            // subscribe(). Setting it afterwards would undo onInnerFinished() and the result would
            // not finish.
            m_innerActive = true;
        }
        previous.cancel();
        std::weak_ptr<SwitchState> weak = this->weak_from_this();
        Cancellable subscription = inner.subscribe(ErasedHandlers{
            [weak, generation](Box v) {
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
            }});
        std::lock_guard lock(m_mutex);
        if (!m_ended && generation == m_generation)
            m_inner = std::move(subscription);
        // Otherwise a newer inner stream (or a cancel) came first: the
        // subscription is cancelled as it goes out of scope, after the lock.
    }

    // Without a generation the failure counts whichever inner stream is current.
    void onOuterFailure(std::exception_ptr error) { failWith(std::move(error), std::nullopt); }

    void onOuterFinished() {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_outerFinished = true;
            // While an inner stream runs, the finish is left to onInnerFinished(), which checks
            // m_outerFinished.
            if (m_innerActive)
                return;
            m_ended = true;
            m_down.enqueueFinish();
        }
        m_down.drain();
    }

    void cancel() override {
        // The locals outlive the lock scope, so both subscriptions are cancelled on return,
        // without the mutex held.
        Cancellable inner, outer;
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
            inner = std::move(m_inner);
            outer = std::move(m_outer);
        }
    }

private:
    void onInnerValue(quint64 generation, Box value) {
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
            // The outer stream may still bring another inner one, so the result stays open.
            if (!m_outerFinished)
                return;
            m_ended = true;
            m_down.enqueueFinish();
        }
        m_down.drain();
    }

    // A failure of a superseded inner stream is ignored like its values.
    void failWith(std::exception_ptr error, std::optional<quint64> generation) {
        // Destroyed on return, so both subscriptions are cancelled after drain() has run.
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
    SinkRef m_down;
    Cancellable m_outer;
    Cancellable m_inner;
    quint64 m_generation = 0;
    bool m_innerActive = false;
    bool m_outerFinished = false;
    bool m_ended = false;
};

} // namespace

StreamCore StreamCore::switchToLatest(StreamCore (*innerOf)(Box &)) const {
    return StreamCore([up = *this, innerOf](SinkRef down) {
        auto state = std::make_shared<SwitchState>(down);
        std::weak_ptr<SwitchState> weak = state;
        // The local `state` keeps the weak handlers working for values that arrive during this
        // subscribe() call.
        state->setOuter(up.subscribe(ErasedHandlers{
            [weak, innerOf](Box inner) {
                if (auto self = weak.lock())
                    self->onOuterValue(innerOf(inner));
            },
            [weak](std::exception_ptr e) {
                if (auto self = weak.lock())
                    self->onOuterFailure(std::move(e));
            },
            [weak] {
                if (auto self = weak.lock())
                    self->onOuterFinished();
            }}));
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(state)));
    });
}

} // namespace brelic::rx::detail
