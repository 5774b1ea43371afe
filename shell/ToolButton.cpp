// SPDX-License-Identifier: MIT
#include "shell/ToolButton.h"

#include <cstring>

// Loads a button's two images once, hit-tests it and paints it from its current state. The
// constructor turns the text arguments into flags, null counting as off, and keeps the low 16 bits
// of nID. Draw reads m_bPressed and m_bEnabled but changes neither, so a change shows only after
// another Draw.
CToolButton::CToolButton(const char* pszKind, unsigned nID, int x, int y, int nWidth, int nHeight,
                         const char* pszUpBitmap, const char* pszDownBitmap, const char* pszEdges,
                         const char* pszFrame)
    : m_nID(static_cast<WORD>(nID)),
      m_bPushButton(pszKind != nullptr && std::strcmp(pszKind, "Button") == 0),
      m_bFramed(pszFrame != nullptr && pszFrame[0] == 'Y'),
      m_b3DEdges(pszEdges != nullptr && pszEdges[0] == 'Y'),
      m_rect(x, y, x + nWidth, y + nHeight) {
    m_bmpUp.LoadBitmap(pszUpBitmap);
    m_bmpDown.LoadBitmap(pszDownBitmap);
}

CToolButton::~CToolButton() {
    m_bmpDown.DeleteObject();
    m_bmpUp.DeleteObject();
}

BOOL CToolButton::HitTest(CPoint point) const {
    return m_bEnabled && m_rect.PtInRect(point) ? TRUE : FALSE;
}

void CToolButton::Draw(CDC* pDC, HBRUSH hbrBackground, CPen* pShadowPen) {
    // d is the inset past the one-pixel frame and the one-pixel edge; p shifts a pressed image
    // right and down. With both flags on and left 0, the image starts at x = 2, or 3 when pressed.
    const int d = (m_bFramed ? 1 : 0) + (m_b3DEdges ? 1 : 0);
    const int p = m_bPressed && m_b3DEdges ? 1 : 0;
    const int left = m_rect.left;
    const int top = m_rect.top;
    const int right = m_rect.right;
    const int bottom = m_rect.bottom;
    CBrush* pBackground = CBrush::FromHandle(hbrBackground);

    CPen* pOldPen = static_cast<CPen*>(pDC->SelectStockObject(BLACK_PEN));
    // Stays selected through the blit: MERGECOPY ANDs a disabled button's image with this brush.
    CBrush* pOldBrush = pDC->SelectObject(pBackground);
    if (m_bFramed) {
        pDC->Rectangle(&m_rect);
    } else {
        pDC->FillRect(&m_rect, pBackground);
    }
    if (m_bmpUp.m_hObject != nullptr) {
        CBitmap* pImage = m_bPressed && m_bmpDown.m_hObject != nullptr ? &m_bmpDown : &m_bmpUp;
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* pOldBitmap = mem.SelectObject(pImage);
        pDC->BitBlt(left + d + p, top + d + p, m_rect.Width(), m_rect.Height(), &mem, 0, 0,
                    m_bEnabled ? SRCCOPY : MERGECOPY);
        mem.SelectObject(pOldBitmap);
        mem.DeleteDC();

        if (m_b3DEdges) {
            if (m_bPressed) {
                pDC->SelectObject(pShadowPen);
            } else {
                pDC->SelectStockObject(WHITE_PEN);
            }
            pDC->MoveTo(left + d - 1, bottom - d);
            pDC->LineTo(left + d - 1, top + d - 1);
            pDC->LineTo(right - d + 1, top + d - 1);
            if (!m_bPressed) {
                // Drawn after the white line, so the shared corners end up in shadow. LineTo omits
                // its end point, hence the targets one pixel further on.
                pDC->SelectObject(pShadowPen);
                pDC->MoveTo(right - d, top + d - 1);
                pDC->LineTo(right - d, bottom - d);
                pDC->LineTo(left + d - 2, bottom - d);
                pDC->MoveTo(right - d - 1, top + d);
                pDC->LineTo(right - d - 1, bottom - d - 1);
                pDC->LineTo(left + d - 1, bottom - d - 1);
            }
        }
    }
    // The shadow pen belongs to the bar, so it must not stay selected here.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}
