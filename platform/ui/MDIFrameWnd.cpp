// SPDX-License-Identifier: MIT
// CMDIFrameWnd and its MDI client: the QMdiArea that holds the child windows.
#include "platform/ui/MDIFrameWnd.h"

#include <QtGui/QAction>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <vector>

#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/Widgets.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

const char* const kChildListProperty = "tarnwick.childlist";
// How wide a child's item in the window menu may grow, in average characters of its font.
constexpr int kWindowMenuItemChars = 48;

// Checks the kind before the cast, because outer holds another widget type for other kinds of
// window. Callers must handle nullptr, which any handle but an MDI client's gives.
CMdiAreaWidget* AreaOf(HWND hClient) {
    CWndImpl* p = CWndImpl::FromHwnd(hClient);
    return p == nullptr || p->kind != WndKind::MDIClient
               ? nullptr
               : static_cast<CMdiAreaWidget*>(p->outer.data());
}

// Minimised children in rows along the bottom of the client, left to right, then upwards.
void ArrangeIcons(QMdiArea* area) {
    const QRect room = area->viewport()->rect();
    int x = 0;
    // QRect::bottom() is the last row inside the rectangle, so one more gives the edge that the
    // lowest icons stand on.
    int y = room.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* s : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!s->isVisible() || !s->isMinimized()) {
            continue;
        }
        const QSize sz = s->size();
        // Starts the next row up when the icon would cross the right edge. In a client 500 by 300
        // with icons of 200 by 30, the first two go to (0, 270) and (200, 270); the third would
        // end at 600, so it goes to (0, 240).
        if (x > 0 && x + sz.width() > room.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        // The first icon of a row sets the height for the whole row.
        if (rowHeight == 0) {
            rowHeight = sz.height();
        }
        s->move(x, y - rowHeight);
        x += sz.width();
    }
}

// The old platform's cascade: each child one caption lower and further right than the one
// below it, the top one last, all at one size that leaves a third of the client's height for
// the steps. Qt's own cascade shrinks every child to its size hint, a bare title bar.
void CascadeChildren(QMdiArea* area) {
    std::vector<QMdiSubWindow*> children;
    bool bIcons = false;
    for (QMdiSubWindow* s : area->subWindowList(QMdiArea::StackingOrder)) {
        if (!s->isVisible()) {
            continue;
        }
        if (s->isMinimized()) {
            bIcons = true;
            continue;
        }
        // Restored first, so that the geometry set below applies to the child's normal state.
        if (s->isMaximized()) {
            s->showNormal();
        }
        children.push_back(s);
    }
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    QRect room = area->viewport()->rect();
    // The test for an empty list must come first: front() on an empty vector is undefined.
    if (bIcons && !children.empty()) {
        // Keep the row of icons along the bottom clear, when that leaves room to cascade.
        const int icon = children.front()->minimumSizeHint().height();
        if (room.height() - icon >= step) {
            room.setHeight(room.height() - icon);
        }
    }
    // The number of steps that fit in a third of the height. With a step of 25 and a height of 600
    // it is 600 / 75 = 8, which leaves children 600 - 200 = 400 high.
    const int nStagger = std::max(0, room.height() / (3 * step));
    const QSize size(std::max(1, room.width() - nStagger * step),
                     std::max(1, room.height() - nStagger * step));
    int n = 0;
    for (QMdiSubWindow* s : children) {
        // Offsets run from 0 to nStagger steps and then start again: with nStagger 8 the ninth
        // child is 8 steps in and the tenth is back at the corner.
        const int off = step * (n++ % (nStagger + 1));
        const CWndImpl* p = CWndImpl::FromWidget(s);
        // A child without a sizing frame is only moved and keeps its size. A subwindow with no
        // CWndImpl counts as sizable.
        const bool bSizable = p == nullptr || (p->dwStyle & WS_THICKFRAME) != 0;
        s->setGeometry(QRect(QPoint(off, off), bSizable ? size : s->size()));
    }
}

// A child's caption as its window menu item: a long path (a caption holds the whole of it)
// loses its middle, so that the menu stays narrow enough to read beside the window; an "&" in
// it is shown, not taken as the item's key.
QString WindowMenuText(const QString& title, const QFontMetrics& fm) {
    const int nMost = kWindowMenuItemChars * fm.averageCharWidth();
    return fm.elidedText(title, Qt::ElideMiddle, nMost)
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The platform appends the open children to the window menu each time it opens.
void RefreshWindowMenu(QMenu* pMenu, QMdiArea* area) {
    for (QAction* a : pMenu->actions()) {
        if (a->property(kChildListProperty).toBool()) {
            pMenu->removeAction(a);
            a->deleteLater();
        }
    }
    const auto children = area->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow* s : children) {
        if (CWndImpl::FromWidget(s) == nullptr || !s->isVisible()) {
            continue;
        }
        if (n == 0) {
            pMenu->addSeparator()->setProperty(kChildListProperty, true);
        }
        ++n;
        QAction* a = pMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(
            WindowMenuText(s->windowTitle(), QFontMetrics(pMenu->font()))));
        a->setProperty(kChildListProperty, true);
        a->setCheckable(true);
        a->setChecked(s == area->currentSubWindow());
        QPointer<QMdiSubWindow> pSub(s);
        QPointer<QMdiArea> pArea(area);
        QObject::connect(a, &QAction::triggered, a, [pSub, pArea] {
            if (pSub && pArea) {
                if (pSub->isMinimized()) {
                    pSub->showNormal();
                }
                pArea->setActiveSubWindow(pSub);
            }
        });
    }
}

/// The MDI client window: the MDI messages act on the QMdiArea.
class CMDIClientWnd : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        CMdiAreaWidget* area = AreaOf(m_hWnd);
        if (area != nullptr) {
            switch (message) {
                case WM_MDITILE:
                    area->tileSubWindows();
                    return TRUE;
                case WM_MDICASCADE:
                    CascadeChildren(area);
                    return TRUE;
                case WM_MDIICONARRANGE:
                    ArrangeIcons(area);
                    return 0;
                case WM_MDIGETACTIVE: {
                    // currentSubWindow() still names the child when the application is not active,
                    // where activeSubWindow() would give null. The kind check lets MDIGetActive
                    // cast the result to CMDIChildWnd.
                    CWndImpl* p = CWndImpl::FromWidget(area->currentSubWindow());
                    return p != nullptr && p->kind == WndKind::MDIChild
                               ? reinterpret_cast<LRESULT>(p->hWnd)
                               : 0;
                }
                default:
                    break;
            }
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

protected:
    // The object frees itself with its window, so it must be created with new, as
    // CMDIFrameWnd::Create does.
    void PostNcDestroy() override { delete this; }
};

}  // namespace

CMDIFrameWnd::CMDIFrameWnd() = default;

CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, const char* lpszMenuName,
                          DWORD dwExStyle) {
    // The scroll bits are taken off the frame's style and kept for the area's scroll bar policies
    // and the client's own style.
    const DWORD dwScroll = dwStyle & (WS_HSCROLL | WS_VSCROLL);
    if (!CFrameWnd::Create(lpszClassName, lpszWindowName, dwStyle & ~dwScroll, rect, pParentWnd,
                           lpszMenuName, dwExStyle)) {
        return FALSE;
    }
    CWndImpl* pFrame = m_pImpl;
    auto* area = new CMdiAreaWidget(pFrame->client);
    area->setHorizontalScrollBarPolicy((dwScroll & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy((dwScroll & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    area->setVisible(false);
    auto* p = new CWndImpl;
    p->outer = area;
    // The viewport leaves out the area's scroll bars, so client coordinates cover only the space
    // where children lie.
    p->client = area->viewport();
    CreateArgs a;
    a.dwStyle =
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | MDIS_ALLCHILDSTYLES | dwScroll;
    a.hParent = m_hWnd;
    a.nID = AFX_IDW_PANE_FIRST;
    a.kind = WndKind::MDIClient;
    const QRect client = pFrame->ClientRect();
    a.rect = RECT{0, 0, client.width(), client.height()};
    m_pMDIClient = new CMDIClientWnd;
    if (!FinishCreate(m_pMDIClient, p, a)) {
        m_pMDIClient = nullptr;
        return FALSE;
    }
    m_hWndMDIClient = m_pMDIClient->m_hWnd;

    auto* pBar = static_cast<CFrameWidget*>(pFrame->outer.data());
    if (pBar->HasMenuBar()) {
        const auto menus = pBar->MenuBar()->actions();
        // With File, Edit, Window and Help the index is 4 - 2 = 2, Window. A bar with fewer than
        // two entries has no window menu, and an entry that is a plain command has a null menu().
        if (menus.size() >= 2) {
            if (QMenu* pWindowMenu = menus[menus.size() - 2]->menu()) {
                QPointer<QMdiArea> pArea(area);
                QObject::connect(pWindowMenu, &QMenu::aboutToShow, pWindowMenu,
                                 [pWindowMenu, pArea] {
                                     if (pArea) {
                                         RefreshWindowMenu(pWindowMenu, pArea);
                                     }
                                 });
            }
        }
    }
    return TRUE;
}

// The answer comes from CMDIClientWnd::DefWindowProc, which returns only handles of MDI children;
// the cast here relies on that.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    const HWND h = reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
    return static_cast<CMDIChildWnd*>(CWnd::FromHandle(h));
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle stays null until Create has finished the client, so a WM_SIZE sent while the
    // frame is being created skips the move.
    if (message == WM_SIZE && IsWindow(m_hWndMDIClient)) {
        RECT rc;
        GetClientRect(&rc);
        ::MoveWindow(m_hWndMDIClient, 0, 0, rc.right, rc.bottom, TRUE);
    }
    return CFrameWnd::DefWindowProc(message, wParam, lParam);
}
