// SPDX-License-Identifier: MIT
// The 3-D look's calls that a dialog makes on itself: subclassing its controls, their colours,
// and the painting of its frame. Qt's classic style draws the look; these calls give the
// colours and run the frame's default processing. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// CTL3D's control types for Ctl3dSubclassDlg; 0xFFFF takes them all.
constexpr WORD CTL3D_ALL = 0xFFFF;

/// Gives the dialog's controls of the types in grDisplayFlags the 3-D look. TRUE when the
/// program is registered with the 3-D look.
BOOL Ctl3dSubclassDlg(HWND hWndDlg, WORD grDisplayFlags);
/// The brush for a control asking WM_CTLCOLOR (lParam as the message carries it), with the text
/// and background colours set in hDC: button face and button text for buttons, statics and the
/// dialog, the window colours for edits and lists.
HBRUSH Ctl3dCtlColor(HDC hDC, LPARAM lParam);
/// The frame painting of a dialog for WM_SETTEXT, WM_NCACTIVATE and WM_NCPAINT: the window's
/// default processing of the message (the frame itself is the window manager's); its result.
LONG Ctl3dDlgFramePaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
