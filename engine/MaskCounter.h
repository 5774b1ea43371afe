// The mask accounting of a report: a file's size goes to the total of every mask its name holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ReportData.h"

/// Holds a report's masks, copied when made, and adds file sizes to the report's mask totals.
/// Masks are typed in upper case and meet a name with its ASCII letters upper-cased.
class CMaskCounter {
public:
    explicit CMaskCounter(const ReportData& report);
    /// Adds size to slot k of report.m_dwMaskBytes for every mask k found in name.
    void Count(std::string_view name, std::uint64_t size, ReportData& report);
    /// Whether any mask is set: without one a file's name is not needed at all.
    bool AnyMask() const { return m_bAnyMask; }

private:
    std::string m_masks[MASK_COUNT + 1];
    bool m_bAnyMask = false;
    std::string m_upperName;  // kept between calls, so a name costs no allocation
};
