// A report line's three fields put down at their columns: the same for the report window's
// items and for the printed page, which differ only in where the columns start.
#pragma once

#include <cstdint>

#include "engine/ReportLine.h"
#include "engine/ReportOptions.h"
#include "platform/ui/DC.h"

/// Draws figure, count and name with their left column at x and their tops at y, w0 being the
/// width of "0" in pDC's font. Figure first (SORT_SIZE): all three left-aligned at x, x + 15 w0
/// and x + 24 w0. Name first: figure and count end at x + 12 w0 and x + 21 w0 (right-aligned,
/// so they stay in line in any font), the name starts at x + 24 w0; the context is left with
/// left alignment.
void DrawReportFields(CDC* pDC, int x, int y, int w0, const ReportLineFields& fields,
                      std::int16_t nSortMode);
