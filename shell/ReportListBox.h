// CReportListBox: the list of a report window. It is the report's list of lines (the engine's
// CReportList, whose store and order it shows) and the owner-drawn list box that draws each
// line: a folder picture, then the figure, count and name at their columns, a sub-tree line in
// red with the open folder.
#pragma once

#include "engine/ReportList.h"
#include "platform/ui/ListBox.h"

class CReportWnd;

/// The lines' store comes first, so that it outlives the list box that shows it.
class CReportListBox : public CReportList, public CListBox {
public:
    /// Takes the SortMode of ReportOptions as it is now, for good; the window is made by the
    /// owner afterwards (Create), showing this list's store.
    explicit CReportListBox(CReportWnd* pReportWnd);
    ~CReportListBox() override;

    // Both bases add to the one store; the report list's way is the scanner's.
    using CReportList::AddString;
    using CReportList::InsertString;

    /// Every item is m_nItemHeight pixels high.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    /// The line at its columns in the owner's report font (see ReportListBox.cpp); a frame in
    /// the highlight colour around a selected item, in the window colour once it is not.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    /// The report window that owns the list.
    CReportWnd* const m_pReportWnd;
    /// The owner's item height, given right after construction.
    int m_nItemHeight = 0;

protected:
    /// Tells the owner that its list is gone (and stops a scan into it), then deletes the
    /// object.
    void PostNcDestroy() override;
};

/// x offsets of a report line's fields from the item's left edge, in widths of "0" after the
/// 20 pixels of the folder picture: the figure ends (or, by size, starts) at 12, the count at
/// 21 (by size: starts at 15), the name starts at 24.
constexpr int REPORT_TEXT_LEFT = 20;
