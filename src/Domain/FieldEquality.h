#pragma once

#include "Core/Text.h"

#include <QHashFunctions>

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// Field-by-field equality and hashing for the value types: texts compare as
// canonically equivalent, everything else with its own ==.
namespace brelic::detail {

template <class T>
bool fieldEqual(const T &a, const T &b)
{
    if constexpr (requires { text::equal(a, b); })
        return text::equal(a, b);
    else
        return a == b;
}

template <class T>
size_t fieldHash(const T &v);

template <class T>
size_t fieldHash(const std::optional<T> &v)
{
    return v ? text::combine(fieldHash(*v), 1) : 0;
}

template <class T>
size_t fieldHash(const T &v)
{
    if constexpr (std::is_enum_v<T>)
        return qHash(static_cast<std::underlying_type_t<T>>(v));
    else if constexpr (requires { text::hash(v); })
        return text::hash(v);
    else
        return qHash(v);
}

template <class... A>
bool tupleEqual(const std::tuple<const A &...> &a, const std::tuple<const A &...> &b)
{
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return (fieldEqual(std::get<I>(a), std::get<I>(b)) && ...);
    }(std::index_sequence_for<A...>{});
}

template <class... A>
size_t tupleHash(const std::tuple<const A &...> &t, size_t seed)
{
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return text::hashCombine(seed, fieldHash(std::get<I>(t))...);
    }(std::index_sequence_for<A...>{});
}

} // namespace brelic::detail

// Inside a value type's body: == and qHash over the tuple its fields() returns.
// Hidden friends, found by argument lookup only, so that no qHash of ours at
// namespace scope hides Qt's overloads from the templates above.
#define BRELIC_VALUE_EQUALITY(Type)                                                               \
    friend bool operator==(const Type &a, const Type &b)                                          \
    {                                                                                             \
        return ::brelic::detail::tupleEqual(a.fields(), b.fields());                              \
    }                                                                                             \
    friend size_t qHash(const Type &v, size_t seed = 0)                                           \
    {                                                                                             \
        return ::brelic::detail::tupleHash(v.fields(), seed);                                     \
    }
