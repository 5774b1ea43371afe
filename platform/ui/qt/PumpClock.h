// SPDX-License-Identifier: MIT
// The clock that gates the message pump, which a test replaces to step time by hand.
#pragma once

#include <cstdint>

/// Milliseconds on a monotonic clock.
using PumpClockFn = std::int64_t (*)();

/// Makes the pump read pfn (nullptr: the coarse monotonic clock again) and forgets when it
/// last entered the window system, so the next pump enters it.
void SetPumpClock(PumpClockFn pfn);
