#pragma once

#include "Platform/Reactive/Stream.h"

#include <QList>

#include <concepts>
#include <cstddef>
#include <tuple>
#include <vector>

namespace brelic::rx {

namespace detail {

// Shared rules of combineLatest and combineLatestAll: nothing until every
// input has a value; then every input value emits the full set of latest
// values; an input that finished keeps its last value; the result finishes
// when all inputs finished and fails as soon as any input fails. The result
// is built and queued under one lock, so values arriving on several threads
// come out in the order they were combined and never mix older and newer
// states.
template <typename Latest, typename Output>
class CombineCore final : public CancelTarget {
public:
    CombineCore(std::size_t count, Sink<Output> down) : m_count(count), m_down(std::move(down)) {}

    template <typename Store, typename Build>
    void onValue(Store store, Build build) {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            if (store(m_latest))
                ++m_have;
            if (m_have < m_count)
                return;
            // Queued under the lock so that combinations leave in the order
            // they were built; delivered after it is released.
            m_down.enqueue(build(m_latest));
        }
        m_down.drain();
    }

    void onFailure(std::exception_ptr error) {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_ended = true;
            m_down.enqueueFailure(std::move(error));
        }
        m_down.drain();
        upstreams.cancel();
    }

    // A sink delivers at most one finish per input, so counting is enough.
    void onFinished() {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended || ++m_finished < m_count)
                return;
            m_ended = true;
            m_down.enqueueFinish();
        }
        m_down.drain();
    }

    void cancel() override {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        upstreams.cancel();
    }

    Latest &latestForInit() { return m_latest; }

    CancellableBag upstreams;

private:
    std::mutex m_mutex;
    const std::size_t m_count;
    Sink<Output> m_down;
    Latest m_latest{};
    std::size_t m_have = 0;
    std::size_t m_finished = 0;
    bool m_ended = false;
};

template <typename... Ts, std::size_t... I>
Stream<std::tuple<Ts...>> combineLatestTuple(std::tuple<Stream<Ts>...> inputs, std::index_sequence<I...>) {
    using Output = std::tuple<Ts...>;
    using Latest = std::tuple<std::optional<Ts>...>;
    using Core = CombineCore<Latest, Output>;
    return Stream<Output>([inputs](Sink<Output> down) {
        auto core = std::make_shared<Core>(sizeof...(Ts), down);
        std::weak_ptr<Core> weak = core;
        auto build = [](const Latest &latest) {
            return std::apply([](const auto &...slot) { return Output(*slot...); }, latest);
        };
        (core->upstreams.add(std::get<I>(inputs).subscribe(
             [weak, build](std::tuple_element_t<I, Output> v) {
                 if (auto self = weak.lock())
                     self->onValue(
                         [&v](Latest &latest) {
                             auto &slot = std::get<I>(latest);
                             const bool first = !slot.has_value();
                             slot = std::move(v);
                             return first;
                         },
                         build);
             },
             [weak](std::exception_ptr e) {
                 if (auto self = weak.lock())
                     self->onFailure(std::move(e));
             },
             [weak] {
                 if (auto self = weak.lock())
                     self->onFinished();
             })),
         ...);
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(core)));
    });
}

} // namespace detail

template <typename A, typename B>
Stream<std::tuple<A, B>> combineLatest(Stream<A> a, Stream<B> b) {
    return detail::combineLatestTuple(std::tuple{std::move(a), std::move(b)}, std::index_sequence_for<A, B>{});
}

template <typename A, typename B, typename C>
Stream<std::tuple<A, B, C>> combineLatest(Stream<A> a, Stream<B> b, Stream<C> c) {
    return detail::combineLatestTuple(std::tuple{std::move(a), std::move(b), std::move(c)},
                                      std::index_sequence_for<A, B, C>{});
}

template <typename A, typename B, typename C, typename D>
Stream<std::tuple<A, B, C, D>> combineLatest(Stream<A> a, Stream<B> b, Stream<C> c, Stream<D> d) {
    return detail::combineLatestTuple(std::tuple{std::move(a), std::move(b), std::move(c), std::move(d)},
                                      std::index_sequence_for<A, B, C, D>{});
}

template <typename A, typename B, typename F>
    requires std::invocable<F &, A, B>
auto combineLatest(Stream<A> a, Stream<B> b, F combine) {
    return combineLatest(std::move(a), std::move(b)).map([combine](std::tuple<A, B> t) mutable {
        return std::apply(combine, std::move(t));
    });
}

template <typename A, typename B, typename C, typename F>
    requires std::invocable<F &, A, B, C>
auto combineLatest(Stream<A> a, Stream<B> b, Stream<C> c, F combine) {
    return combineLatest(std::move(a), std::move(b), std::move(c)).map([combine](std::tuple<A, B, C> t) mutable {
        return std::apply(combine, std::move(t));
    });
}

template <typename A, typename B, typename C, typename D, typename F>
    requires std::invocable<F &, A, B, C, D>
auto combineLatest(Stream<A> a, Stream<B> b, Stream<C> c, Stream<D> d, F combine) {
    return combineLatest(std::move(a), std::move(b), std::move(c), std::move(d))
        .map([combine](std::tuple<A, B, C, D> t) mutable { return std::apply(combine, std::move(t)); });
}

// Joins a list of streams into one stream of lists (latest values, in input
// order). An empty list gives one empty list and finishes.
template <typename T>
Stream<QList<T>> combineLatestAll(QList<Stream<T>> inputs) {
    if (inputs.isEmpty())
        return just(QList<T>());
    using Latest = std::vector<std::optional<T>>;
    using Core = detail::CombineCore<Latest, QList<T>>;
    return Stream<QList<T>>([inputs](Sink<QList<T>> down) {
        const std::size_t count = std::size_t(inputs.size());
        auto core = std::make_shared<Core>(count, down);
        core->latestForInit().resize(count);
        std::weak_ptr<Core> weak = core;
        auto build = [](const Latest &latest) {
            QList<T> out;
            out.reserve(qsizetype(latest.size()));
            for (const auto &slot : latest)
                out.append(*slot);
            return out;
        };
        for (std::size_t i = 0; i < count; ++i) {
            core->upstreams.add(inputs.at(qsizetype(i)).subscribe(
                [weak, build, i](T v) {
                    if (auto self = weak.lock())
                        self->onValue(
                            [&v, i](Latest &latest) {
                                const bool first = !latest[i].has_value();
                                latest[i] = std::move(v);
                                return first;
                            },
                            build);
                },
                [weak](std::exception_ptr e) {
                    if (auto self = weak.lock())
                        self->onFailure(std::move(e));
                },
                [weak] {
                    if (auto self = weak.lock())
                        self->onFinished();
                }));
        }
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(core)));
    });
}

// combineLatest over a list: the same as combineLatestAll.
template <typename T>
Stream<QList<T>> combineLatest(QList<Stream<T>> inputs) {
    return combineLatestAll(std::move(inputs));
}

} // namespace brelic::rx
