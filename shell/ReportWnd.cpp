// SPDX-License-Identifier: MIT
#include "shell/ReportWnd.h"

#include "engine/report/ReportOptions.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/ChildFramePaint.h"
#include "shell/Commands.h"
#include "shell/DriveListBox.h"
#include "shell/MainFrame.h"
#include "shell/MapWnd.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportActions.h"
#include "shell/ReportListBox.h"

namespace {

// Scrolls both ways, notifies, variable owner-drawn items with their texts, tab stops; sorted or
// not.
constexpr DWORD kUnsortedListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                     LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS |
                                     LBS_USETABSTOPS;
constexpr DWORD kSortedListStyle = kUnsortedListStyle | LBS_SORT;

}  // namespace

CReportWnd::CReportWnd() : m_report(ReportOptions.szMask) {
    m_report.m_excludes = ReportOptions.excludes;
    // The masks came with the report's data; the font and the SortMode are taken now, once.
    m_fontReport.CreateFontIndirect(&ReportOptions.lfReport);
    CSize extent;
    {
        // The window does not exist yet: this context is the display's, and only measures.
        CClientDC dc(this);
        dc.SelectObject(&m_fontReport);
        extent = dc.GetTextExtent("Wj", 2);
    }
    m_bListCreated = FALSE;
    WindowKind = WINDOWKIND_REPORT;
    if (TheMainFrame == nullptr || !Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                           CFrameWnd::rectDefault, TheMainFrame)) {
        MessageBeep(0);
        return;
    }
    ShowWindow(SW_SHOW);
    RECT rc;
    GetClientRect(&rc);
    m_nItemHeight = extent.cy + 2;
    auto* pList = new CReportListBox(this);
    pList->m_nItemHeight = m_nItemHeight;
    const bool bSorted = TraitsOf(pList->m_nSortMode).order != lst::ListOrder::Unsorted;
    if (!pList->CListBox::Create(bSorted ? kSortedListStyle : kUnsortedListStyle, rc, this,
                                 IDC_LIST)) {
        delete pList;
        return;
    }
    m_pListBox = pList;
    m_report.m_pList = &pList->m_lines;
    if (ReportOptions.bOnDisk) {
        // Counted on disk from the start, the apparent sizes kept beside for the View menu.
        m_report.m_bOnDisk = true;
        pList->m_lines.KeepApparent();
    }
    const int tabStops[1] = {10};
    pList->SetTabStops(1, tabStops);
    pList->SetFont(&ListFont, TRUE);
    m_bListCreated = TRUE;
}

CReportWnd::~CReportWnd() {
    // A window deleted while it lives takes its list with it only in the base's destructor,
    // after the members: the list goes now, while the report's data is there to be told.
    if (m_pListBox != nullptr && IsWindow(m_pListBox->m_hWnd)) {
        m_pListBox->DestroyWindow();
    }
    m_fontReport.DeleteObject();
}

CReportListBox* CReportWnd::ReportList() const {
    return m_pListBox;
}

int CReportWnd::SelectFolderLine(CDirPaths::Id nDir, bool bSubTree) {
    CReportListBox* pList = m_bListCreated ? ReportList() : nullptr;
    if (pList == nullptr || nDir == CDirPaths::kNone) {
        return LB_ERR;
    }
    int nFound = LB_ERR;
    for (int i = 0, n = pList->GetCount(); i < n; ++i) {
        const ReportLine line = pList->Line(i);
        if (line.nDir != nDir) {
            continue;
        }
        nFound = i;
        if (line.kind == LineKind::Single || (line.kind == LineKind::SubTree) == bSubTree) {
            break;
        }
    }
    if (nFound != LB_ERR) {
        pList->SetCurSel(nFound);
        ShowReportSelectionInMaps(m_hWnd);
    }
    return nFound;
}

void CReportWnd::OnSize(UINT nType, int cx, int cy) {
    RECT rc;
    GetClientRect(&rc);
    if (m_bListCreated && m_pListBox != nullptr) {
        ReportList()->MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
    CTaggedChildWnd::OnSize(nType, cx, cy);
}

LRESULT CReportWnd::OnFramePaint(WPARAM, LPARAM) {
    Default();
    PaintChildFrame(this, TRUE);
    return 1;
}

void CReportWnd::OnReportLineDblClk() {
    CReportListBox* pList = m_bListCreated ? ReportList() : nullptr;
    const int nSel = pList != nullptr ? pList->GetCurSel() : LB_ERR;
    if (nSel == LB_ERR) {
        return;
    }
    // The line's record holds its directory's path whole, whatever bytes it holds.
    std::string path;
    pList->Line(nSel, &path);
    if (path.empty()) {
        return;
    }
    // The new report's scan hands control to the window system: this window may be gone
    // when it returns, so nothing of it is touched afterwards.
    if (!m_strSavedScan.empty()) {
        const std::string file = m_strSavedScan;
        RunSavedScanFolderReport(file, m_nSavedScanDirsBefore + pList->Line(nSel).nDir, path);
    } else {
        RunPathReport(path);
    }
}

void CReportWnd::OnReportLineSelChange() {
    ShowReportSelectionInMaps(m_hWnd);
}

void CReportWnd::OnLineCommand(UINT nID) {
    RunReportLineCommand(this, nID);
}

BEGIN_MESSAGE_MAP(CReportWnd, CTaggedChildWnd)
ON_CHILD_FRAME_PAINT(OnFramePaint)
ON_WM_SIZE()
ON_LBN_DBLCLK(IDC_LIST, OnReportLineDblClk)
ON_LBN_SELCHANGE(IDC_LIST, OnReportLineSelChange)
ON_COMMAND_RANGE(IDM_MOVE_TO_TRASH, IDM_SAVE_SCAN_AS, OnLineCommand)
END_MESSAGE_MAP()
