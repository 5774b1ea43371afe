// SPDX-License-Identifier: MIT
#include "shell/3dDialog.h"

#include "platform/ui/Ctl3dDialog.h"

// Routes a dialog's start-up, control colours and frame messages to the Ctl3d functions. The three
// frame messages share PaintFrame, because a handler's own return value only says that the message
// was handled and the painting's result has to travel through DWL_MSGRESULT.
C3dDialog::C3dDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

C3dDialog::~C3dDialog() = default;

BOOL C3dDialog::OnInitDialog() {
    Ctl3dSubclassDlg(m_hWnd, CTL3D_ALL);
    return TRUE;
}

HBRUSH C3dDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    const HWND hCtl = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
    // MAKELPARAM packs two 16-bit halves, so only the low word of the control's handle goes in,
    // with nCtlColor above it; a missing control gives 0.
    return Ctl3dCtlColor(pDC != nullptr ? pDC->m_hDC : nullptr,
                         MAKELPARAM(LOWORD(reinterpret_cast<std::uintptr_t>(hCtl)), nCtlColor));
}

LRESULT C3dDialog::PaintFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    SetWindowLong(m_hWnd, DWL_MSGRESULT, Ctl3dDlgFramePaint(m_hWnd, message, wParam, lParam));
    return TRUE;
}

LRESULT C3dDialog::OnSetText(WPARAM wParam, LPARAM lParam) {
    return PaintFrame(WM_SETTEXT, wParam, lParam);
}

LRESULT C3dDialog::OnNcActivate(WPARAM wParam, LPARAM lParam) {
    return PaintFrame(WM_NCACTIVATE, wParam, lParam);
}

LRESULT C3dDialog::OnNcPaint(WPARAM wParam, LPARAM lParam) {
    return PaintFrame(WM_NCPAINT, wParam, lParam);
}

BEGIN_MESSAGE_MAP(C3dDialog, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
END_MESSAGE_MAP()
