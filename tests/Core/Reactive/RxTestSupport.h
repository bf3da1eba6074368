/*
 * Gives the stream tests their two ends: a source they can drive by hand and a recorder for what a
 * subscription delivers. Recorder subscribes and stores values and endings, while CountingSource
 * keeps one sink per live subscription and sends to all of them. Each guards its state with a
 * mutex, so producers may run on other threads than the test.
 */
#pragma once

#include "Core/Reactive/Reactive.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

namespace brelic::rx::test {

// Rethrowing is how the exception behind the pointer is reached. The pointer must not be null, and
// a type not derived from std::exception gives "?".
inline QString messageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

inline std::exception_ptr error(const char *what) { return std::make_exception_ptr(std::runtime_error(what)); }

// Records what one subscription receives. Thread-safe; stays in place (the
// handlers point at it).
template <typename T>
class Recorder {
public:
    Recorder() = default;
    explicit Recorder(const Stream<T> &stream) { subscribe(stream); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    void subscribe(const Stream<T> &stream) {
        subscription = stream.subscribe(
            [this](T v) {
                std::lock_guard lock(m_mutex);
                m_values.append(std::move(v));
            },
            [this](std::exception_ptr e) {
                std::lock_guard lock(m_mutex);
                ++m_failures;
                m_error = messageOf(e);
            },
            [this] {
                std::lock_guard lock(m_mutex);
                ++m_finishes;
            });
    }

    QList<T> values() const {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    int failures() const {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }
    int finishes() const {
        std::lock_guard lock(m_mutex);
        return m_finishes;
    }
    QString error() const {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    // Public so that a test can cancel midway and then check that nothing more is recorded.
    Cancellable subscription;

private:
    mutable std::mutex m_mutex;
    QList<T> m_values;
    int m_failures = 0;
    int m_finishes = 0;
    QString m_error;
};

// A source that counts its live subscriptions, standing in for anything that
// attaches a listener per subscriber.
template <typename T>
class CountingSource {
public:
    // The producer and its handle capture this, so the source has to stay in place and outlive its
    // subscriptions.
    Stream<T> stream() {
        return Stream<T>([this](Sink<T> sink) {
            int id;
            {
                std::lock_guard lock(m_mutex);
                id = ++m_nextId;
                m_sinks.emplace(id, sink);
                ++m_subscriptions;
            }
            // Cancelling is the one thing that removes a sink. Since finish and fail leave it in
            // the map, active() dropping to 0 after an ending shows that the subscription released
            // its upstream.
            return Cancellable([this, id] {
                std::lock_guard lock(m_mutex);
                m_sinks.erase(id);
            });
        });
    }

    void send(const T &v) {
        for (const auto &sink : sinks())
            sink.send(v);
    }
    void fail(const char *what) {
        for (const auto &sink : sinks())
            sink.fail(error(what));
    }
    void finish() {
        for (const auto &sink : sinks())
            sink.finish();
    }
    int active() const {
        std::lock_guard lock(m_mutex);
        return int(m_sinks.size());
    }
    int subscriptions() const {
        std::lock_guard lock(m_mutex);
        return m_subscriptions;
    }

private:
    // Returns a copy so that sinks are called without the lock. A handler may cancel its
    // subscription, which locks this same non-recursive mutex and would otherwise deadlock.
    QList<Sink<T>> sinks() const {
        std::lock_guard lock(m_mutex);
        QList<Sink<T>> out;
        for (const auto &[id, sink] : m_sinks)
            out.append(sink);
        return out;
    }

    mutable std::mutex m_mutex;
    std::map<int, Sink<T>> m_sinks;
    int m_nextId = 0;
    int m_subscriptions = 0;
};

} // namespace brelic::rx::test
