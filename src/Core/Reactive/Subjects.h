#pragma once

#include "Core/Reactive/Stream.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace brelic::rx {

namespace detail {

// Values are queued to every subscriber under the subject's lock and handed
// over after it is released: concurrent send() calls reach all subscribers
// in one order, and a subscriber may send, subscribe or cancel from its handler.
// An empty current box makes a subject that keeps nothing.
class SubjectCore : public std::enable_shared_from_this<SubjectCore> {
public:
    static std::shared_ptr<SubjectCore> create(Box current);
    explicit SubjectCore(Box current);
    ~SubjectCore();

    void send(Box value);
    void end(std::exception_ptr error);
    // A copy of the current value.
    Box current() const;
    StreamCore stream();

private:
    Cancellable attach(SinkRef sink);

    enum State { Open, Finished, Failed };

    mutable std::mutex m_mutex;
    Box m_current;
    std::map<quint64, SinkRef> m_sinks;
    quint64 m_nextId = 0;
    State m_state = Open;
    std::exception_ptr m_error;
};

std::exception_ptr failureOrDefault(std::exception_ptr error);

} // namespace detail

// Holds a current value; every new subscriber gets it first, then every
// later send(). After finish() or fail() new subscribers get only that ending.
template <typename T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T initial) : m_core(detail::SubjectCore::create(detail::Box::make<T>(std::move(initial)))) {}
    CurrentValueSubject(const CurrentValueSubject &) = delete;
    CurrentValueSubject &operator=(const CurrentValueSubject &) = delete;

    T value() const {
        const detail::Box current = m_core->current();
        return std::move(current.as<T>());
    }
    void send(T value) { m_core->send(detail::Box::make<T>(std::move(value))); }
    void finish() { m_core->end(nullptr); }
    void fail(std::exception_ptr error) { m_core->end(detail::failureOrDefault(std::move(error))); }
    Stream<T> stream() const { return detail::StreamAccess::wrap<T>(m_core->stream()); }

private:
    std::shared_ptr<detail::SubjectCore> m_core;
};

// Passes each send() to the subscribers present at that moment; keeps nothing.
template <typename T>
class PassthroughSubject {
public:
    PassthroughSubject() : m_core(detail::SubjectCore::create(detail::Box())) {}
    PassthroughSubject(const PassthroughSubject &) = delete;
    PassthroughSubject &operator=(const PassthroughSubject &) = delete;

    void send(T value) { m_core->send(detail::Box::make<T>(std::move(value))); }
    void finish() { m_core->end(nullptr); }
    void fail(std::exception_ptr error) { m_core->end(detail::failureOrDefault(std::move(error))); }
    Stream<T> stream() const { return detail::StreamAccess::wrap<T>(m_core->stream()); }

private:
    std::shared_ptr<detail::SubjectCore> m_core;
};

} // namespace brelic::rx
