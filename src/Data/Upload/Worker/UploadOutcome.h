#pragma once

#include <QDebug>
#include <QString>

namespace brelic {

// How one upload attempt ended. The message is what the row shows the user.
// An interrupted attempt was cut off by the app shutting down: it did not
// fail, so it counts as no attempt at all.
struct UploadOutcome {
    enum class Kind { retryable, permanent, success, interrupted };

    Kind kind = Kind::success;
    QString message;

    static UploadOutcome retryable(QString message) { return {Kind::retryable, std::move(message)}; }
    static UploadOutcome permanent(QString message) { return {Kind::permanent, std::move(message)}; }
    static UploadOutcome success() { return {Kind::success, {}}; }
    static UploadOutcome interrupted() { return {Kind::interrupted, {}}; }

    bool operator==(const UploadOutcome &) const = default;
};

inline QDebug operator<<(QDebug debug, const UploadOutcome &outcome)
{
    QDebugStateSaver saver(debug);
    static const char *const names[] = {"retryable", "permanent", "success", "interrupted"};
    debug.nospace() << names[static_cast<int>(outcome.kind)] << '(' << outcome.message << ')';
    return debug;
}

} // namespace brelic
