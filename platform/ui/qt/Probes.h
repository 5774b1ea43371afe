// SPDX-License-Identifier: MIT
// Private: the platform's own state that its files and the tests read, and the change of the
// colour scheme that tests make as a user would. The program calls none of it. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// How many default beeps sounded in this run.
int MessageBeepCount();
/// True while the program is registered with the 3-D look.
BOOL Ctl3dEnabled();
/// How many times Ctl3dColorChange ran in this run.
int Ctl3dColorChangeCount();
/// True once Ctl3dSubclassDlg ran for the live dialog.
BOOL Ctl3dIsSubclassed(HWND hWndDlg);
/// True while the help viewer window is open.
bool IsHelpOpen();
/// Changes system colours and sends WM_SYSCOLORCHANGE to every top-level window.
void SetSysColors(int cElements, const int* lpaElements, const COLORREF* lpaRgbValues);
