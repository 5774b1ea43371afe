// SPDX-License-Identifier: MIT
// The report's lines as du's options shape them: in units, the order turned around, only the
// directories down to a depth. The list keeps its own order and layout; these are applied as
// the lines are written.
#pragma once

#include <cstdint>
#include <cstdio>

class CReportList;

/// What the command line asks of the lines beyond the list's own order and layout.
struct LineShape {
    bool bUnits = false;          // figures in units, as du -h writes them
    bool bReverse = false;        // the list's order turned around, but see WriteShapedLines
    std::int64_t nMaxDepth = -1;  // lines only of directories this deep at most; -1: all

    /// Whether the lines are the list's own, as WriteReportLines writes them.
    bool IsPlain() const { return !bUnits && !bReverse && nMaxDepth < 0; }
};

/// Writes the lines of list to out as shape says, each line's control bytes escaped. Reversed,
/// a list in order of size goes from the largest figure down, and the lines of one figure keep
/// the order they have among themselves; a list in order of text is read from its end. Nothing
/// may be added to list meanwhile.
void WriteShapedLines(std::FILE* out, const CReportList& list, const LineShape& shape);
