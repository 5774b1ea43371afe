// SPDX-License-Identifier: MIT
// The largest files of a report as tarnwick-report prints them after its lines.
#pragma once

#include <cstdio>

struct ReportData;
class CReportList;

/// Writes "Largest files:" and then one line per file the report kept, largest first, ties in
/// path order: the figure (in units when bUnits) right-aligned in the report's figure field
/// (after a blank where a line's "(" stands; as wide as the widest figure, when that is wider),
/// two blanks, the file's path; control bytes as \xHH.
void WriteLargestFiles(std::FILE* out, const ReportData& report, const CReportList& list,
                       bool bUnits);
