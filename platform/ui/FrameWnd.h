// SPDX-License-Identifier: MIT
// CFrameWnd: a frame window (a top-level window with a menu, or a child window of the same
// kind), closed through its own close processing. Qt-free.
#pragma once

#include "platform/ui/Wnd.h"

/// A frame. As a top-level window it has a caption, a sizing frame and a menu bar; with
/// WS_CHILD it is a plain child window. The object deletes itself after its window is gone.
class CFrameWnd : public CWnd {
public:
    /// CW_USEDEFAULT position and size: the platform chooses.
    static const CRect rectDefault;

    /// lpszMenuName is a menu resource (or nullptr). Sends WM_CREATE and WM_SIZE.
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                const char* lpszMenuName = nullptr, DWORD dwExStyle = 0);
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd, UINT nID) override;

protected:
    /// Deletes the object.
    void PostNcDestroy() override;
    /// Destroys the window at once: nothing to save, nothing asked.
    afx_msg void OnClose();
    /// The main window closes the help viewer as it goes.
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
