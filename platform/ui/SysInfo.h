// SPDX-License-Identifier: MIT
// System colours and metrics as the old platform reported them. The colours are the classic
// scheme and also colour the Qt widgets; the metrics are those Qt really draws with.
// Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// A COLOR_ value's colour.
COLORREF GetSysColor(int nIndex);
/// An SM_ value: the screen size, and the frame, caption and button sizes actually drawn.
int GetSystemMetrics(int nIndex);
/// Sounds the default beep.
BOOL MessageBeep(UINT uType);
