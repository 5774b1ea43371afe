// SPDX-License-Identifier: MIT
// Figures in units, as du -h writes them: what the command line's -h prints and what a report
// shown in units draws.
#pragma once

#include <string_view>

#include "engine/report/ByteTotal.h"

/// The longest text FormatSizeUnits makes: 2^128 - 1 bytes is "268435456Q".
constexpr int SIZE_UNITS_MAX_CHARS = 12;

/// bytes in 1,024-based units as du -h writes them: below 1,024 the whole number ("0", "512");
/// from there the unit (K, M, G, T, P, E, then Z, Y, R, Q for 128-bit totals) that keeps the
/// number below 1,024, rounded up, with one decimal while it is below 10 ("1.5K", "10K",
/// "1023K", "1.0M", "2.0T"). Past 1,024 Q the number of Q grows whole. The text lives in buf.
std::string_view FormatSizeUnits(ByteTotal bytes, char (&buf)[SIZE_UNITS_MAX_CHARS + 1]);
