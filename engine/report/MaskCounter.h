// SPDX-License-Identifier: MIT
// The masks of a report: which of them a file's name holds, so that its size goes to each
// such mask's total.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/report/ReportData.h"

/// Holds a report's masks, copied when made, and finds them in file names.
/// Masks are typed in upper case and meet a name with its ASCII letters upper-cased.
class CMaskCounter {
public:
    explicit CMaskCounter(const ReportData& report);
    /// The masks found in name: bit k for mask k.
    unsigned Match(std::string_view name);
    /// Whether any mask is set: without one a file's name is not needed at all.
    bool AnyMask() const { return m_bAnyMask; }

private:
    std::string m_masks[MASK_COUNT + 1];
    bool m_bAnyMask = false;
    std::string m_upperName;  // kept between calls, so a name costs no allocation
};
