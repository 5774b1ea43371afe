// SPDX-License-Identifier: MIT
// The three-dimensional look of dialogs and controls: Qt's classic "Windows" style and the
// classic colours give it, so these calls are thin. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

BOOL Ctl3dRegister(HINSTANCE hInstance);
BOOL Ctl3dAutoSubclass(HINSTANCE hInstance);
BOOL Ctl3dUnregister(HINSTANCE hInstance);
/// Takes the system colours anew into the controls' colours.
BOOL Ctl3dColorChange();
