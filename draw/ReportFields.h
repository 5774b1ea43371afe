// SPDX-License-Identifier: MIT
// A report line's three fields put down at their columns: the same for the report window's
// items and for the printed page, which differ only in where the columns start. The columns of
// one report are as wide as its widest figure and count, so that they stay in line.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/report/ReportLine.h"
#include "engine/report/ReportOptions.h"
#include "platform/ui/DC.h"

/// The widths, in characters, of one report's figure and count columns: the widest figure and
/// count of its lines, at least the fixed 12 and 6. The columns' gaps stay three characters.
struct ReportColumns {
    int nFigure = FIGURE_FIELD_WIDTH;
    int nCount = COUNT_FIELD_WIDTH;

    /// Widens the columns to hold the line's fields; true when either grew.
    bool Take(const ReportLineFields& fields);
    /// Where the count's column starts, in widths of "0" from the figure's: 15 at the fixed
    /// widths.
    int CountColumn() const { return nFigure + 3; }
    /// Where the name's column starts: 24 at the fixed widths.
    int NameColumn() const { return nFigure + 3 + nCount + 3; }
};

/// Draws figure and count in the report's columns and name at NameColumn, with the figure's
/// column at x and their tops at y, w0 being the width of "0" in pDC's font. Name first: figure
/// and count end at their columns' right edges (right-aligned, so they stay in line in any
/// font). Figure first (by size): figure and count left-aligned where their blank-filled
/// fields put them at the columns' widths (at x and x + 15 w0 for the fixed widths). The
/// context is left with left alignment.
void DrawReportFields(CDC* pDC, int x, int y, int w0, const ReportLineFields& fields,
                      SortMode nSortMode, const ReportColumns& columns);

/// The length of the longest start of text, cut between UTF-8 characters, that is at most
/// cxWidth wide in pDC's font; at least one character, so that cutting always goes on.
std::size_t FittingPart(CDC* pDC, std::string_view text, int cxWidth);
