// SPDX-License-Identifier: MIT
// C3dDialog: the base of the program's three dialogs, which gives the dialog frame and every
// control the three-dimensional look.
#pragma once

#include "platform/ui/Dialog.h"

class C3dDialog : public CDialog {
public:
    C3dDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~C3dDialog() override;

    /// Subclasses every control for the 3-D look and returns TRUE, so the platform gives the
    /// focus to the first control with WS_TABSTOP. The base's initialisation is not run.
    BOOL OnInitDialog() override;

protected:
    /// The default control colours first (their brush is not used), then the 3-D look's brush
    /// for this control.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    /// WM_SETTEXT, WM_NCACTIVATE and WM_NCPAINT: the 3-D frame painting, whose result becomes
    /// the dialog's message result; each returns TRUE (handled).
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcActivate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    LRESULT PaintFrame(UINT message, WPARAM wParam, LPARAM lParam);
};
