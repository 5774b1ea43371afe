// SPDX-License-Identifier: MIT
// Cursors: the standard shapes and the cursor shown now. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// A standard cursor: LoadCursor(nullptr, IDC_ARROW). nullptr for an unknown name.
HCURSOR LoadCursor(HINSTANCE hInstance, const char* lpszCursorName);
/// Shows the cursor over every window of the program until the next SetCursor; nullptr and the
/// arrow give the windows their own cursors back. Returns the cursor shown before.
HCURSOR SetCursor(HCURSOR hCursor);

/// Counts shows (TRUE) against hides (FALSE); the cursor shows while the count is 0 or more.
/// Returns the new count.
int ShowCursor(BOOL bShow);
