// SPDX-License-Identifier: MIT
// AfxRegisterWndClass: window classes, that is the class style, cursor, background brush and
// icon that windows created with the class's name share. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// Registers (or finds) a class with these values; the name lives for the whole run.
const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

/// A registered class's values.
struct WNDCLASS {
    UINT style = 0;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    HICON hIcon = nullptr;
};
/// FALSE for a name that was never registered.
BOOL GetClassInfo(const char* lpszClassName, WNDCLASS* lpWndClass);
/// The program's icon resource (1) as an icon handle.
HICON LoadIcon(HINSTANCE hInstance, int nResourceId);
