// System colours and metrics as the old platform reported them. The colours are the classic
// scheme and also colour the Qt widgets; the metrics are those Qt really draws with.
// Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// A COLOR_ value's colour.
COLORREF GetSysColor(int nIndex);
/// Changes system colours and sends WM_SYSCOLORCHANGE to every top-level window.
void SetSysColors(int cElements, const int* lpaElements, const COLORREF* lpaRgbValues);
/// An SM_ value: the screen size, and the frame, caption and button sizes actually drawn.
int GetSystemMetrics(int nIndex);
/// Sounds the default beep.
BOOL MessageBeep(UINT uType);
/// How many default beeps sounded in this run.
int MessageBeepCount();
