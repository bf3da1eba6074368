#pragma once

#include <QDateTime>

#include <functional>

namespace brelic {

// Milliseconds since 1970 by the device clock.
inline qint64 deviceNowMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A source of "now", so code that reads the clock can be given a fixed one.
using NowFunction = std::function<qint64()>;

} // namespace brelic
