// SPDX-License-Identifier: MIT
// How often windows have painted: the benchmark's and the tests' measure of a window that keeps
// repainting while long work runs. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// The number of WM_PAINT messages the window has been sent so far; 0 for a dead handle.
int GetWindowPaintCount(HWND hWnd);
