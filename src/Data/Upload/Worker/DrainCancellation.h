#pragma once

#include <functional>
#include <memory>

namespace brelic {

// Cancellation of one drain, shared by its copies and safe from any thread.
//
// cancel() is cooperative: the drain stops before its next row and an
// attempt in progress runs to its end. interrupt() also makes the attempt
// give up the object-store step it is waiting for, so that shutting down
// never waits for a network time-out.
class DrainCancellation {
public:
    // Keeps a wake-up registered; dropping it unregisters, after which the
    // wake-up is never called again.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration &&) noexcept = default;
        Registration &operator=(Registration &&) noexcept = default;
        ~Registration();

    private:
        friend class DrainCancellation;
        struct Entry;
        std::shared_ptr<Entry> m_entry;
    };

    DrainCancellation();

    void cancel() const;
    void interrupt() const;
    bool isCancelled() const;
    bool isInterrupted() const;

    // wake is called once, on the cancelling thread, at the first cancel()
    // or interrupt() (at once when that has already happened).
    [[nodiscard]] Registration onCancel(std::function<void()> wake) const;
    // The same for interrupt() only.
    [[nodiscard]] Registration onInterrupt(std::function<void()> wake) const;

    struct State;

private:
    Registration add(std::function<void()> wake, bool interruptOnly) const;

    std::shared_ptr<State> m_state;
};

} // namespace brelic
