// SPDX-License-Identifier: MIT
// CReportWnd: a report window, the MDI child that holds one report: the scan state of the
// report (ReportData) and the owner-drawn list of its lines, drawn in the report's own font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/report/ReadFailure.h"
#include "engine/report/ReportData.h"
#include "platform/ui/GdiObject.h"
#include "shell/TaggedChildWnd.h"

class CReportListBox;

class CReportWnd : public CTaggedChildWnd {
public:
    /// Takes the report font, masks and SortMode of ReportOptions as they are now, creates and
    /// shows the window where the platform puts new children, and its list filling the client
    /// area, sorted as the SortMode orders. Without a window it beeps and makes no list;
    /// the object then belongs to the caller, who deletes it.
    CReportWnd();
    /// Destroys the list while the report's data is there for it, then deletes the font.
    ~CReportWnd() override;

    /// The report's list box (m_pListBox).
    CReportListBox* ReportList() const;

    /// Selects directory nDir's line (its sub-tree line when bSubTree and it has one, else the
    /// line of its own files) and scrolls it into view; its index, or LB_ERR when none is.
    int SelectFolderLine(CDirPaths::Id nDir, bool bSubTree);

    /// The report's scan state; its list (m_pList) holds the lines the list box shows. It
    /// lives as long as the window object: the list box tells it when the list goes.
    ReportData m_report;
    /// The list box of the report's lines (the list m_report.m_pList names); null until it
    /// is made and once it is gone.
    CReportListBox* m_pListBox = nullptr;
    /// Set once the list exists; the size handler touches the list only then.
    BOOL m_bListCreated = FALSE;
    /// Made from lfReport of ReportOptions at creation; the list items are drawn with it.
    CFont m_fontReport;
    /// The height of every item: the text height of "Wj" in m_fontReport, plus 2.
    int m_nItemHeight = 0;
    /// What the report's walk or reading could not read, in the order met; the Unread Folders
    /// dialog lists it and the printout puts it after the lines.
    std::vector<ReadFailure> m_unread;
    /// A report read from a saved scan: the file, and how many of the directories that the
    /// whole scan's report names come before this report's root in the file (0: the whole
    /// scan), so that a line's folder is found in the file again. Empty for a walk.
    std::string m_strSavedScan;
    std::uint32_t m_nSavedScanDirsBefore = 0;
    /// How many walks or readings run into the report now (each CReportScanHost while it
    /// lives): a command that changes the report waits for none.
    int m_nScansRunning = 0;

protected:
    /// Makes the list fill the client area, then the base's size processing.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    /// WM_PAINT, WM_NCPAINT, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE: the default processing,
    /// then the window's own frame (report variant, with the notches); returns 1.
    afx_msg LRESULT OnFramePaint(WPARAM wParam, LPARAM lParam);
    /// A double-click (or Enter) on a line: a new report of that line's directory, from the
    /// same saved scan for a report read from one, else walked.
    afx_msg void OnReportLineDblClk();
    /// Another line is selected: the report's maps outline its folder.
    afx_msg void OnReportLineSelChange();
    /// Move to Trash, Delete, Refresh, Refresh of the whole report, Copy Path and Open Folder
    /// (ReportActions).
    afx_msg void OnLineCommand(UINT nID);

    DECLARE_MESSAGE_MAP()
};
