// SPDX-License-Identifier: MIT
#include "shell/MessageBar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClass.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"

namespace {

void CopyPaneText(char (&pane)[CMessageBar::kTextSize], const char* pszText) {
    const std::size_t n = pszText != nullptr ? strnlen(pszText, sizeof pane - 1) : 0;
    if (n > 0) {
        std::memcpy(pane, pszText, n);
    }
    pane[n] = '\0';
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

const char* const kEllipsis = "\xe2\x80\xa6";

}  // namespace

int CMessageBar::TextWidth(CDC& dc, const char* pszText) const {
    return dc.GetTextExtent(pszText, static_cast<int>(std::strlen(pszText))).cx;
}

bool CMessageBar::LayOutPanes() {
    RECT rc;
    GetClientRect(&rc);
    PaneEdges panes[kPaneCount] = {kPanes[0], kPanes[1], kPanes[2]};
    PaneEdges& right = panes[kRightPane];
    right.nRight = std::max<int>(right.nRight, rc.right - 10);
    if (m_szRight[0] != '\0' && IsWindow(m_hWnd)) {
        CClientDC dc(this);
        dc.SelectObject(&m_font);
        // The text starts 2 pixels in and keeps 2 clear of the right edge.
        const int nNeed = TextWidth(dc, m_szRight) + 4;
        const int nLeftMost = kPanes[kRightPane].nLeft - kPanes[kLeftPane].nRight +
                              kPanes[kLeftPane].nLeft + kLeftPaneLeast;
        const int nLeft = std::min(right.nLeft, std::max(nLeftMost, right.nRight - nNeed));
        const int nShift = kPanes[kRightPane].nLeft - nLeft;
        right.nLeft = nLeft;
        panes[kMiddlePane].nLeft -= nShift;
        panes[kMiddlePane].nRight -= nShift;
        panes[kLeftPane].nRight -= nShift;
    }
    const std::size_t nMiddle = std::strlen(m_szMiddle);
    if (nMiddle > 0 && m_szMiddle[nMiddle - 1] == '%' && IsWindow(m_hWnd)) {
        // A count with a drive walk's per cent may want more than the middle pane: it takes
        // the rest from the left pane, which keeps its least. A count alone keeps its pane.
        CClientDC dc(this);
        dc.SelectObject(&m_font);
        PaneEdges& middle = panes[kMiddlePane];
        PaneEdges& left = panes[kLeftPane];
        const int nWant = TextWidth(dc, m_szMiddle) + 4 - (middle.nRight - middle.nLeft);
        const int nGrow = std::min(nWant, left.nRight - left.nLeft - kLeftPaneLeast);
        if (nGrow > 0) {
            middle.nLeft -= nGrow;
            left.nRight -= nGrow;
        }
    }
    bool bMoved = false;
    for (int n = 0; n < kPaneCount; ++n) {
        bMoved |= panes[n].nLeft != m_aPanes[n].nLeft || panes[n].nRight != m_aPanes[n].nRight;
        m_aPanes[n] = panes[n];
    }
    return bMoved;
}

CMessageBar::CMessageBar() {
    m_hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    const char* pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW,
                                               LoadCursor(nullptr, IDC_ARROW), m_hbrBackground);
    if (Create(pszClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, rectDefault, TheMainFrame, nullptr,
               0)) {
        TheMessageBar = this;
    } else {
        ::MessageBox(nullptr, "MSG Bar Creation failed.", "Tarnwick", MB_OK);
    }
    m_szLeft[0] = m_szMiddle[0] = m_szRight[0] = '\0';
    // DejaVu Sans rather than Arial's stand-in, whose zeros touch at this size without
    // smoothing ("100095" read as "10H095"); its digits stand apart.
    m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS | VARIABLE_PITCH,
                      "DejaVu Sans");
}

CMessageBar::~CMessageBar() {
    m_font.DeleteObject();
    if (TheMessageBar == this) {
        TheMessageBar = nullptr;
    }
}

// The rectangle reaches down to the pane's bottom edge (b - 6), one row further than b - 7: on
// an X display the bar's 15-pixel font can put descenders on row b - 7, and a shorter
// rectangle left them standing under the next text.
CRect CMessageBar::PaneTextRect(int nPane, const RECT& rcClient) {
    const PaneEdges& p = kPanes[nPane];
    return CRect(p.nLeft + 1, kPaneTop + 2, p.nRight, rcClient.bottom - 6);
}

CPoint CMessageBar::PaneTextOrigin(int nPane) {
    return CPoint(kPanes[nPane].nLeft + 2, kPaneTop + 2);
}

CRect CMessageBar::TextRect(int nPane, const RECT& rcClient) const {
    const PaneEdges& p = m_aPanes[nPane];
    return CRect(p.nLeft + 1, kPaneTop + 2, p.nRight, rcClient.bottom - 6);
}

void CMessageBar::SetPaneText(int nPane, char (&pane)[kTextSize], const char* pszText) {
    CopyPaneText(pane, pszText);
    // A scan sets two panes for every directory, far more often than the bar paints: a pane
    // that waits for its paint already shows whatever text it holds by then.
    const unsigned nBit = 1u << nPane;
    if ((m_nPanesToPaint & nBit) != 0) {
        return;
    }
    RECT rc;
    GetClientRect(&rc);
    // The right text may move the panes: then the whole bar is drawn again.
    if (nPane == kRightPane && LayOutPanes()) {
        Invalidate(TRUE);
        m_nPanesToPaint = (1u << kPaneCount) - 1;
        return;
    }
    CRect rcPane = TextRect(nPane, rc);
    InvalidateRect(&rcPane, TRUE);
    // Only a paint on the way clears the mark again.
    if (GetUpdateRect(nullptr, FALSE)) {
        m_nPanesToPaint |= nBit;
    }
}

void CMessageBar::SetLeftText(const char* pszText) {
    SetPaneText(kLeftPane, m_szLeft, pszText);
}

void CMessageBar::SetPrompt(const char* pszPrompt) {
    SetPaneText(kLeftPane, m_szPrompt, pszPrompt != nullptr ? pszPrompt : "");
}

void CMessageBar::ShowCommandPrompt(UINT nID) {
    char prompt[kTextSize] = {};
    if (nID != 0) {
        LoadString(AfxGetInstanceHandle(), nID, prompt, kTextSize);
    }
    if (std::strcmp(prompt, m_szPrompt) != 0) {
        SetPrompt(prompt);
    }
}

void CMessageBar::SetMiddleText(const char* pszText) {
    SetPaneText(kMiddlePane, m_szMiddle, pszText);
}

void CMessageBar::SetRightText(const char* pszText) {
    SetPaneText(kRightPane, m_szRight, pszText);
}

void CMessageBar::OnPaint() {
    CPaintDC dc(this);
    m_nPanesToPaint = 0;
    if (LayOutPanes()) {
        Invalidate(TRUE);  // a new width moved the panes: all of them again, at the next paint
    }
    RECT rc;
    GetClientRect(&rc);
    const int b = rc.bottom;
    const int r = rc.right;

    dc.SelectObject(&m_font);
    dc.SetBkColor(RGB(192, 192, 192));
    const char* const texts[kPaneCount] = {m_szPrompt[0] != '\0' ? m_szPrompt : m_szLeft,
                                           m_szMiddle, m_szRight};
    // Each text stays inside its own pane: a long path would otherwise run on under the
    // count, and stay there when the next, shorter path repaints only its own pane.
    // A pane outside what is repainted is left alone: setting a text repaints its pane only,
    // and a scan sets two for every directory.
    const CRect painted(dc.m_rcPaint);
    for (int n = 0; n < kPaneCount; ++n) {
        const CPoint at(m_aPanes[n].nLeft + 2, kPaneTop + 2);
        const CRect pane = TextRect(n, rc);
        if (pane.left >= painted.right || painted.left >= pane.right ||
            pane.top >= painted.bottom || painted.top >= pane.bottom) {
            continue;
        }
        std::string text = texts[n];
        if (n == kRightPane) {
            // Too wide still: the beginning goes (a mount point's start), the figures stay.
            const int nRoom = pane.Width() - 3;
            std::size_t nCut = 0;
            while (nCut < text.size() &&
                   TextWidth(dc, (nCut == 0 ? text : kEllipsis + text.substr(nCut)).c_str()) >
                       nRoom) {
                do {
                    ++nCut;
                } while (nCut < text.size() && IsContinuationByte(text[nCut]));
            }
            if (nCut > 0) {
                text = kEllipsis + text.substr(nCut);
            }
        }
        dc.ExtTextOut(at.x, at.y, ETO_CLIPPED, &pane, text.c_str(), static_cast<int>(text.size()));
    }

    // Each pane: a dark left and top edge, a white bottom and right edge, and a shadow line
    // inside the dark one; the bar itself: white on top, black and shadow at the bottom.
    CPen* pOldPen = static_cast<CPen*>(dc.SelectStockObject(BLACK_PEN));
    dc.MoveTo(0, b - 1);
    dc.LineTo(r, b - 1);
    for (const PaneEdges& pane : m_aPanes) {
        dc.MoveTo(pane.nLeft, b - 5);
        dc.LineTo(pane.nLeft, kPaneTop);
        dc.LineTo(pane.nRight, kPaneTop);
    }
    dc.SelectStockObject(WHITE_PEN);
    dc.MoveTo(0, 0);
    dc.LineTo(r, 0);
    for (const PaneEdges& pane : m_aPanes) {
        dc.MoveTo(pane.nLeft, b - 6);
        dc.LineTo(pane.nRight, b - 6);
        dc.LineTo(pane.nRight, kPaneTop);
    }
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    dc.SelectObject(&shadow);
    dc.MoveTo(0, b - 2);
    dc.LineTo(r, b - 2);
    for (const PaneEdges& pane : m_aPanes) {
        dc.MoveTo(pane.nLeft, b - 6);
        dc.LineTo(pane.nLeft, kPaneTop + 1);
        dc.LineTo(pane.nRight, kPaneTop + 1);
    }
    dc.SelectObject(pOldPen);
}

void CMessageBar::OnClose() {}

BEGIN_MESSAGE_MAP(CMessageBar, CFrameWnd)
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()
