#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace brelic {

// A run the system grants the app in the background to process work.
class BackgroundProcessingTask {
public:
    virtual ~BackgroundProcessingTask() = default;
    // Whether the system started this as a processing task (not another kind).
    virtual bool isProcessing() const = 0;
    virtual void setCompleted(bool success) = 0;
    // Called when the system is about to take the run away.
    virtual void setExpirationHandler(std::function<void()> handler) = 0;
};

// The platform's means to keep running in the background: a named assertion
// that buys time after the app leaves the screen, and processing runs the
// system starts later. A desktop has neither (DesktopBackgroundExecution).
class BackgroundExecution {
public:
    static constexpr qint64 kInvalidTask = 0;

    virtual ~BackgroundExecution() = default;
    // Returns the assertion's id (never kInvalidTask); expiration may be
    // called on any thread.
    virtual qint64 beginBackgroundTask(const QString &name, std::function<void()> expiration) = 0;
    virtual void endBackgroundTask(qint64 id) = 0;
    // Asks for a later processing run; false when it cannot be scheduled.
    virtual bool submitProcessingRequest(const QString &identifier, bool requiresNetwork,
                                         bool requiresExternalPower) = 0;
    // The handler may be called on any thread.
    virtual void registerProcessingHandler(
        const QString &identifier, std::function<void(std::shared_ptr<BackgroundProcessingTask>)> handler) = 0;
};

// Nothing to hold or schedule: the process keeps running while minimised.
class DesktopBackgroundExecution final : public BackgroundExecution {
public:
    qint64 beginBackgroundTask(const QString &, std::function<void()>) override { return ++m_next; }
    void endBackgroundTask(qint64) override {}
    bool submitProcessingRequest(const QString &, bool, bool) override { return false; }
    void registerProcessingHandler(const QString &,
                                   std::function<void(std::shared_ptr<BackgroundProcessingTask>)>) override
    {
    }

private:
    qint64 m_next = kInvalidTask;
};

} // namespace brelic
