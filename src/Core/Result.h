#pragma once

#include "Core/AppError.h"

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace brelic {

// The outcome of a command: its value or an AppError. Built implicitly from
// either, so a coroutine can `co_return value;` or `co_return error;`.
template <class T>
class Result {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, AppError>, "Result<AppError> is ambiguous");

public:
    Result(const T &value) : m_state(std::in_place_index<0>, value) {}
    Result(T &&value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(const AppError &error) : m_state(std::in_place_index<1>, error) {}
    Result(AppError &&error) : m_state(std::in_place_index<1>, std::move(error)) {}

    // Anything T can be built from ("text" for a Result<QString>).
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Result> && !std::is_same_v<std::remove_cvref_t<U>, T>
                 && !std::is_same_v<std::remove_cvref_t<U>, AppError> && std::is_constructible_v<T, U &&>)
    Result(U &&value) : m_state(std::in_place_index<0>, T(std::forward<U>(value)))
    {
    }

    bool isOk() const { return m_state.index() == 0; }
    explicit operator bool() const { return isOk(); }

    // Calling value() on an error (or error() on a value) is a programming fault.
    const T &value() const & { Q_ASSERT(isOk()); return std::get<0>(m_state); }
    T &value() & { Q_ASSERT(isOk()); return std::get<0>(m_state); }
    T &&value() && { Q_ASSERT(isOk()); return std::get<0>(std::move(m_state)); }
    const AppError &error() const { Q_ASSERT(!isOk()); return std::get<1>(m_state); }

    T valueOr(T fallback) const { return isOk() ? std::get<0>(m_state) : std::move(fallback); }

    bool operator==(const Result &other) const
        requires std::equality_comparable<T>
    {
        return m_state == other.m_state;
    }

private:
    std::variant<T, AppError> m_state;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(const AppError &error) : m_error(error) {}
    Result(AppError &&error) : m_error(std::move(error)) {}

    static Result ok() { return Result(); }

    bool isOk() const { return !m_error.has_value(); }
    explicit operator bool() const { return isOk(); }
    const AppError &error() const { Q_ASSERT(m_error); return *m_error; }

    bool operator==(const Result &other) const = default;

private:
    std::optional<AppError> m_error;
};

} // namespace brelic
