// SPDX-License-Identifier: MIT
// Report printing: the lines of a report as a paged listing with a dated, numbered header on
// each page. It needs the platform's print dialog and printer context, so it lives above the
// engine with the line drawer: the engine stays free of any window system.
#pragma once

#include <span>
#include <string>

#include "engine/report/ReadFailure.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportList.h"
#include "platform/ui/String.h"
#include "platform/ui/WinDefs.h"

/// The header of one page: "Tarnwick Printout", 17 blanks, the date as d-m-yyyy, 26 blanks,
/// "Page " and the page number.
CString PrintHeaderText(int nDay, int nMonth, int nYear, int nPage);

/// Prints every line of the report, in the list's order, on a printer the user picks in the
/// print dialog (owned by hWndOwner); each page starts with its header and takes lines as long
/// as they end above the printable height, so no page holds only its header but the one page
/// of a report without lines. The figure, count and name of each line print at the window's
/// columns for the report's SortMode, 50 pixels in from the printable area's edge, the columns
/// as wide as the report's widest figure and count; a name that does not fit before the right
/// margin of 50 goes on under the name column on the next printed lines. What the report could
/// not read (unread) follows the lines, after an empty line: how much, then each path (control
/// bytes as \xHH) and its reason, indented, going on under itself where it is too long. A
/// cancelled dialog prints nothing and says "Operation Cancelled.".
void PrintReport(const CReportList& report, HWND hWndOwner,
                 std::span<const ReadFailure> unread = {});

/// The same printing on a printer context the caller made (and deletes): the whole document,
/// from its start to its end.
void PrintReportOn(const CReportList& report, HDC hDC, std::span<const ReadFailure> unread = {});

/// Prints lines given as their fields, in the name-first layout of a report sorted by name, as
/// PrintReport prints a report's lines (the same pages, headers, columns and cut names), then,
/// after an empty line, each text of after on lines of its own; on a printer the user picks.
void PrintFieldLines(std::span<const ReportLineFields> lines, std::span<const std::string> after,
                     HWND hWndOwner);
/// The same on a printer context the caller made (and deletes).
void PrintFieldLinesOn(std::span<const ReportLineFields> lines, std::span<const std::string> after,
                       HDC hDC);
