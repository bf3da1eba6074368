/*
 * Merges several type-erased streams into one that emits a value built from the latest of each.
 * Every subscription gets its own core, which the returned handle owns and which in turn owns the
 * input subscriptions. Input events update the core under its lock and queue their result
 * downstream; delivery and cancellation happen after the lock is released.
 */
#include "Core/Reactive/Combine.h"

namespace brelic::rx::detail {

namespace {

class CombineCore final : public CancelTarget {
public:
    CombineCore(std::size_t count, SinkRef down, CombineBuild build)
        : m_count(count), m_down(std::move(down)), m_build(build), m_latest(count) {}

    void onValue(std::size_t index, Box value) {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            Box &slot = m_latest[index];
            // Only the first value of an input raises the count. With two inputs, a1 emits
            // nothing, b1 emits (a1, b1), and a2 then emits (a2, b1).
            if (!slot)
                ++m_have;
            slot = std::move(value);
            if (m_have < m_count)
                return;
            // Queued under the lock so that combinations leave in the order
            // they were built; delivered after it is released.
            m_down.enqueue(m_build(m_latest));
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
        // Runs outside the lock, because cancelling an input can call back into foreign code.
        upstreams.cancel();
    }

    // A sink delivers at most one finish per input, so counting is enough.
    void onFinished() {
        {
            std::lock_guard lock(m_mutex);
            // With two inputs the first finish makes 1 < 2 and returns; the second ends the
            // result.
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
            // Set before the inputs are cancelled, so a value still on its way from another thread
            // is ignored.
            m_ended = true;
        }
        upstreams.cancel();
    }

    CancellableBag upstreams;

private:
    std::mutex m_mutex;
    const std::size_t m_count;
    SinkRef m_down;
    const CombineBuild m_build;
    std::vector<Box> m_latest;
    std::size_t m_have = 0;
    std::size_t m_finished = 0;
    bool m_ended = false;
};

} // namespace

// With no inputs the result would neither emit nor finish; combineLatestAll answers an empty list
// before it gets here.
StreamCore combineLatestCore(std::vector<StreamCore> inputs, CombineBuild build) {
    return StreamCore([inputs = std::move(inputs), build](SinkRef down) {
        const std::size_t count = inputs.size();
        auto core = std::make_shared<CombineCore>(count, down, build);
        // The core owns the input subscriptions, so handlers holding it strongly could form a
        // cycle and keep it alive.
        std::weak_ptr<CombineCore> weak = core;
        for (std::size_t i = 0; i < count; ++i) {
            // An input may fail while it is being subscribed. That closes the bag, so later
            // additions are cancelled at once.
            core->upstreams.add(inputs[i].subscribe(ErasedHandlers{
                [weak, i](Box v) {
                    if (auto self = weak.lock())
                        self->onValue(i, std::move(v));
                },
                [weak](std::exception_ptr e) {
                    if (auto self = weak.lock())
                        self->onFailure(std::move(e));
                },
                [weak] {
                    if (auto self = weak.lock())
                        self->onFinished();
                }}));
        }
        return Cancellable(std::shared_ptr<CancelTarget>(std::move(core)));
    });
}

} // namespace brelic::rx::detail
