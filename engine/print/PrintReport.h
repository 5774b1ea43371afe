// Report printing: the lines of a report as a paged listing with a dated, numbered header on
// each page. An engine routine that needs the platform's print dialog and printer context, so
// it builds as a library of its own: the engine proper stays free of any window system.
#pragma once

#include "engine/ReportList.h"
#include "platform/ui/String.h"
#include "platform/ui/WinDefs.h"

/// The header of one page: "Tarnwick Printout", 17 blanks, the date as d-m-yyyy, 26 blanks,
/// "Page " and the page number.
CString PrintHeaderText(int nDay, int nMonth, int nYear, int nPage);

/// Prints every line of the report, in the list's order, on a printer the user picks in the
/// print dialog (owned by hWndOwner); each page starts with its header and takes lines until
/// the top of the next one lies below the printable height. The figure, count and name of each
/// line print at the window's columns for the report's SortMode, 50 pixels from the printable
/// area's edge. A cancelled dialog prints nothing and says "Operation Cancelled.".
void PrintReport(const CReportList& report, HWND hWndOwner);
