// SPDX-License-Identifier: MIT
// Private: the platform's side of a window: its widgets, its pixels, its update region, and
// the window table that maps handles to it.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"
#include "platform/ui/WndClass.h"

enum class WndKind {
    Child,      // a plain child window: paints itself
    Frame,      // a top-level frame with a menu bar
    MDIClient,  // the MDI client, a QMdiArea
    MDIChild,   // an MDI child, a QMdiSubWindow around a client that paints itself
    Control,    // a control whose widget draws itself (list box, edit, button, ...)
    Dialog,     // a top-level dialog
};

/// A Qt event being turned into a message: its base handler is the default processing.
struct EventFrame {
    UINT nMessage = 0;
    std::function<bool()> fnBase;
    bool bBaseDone = false;
    bool bBaseResult = false;
};

struct CWndImpl {
    CWnd* pWnd = nullptr;
    HWND hWnd = nullptr;
    HWND hParent = nullptr;
    WndKind kind = WndKind::Child;
    DWORD dwStyle = 0;
    UINT nID = 0;
    WNDCLASS wc;
    int nBorder = 0;  // WS_BORDER on a plain child: drawn by the outer widget

    /// The window: its geometry is the window rectangle.
    QPointer<QWidget> outer;
    /// The client area: the backing image shows here and child windows live here.
    QPointer<QWidget> client;

    /// The client's pixels, for windows that paint themselves (empty for others).
    QImage backing;
    bool bPaintsSelf = false;
    QRegion invalid;
    bool bErase = false;
    /// What the window context drew over a frame that Qt draws (ARGB, clear where untouched).
    QImage overlay;
    /// Depth of Qt paint events being handled: drawing then is shown by that paint.
    int nInQtPaint = 0;
    QRegion pendingPresent;
    /// The same for Qt paints of the outer widget, which lay the overlay over the frame.
    int nInFramePaint = 0;

    QSize sizeSent{-1, -1};
    /// A top-level window's outer rectangle as it was last asked for, while the window system
    /// has not yet told how large its frame is (a window manager frames a window only once it
    /// is shown): the size is made good once the frame is known.
    QRect rcOuterWanted;
    bool bOuterPending = false;
    /// Moves and sizes the top-level outer widget so that its frame, title bar included,
    /// covers the rectangle; while the frame is not known yet, the rectangle stays wanted.
    void PlaceTopLevel(const QRect& rcOuter);
    /// A control that places its own parts (a list box: its view and scroll bars) does so here,
    /// in place of the kind's layout.
    std::function<void()> fnLayout;
    /// WM_PAINT messages sent so far.
    int nPaints = 0;
    std::string strText;
    HFONT hFont = nullptr;
    std::vector<EventFrame*> frames;

    /// WM_DESTROY (this window, then its children), WM_NCDESTROY (children first), the
    /// handles freed, the widgets deleted later, the quit message for the main window, and
    /// PostNcDestroy last.
    static void DestroyTree(CWndImpl* p);
    /// The impl of a live handle, or nullptr.
    static CWndImpl* FromHwnd(HWND hWnd);
    /// The window that a widget belongs to (searching up its parents), or nullptr.
    static CWndImpl* FromWidget(const QWidget* pWidget);

    /// The client rectangle as Qt sees it (0, 0, width, height).
    QRect ClientRect() const;
    /// Makes the backing image fit the client, keeping its pixels; new parts are invalid.
    void FitBacking();
    /// Shows drawn pixels: now, or with the Qt paint being handled.
    void Present(const QRect& rect);
    /// Shows pixels drawn on the overlay.
    void PresentFrame(const QRect& rect);
    /// Sends WM_PAINT if part of the client is invalid.
    void RunPaintCycle();
    /// Sends WM_SIZE when the client's size differs from the one last reported.
    void NotifySize();
    /// Places the client widget inside the outer one (border, menu bar) after a size change.
    void Layout();
    /// The overlay sized to the outer widget.
    QImage& Overlay();
    /// Sends a message for the Qt event; base is its default processing. Returns the event's
    /// result: the base's when it ran, else true.
    bool DeliverEvent(UINT nMessage, WPARAM wParam, LPARAM lParam, std::function<bool()> fnBase,
                      LRESULT* pResult = nullptr);
};

/// Arguments of window creation shared by every kind.
struct CreateArgs {
    const char* lpszClass = nullptr;
    const char* lpszTitle = nullptr;
    DWORD dwStyle = 0;
    RECT rect{};
    HWND hParent = nullptr;
    UINT nID = 0;
    WndKind kind = WndKind::Child;
};

/// Enters the window in the table and gives it its handle, then sends WM_CREATE, sets the
/// geometry (CW_USEDEFAULT leaves Qt's), sends WM_SIZE and shows it for WS_VISIBLE. The widgets
/// must exist. False (window destroyed) when WM_CREATE answered -1.
bool FinishCreate(CWnd* pWnd, CWndImpl* pImpl, const CreateArgs& args);
/// The widget in which a new child of this parent goes (its client), or nullptr.
QWidget* ChildParentWidget(HWND hParent);
/// Live windows whose parent is hWnd, in creation order.
std::vector<CWndImpl*> ChildWindows(HWND hWnd);
/// Every live top-level window.
std::vector<CWndImpl*> TopLevelWindows();
/// Marks a widget as belonging to the window.
void TagWidget(QWidget* pWidget, HWND hWnd);
/// The class values for a class name (unknown names: the plain white class).
WNDCLASS ClassValues(const char* lpszClass);
/// The Qt cursor of a cursor handle.
Qt::CursorShape CursorShapeOf(HCURSOR hCursor);
