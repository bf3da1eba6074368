/*
 * Implements the shared core of the subjects, which fans values out to the attached sinks. Sending
 * and ending queue into the sinks under the mutex, then drain them from a local copy without it,
 * so handlers can re-enter. A subject ends once; later sends and endings are ignored, and attach()
 * replays the ending to newcomers.
 */
#include "Core/Reactive/Subjects.h"

namespace brelic::rx::detail {

std::shared_ptr<SubjectCore> SubjectCore::create(Box current) {
    return std::make_shared<SubjectCore>(std::move(current));
}

SubjectCore::SubjectCore(Box current) : m_current(std::move(current)) {}

SubjectCore::~SubjectCore() = default;

void SubjectCore::send(Box value) {
    std::vector<SinkRef> targets;
    {
        std::lock_guard lock(m_mutex);
        if (m_state != Open)
            return;
        targets.reserve(m_sinks.size());
        for (const auto &[id, sink] : m_sinks) {
            sink.enqueue(value.clone());
            targets.push_back(sink);
        }
        // An empty box marks a subject that keeps nothing, so it must stay empty.
        if (m_current)
            m_current = std::move(value);
    }
    for (const auto &sink : targets)
        sink.drain();
}

void SubjectCore::end(std::exception_ptr error) {
    std::map<quint64, SinkRef> sinks;
    {
        std::lock_guard lock(m_mutex);
        if (m_state != Open)
            return;
        m_state = error ? Failed : Finished;
        m_error = error;
        // Emptying the map drops the subject's hold on its sinks.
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

Box SubjectCore::current() const {
    std::lock_guard lock(m_mutex);
    return m_current.clone();
}

StreamCore SubjectCore::stream() {
    // Needs an owning shared_ptr, hence create(); the stream keeps the subject alive.
    return StreamCore([self = shared_from_this()](SinkRef sink) { return self->attach(sink); });
}

Cancellable SubjectCore::attach(SinkRef sink) {
    quint64 id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == Finished) {
            sink.enqueueFinish();
        } else if (m_state == Failed) {
            sink.enqueueFailure(m_error);
        } else {
            // Ids start at 1, leaving 0 for an ended subject with nothing to detach.
            id = ++m_nextId;
            m_sinks.emplace(id, sink);
            // Queued under the lock that registers the sink, so no concurrent send() slips in
            // between.
            if (m_current)
                sink.enqueue(m_current.clone());
        }
    }
    sink.drain();
    if (id == 0)
        return Cancellable();
    return Cancellable([weak = weak_from_this(), id] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_mutex);
            self->m_sinks.erase(id);
        }
    });
}

std::exception_ptr failureOrDefault(std::exception_ptr error) {
    // A null error would make end() record a finish.
    return error ? std::move(error) : std::make_exception_ptr(std::runtime_error("failed"));
}

} // namespace brelic::rx::detail
