#include "shell/MessageBar.h"

#include <cstring>

#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WndClass.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"

namespace {

void CopyPaneText(char (&pane)[100], const char* pszText) {
    std::strncpy(pane, pszText ? pszText : "", sizeof pane - 1);
    pane[sizeof pane - 1] = '\0';
}

}  // namespace

CMessageBar::CMessageBar() {
    m_hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    const char* pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW,
                                               LoadCursor(nullptr, IDC_ARROW), m_hbrBackground);
    if (Create(pszClass, "", 0x50800000, rectDefault, TheMainFrame, nullptr, 0)) {
        TheMessageBar = this;
    } else {
        ::MessageBox(nullptr, "MSG Bar Creation failed.", "Tarnwick", MB_OK);
    }
    m_szLeft[0] = m_szMiddle[0] = m_szRight[0] = '\0';
    m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS | VARIABLE_PITCH,
                      "arial");
}

CMessageBar::~CMessageBar() {
    m_font.DeleteObject();
    if (TheMessageBar == this) {
        TheMessageBar = nullptr;
    }
}

// The repainted rectangle reaches down to the pane's bottom edge (b - 6), one row further than
// b - 7: on an X display the bar's 15-pixel font can put descenders on row b - 7, and a shorter
// rectangle left them standing under the next text.
static int PaneTextBottom(const RECT& rcClient) {
    return rcClient.bottom - 6;
}

void CMessageBar::SetLeftText(const char* pszText) {
    RECT rc;
    GetClientRect(&rc);
    CopyPaneText(m_szLeft, pszText);
    CRect pane(11, 5, 300, PaneTextBottom(rc));
    InvalidateRect(&pane, TRUE);
}

void CMessageBar::SetMiddleText(const char* pszText) {
    RECT rc;
    GetClientRect(&rc);
    CopyPaneText(m_szMiddle, pszText);
    CRect pane(311, 5, 460, PaneTextBottom(rc));
    InvalidateRect(&pane, TRUE);
}

void CMessageBar::OnPaint() {
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    const int b = rc.bottom;
    const int r = rc.right;

    dc.SelectObject(&m_font);
    dc.SetBkColor(0x00C0C0C0);
    dc.TextOut(12, 5, m_szLeft, static_cast<int>(std::strlen(m_szLeft)));
    dc.TextOut(312, 5, m_szMiddle, static_cast<int>(std::strlen(m_szMiddle)));
    dc.TextOut(472, 5, m_szRight, static_cast<int>(std::strlen(m_szRight)));

    // Each pane: a dark left and top edge, a white bottom and right edge, and a shadow line
    // inside the dark one; the bar itself: white on top, black and shadow at the bottom.
    static const int kPanes[3][2] = {{10, 300}, {310, 460}, {470, 580}};
    CPen* pOldPen = static_cast<CPen*>(dc.SelectStockObject(BLACK_PEN));
    dc.MoveTo(0, b - 1);
    dc.LineTo(r, b - 1);
    for (const auto& pane : kPanes) {
        dc.MoveTo(pane[0], b - 5);
        dc.LineTo(pane[0], 3);
        dc.LineTo(pane[1], 3);
    }
    dc.SelectStockObject(WHITE_PEN);
    dc.MoveTo(0, 0);
    dc.LineTo(r, 0);
    for (const auto& pane : kPanes) {
        dc.MoveTo(pane[0], b - 6);
        dc.LineTo(pane[1], b - 6);
        dc.LineTo(pane[1], 3);
    }
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    dc.SelectObject(&shadow);
    dc.MoveTo(0, b - 2);
    dc.LineTo(r, b - 2);
    for (const auto& pane : kPanes) {
        dc.MoveTo(pane[0], b - 6);
        dc.LineTo(pane[0], 4);
        dc.LineTo(pane[1], 4);
    }
    dc.SelectObject(pOldPen);
}

void CMessageBar::OnClose() {}

BEGIN_MESSAGE_MAP(CMessageBar, CFrameWnd)
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()
