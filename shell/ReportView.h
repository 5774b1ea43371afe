// SPDX-License-Identifier: MIT
// The View menu: how the active report shows its lines (by path, by size, as walked; largest
// first; figures in bytes or in units; apparent size or size on disk), changed in place.
#pragma once

#include "platform/ui/WinDefs.h"

class CReportWnd;

/// What a report window shows: its order, and how its figures are written and counted.
struct ReportView {
    int nSortMode = 0;  // a SortMode's value
    bool bLargestFirst = false;
    bool bUnits = false;
    bool bOnDisk = false;
};

/// The view of the report in pReport.
ReportView ViewOf(const CReportWnd* pReport);

/// The view after View menu command nID on one that is view; view itself for another id.
ReportView ViewAfterCommand(const ReportView& view, UINT nID);

/// Applies View menu command nID to the report in pReport at once: its lines re-sorted or
/// redrawn in place, no new walk, also while its scan runs. False for an id of no View command.
bool RunViewCommand(CReportWnd* pReport, UINT nID);

/// Sets the View menu of frame hFrame to pReport's view (check marks), or greys every item when
/// pReport is null (no report is active).
void ShowViewInMenu(HWND hFrame, const CReportWnd* pReport);
