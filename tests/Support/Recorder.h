/*
 * Turns what a stream subscription delivers into plain fields that a test can compare afterwards.
 */
#pragma once

#include "Core/Reactive/Stream.h"

#include <QList>

#include <exception>

namespace brelic::testing {

// Everything one subscription of a stream delivered.
template <typename T>
struct Recorder {
    QList<T> values;
    int failures = 0;
    int finishes = 0;

    // The callbacks capture this recorder's address, so it must neither move nor die while the
    // subscription is live.
    rx::Cancellable subscribe(const rx::Stream<T> &stream)
    {
        return stream.subscribe([this](T value) { values.append(std::move(value)); },
                                [this](std::exception_ptr) { ++failures; }, [this] { ++finishes; });
    }
    // Needs at least one recorded value.
    const T &last() const { return values.last(); }
};

} // namespace brelic::testing
