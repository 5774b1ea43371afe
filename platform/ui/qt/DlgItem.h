// SPDX-License-Identifier: MIT
// Private: the controls of a dialog (buttons, statics, edits) as Qt widgets and windows.
#pragma once

#include <QtCore/QRect>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Wnd.h"

/// Makes the control's widget inside the dialog's widget and its window, a child of the dialog
/// with the template's id. A click on a button reaches the dialog as WM_COMMAND (id, BN_CLICKED).
/// nullptr when it could not be made.
CWnd* CreateDlgItem(CWnd* pDialog, const DlgItemTemplate& item, const QRect& rect);

/// The CTLCOLOR_ kind a control asks its colours as.
UINT CtlColorKindOf(const CWnd* pControl);

/// Paints a control (or the dialog itself) with the brush and text colours that WM_CTLCOLOR
/// answered.
void ApplyCtlColours(CWnd* pWnd, UINT nCtlColor, COLORREF crBrush, COLORREF crText);
