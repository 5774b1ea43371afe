// SPDX-License-Identifier: MIT
#include "shell/DriveWnd.h"

#include <memory>
#include <string>

#include "engine/walk/Scanner.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WinApp.h"
#include "shell/ChildFramePaint.h"
#include "shell/DriveListBox.h"
#include "shell/DriveSpace.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportWnd.h"

CDriveWnd::CDriveWnd() {
    WindowKind = WINDOWKIND_DRIVES;
    m_bListCreated = FALSE;
    // No minimise or maximise box: the Drives window only moves and sizes.
    if (TheMainFrame == nullptr ||
        !Create(nullptr, "Drives", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                CRect(2, 10, 100, 250), TheMainFrame)) {
        MessageBeep(0);
        return;
    }
    ShowWindow(SW_SHOW);
    DriveWindowHandle = m_hWnd;
    m_pList = new CDriveListBox(this);
    if (!IsWindow(m_pList->m_hWnd)) {
        // Nothing is reported: the Drives window stays empty.
        delete m_pList;
        m_pList = nullptr;
        return;
    }
    m_hListWnd = m_pList->m_hWnd;
    // Set only after the list's window is confirmed and its handle stored, because OnSize relies
    // on both.
    m_bListCreated = TRUE;
    m_pList->SetFont(&DriveFont, TRUE);
    // DDL_EXCLUSIVE keeps ordinary files out, so only drive items such as "[-c-]" are added.
    m_pList->Dir(DDL_DRIVES | DDL_EXCLUSIVE, "*.*");
}

CDriveWnd::~CDriveWnd() = default;

int CDriveWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}

void CDriveWnd::OnSize(UINT nType, int cx, int cy) {
    RECT rc;
    GetClientRect(&rc);
    // The list object deletes itself with its window, so the saved handle is tested here instead
    // of going through m_pList.
    if (m_bListCreated && IsWindow(m_hListWnd)) {
        ::MoveWindow(m_hListWnd, 0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
    CTaggedChildWnd::OnSize(nType, cx, cy);
}

LRESULT CDriveWnd::OnFramePaint(WPARAM, LPARAM) {
    Default();
    PaintChildFrame(this, FALSE);
    return 1;
}

void CDriveWnd::OnDriveListSelChange() {
    if (!m_bListCreated || TheMessageBar == nullptr) {
        return;
    }
    const int nSel = m_pList->GetCurSel();
    CString item;
    // With nothing selected the item text stays empty, which names no drive, so the pane is
    // cleared.
    if (nSel != LB_ERR) {
        m_pList->GetText(nSel, item);
    }
    TheMessageBar->SetRightText(DriveSpaceTextOfItem(item.Str()).c_str());
}

void CDriveWnd::OnDriveListDblClk() {
    // The scan hands control to the window system before every entry: this window, its list,
    // the new report window and the whole program may be gone when it returns. Past the scan
    // the job knows them only by their handles, and this object not at all.
    const HWND hList = m_hListWnd;
    if (!m_bListCreated || !IsWindow(hList)) {
        return;
    }
    ::ShowWindow(hList, SW_HIDE);
    const int nSel = m_pList->GetCurSel();
    CString item;
    if (nSel != LB_ERR) {
        m_pList->GetText(nSel, item);
    }
    const std::string root = RootPathOfDriveItem(item.Str());
    if (root.empty()) {
        ::ShowWindow(hList, SW_SHOWNORMAL);
        return;
    }
    CString title;
    title.Format("Report for : %s", root.c_str());

    auto* pReport = new CReportWnd;
    const HWND hReport = pReport->m_hWnd;
    if (!IsWindow(hReport)) {
        // The window told the user with its beep; a report without a window is nobody's.
        delete pReport;
        ::ShowWindow(hList, SW_SHOWNORMAL);
        return;
    }
    pReport->SetWindowText(title);

    const HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    pReport->m_report.m_nFileCount = 0;
    // Outlives the report: tells, after the scan, whether closing the window stopped it.
    const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
    CReportScanHost host(pReport);
    // A drive is a whole file system: its used inodes are what the walk will meet.
    if (const auto native = fs::TheDriveTable().NativePath(root)) {
        host.ExpectEntries(UsedEntriesOfDrive(*native));
    }
    ScanDirectory(root, pReport->m_report, host);
    ShowCursor(FALSE);
    SetCursor(hPrevious);

    if (IsQuitPosted()) {
        // The program is ending: what it destroyed stays untouched, and the quit goes on.
        return;
    }
    EndReportJob(pReport, pToken->bStopped || !IsWindow(hReport));
    if (IsWindow(hList)) {
        ::ShowWindow(hList, SW_SHOWNORMAL);
    }
}

BEGIN_MESSAGE_MAP(CDriveWnd, CTaggedChildWnd)
ON_CHILD_FRAME_PAINT(OnFramePaint)
ON_WM_CREATE()
ON_WM_SIZE()
ON_LBN_DBLCLK(IDC_LIST, OnDriveListDblClk)
ON_LBN_SELCHANGE(IDC_LIST, OnDriveListSelChange)
END_MESSAGE_MAP()
