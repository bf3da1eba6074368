/*
 * Holds two one-way flags and a set of wake-ups shared by the copies of a cancellation. Cancelling
 * sets the flags first and then runs the matching hooks under the lock; registering checks the
 * flag under the same lock. A wake-up is therefore either found by fire() or called at once by
 * add(), and is not lost between the two.
 */
#include "Data/Upload/Worker/DrainCancellation.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace brelic {

struct DrainCancellation::State {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> interrupted{false};
    // Wake-ups run under this lock, so an unregistered one never runs late.
    std::mutex mutex;
    struct Hook {
        std::function<void()> wake;
        bool interruptOnly = false;
    };
    std::map<unsigned long long, Hook> hooks;
    unsigned long long nextId = 0;

    // Each hook is erased before it is called, so a second cancel finds nothing to repeat. After
    // cancel() the interrupt-only hooks remain, and a later interrupt() still runs them. A wake-up
    // must not register or drop a hook on this same state, because the lock is held.
    void fire(bool interrupting)
    {
        std::lock_guard lock(mutex);
        for (auto it = hooks.begin(); it != hooks.end();) {
            if (it->second.interruptOnly && !interrupting) {
                ++it;
                continue;
            }
            const auto wake = std::move(it->second.wake);
            it = hooks.erase(it);
            wake();
        }
    }
};

// Weak, so a registration that is kept around does not keep the state alive.
struct DrainCancellation::Registration::Entry {
    std::weak_ptr<State> state;
    unsigned long long id = 0;
};

DrainCancellation::Registration::~Registration()
{
    if (!m_entry)
        return;
    if (auto state = m_entry->state.lock()) {
        // Waits for a wake-up running on another thread. If the hook has already fired, its id is
        // gone and erase() does nothing.
        std::lock_guard lock(state->mutex);
        state->hooks.erase(m_entry->id);
    }
}

DrainCancellation::DrainCancellation() : m_state(std::make_shared<State>()) {}

void DrainCancellation::cancel() const
{
    m_state->cancelled.store(true);
    m_state->fire(false);
}

void DrainCancellation::interrupt() const
{
    m_state->interrupted.store(true);
    m_state->cancelled.store(true);
    m_state->fire(true);
}

bool DrainCancellation::isCancelled() const { return m_state->cancelled.load(); }

bool DrainCancellation::isInterrupted() const { return m_state->interrupted.load(); }

DrainCancellation::Registration DrainCancellation::onCancel(std::function<void()> wake) const
{
    return add(std::move(wake), false);
}

DrainCancellation::Registration DrainCancellation::onInterrupt(std::function<void()> wake) const
{
    return add(std::move(wake), true);
}

DrainCancellation::Registration DrainCancellation::add(std::function<void()> wake, bool interruptOnly) const
{
    Registration registration;
    {
        std::lock_guard lock(m_state->mutex);
        const bool due = interruptOnly ? m_state->interrupted.load() : m_state->cancelled.load();
        if (!due) {
            const auto id = ++m_state->nextId;
            m_state->hooks.emplace(id, State::Hook{std::move(wake), interruptOnly});
            registration.m_entry = std::make_shared<Registration::Entry>(Registration::Entry{m_state, id});
            return registration;
        }
    }
    // Called after the lock is released, on the registering thread. The returned registration is
    // empty, so its destructor does nothing.
    wake();
    return registration;
}

} // namespace brelic
