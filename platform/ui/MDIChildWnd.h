// SPDX-License-Identifier: MIT
// CMDIChildWnd: a child window inside the MDI client, with a caption and a sizing frame that
// Qt draws and that the window may paint over through its window context. Qt-free.
#pragma once

#include "platform/ui/FrameWnd.h"

class CMDIFrameWnd;

/// An MDI child. rect is in the MDI client's coordinates; CW_USEDEFAULT lets the platform
/// place and size it as new children go. The object deletes itself after its window is gone.
class CMDIChildWnd : public CFrameWnd {
public:
    /// nullptr for the class takes the default child class (white client, arrow cursor).
    /// FALSE when the window could not be made.
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                const RECT& rect, CMDIFrameWnd* pParentWnd);
    void MDIActivate();
};
