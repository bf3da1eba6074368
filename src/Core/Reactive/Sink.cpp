/*
 * Queues the events of one subscription and delivers them to its handlers one at a time. A SinkRef
 * call locks its weak pointer, pushes an event into SinkState and drains, or does only one of the
 * two. Three flags under one mutex steer this: closed stops intake, ended stops delivery, and
 * draining marks the one thread at work. Handlers, upstream and dropped events are moved out under
 * the lock and released after it.
 */
#include "Core/Reactive/Sink.h"

#include <cassert>

namespace brelic::rx::detail {

Box Box::clone() const {
    if (!m_ptr)
        return Box();
    // The operation is null for types that cannot be copied.
    assert(m_ops->clone);
    return Box(m_ops->clone(m_ptr), m_ops);
}

SinkState::SinkState(ErasedHandlers handlers)
    : m_handlers(std::make_shared<const ErasedHandlers>(std::move(handlers))) {}

SinkState::~SinkState() = default;

void SinkState::push(Event event) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    // The first failure or finish closes the intake, so nothing can be queued behind it.
    if (event.kind != Event::Value)
        m_closed = true;
    m_queue.push_back(std::move(event));
}

// Resets the draining mark if a handler throws, so the sink is not wedged.
struct SinkState::DrainGuard {
    SinkState *self;
    bool armed;
    ~DrainGuard() {
        if (armed) {
            std::lock_guard lock(self->m_mutex);
            self->m_draining = false;
        }
    }
};

void SinkState::drain() {
    {
        std::lock_guard lock(m_mutex);
        // A handler that sends an event re-enters here, finds draining set and returns; the outer
        // loop delivers that event next.
        if (m_draining || m_ended || m_queue.empty())
            return;
        m_draining = true;
    }
    for (;;) {
        std::optional<Event> event;
        std::shared_ptr<const ErasedHandlers> handlers;
        Cancellable upstream;
        {
            std::lock_guard lock(m_mutex);
            // Checked again each round, since a handler or another thread may have cancelled. The
            // mark is cleared under the same lock that saw the queue empty, so a later push finds
            // it clear and its own drain delivers the event.
            if (m_ended || m_queue.empty()) {
                m_draining = false;
                return;
            }
            event.emplace(std::move(m_queue.front()));
            m_queue.pop_front();
            if (event->kind == Event::Value) {
                // A shared copy keeps the handlers alive while one runs, even if cancel() drops
                // the member meanwhile.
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
        const bool terminal = event->kind != Event::Value;
        // Armed only for values, as a terminal event has already cleared the mark.
        DrainGuard guard{this, !terminal};
        deliver(*handlers, std::move(*event));
        guard.armed = false;
        if (terminal)
            return; // the upstream is cancelled as it goes out of scope
    }
}

void SinkState::cancel() {
    std::shared_ptr<const ErasedHandlers> handlers;
    Cancellable upstream;
    std::deque<Event> dropped;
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
    // Called without the lock, since the upstream's cancel may come back into this sink.
    upstream.cancel();
    // handlers and queued values are destroyed here, outside the lock.
}

void SinkState::setUpstream(Cancellable upstream) {
    {
        std::lock_guard lock(m_mutex);
        // A producer can finish, or the subscriber cancel, before the upstream handle arrives; it
        // is then cancelled at once instead of stored.
        if (!m_ended) {
            m_upstream = std::move(upstream);
            return;
        }
    }
    upstream.cancel();
}

bool SinkState::isActive() const {
    std::lock_guard lock(m_mutex);
    // Turns false as soon as a terminal event is queued, even before it is delivered.
    return !m_closed;
}

void SinkState::deliver(const ErasedHandlers &h, Event event) {
    switch (event.kind) {
    case Event::Value:
        if (h.onValue)
            h.onValue(std::move(event.value));
        break;
    case Event::Failure:
        if (h.onFailure)
            h.onFailure(event.error);
        break;
    case Event::Finished:
        if (h.onFinished)
            h.onFinished();
        break;
    }
}

namespace {

Event valueEvent(Box value) {
    return Event{Event::Value, std::move(value), nullptr};
}
Event failureEvent(std::exception_ptr error) {
    return Event{Event::Failure, Box(), std::move(error)};
}
Event finishEvent() {
    return Event{Event::Finished, Box(), nullptr};
}

} // namespace

void SinkRef::send(Box value) const {
    // The locked pointer keeps the state alive through the whole delivery, even if a handler drops
    // the subscription.
    if (auto s = m_state.lock()) {
        s->push(valueEvent(std::move(value)));
        s->drain();
    }
}

void SinkRef::fail(std::exception_ptr error) const {
    if (auto s = m_state.lock()) {
        s->push(failureEvent(std::move(error)));
        s->drain();
    }
}

void SinkRef::finish() const {
    if (auto s = m_state.lock()) {
        s->push(finishEvent());
        s->drain();
    }
}

void SinkRef::enqueue(Box value) const {
    if (auto s = m_state.lock())
        s->push(valueEvent(std::move(value)));
}

void SinkRef::enqueueFailure(std::exception_ptr error) const {
    if (auto s = m_state.lock())
        s->push(failureEvent(std::move(error)));
}

void SinkRef::enqueueFinish() const {
    if (auto s = m_state.lock())
        s->push(finishEvent());
}

void SinkRef::drain() const {
    if (auto s = m_state.lock())
        s->drain();
}

bool SinkRef::isActive() const {
    auto s = m_state.lock();
    return s && s->isActive();
}

} // namespace brelic::rx::detail
