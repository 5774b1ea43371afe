// SPDX-License-Identifier: MIT
// CLargestWnd: the Largest Files window, an MDI child that lists the largest files a report
// kept (ReportData::m_largest), largest first, each with its figure as its report writes
// figures; a double-click on a file selects its folder's line in the report.
#pragma once

#include <string>
#include <vector>

#include "engine/report/ByteTotal.h"
#include "engine/report/DirPaths.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/ListBox.h"
#include "shell/TaggedChildWnd.h"

class CReportWnd;

/// One file of the list, as its report kept it when the window opened.
struct LargestEntry {
    std::string path;     // the whole path, its directory's then its name
    std::string dirPath;  // its directory's path, ending in the separator
    CDirPaths::Id nDir = CDirPaths::kNone;
    ByteTotal size = 0;
};

/// The files' list box: owner-drawn in the report's font, the figure right-aligned in a column
/// as wide as the widest, the path two blanks after it.
class CLargestListBox : public CListBox {
public:
    explicit CLargestListBox(class CLargestWnd* pOwner) : m_pOwner(pOwner) {}
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// Enter on a line does what a double-click does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    class CLargestWnd* const m_pOwner;
};

class CLargestWnd : public CTaggedChildWnd {
public:
    /// The window of pReport's kept files as they are now, shown where new children go. Without
    /// a window it beeps; the object then belongs to the caller, who deletes it.
    explicit CLargestWnd(CReportWnd* pReport);
    ~CLargestWnd() override;

    /// The report window the files are of (it may be gone: check with IsWindow).
    HWND m_hReport = nullptr;
    /// The files, largest first, ties in path order; item i of the list is m_files[i].
    std::vector<LargestEntry> m_files;
    CLargestListBox* m_pList = nullptr;
    CFont m_font;
    int m_nItemHeight = 0;
    /// The figure column's width in characters: the widest figure in bytes, at least 12.
    int m_nFigureChars = 12;

    /// Whether the figures are written in units: as the report shows its own, while it is open.
    bool UnitsShown() const;
    /// Selects file nIndex's folder's line in its report and activates the report; false when
    /// the report or the line is gone.
    bool ShowInReport(int nIndex);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnFileDblClk();
    afx_msg LRESULT OnActivateReport(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};

/// The Largest Files window of pReport (null: none). The window owns itself.
CLargestWnd* OpenLargestWindow(CReportWnd* pReport);
