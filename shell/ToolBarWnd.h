// SPDX-License-Identifier: MIT
// CToolBarWnd: the light grey strip of bitmap buttons across the top of the main frame. It
// paints its buttons and tracks the mouse for them; a button posts its command to the frame.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"
#include "shell/ToolButton.h"

class CToolBarWnd : public CWnd {
public:
    /// Creates the bar at (0, 0), as wide as the screen and nHeight high. Without its window
    /// the program cannot go on: it says so and ends.
    CToolBarWnd(CWnd* pParent, int nHeight);
    /// Deletes the shadow pen and every button.
    ~CToolBarWnd() override;

    /// Appends a new button (CToolButton's arguments); does not repaint.
    void AddButton(const char* pszKind, unsigned nID, int x, int y, int nWidth, int nHeight,
                   const char* pszUpBitmap, const char* pszDownBitmap, const char* pszEdges,
                   const char* pszFrame);

    CPen* m_pShadowPen = nullptr;
    HBRUSH m_hbrBackground = nullptr;
    BOOL m_bTracking = FALSE;
    CToolButton* m_pActiveButton = nullptr;
    /// The buttons in the order added, which is the order of painting and hit tests.
    CObArray m_buttons;

protected:
    /// Deletes the object once its window is gone.
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    /// Also shows in the message bar what the button under the pointer does.
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    /// The pointer left the bar: the message bar's prompt goes.
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    CToolButton* ButtonAt(int nIndex) const;
    /// Redraws at once on the client area, not through a paint.
    void RedrawButton(CToolButton* pButton);
    void PostCommand(CToolButton* pButton);
};
