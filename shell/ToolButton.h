// SPDX-License-Identifier: MIT
// CToolButton: one bitmap button of the tool bar, a plain object that the bar draws and
// hit-tests (not a window).
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/Geometry.h"

class CToolButton : public CObject {
public:
    /// Kind "Button" makes a push button, any other text a latching one; the edges and frame
    /// flags are on when their text begins with 'Y'. Loads both images by resource name.
    CToolButton(const char* pszKind, unsigned nID, int x, int y, int nWidth, int nHeight,
                const char* pszUpBitmap, const char* pszDownBitmap, const char* pszEdges,
                const char* pszFrame);
    /// Deletes the down image, then the up image.
    ~CToolButton() override;

    /// Paints the button: outline or background, the image (greyed when disabled), the edges.
    void Draw(CDC* pDC, HBRUSH hbrBackground, CPen* pShadowPen);
    /// True when enabled and the point lies in the button (right and bottom edges outside).
    BOOL HitTest(CPoint point) const;

    WORD m_nID;
    CBitmap m_bmpUp;
    CBitmap m_bmpDown;
    BOOL m_bPressed = FALSE;
    BOOL m_bPushButton;
    BOOL m_bFramed;
    BOOL m_b3DEdges;
    BOOL m_bEnabled = TRUE;
    CRect m_rect;
};
