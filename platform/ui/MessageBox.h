// SPDX-License-Identifier: MIT
// Message boxes: a modal box with a text, a caption and buttons. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// Shows a modal box owned by hWndOwner (or by nobody). The caption nullptr takes the
/// application's name. Returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(HWND hWndOwner, const char* lpszText, const char* lpszCaption, UINT uType);
