// SPDX-License-Identifier: MIT
// CMDIFrameWnd: the multiple-document frame with its MDI client, which holds the child
// windows and tiles, cascades and arranges them. Qt-free.
#pragma once

#include "platform/ui/FrameWnd.h"

class CMDIChildWnd;

/// A top-level frame whose client area holds an MDI client window. The second pop-up menu from
/// the right is the window menu, to which the platform appends the open child windows.
/// The MDI client's child id.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    /// Creates the frame and its MDI client (child id AFX_IDW_PANE_FIRST). WS_HSCROLL and
    /// WS_VSCROLL move from the frame to the MDI client, which then scrolls to children beyond it.
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                const char* lpszMenuName = nullptr, DWORD dwExStyle = 0);

    /// The active MDI child, or nullptr.
    CMDIChildWnd* MDIGetActive() const;

    /// The MDI client window.
    HWND m_hWndMDIClient = nullptr;

protected:
    /// WM_SIZE without a handler: the MDI client fills the client area.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd* m_pMDIClient = nullptr;
};
