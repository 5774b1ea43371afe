// SPDX-License-Identifier: MIT
#include "cli/LargestLines.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/ReportCommand.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportList.h"
#include "engine/report/SizeUnits.h"
#include "engine/report/TextRoutines.h"

// Works in two passes, since the column's width is known only when every figure has been
// formatted. With no files kept, only the heading is written.
void WriteLargestFiles(std::FILE* out, const ReportData& report, const CReportList& list,
                       bool bUnits) {
    std::fputs("Largest files:\n", out);
    const std::vector<LargestFile> files = report.m_largest.Sorted(list.Paths());
    std::vector<std::string> figures;
    figures.reserve(files.size());
    std::size_t nWidth = FIGURE_FIELD_WIDTH;
    for (const LargestFile& f : files) {
        // The buffer lasts for one turn of the loop, so the figure is copied into a string at
        // once.
        char units[SIZE_UNITS_MAX_CHARS + 1];
        figures.emplace_back(bUnits ? std::string(FormatSizeUnits(f.size, units))
                                    : std::string(FormatThousands(f.size)));
        nWidth = std::max(nWidth, figures.back().size());
    }
    std::string line;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // One blank where the report's lines have their "(": the figures end where theirs do.
        line.assign(1 + nWidth - figures[i].size(), ' ');
        line += figures[i];
        line += "  ";
        // nDir is looked up in this list's paths, so list must be the one the report's files were
        // recorded against.
        list.Paths().AppendPath(files[i].nDir, &line);
        line += files[i].name;
        WriteEscapedLine(out, line);
    }
}
