// SPDX-License-Identifier: MIT
#include "cli/ShapedLines.h"

#include <string>
#include <vector>

#include "cli/ReportCommand.h"
#include "engine/report/ReportList.h"

void WriteShapedLines(std::FILE* out, const CReportList& list, const LineShape& shape) {
    const int nLines = list.GetCount();
    std::string text;
    auto write = [&](int i) {
        ReportLine line = list.Line(i);
        // Lines too deep are dropped only here, so a run found in the reversed walk may include
        // lines that are not written.
        if (shape.nMaxDepth >= 0 && list.Paths().Depth(line.nDir) > shape.nMaxDepth) {
            return;
        }
        line.bUnits = shape.bUnits;
        WriteEscapedLine(out, FormatReportLine(list.m_nSortMode, line, &text));
    };
    if (!shape.bReverse) {
        for (int i = 0; i < nLines; ++i) {
            write(i);
        }
        return;
    }
    // In other orders each run is a single line, so the list is turned around completely.
    const bool bByFigure = TraitsOf(list.m_nSortMode).order == lst::ListOrder::ByKeyThenText;
    for (int nLast = nLines - 1; nLast >= 0;) {
        // The run of lines of one figure that ends at nLast, written in its own order.
        int nFirst = nLast;
        if (bByFigure) {
            const ByteTotal bytes = list.Line(nLast).bytes;
            // Figures 1, 2, 2, 5 at indexes 0 to 3 are written in the order 3, 1, 2, 0.
            while (nFirst > 0 && list.Line(nFirst - 1).bytes == bytes) {
                --nFirst;
            }
        }
        for (int i = nFirst; i <= nLast; ++i) {
            write(i);
        }
        nLast = nFirst - 1;
    }
}
