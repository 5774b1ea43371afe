// SPDX-License-Identifier: MIT
// The help engine: opens a help file in a viewer window and closes it again. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// HELP_INDEX / HELP_CONTENTS: opens lpszHelp at its contents (a missing file is reported in a
/// message box and gives FALSE). HELP_QUIT: closes the viewer if it is open. The file is found
/// the platform's way: "NAME.HLP" is the program's help/name-help.html.
BOOL WinHelp(HWND hWndMain, const char* lpszHelp, UINT uCommand, DWORD dwData);
