#pragma once

#include "Core/Reactive/Stream.h"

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
// states. build makes the output from the latest value of every input.
using CombineBuild = Box (*)(const std::vector<Box> &latest);
StreamCore combineLatestCore(std::vector<StreamCore> inputs, CombineBuild build);

template <typename... Ts, std::size_t... I>
Box buildTuple(const std::vector<Box> &latest, std::index_sequence<I...>) {
    return Box::make<std::tuple<Ts...>>(std::as_const(latest[I].as<Ts>())...);
}

template <typename... Ts>
Box buildTuple(const std::vector<Box> &latest) {
    return buildTuple<Ts...>(latest, std::index_sequence_for<Ts...>{});
}

template <typename T>
Box buildList(const std::vector<Box> &latest) {
    QList<T> out;
    out.reserve(qsizetype(latest.size()));
    for (const Box &slot : latest)
        out.append(std::as_const(slot.as<T>()));
    return Box::make<QList<T>>(std::move(out));
}

template <typename... Ts>
Stream<std::tuple<Ts...>> combineLatestTuple(const Stream<Ts> &...inputs) {
    return StreamAccess::wrap<std::tuple<Ts...>>(
        combineLatestCore(std::vector<StreamCore>{StreamAccess::core(inputs)...}, &buildTuple<Ts...>));
}

} // namespace detail

template <typename A, typename B>
Stream<std::tuple<A, B>> combineLatest(Stream<A> a, Stream<B> b) {
    return detail::combineLatestTuple(a, b);
}

template <typename A, typename B, typename C>
Stream<std::tuple<A, B, C>> combineLatest(Stream<A> a, Stream<B> b, Stream<C> c) {
    return detail::combineLatestTuple(a, b, c);
}

template <typename A, typename B, typename C, typename D>
Stream<std::tuple<A, B, C, D>> combineLatest(Stream<A> a, Stream<B> b, Stream<C> c, Stream<D> d) {
    return detail::combineLatestTuple(a, b, c, d);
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
    std::vector<detail::StreamCore> cores;
    cores.reserve(std::size_t(inputs.size()));
    for (const Stream<T> &input : inputs)
        cores.push_back(detail::StreamAccess::core(input));
    return detail::StreamAccess::wrap<QList<T>>(detail::combineLatestCore(std::move(cores), &detail::buildList<T>));
}

// combineLatest over a list: the same as combineLatestAll.
template <typename T>
Stream<QList<T>> combineLatest(QList<Stream<T>> inputs) {
    return combineLatestAll(std::move(inputs));
}

} // namespace brelic::rx
