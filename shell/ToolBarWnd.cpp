// SPDX-License-Identifier: MIT
#include "shell/ToolBarWnd.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClass.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"

// Runs a strip of buttons that post their commands to the parent window. A press captures the
// mouse and remembers the button hit; while the mouse is held, a push button goes in and out with
// the pointer, and its command is posted on release if it is still in. Other buttons change state
// and post at the press. The window owns its buttons and its shadow pen.
CToolBarWnd::CToolBarWnd(CWnd* pParent, int nHeight) {
    m_hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    const char* pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW,
                                               LoadCursor(nullptr, IDC_ARROW), m_hbrBackground);
    if (!Create(pszClass, "", WS_CHILD | WS_VISIBLE,
                CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), nHeight), pParent, 0)) {
        ::MessageBox(nullptr, "Unable to create tool bar", nullptr, MB_OK);
        AfxAbort();
    }
    m_bTracking = FALSE;
    m_pShadowPen = new CPen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    m_pActiveButton = nullptr;
}

CToolBarWnd::~CToolBarWnd() {
    delete m_pShadowPen;
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        delete m_buttons[i];
    }
    m_buttons.RemoveAll();
    // Cleared only when it names this object, so another tool bar's pointer survives.
    if (TheToolBar == this) {
        TheToolBar = nullptr;
    }
}

void CToolBarWnd::PostNcDestroy() {
    // The object must come from new, and nothing may use it once its window is destroyed.
    delete this;
}

void CToolBarWnd::AddButton(const char* pszKind, unsigned nID, int x, int y, int nWidth,
                            int nHeight, const char* pszUpBitmap, const char* pszDownBitmap,
                            const char* pszEdges, const char* pszFrame) {
    m_buttons.Add(new CToolButton(pszKind, nID, x, y, nWidth, nHeight, pszUpBitmap, pszDownBitmap,
                                  pszEdges, pszFrame));
}

CToolButton* CToolBarWnd::ButtonAt(int nIndex) const {
    return static_cast<CToolButton*>(m_buttons.GetAt(nIndex));
}

void CToolBarWnd::RedrawButton(CToolButton* pButton) {
    CClientDC dc(this);
    pButton->Draw(&dc, m_hbrBackground, m_pShadowPen);
}

void CToolBarWnd::PostCommand(CToolButton* pButton) {
    if (CWnd* pParent = GetParent()) {
        // Posted, not sent: the mouse handler finishes before the parent acts on the command.
        pParent->PostMessage(WM_COMMAND, pButton->m_nID, 0);
    }
}

void CToolBarWnd::OnPaint() {
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    const int b = rc.bottom;
    const int r = rc.right;
    // The pen from the first selection is kept and put back at the end, so that m_pShadowPen is
    // not left selected in the context.
    CPen* pOldPen = static_cast<CPen*>(dc.SelectStockObject(BLACK_PEN));
    dc.MoveTo(0, b - 1);
    // LineTo leaves out its end point, so ending at r draws up to r - 1. With b = 30 the black
    // line is at y 29 and the shadow at 28.
    dc.LineTo(r, b - 1);
    dc.SelectStockObject(WHITE_PEN);
    dc.MoveTo(0, 0);
    dc.LineTo(r, 0);
    dc.SelectObject(m_pShadowPen);
    dc.MoveTo(0, b - 2);
    dc.LineTo(r, b - 2);
    dc.SelectObject(pOldPen);
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        ButtonAt(i)->Draw(&dc, m_hbrBackground, m_pShadowPen);
    }
}

void CToolBarWnd::OnLButtonDown(UINT, CPoint point) {
    m_pActiveButton = nullptr;
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        CToolButton* pButton = ButtonAt(i);
        if (pButton->HitTest(point)) {
            m_pActiveButton = pButton;
            // A button that is no push button keeps the new state until its next press; a push
            // button goes back up on release.
            pButton->m_bPressed = !pButton->m_bPressed;
            RedrawButton(pButton);
            if (!pButton->m_bPushButton) {
                PostCommand(pButton);
            }
            break;
        }
    }
    // Set even when no button was hit; the null m_pActiveButton then makes the moves do nothing to
    // the buttons.
    m_bTracking = TRUE;
    SetCapture();
}

void CToolBarWnd::OnMouseMove(UINT, CPoint point) {
    if (TheMessageBar != nullptr) {
        // Stays 0 when the pointer is over no button.
        UINT nPrompt = 0;
        for (int i = 0; i < m_buttons.GetSize(); ++i) {
            if (ButtonAt(i)->HitTest(point)) {
                nPrompt = ButtonAt(i)->m_nID;
            }
        }
        TheMessageBar->ShowCommandPrompt(nPrompt);
    }
    if (!m_bTracking || m_pActiveButton == nullptr || !m_pActiveButton->m_bPushButton) {
        return;
    }
    // True only when the pointer has crossed the button's edge since the last change, so moves
    // within it cause no redraw.
    if (m_pActiveButton->HitTest(point) != m_pActiveButton->m_bPressed) {
        m_pActiveButton->m_bPressed = !m_pActiveButton->m_bPressed;
        RedrawButton(m_pActiveButton);
    }
}

LRESULT CToolBarWnd::OnMouseLeave(WPARAM, LPARAM) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->ShowCommandPrompt(0);
    }
    return 0;
}

void CToolBarWnd::OnLButtonUp(UINT, CPoint point) {
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        CToolButton* pButton = ButtonAt(i);
        if (pButton->HitTest(point)) {
            // Only a push button still in posts here; the others posted at the press, and a second
            // post would run their command twice.
            if (pButton->m_bPressed && pButton->m_bPushButton) {
                pButton->m_bPressed = FALSE;
                RedrawButton(pButton);
                PostCommand(pButton);
            }
        } else if (pButton->m_bPushButton && pButton->m_bPressed) {
            // Released off the button: it comes up without posting, which is how a press is called
            // off.
            pButton->m_bPressed = FALSE;
            RedrawButton(pButton);
        }
    }
    m_bTracking = FALSE;
    ReleaseCapture();
}

BEGIN_MESSAGE_MAP(CToolBarWnd, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()
