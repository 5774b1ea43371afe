// SPDX-License-Identifier: MIT
// CChangesWnd: the Changes window, the MDI child that shows what changed between two reports:
// one line per directory whose sub-tree changed, in a report window's look (the report font,
// the folder picture, the figure, count and name at a report's columns), growth in the red of
// a sub-tree line, shrink in the colour of an own-file line; the totals in the message bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/ReportFields.h"
#include "engine/report/ReportCompare.h"
#include "engine/report/ReportLine.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/ListBox.h"
#include "shell/Comparison.h"
#include "shell/TaggedChildWnd.h"

class CReportWnd;

/// The Changes window's tag: neither the Drives window nor a report window.
constexpr unsigned char WINDOWKIND_CHANGES = 3;

class CChangesWnd;

/// The Changes window's list: one owner-drawn item per change, its text the line as
/// tarnwick-report --compare writes it.
class CChangesListBox : public CListBox {
public:
    explicit CChangesListBox(CChangesWnd* pOwner) : m_pOwner(pOwner) {}
    /// Every item is m_nItemHeight pixels high, as a report's.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    /// The line in the report's columns; growth red, the rest in the own-file colour.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// Enter on a line tells the owner as a double-click does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// Tells the owner that its list is gone, then deletes the object.
    void PostNcDestroy() override;

public:
    /// The owner's item height, given before the window is made.
    int m_nItemHeight = 0;

private:
    CChangesWnd* const m_pOwner;
};

/// How the Changes window shows its comparison: the View menu's choices that apply to it.
struct ChangesView {
    ChangeOrder order = ChangeOrder::Change;  // View > By Size (and As Walked), or By Path
    bool bReverse = false;                    // View > Largest First taken off
    bool bUnits = false;                      // View > Units
    bool bOnDisk = false;                     // View > Size on Disk
};

class CChangesWnd : public CTaggedChildWnd {
public:
    /// Makes and shows the window captioned title, its list holding comparison's lines. The
    /// newer side, whose reports a line's double-click opens, was read from newerSavedScan
    /// (empty: walked), its directories numbered after nNewerDirsBefore others of that scan.
    /// Without a window it beeps; the object then belongs to the caller, who deletes it.
    CChangesWnd(const CString& title, Comparison comparison, const ChangesView& view,
                std::string newerSavedScan, std::uint32_t nNewerDirsBefore);
    ~CChangesWnd() override;

    /// The comparison shown (as the view sizes it), its lines in the list's order.
    const CReportCompare& Shown() const { return m_comparison.Sized(m_view.bOnDisk); }
    const ChangesView& View() const { return m_view; }
    /// A View menu command: the lines ordered, written or sized anew, in place.
    void ViewCommand(UINT nID);
    /// The View menu's items as they apply to this window: checked as its view is, Size on
    /// Disk alone where the lines were of the bytes on disk already.
    void ShowViewInMenu(HWND hFrame) const;
    /// Each line's fields, as drawn and printed.
    const std::vector<ReportLineFields>& Fields() const { return m_fields; }
    /// The list, or nullptr once it is gone.
    CChangesListBox* List() const { return m_pList; }
    /// Puts the totals in the message bar: then in the left pane, now and the change in the
    /// right one.
    void ShowTotals() const;
    /// File > Print with this window active: the lines and totals, as a report prints.
    void Print();

    CFont m_fontReport;
    ReportColumns m_columns;
    CChangesListBox* m_pList = nullptr;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnFramePaint(WPARAM wParam, LPARAM lParam);
    /// A double-click (or Enter) on a line: the newer side's report of that folder.
    afx_msg void OnLineDblClk();

    DECLARE_MESSAGE_MAP()

private:
    /// Fills the list, the fields and the columns from the comparison as the view has it.
    void Fill();

    Comparison m_comparison;
    ChangesView m_view;
    std::vector<ReportLineFields> m_fields;
    std::string m_strNewerSavedScan;
    std::uint32_t m_nNewerDirsBefore = 0;
};

/// File > Compare with Saved Scan...: reads the saved scan file (then) and compares the report
/// of pReport (now) with it, in a new Changes window. A file that cannot be read is told in a
/// message box; a report closed while the file is read gives no window.
void RunCompareWithSavedScan(CReportWnd* pReport, const std::string& file);

/// tarnwick --compare=OLD NEW at start-up: the saved scan older with newer (a folder walked, or
/// a saved scan) in a new Changes window; what cannot be read is told in a message box.
void RunStartupCompare(const std::string& older, const std::string& newer);
