#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace brelic {

// Milliseconds since 1970 by the device clock, rounded to the nearest
// millisecond (halves away from zero) rather than cut.
inline qint64 deviceNowMillis()
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const qint64 ms = us / 1000;
    const qint64 rest = us % 1000;
    return rest >= 500 ? ms + 1 : rest <= -500 ? ms - 1 : ms;
}

// A source of "now", so code that reads the clock can be given a fixed one.
using NowFunction = std::function<qint64()>;

} // namespace brelic
