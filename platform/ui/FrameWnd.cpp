// SPDX-License-Identifier: MIT
// CFrameWnd and the creation of plain child windows.
#include "platform/ui/FrameWnd.h"

#include <QtGui/QIcon>

#include "platform/ui/Cursor.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/Help.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClass.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/MenuBuild.h"
#include "platform/ui/qt/ShownText.h"
#include "platform/ui/qt/Widgets.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

bool CreateChildWindow(CWnd* pWnd, const CreateArgs& args) {
    QWidget* pParent = ChildParentWidget(args.hParent);
    if (pParent == nullptr) {
        return false;
    }
    auto* p = new CWndImpl;
    p->bPaintsSelf = true;
    // With a border the client sits inside a separate outer widget that has a width of 1 for it;
    // otherwise one widget plays both parts.
    if ((args.dwStyle & WS_BORDER) != 0) {
        p->nBorder = 1;
        auto* pOuter = new CBorderWidget(pParent);
        p->outer = pOuter;
        p->client = new CClientWidget(pOuter);
    } else {
        auto* pClient = new CClientWidget(pParent);
        p->outer = pClient;
        p->client = pClient;
    }
    p->outer->setVisible(false);
    CreateArgs a = args;
    // The left edge alone marks the default; the other three values are then ignored.
    if (a.rect.left == CW_USEDEFAULT) {
        // A child window of default size has no size at all until it is moved.
        a.rect = RECT{0, 0, 0, 0};
    }
    return FinishCreate(pWnd, p, a);
}

}  // namespace

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // An object stands for one window at a time, so a second Create fails and leaves the first
    // window as it is.
    if (m_pImpl != nullptr) {
        return FALSE;
    }
    CreateArgs a;
    a.lpszClass = lpszClassName;
    a.lpszTitle = lpszWindowName;
    // WS_CHILD is added whatever the caller passed, so this route does not make a top-level
    // window.
    a.dwStyle = dwStyle | WS_CHILD;
    a.rect = rect;
    a.hParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    a.nID = nID;
    a.kind = WndKind::Child;
    return CreateChildWindow(this, a) ? TRUE : FALSE;
}

BOOL CFrameWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CFrameWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, const char* lpszMenuName, DWORD) {
    if (m_pImpl != nullptr) {
        return FALSE;
    }
    // A child frame goes the way of plain windows: its id is 0 and the menu name is not used.
    if ((dwStyle & WS_CHILD) != 0) {
        return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, 0);
    }
    HMENU hMenu = nullptr;
    // The menu is loaded before any widget exists, so a missing resource can return FALSE with
    // nothing to undo.
    if (lpszMenuName != nullptr) {
        hMenu = LoadMenu(AfxGetInstanceHandle(), lpszMenuName);
        if (hMenu == nullptr) {
            return FALSE;
        }
    }
    if (lpszClassName == nullptr) {
        // The class library's default frame class: the program's icon, a white client.
        lpszClassName = AfxRegisterWndClass(
            CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
            static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), LoadIcon(AfxGetInstanceHandle(), 1));
    }
    auto* p = new CWndImpl;
    p->bPaintsSelf = true;
    auto* pFrame = new CFrameWidget;
    p->outer = pFrame;
    p->client = new CClientWidget(pFrame);
    if (hMenu != nullptr) {
        // The callbacks hold a guarded pointer, which turns null when the frame is deleted, so a
        // late call does not reach a dead widget.
        QPointer<CFrameWidget> pGuard(pFrame);
        MenuCallbacks calls;
        calls.onCommand = [pGuard](UINT nID) {
            // Menu commands arrive through the queue, after the menu has closed.
            if (CWndImpl* q = CWndImpl::FromWidget(pGuard)) {
                ::PostMessage(q->hWnd, WM_COMMAND, nID, 0);
            }
        };
        // The frame sets the items' states before the pop-up shows them, and is told at once
        // of what is highlighted.
        calls.onPopup = [pGuard] {
            if (CWndImpl* q = CWndImpl::FromWidget(pGuard)) {
                ::SendMessage(q->hWnd, WM_INITMENUPOPUP, 0, 0);
            }
        };
        // An id of 0 means that nothing is highlighted: it is sent as 0 in the low word and 0xFFFF
        // in the high one. Other ids go as they are.
        calls.onSelect = [pGuard](UINT nID) {
            if (CWndImpl* q = CWndImpl::FromWidget(pGuard)) {
                ::SendMessage(q->hWnd, WM_MENUSELECT, nID == 0 ? MAKEWPARAM(0, 0xFFFF) : nID, 0);
            }
        };
        BuildMenuBar(pFrame->MenuBar(), GetMenuItems(hMenu), calls);
        // The handle was loaded above for this frame alone and is released once the menu bar has
        // been built from its items.
        DestroyMenu(hMenu);
    }
    WNDCLASS wc;
    // The class icon only decides whether the frame gets one; the picture itself comes from the
    // image resource.
    if (GetClassInfo(lpszClassName, &wc) && wc.hIcon != nullptr) {
        const QImage icon = LoadResourceImage("bitmaps", "TARNWICK");
        if (!icon.isNull()) {
            pFrame->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
        }
    }
    pFrame->setWindowTitle(ShownText(lpszWindowName));
    CreateArgs a;
    a.lpszClass = lpszClassName;
    a.lpszTitle = lpszWindowName;
    a.dwStyle = dwStyle;
    a.rect = rect;
    a.hParent = nullptr;
    a.kind = WndKind::Frame;
    // A default position also means a default size, set on the widget before FinishCreate runs. As
    // for child windows, only the left edge is looked at.
    if (rect.left == CW_USEDEFAULT) {
        pFrame->resize(640, 480);
    }
    // No native window before the first placement: Qt then puts the frame, title bar
    // included, at the asked position, under a window manager too.
    (void)pParentWnd;
    return FinishCreate(this, p, a) ? TRUE : FALSE;
}

// Frames must be allocated with new, and a pointer to one is dead after its window has been
// destroyed.
void CFrameWnd::PostNcDestroy() {
    delete this;
}

void CFrameWnd::OnClose() {
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // Only the main window sends HELP_QUIT, so closing another frame leaves the help open. It is
    // sent before Default(), while m_hWnd is still the window's handle.
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == this) {
        WinHelp(m_hWnd, nullptr, HELP_QUIT, 0);
    }
    Default();
}

// OnClose and OnDestroy are not virtual; they are reached through these entries, and without them
// the messages would pass the frame by.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Gives null for a handle without a window, for a window that is not a top-level frame and for a
// frame without a menu bar. The three functions below all turn that into 0xFFFFFFFF.
QMenuBar* FrameMenuBar(HWND hWnd) {
    CWndImpl* p = CWndImpl::FromHwnd(hWnd);
    auto* pFrame = p != nullptr ? dynamic_cast<CFrameWidget*>(p->outer.data()) : nullptr;
    return pFrame != nullptr && pFrame->HasMenuBar() ? pFrame->MenuBar() : nullptr;
}

}  // namespace

// Returns the mark the item had before the call, or 0xFFFFFFFF if the command is not found, in
// which case nothing is changed. An item both checked and greyed returns MF_CHECKED alone, as the
// other bits are masked off.
UINT CheckMenuItem(HWND hWnd, UINT nID, UINT nCheck) {
    QMenuBar* pBar = FrameMenuBar(hWnd);
    const UINT nOld = pBar != nullptr ? GetMenuCommandState(pBar, nID) : 0xFFFFFFFF;
    if (nOld != 0xFFFFFFFF) {
        SetMenuCommandState(pBar, nID, nCheck, true);
    }
    return nOld == 0xFFFFFFFF ? nOld : nOld & MF_CHECKED;
}

UINT EnableMenuItem(HWND hWnd, UINT nID, UINT nEnable) {
    QMenuBar* pBar = FrameMenuBar(hWnd);
    const UINT nOld = pBar != nullptr ? GetMenuCommandState(pBar, nID) : 0xFFFFFFFF;
    if (nOld != 0xFFFFFFFF) {
        // The last argument chooses what is changed: false for the enabled state here, true for
        // the check mark in CheckMenuItem.
        SetMenuCommandState(pBar, nID, nEnable, false);
    }
    return nOld == 0xFFFFFFFF ? nOld : nOld & MF_GRAYED;
}

// Returns all state bits together and unmasked, so test for 0xFFFFFFFF first: that value has every
// bit set and would pass for checked and greyed.
UINT GetMenuState(HWND hWnd, UINT nID) {
    QMenuBar* pBar = FrameMenuBar(hWnd);
    return pBar != nullptr ? GetMenuCommandState(pBar, nID) : 0xFFFFFFFF;
}
