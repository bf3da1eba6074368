#pragma once

// The reactive layer: cold streams, their operators and subjects.
#include "Platform/Reactive/Cancellable.h"
#include "Platform/Reactive/Combine.h"
#include "Platform/Reactive/Sink.h"
#include "Platform/Reactive/Stream.h"
#include "Platform/Reactive/Subjects.h"
