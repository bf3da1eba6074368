#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brelic::rx {

// Something that can be cancelled. cancel() must be idempotent and safe to
// call from any thread, also from inside one of the subscription's own handlers.
class CancelTarget {
public:
    virtual ~CancelTarget() = default;
    virtual void cancel() = 0;
};

// Owning handle of one subscription: cancels it when destroyed, when
// cancel() is called, or when another subscription is moved into it.
// cancel() may be called from any thread and any number of times; it never
// changes the handle itself, so two threads may call it at once.
class Cancellable {
public:
    Cancellable() noexcept = default;
    explicit Cancellable(std::shared_ptr<CancelTarget> target) noexcept : m_target(std::move(target)) {}
    // Runs onCancel exactly once, on the first cancel().
    explicit Cancellable(std::function<void()> onCancel);

    Cancellable(const Cancellable &) = delete;
    Cancellable &operator=(const Cancellable &) = delete;
    Cancellable(Cancellable &&other) noexcept : m_target(std::move(other.m_target)) {}
    Cancellable &operator=(Cancellable &&other) noexcept;
    ~Cancellable() { cancel(); }

    void cancel() const noexcept;
    // True when the handle holds no subscription (default-constructed or moved from).
    bool isEmpty() const noexcept { return !m_target; }

private:
    std::shared_ptr<CancelTarget> m_target;
};

// Holds any number of subscriptions and cancels them together. Thread-safe.
// After cancel() the bag stays closed: whatever is added later is cancelled at once.
class CancellableBag : public CancelTarget {
public:
    CancellableBag() = default;
    CancellableBag(const CancellableBag &) = delete;
    CancellableBag &operator=(const CancellableBag &) = delete;
    ~CancellableBag() override { cancel(); }

    void add(Cancellable c);
    CancellableBag &operator<<(Cancellable c) { add(std::move(c)); return *this; }

    // Cancels everything held and every later addition.
    void cancel() override;
    // Cancels everything held but keeps accepting new subscriptions.
    void clear();
    int size() const;
    bool isCancelled() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Cancellable> m_items;
    bool m_cancelled = false;
};

} // namespace brelic::rx
