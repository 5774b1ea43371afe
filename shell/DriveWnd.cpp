// SPDX-License-Identifier: MIT
#include "shell/DriveWnd.h"

#include "platform/ui/SysInfo.h"
#include "shell/ChildFramePaint.h"
#include "shell/DriveListBox.h"
#include "shell/DriveSpace.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"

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
    m_bListCreated = TRUE;
    m_pList->SetFont(&DriveFont, TRUE);
    m_pList->Dir(DDL_DRIVES | DDL_EXCLUSIVE, "*.*");
}

CDriveWnd::~CDriveWnd() = default;

int CDriveWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}

void CDriveWnd::OnSize(UINT nType, int cx, int cy) {
    RECT rc;
    GetClientRect(&rc);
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
    if (nSel != LB_ERR) {
        m_pList->GetText(nSel, item);
    }
    TheMessageBar->SetRightText(DriveSpaceTextOfItem(item.Str()).c_str());
}

BEGIN_MESSAGE_MAP(CDriveWnd, CTaggedChildWnd)
ON_CHILD_FRAME_PAINT(OnFramePaint)
ON_WM_CREATE()
ON_WM_SIZE()
ON_LBN_DBLCLK(IDC_LIST, OnDriveListDblClk)
ON_LBN_SELCHANGE(IDC_LIST, OnDriveListSelChange)
END_MESSAGE_MAP()
