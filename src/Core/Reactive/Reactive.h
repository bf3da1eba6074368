#pragma once

// The reactive layer: cold streams, their operators and subjects.
#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Combine.h"
#include "Core/Reactive/Sink.h"
#include "Core/Reactive/Stream.h"
#include "Core/Reactive/Subjects.h"
