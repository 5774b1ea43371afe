// SPDX-License-Identifier: MIT
// A comparison of two reports as the Changes window shows and prints it: each side read whole
// (a folder walked, a saved scan read), the changed lines in the report's fields, the totals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/report/ReadFailure.h"
#include "engine/report/ReportCompare.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportList.h"
#include "platform/ui/WinDefs.h"

class CScanHost;

/// One side of a comparison with no window: its report and lines, and what it could not read.
struct ComparisonSide {
    ReportData report;
    /// Unsorted: the comparison orders its own lines, and reads these only by directory.
    CReportList list{SORT_FLAT};
    std::vector<ReadFailure> unread;
    /// The saved scan it was read from; empty for a walk.
    std::string savedScan;
};

/// Reads path into *pSide: a directory is walked, any other file read as a saved scan; read
/// failures are kept in pSide->unread (and told to host). False with the reason in *pError when
/// path cannot be read at all or is not a saved scan that can be read whole.
bool ReadComparisonSide(const std::string& path, ComparisonSide* pSide, CScanHost& host,
                        std::string* pError);

/// What the Changes window holds of a comparison: the comparison of the lines' figures and of
/// the bytes on disk (each ordered as it is asked), and the directory of the newer report that
/// each path names, so that the newer side's report of a line can be opened once the reports
/// are gone.
struct Comparison {
    std::unique_ptr<CReportCompare> pLines, pOnDisk;
    std::unordered_map<std::string, CReportList::DirId> newerDirs;
    /// The newer report's lines show the bytes on disk already: both comparisons are of those.
    bool bLinesOnDisk = false;

    /// The comparison of the bytes on disk, or of the lines' figures.
    CReportCompare& Sized(bool bOnDisk) const { return bOnDisk ? *pOnDisk : *pLines; }
};

/// Compares older with newer (one-rooted lists that keep their figures), in the command line's
/// order (by change); bLinesOnDisk tells that the lines' figures are the bytes on disk.
Comparison CompareReports(const CReportList& older, const CReportList& newer, bool bLinesOnDisk);

/// A change as a report line's fields, name first: the signed figure (bUnits: as du -h writes
/// it), the signed count, and the path with " (new)", " (gone)" and " (unread)" as they apply;
/// bSubTree marks a growth, which is drawn in a sub-tree line's red.
ReportLineFields ChangeFields(const DirChange& change, bool bUnits);

/// Prints the comparison's lines (figures in units with bUnits) and, after them, its totals,
/// as a report prints: on a printer the user picks (owned by hWndOwner), or on a printer
/// context the caller made (and deletes).
void PrintComparison(const CReportCompare& compare, bool bUnits, HWND hWndOwner);
void PrintComparisonOn(const CReportCompare& compare, bool bUnits, HDC hDC);

/// The totals as the command line writes them after its lines: "Then: FIGURE bytes in COUNT
/// files", "Now: ...", "Change: SIGNED bytes, SIGNED files".
std::vector<std::string> ComparisonTotals(const CReportCompare& compare);
