// SPDX-License-Identifier: MIT
// CReportListBox: the list of a report window: the owner-drawn list box that shows the report's
// lines (the engine's CReportList, which it holds, in its store and order) and draws each line:
// a folder picture, then the figure, count and name at their columns, a sub-tree line in red
// with the open folder.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/ReportFields.h"
#include "engine/report/ReportList.h"
#include "platform/ui/DC.h"
#include "platform/ui/ListBox.h"

class CReportWnd;

class CReportListBox : public CListBox {
public:
    /// Takes the SortMode of ReportOptions as it is now, for good; the window is made by the
    /// owner afterwards (Create), showing the lines' store.
    explicit CReportListBox(CReportWnd* pReportWnd);
    /// Lets the list box part go of the lines' store before the lines go.
    ~CReportListBox() override;

    /// Line nIndex of the report, its path in the report's own paths.
    ReportLine Line(int nIndex) const { return m_lines.Line(nIndex); }
    /// Line nIndex with its path made into *pPath.
    ReportLine Line(int nIndex, std::string* pPath) const { return m_lines.Line(nIndex, pPath); }

    /// Every item is m_nItemHeight pixels high. A new line also widens the report's columns to
    /// its figure and count (and then has every line drawn again in them) and the horizontal
    /// extent to the end of its name.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    /// The line at its columns in the owner's report font (see ReportListBox.cpp); a frame in
    /// the highlight colour around a selected item, in the window colour once it is not.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    /// The report window that owns the list.
    CReportWnd* const m_pReportWnd;
    /// The report's lines, which the scanner fills and this list box shows.
    CReportList m_lines;
    /// The report's SortMode, that of its lines (the View menu changes it).
    const SortMode& m_nSortMode;
    /// The figures are drawn in units (as du -h writes them) rather than whole.
    bool m_bUnits = false;

    /// Shows the lines in the order and layout of nSortMode (by size the largest first when
    /// bLargestFirst), their figures in units when bUnits: re-sorted in place, no new walk, and
    /// drawn again with the columns fitted anew. The selected line stays selected.
    void ShowView(SortMode nSortMode, bool bLargestFirst, bool bUnits);
    /// The owner's item height, given right after construction.
    int m_nItemHeight = 0;
    /// The columns the lines are drawn in: as wide as the widest figure and count so far.
    ReportColumns m_columns;

protected:
    /// Enter on a line tells the owner as a double-click does (LBN_DBLCLK, posted); every other
    /// message goes the list box's way.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// Tells the owner that its list is gone (and stops a scan into it), then deletes the
    /// object.
    void PostNcDestroy() override;

private:
    /// Takes line nItem into the columns and the horizontal extent.
    void TakeLine(int nItem);
    /// True when the line is sure to fit the columns and the extent as they are: most lines of
    /// a scan, which then cost next to nothing to take.
    bool CannotWiden(const ReportLine& line);
    /// Whether directory nDir's whole path is printable ASCII; remembered for every directory
    /// on the way.
    bool PathIsAscii(const CDirPaths& paths, CDirPaths::Id nDir);

    /// A context with the report font, for measuring the lines as they come.
    CDC m_dcMeasure;
    /// The width of "0" in the report font, and of its widest printable ASCII character.
    int m_nCharWidth = 0;
    int m_nWidestAscii = 0;
    /// The widest name so far in pixels, its filling blanks left out.
    int m_nNameWidth = 0;
    /// The largest figure and count of the lines taken whole so far, once there is one.
    bool m_bTakenAny = false;
    ByteTotal m_maxBytesTaken = 0;
    std::int64_t m_nMaxFilesTaken = 0;
    /// By directory id: whether its path is printable ASCII (0 not known yet, 1 yes, 2 no).
    std::vector<std::uint8_t> m_aPathKind;
    std::vector<CDirPaths::Id> m_aClimb;
    /// The fields of the line being measured or drawn, their buffers kept.
    ReportLineFields m_fields;
};

/// Where a report line's fields start: 20 pixels from the item's left edge, after the folder
/// picture; from there the columns of m_columns, in widths of "0" (for figures of up to 12
/// characters and counts of up to 6: the figure ends, or by size starts, at 12, the count ends
/// at 21, or by size starts at 15, the name starts at 24).
constexpr int REPORT_TEXT_LEFT = 20;
