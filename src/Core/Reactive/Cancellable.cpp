#include "Core/Reactive/Cancellable.h"

namespace brelic::rx {

namespace {

class OnceTarget final : public CancelTarget {
public:
    explicit OnceTarget(std::function<void()> fn) : m_fn(std::move(fn)) {}

    void cancel() override {
        std::function<void()> fn;
        {
            std::lock_guard lock(m_mutex);
            fn.swap(m_fn);
        }
        if (fn)
            fn();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_fn;
};

} // namespace

Cancellable::Cancellable(std::function<void()> onCancel)
    : m_target(onCancel ? std::make_shared<OnceTarget>(std::move(onCancel)) : nullptr) {}

Cancellable &Cancellable::operator=(Cancellable &&other) noexcept {
    if (this != &other) {
        // Release the old one only after taking the new one, so a cancel that
        // re-enters this handle sees a consistent state.
        std::shared_ptr<CancelTarget> old = std::exchange(m_target, std::move(other.m_target));
        if (old)
            old->cancel();
    }
    return *this;
}

void Cancellable::cancel() const noexcept {
    if (m_target)
        m_target->cancel();
}

void CancellableBag::add(Cancellable c) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_cancelled) {
            m_items.push_back(std::move(c));
            return;
        }
    }
    c.cancel();
}

void CancellableBag::cancel() {
    std::vector<Cancellable> items;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        items.swap(m_items);
    }
    // items cancel as they go out of scope, outside the lock.
}

void CancellableBag::clear() {
    std::vector<Cancellable> items;
    {
        std::lock_guard lock(m_mutex);
        items.swap(m_items);
    }
}

int CancellableBag::size() const {
    std::lock_guard lock(m_mutex);
    return int(m_items.size());
}

bool CancellableBag::isCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace brelic::rx
