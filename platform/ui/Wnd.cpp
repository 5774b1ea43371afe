// SPDX-License-Identifier: MIT
// CWnd's window functions, and the same functions on handles.
#include "platform/ui/Wnd.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <algorithm>
#include <map>

#include "platform/ui/DC.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/WndImpl.h"

// Window functions work on the record behind m_pImpl, which is null while there is no window, and
// on two Qt widgets held there. The outer widget carries show state, geometry and enabling; the
// client widget carries repaint requests, focus and coordinate mapping. Invalidation gathers in
// the record's region until a paint cycle, which UpdateWindow runs at once. The functions on
// handles look up the live object or record first and then forward, so a dead handle ends in FALSE
// or null.
CWnd::CWnd() = default;

// While this destructor runs, virtual calls resolve to CWnd, so a derived PostNcDestroy that
// deletes the object cannot run a second deletion from here.
CWnd::~CWnd() {
    if (m_pImpl != nullptr) {
        // Only CWnd's own handlers are left to see the window's last messages.
        DestroyWindow();
    }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    CWndImpl* p = CWndImpl::FromHwnd(hWnd);
    return p == nullptr ? nullptr : p->pWnd;
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
    if (m_pImpl == nullptr) {
        return FALSE;
    }
    // PostNcDestroy may delete this object during the call, so no member may be touched
    // afterwards.
    CWndImpl::DestroyTree(m_pImpl);
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (m_pImpl == nullptr || !m_pImpl->outer) {
        return FALSE;
    }
    QWidget* w = m_pImpl->outer;
    // Read before the switch, because the calls below change it.
    const BOOL bWasVisible = w->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
        case SW_HIDE:
            w->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            w->showMaximized();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            // showNormal() also clears a minimised or maximised state, which only top-level
            // windows and MDI children have; a plain child is just made visible.
            if (w->isWindow() || m_pImpl->kind == WndKind::MDIChild) {
                w->showNormal();
            } else {
                w->show();
            }
            break;
        // Commands without a case of their own, such as SW_SHOW, make the window visible without
        // asking for a restore.
        default:
            w->show();
            break;
    }
    // Showing can run handlers that destroy the window, so the record is tested again before use.
    if (m_pImpl != nullptr) {
        m_pImpl->Layout();
        m_pImpl->NotifySize();
    }
    return bWasVisible;
}

void CWnd::UpdateWindow() {
    if (m_pImpl != nullptr) {
        m_pImpl->RunPaintCycle();
    }
}

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL bErase) {
    if (m_pImpl == nullptr) {
        return;
    }
    QRect r = m_pImpl->ClientRect();
    if (lpRect != nullptr) {
        // RECT excludes its right and bottom edges while QRect's corners are inclusive, hence the
        // -1: {10, 20, 30, 40} covers x 10 to 29 and y 20 to 39. The intersection drops whatever
        // lies outside the client area.
        r &=
            QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    }
    if (r.isEmpty()) {
        return;
    }
    // An erase request sticks: a later call with FALSE does not withdraw it. It is recorded before
    // the search below, so it counts even when the rectangle is already pending.
    m_pImpl->bErase = m_pImpl->bErase || bErase;
    // Long work invalidates the same panes thousands of times between two paints: what is
    // invalid already has its paint on the way.
    for (const QRect& pending : m_pImpl->invalid) {
        // Only a single pending rectangle that covers r ends the call. An area covered by several
        // together is added again, which leaves the region unchanged.
        if (pending.contains(r)) {
            return;
        }
    }
    m_pImpl->invalid += r;
    if (m_pImpl->client) {
        m_pImpl->client->update(r);
    }
}

BOOL CWnd::GetUpdateRect(RECT* lpRect, BOOL) {
    if (m_pImpl == nullptr || m_pImpl->invalid.isEmpty()) {
        if (lpRect != nullptr) {
            *lpRect = RECT{};
        }
        return FALSE;
    }
    // One rectangle encloses all invalid parts: {0, 0, 10, 10} and {50, 50, 60, 60} give {0, 0,
    // 60, 60}. The region itself stays as it is.
    const QRect b = m_pImpl->invalid.boundingRect();
    if (lpRect != nullptr) {
        *lpRect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    }
    return TRUE;
}

void CWnd::GetClientRect(RECT* lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = RECT{};
    if (m_pImpl != nullptr) {
        const QRect r = m_pImpl->ClientRect();
        *lpRect = RECT{0, 0, r.width(), r.height()};
    }
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = RECT{};
    if (m_pImpl == nullptr || !m_pImpl->outer) {
        return;
    }
    QWidget* w = m_pImpl->outer;
    // A top-level window's frameGeometry() is already in screen coordinates and includes the title
    // bar; a child has its own origin mapped to the screen.
    const QRect r =
        w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *lpRect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (m_pImpl == nullptr || !m_pImpl->outer) {
        return;
    }
    QWidget* w = m_pImpl->outer;
    // Negative sizes become 0.
    const int cx = std::max(0, nWidth);
    const int cy = std::max(0, nHeight);
    if (w->isWindow()) {
        m_pImpl->PlaceTopLevel(QRect(x, y, cx, cy));
    } else {
        w->setGeometry(x, y, cx, cy);
    }
    m_pImpl->Layout();
    m_pImpl->NotifySize();
    if (bRepaint && m_pImpl != nullptr) {
        Invalidate(TRUE);
    }
}

void CWnd::ClientToScreen(POINT* lpPoint) const {
    if (m_pImpl != nullptr && m_pImpl->client && lpPoint != nullptr) {
        const QPoint g = m_pImpl->client->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{g.x(), g.y()};
    }
}

void CWnd::SetWindowText(const char* lpszString) {
    // Sent as a message so that a message map can see the change; null becomes an empty string.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

CString CWnd::GetWindowText() const {
    // Read straight from the record, so no WM_GETTEXT is sent.
    return m_pImpl == nullptr ? CString() : CString(m_pImpl->strText);
}

CWnd* CWnd::GetParent() const {
    return m_pImpl == nullptr ? nullptr : FromHandle(m_pImpl->hParent);
}

DWORD CWnd::GetStyle() const {
    return m_pImpl == nullptr ? 0 : m_pImpl->dwStyle;
}

int CWnd::GetDlgCtrlID() const {
    return m_pImpl == nullptr ? 0 : static_cast<int>(m_pImpl->nID);
}

// With duplicate ids the first match in ChildWindows order wins.
CWnd* CWnd::GetDlgItem(int nID) const {
    for (CWndImpl* p : ChildWindows(m_hWnd)) {
        if (static_cast<int>(p->nID) == nID) {
            return p->pWnd;
        }
    }
    return nullptr;
}

BOOL CWnd::IsWindowVisible() const {
    // Qt reports a child as visible only while its ancestors are visible too.
    return m_pImpl != nullptr && m_pImpl->outer && m_pImpl->outer->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const {
    return m_pImpl != nullptr && m_pImpl->outer && m_pImpl->outer->isMaximized() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (m_pImpl == nullptr || !m_pImpl->outer) {
        return FALSE;
    }
    // Qt also counts a widget as disabled when its parent is, so this can be TRUE without
    // WS_DISABLED in the window's own style.
    const BOOL bWasDisabled = m_pImpl->outer->isEnabled() ? FALSE : TRUE;
    m_pImpl->outer->setEnabled(bEnable != FALSE);
    // Keeps the style that GetStyle returns in step with the widget.
    m_pImpl->dwStyle =
        bEnable ? (m_pImpl->dwStyle & ~WS_DISABLED) : (m_pImpl->dwStyle | WS_DISABLED);
    return bWasDisabled;
}

CWnd* CWnd::SetFocus() {
    // Fetched first, since setFocus() changes the answer.
    CWnd* pOld = GetFocus();
    if (m_pImpl != nullptr && m_pImpl->client) {
        m_pImpl->client->setFocus(Qt::OtherFocusReason);
    }
    return pOld;
}

CWnd* CWnd::GetFocus() {
    CWndImpl* p = CWndImpl::FromWidget(QApplication::focusWidget());
    return p == nullptr ? nullptr : p->pWnd;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
    return m_pImpl == nullptr ? nullptr : CFont::FromHandle(m_pImpl->hFont);
}

int CWnd::MessageBox(const char* lpszText, const char* lpszCaption, UINT nType) {
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

CDC* CWnd::GetWindowDC() {
    // Allocated on the heap; the caller owns it until ReleaseDC deletes it.
    return new CWindowDC(this);
}

int CWnd::ReleaseDC(CDC* pDC) {
    // Pass only contexts allocated with new, as GetWindowDC does; the pointer is dead afterwards.
    delete pDC;
    return 1;
}

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

BOOL IsWindow(HWND hWnd) {
    return CWndImpl::FromHwnd(hWnd) != nullptr ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd) {
    CWnd* p = CWnd::FromHandle(hWnd);
    // The call is virtual, so a derived class's DestroyWindow runs here as well.
    return p == nullptr ? FALSE : p->DestroyWindow();
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    CWnd* p = CWnd::FromHandle(hWnd);
    return p == nullptr ? FALSE : p->ShowWindow(nCmdShow);
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    CWnd* p = CWnd::FromHandle(hWnd);
    // For a dead handle the caller's rectangle keeps its old contents, unlike the member function,
    // which zeroes it when there is no window.
    if (p == nullptr) {
        return FALSE;
    }
    p->GetClientRect(lpRect);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    CWnd* p = CWnd::FromHandle(hWnd);
    if (p == nullptr) {
        return FALSE;
    }
    p->GetWindowRect(lpRect);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    CWnd* p = CWnd::FromHandle(hWnd);
    if (p == nullptr) {
        return FALSE;
    }
    p->MoveWindow(x, y, nWidth, nHeight, bRepaint);
    return TRUE;
}

HWND GetParent(HWND hWnd) {
    CWndImpl* p = CWndImpl::FromHwnd(hWnd);
    return p == nullptr ? nullptr : p->hParent;
}
