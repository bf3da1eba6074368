#pragma once

#include "Core/AppError.h"
#include "Core/Reactive/Stream.h"
#include "Core/Reactive/Subjects.h"
#include "Core/Result.h"

#include <QString>

#include <optional>

namespace brelic::ui {

// The busy flag and the last error a screen's commands share. Both are
// streams, so the screen's state combines them with what it observes.
class CommandStatus {
public:
    rx::Stream<bool> busy() const { return m_busy.stream(); }
    rx::Stream<std::optional<AppError>> error() const { return m_error.stream(); }
    bool isBusy() const { return m_busy.value(); }

    void setBusy(bool busy) { m_busy.send(busy); }
    // A command starts: busy, and the last error no longer shown.
    void begin()
    {
        m_busy.send(true);
        m_error.send(std::nullopt);
    }
    void fail(AppError error) { m_error.send(std::move(error)); }
    void clearError() { m_error.send(std::nullopt); }
    // Keeps the outcome's error, if it failed.
    template <typename T>
    void record(const Result<T> &outcome)
    {
        if (!outcome)
            fail(outcome.error());
    }

    // The error's own sentence, else `fallback`; "" without an error.
    static QString text(const std::optional<AppError> &error, const QString &fallback);

private:
    rx::CurrentValueSubject<bool> m_busy{false};
    rx::CurrentValueSubject<std::optional<AppError>> m_error{std::nullopt};
};

} // namespace brelic::ui
