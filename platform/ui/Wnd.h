// SPDX-License-Identifier: MIT
// CWnd: a window with a handle in the platform's window table, its messages dispatched
// through message maps, and the window functions the program calls. Qt-free.
#pragma once

#include "platform/ui/MsgMap.h"
#include "platform/ui/String.h"

class CDC;
class CFont;
struct CWndImpl;

/// A window object. The window itself is made by Create (or a derived class's Create) and lives
/// until DestroyWindow; the object may outlive it and may delete itself in PostNcDestroy.
class CWnd : public CCmdTarget {
public:
    CWnd();
    /// Destroys the window if it still exists (without calling PostNcDestroy).
    ~CWnd() override;

    /// The live window object of a handle, or nullptr (safe on any handle).
    static CWnd* FromHandle(HWND hWnd);
    operator HWND() const { return m_hWnd; }

    /// A child window of a class registered with AfxRegisterWndClass (or none: a plain white
    /// window). rect is in the parent's client coordinates. Sends WM_CREATE and WM_SIZE.
    /// FALSE when the window could not be made.
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID);
    /// Sends WM_DESTROY (this window first, then its children), then WM_NCDESTROY (children
    /// first), frees the handles and calls PostNcDestroy. FALSE if there was no window.
    virtual BOOL DestroyWindow();

    /// Runs the window procedure at once and returns its result (0 without a window).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    /// Queues the message; FALSE without a window.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    /// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, ...; returns
    /// whether the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    /// Paints at once if part of the window is invalid.
    void UpdateWindow();
    /// The whole client area into the update region.
    void Invalidate(BOOL bErase = TRUE);
    /// Adds the rectangle (client coordinates; nullptr = all) to the update region.
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    /// The bounding rectangle of the update region; FALSE when nothing is invalid.
    BOOL GetUpdateRect(RECT* lpRect, BOOL bErase = FALSE);

    /// (0, 0, client width, client height); all zero without a window.
    void GetClientRect(RECT* lpRect) const;
    /// The window's rectangle in screen coordinates, frame included.
    void GetWindowRect(RECT* lpRect) const;
    /// Position in the parent's client coordinates (screen for top-level windows).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    /// Client coordinates to screen coordinates.
    void ClientToScreen(POINT* lpPoint) const;

    /// The caption (WM_SETTEXT): shown in the title bar of frames and MDI children.
    void SetWindowText(const char* lpszString);
    CString GetWindowText() const;
    /// The parent window's object; nullptr for top-level windows.
    CWnd* GetParent() const;
    /// The WS_ style the window was created with.
    DWORD GetStyle() const;
    /// The child id given at creation.
    int GetDlgCtrlID() const;
    /// The live child with that control id, or nullptr.
    CWnd* GetDlgItem(int nID) const;
    /// Shown; maximised.
    BOOL IsWindowVisible() const;
    BOOL IsZoomed() const;
    /// Returns whether the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    /// Gives this window the keyboard focus; returns the window that had it.
    CWnd* SetFocus();
    /// The window with the keyboard focus, or nullptr.
    static CWnd* GetFocus();

    /// WM_SETFONT: the font for the window's own drawing; redraws when asked.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    /// The font given with SetFont, or nullptr.
    CFont* GetFont() const;

    /// Owned by this window; the caption nullptr takes the application's name.
    int MessageBox(const char* lpszText, const char* lpszCaption = nullptr, UINT nType = MB_OK);

    /// A drawing context on the whole window, frame included. Drawing shows at once; give it
    /// back with ReleaseDC.
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);

    /// Captures the mouse for this window; returns the window that had it.
    CWnd* SetCapture();

    /// The window's handle; null while there is no window.
    HWND m_hWnd = nullptr;
    /// The platform's side of the window; null while there is no window.
    CWndImpl* m_pImpl = nullptr;

    /// The message procedure: the message map, else the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// The platform's own processing of a message that no map handled: the widget's own Qt
    /// behaviour for the event being delivered, else the platform default for the message.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    /// Runs the message map; FALSE when no entry answered the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    /// The default processing of the message being handled right now.
    LRESULT Default();
    /// Called after the window is gone (after WM_NCDESTROY); nothing by default.
    virtual void PostNcDestroy();

    // Base handlers: each runs the default processing of its message.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnSysColorChange();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    friend struct CWndImpl;
};

// The same operations on handles; all are safe on a handle whose window is gone.

/// True only while the window lives; handles are never reused within a run.
BOOL IsWindow(HWND hWnd);
/// Calls the window procedure at once; 0 for a dead handle.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Queues the message; it is delivered only if the window still lives then.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
/// PostMessage from a thread other than the windows' (a worker's): queued for the windows'
/// thread, which delivers it only if the window still lives then. FALSE with no application.
BOOL PostMessageFromThread(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
/// As the CWnd functions of the same names; FALSE (or nothing) for a dead handle.
BOOL DestroyWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
/// The parent's handle; null for top-level windows and dead handles.
HWND GetParent(HWND hWnd);

/// Mouse capture: the captured window gets every mouse message until ReleaseCapture.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
