/*
 * Turns pushed values into streams that many subscribers share, unlike a plain Stream, whose
 * producer runs afresh per subscription. Both subject classes are thin owners of one shared core,
 * which holds a map of sinks, an optional current value and a state that leaves Open only once.
 * Subscribing to stream() registers a sink in that map; send() and end() enqueue into the
 * registered sinks under the core's mutex, then drain them without it. Whether the optional was
 * filled at construction decides if new subscribers get a value first.
 */
#pragma once

#include "Platform/Reactive/Stream.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace brelic::rx {

namespace detail {

// Values are queued to every subscriber under the subject's lock and handed
// over after it is released: concurrent send() calls reach all subscribers
// in one order, and a subscriber may send, subscribe or cancel from its handler.
template <typename T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    explicit SubjectCore(std::optional<T> current) : m_current(std::move(current)) {}

    void send(T value) {
        std::vector<Sink<T>> targets;
        {
            std::lock_guard lock(m_mutex);
            if (m_state != Open)
                return;
            targets.reserve(m_sinks.size());
            for (const auto &[id, sink] : m_sinks) {
                sink.enqueue(value);
                targets.push_back(sink);
            }
            // An empty optional stays empty, so a core built without a value never starts to store
            // one. The move comes after the loop because each sink needed its own copy.
            if (m_current)
                m_current = std::move(value);
        }
        for (const auto &sink : targets)
            sink.drain();
    }

    // A null error means a normal finish. Emptying the map makes a later unsubscribe find nothing
    // to erase; m_current is kept, so current() still returns the last value.
    void end(std::exception_ptr error) {
        std::map<quint64, Sink<T>> sinks;
        {
            std::lock_guard lock(m_mutex);
            if (m_state != Open)
                return;
            m_state = error ? Failed : Finished;
            m_error = error;
            sinks.swap(m_sinks);
            for (const auto &[id, sink] : sinks) {
                if (error)
                    sink.enqueueFailure(error);
                else
                    sink.enqueueFinish();
            }
        }
        for (const auto &[id, sink] : sinks)
            sink.drain();
    }

    // Requires a core built with a value, as the optional is dereferenced unchecked.
    T current() const {
        std::lock_guard lock(m_mutex);
        return *m_current;
    }

    Stream<T> stream() {
        // The stream owns the core, so it can still be subscribed to after the subject object is
        // gone.
        return Stream<T>([self = this->shared_from_this()](Sink<T> sink) { return self->attach(sink); });
    }

private:
    Cancellable attach(Sink<T> sink) {
        quint64 id = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_state == Finished) {
                sink.enqueueFinish();
            } else if (m_state == Failed) {
                sink.enqueueFailure(m_error);
            } else {
                id = ++m_nextId;
                // Registering and queuing the current value under one lock leaves no gap for
                // send(). With 1 current and a concurrent send(2), the subscriber gets either 1
                // then 2, or just 2.
                m_sinks.emplace(id, sink);
                if (m_current)
                    sink.enqueue(*m_current);
            }
        }
        sink.drain();
        // Ids start at 1, so 0 means the subject had already ended and nothing was registered.
        if (id == 0)
            return Cancellable();
        return Cancellable([weak = this->weak_from_this(), id] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->m_sinks.erase(id);
            }
        });
    }

    enum State { Open, Finished, Failed };

    mutable std::mutex m_mutex;
    std::optional<T> m_current;
    std::map<quint64, Sink<T>> m_sinks;
    quint64 m_nextId = 0;
    State m_state = Open;
    std::exception_ptr m_error;
};

} // namespace detail

// Holds a current value; every new subscriber gets it first, then every
// later send(). After finish() or fail() new subscribers get only that ending.
template <typename T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T initial) : m_core(std::make_shared<detail::SubjectCore<T>>(std::move(initial))) {}
    CurrentValueSubject(const CurrentValueSubject &) = delete;
    CurrentValueSubject &operator=(const CurrentValueSubject &) = delete;

    T value() const { return m_core->current(); }
    void send(T value) { m_core->send(std::move(value)); }
    void finish() { m_core->end(nullptr); }
    // Null is replaced because end() would take it for a finish.
    void fail(std::exception_ptr error) { m_core->end(error ? std::move(error) : std::make_exception_ptr(std::runtime_error("failed"))); }
    Stream<T> stream() const { return m_core->stream(); }

private:
    std::shared_ptr<detail::SubjectCore<T>> m_core;
};

// Passes each send() to the subscribers present at that moment; keeps nothing.
template <typename T>
class PassthroughSubject {
public:
    PassthroughSubject() : m_core(std::make_shared<detail::SubjectCore<T>>(std::nullopt)) {}
    PassthroughSubject(const PassthroughSubject &) = delete;
    PassthroughSubject &operator=(const PassthroughSubject &) = delete;

    void send(T value) { m_core->send(std::move(value)); }
    void finish() { m_core->end(nullptr); }
    void fail(std::exception_ptr error) { m_core->end(error ? std::move(error) : std::make_exception_ptr(std::runtime_error("failed"))); }
    Stream<T> stream() const { return m_core->stream(); }

private:
    std::shared_ptr<detail::SubjectCore<T>> m_core;
};

} // namespace brelic::rx
