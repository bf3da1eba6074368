#pragma once

#include "Core/Reactive/Stream.h"

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace brelic {

// A stream over a service listener: each subscription attaches its own
// listener when it first asks for values and detaches it when cancelled.
// The listener reports results (a value or an error); an error fails the
// subscriber once and detaches the listener. Values arrive on whatever thread
// the service calls its listener on.
//
//   ListenerPublisher<QuerySnapshot>([query](auto callback) {
//       auto registration = query.addSnapshotListener(...callback...);
//       return [registration] { registration.remove(); };
//   });
template <typename Output>
class ListenerPublisher {
public:
    using Result = std::variant<Output, std::exception_ptr>;
    using Callback = std::function<void(Result)>;
    using Detach = std::function<void()>;
    using Attach = std::function<Detach(Callback)>;

    // One per subscriber, shared between the subscriber and the listener's
    // callback (which holds it weakly: once nobody else holds it, a late
    // callback does nothing).
    class ListenerSubscription final : public rx::CancelTarget,
                                       public std::enable_shared_from_this<ListenerSubscription> {
    public:
        enum class State { Created, Attaching, Attached, Finished };

        ListenerSubscription(rx::Sink<Output> subscriber, Attach attach)
            : m_subscriber(std::move(subscriber)), m_attach(std::move(attach)) {}

        // Attaches the listener on the first call of a live subscription;
        // later calls, and calls after cancel(), do nothing.
        void request() {
            {
                std::lock_guard lock(m_lock);
                if (m_attaching || !m_subscriber)
                    return;
                m_attaching = true;
            }
            // Outside the lock: the service may call back before attach returns.
            std::weak_ptr<ListenerSubscription> weak = this->weak_from_this();
            Detach detach = m_attach([weak](Result result) {
                if (auto self = weak.lock())
                    self->receive(std::move(result));
            });
            {
                std::lock_guard lock(m_lock);
                if (m_subscriber) {
                    m_detach = std::move(detach);
                    return;
                }
            }
            // Cancelled while attaching: no listener may outlive its subscription.
            if (detach)
                detach();
        }

        // Detaches the listener and forgets the subscriber; idempotent.
        void cancel() override {
            std::optional<Detach> detach;
            {
                std::lock_guard lock(m_lock);
                detach.swap(m_detach);
                m_subscriber.reset();
            }
            if (detach && *detach)
                (*detach)();
        }

        State state() const {
            std::lock_guard lock(m_lock);
            if (!m_subscriber)
                return State::Finished;
            if (m_detach)
                return State::Attached;
            return m_attaching ? State::Attaching : State::Created;
        }

    private:
        void receive(Result result) {
            std::optional<rx::Sink<Output>> subscriber;
            {
                std::lock_guard lock(m_lock);
                subscriber = m_subscriber;
            }
            if (!subscriber)
                return;
            if (result.index() == 0) {
                subscriber->send(std::move(std::get<0>(result)));
            } else {
                subscriber->fail(std::get<1>(result));
                cancel();
            }
        }

        std::optional<rx::Sink<Output>> m_subscriber;
        std::optional<Detach> m_detach;
        const Attach m_attach;
        mutable std::mutex m_lock;
        bool m_attaching = false;
    };

    explicit ListenerPublisher(Attach attach) : m_attach(std::move(attach)) {}

    // For services whose attach gives back a registration handle with
    // remove() (copyable, like the database's): detaching calls remove().
    template <typename AttachFn>
        requires std::invocable<AttachFn &, Callback>
    static ListenerPublisher fromRegistration(AttachFn attach) {
        return ListenerPublisher([attach = std::move(attach)](Callback callback) mutable -> Detach {
            auto registration = attach(std::move(callback));
            return [registration]() mutable { registration.remove(); };
        });
    }

    // Creates the subscription for one subscriber without attaching anything.
    std::shared_ptr<ListenerSubscription> receive(rx::Sink<Output> subscriber) const {
        return std::make_shared<ListenerSubscription>(std::move(subscriber), m_attach);
    }

    // Subscribing attaches at once, on the subscribing thread; cancelling detaches.
    rx::Stream<Output> stream() const {
        return rx::Stream<Output>([self = *this](rx::Sink<Output> sink) {
            auto subscription = self.receive(sink);
            subscription->request();
            return rx::Cancellable(std::shared_ptr<rx::CancelTarget>(std::move(subscription)));
        });
    }
    operator rx::Stream<Output>() const { return stream(); }

    // Never fails: a listener error becomes one fallback value, then the end.
    rx::Stream<Output> orElse(Output fallback) const { return stream().orElse(std::move(fallback)); }

private:
    Attach m_attach;
};

} // namespace brelic
