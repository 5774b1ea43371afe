// SPDX-License-Identifier: MIT
// CMDIChildWnd: the child windows of the MDI client.
#include "platform/ui/MDIChildWnd.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QMdiArea>

#include "platform/ui/MDIFrameWnd.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/ShownText.h"
#include "platform/ui/qt/SystemMenu.h"
#include "platform/ui/qt/Widgets.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Builds the Qt widgets of an MDI child and ties them to its window object. Create wraps a client
// widget in a subwindow, adds it to the QMdiArea found through the parent's client handle, and
// passes both widgets with the class, title, style and rectangle to FinishCreate. Children placed
// by default share one running counter, which picks their step in the cascade. MDIActivate later
// reaches the same subwindow through the window's CWndImpl.
Qt::WindowFlags FlagsFor(DWORD dwStyle) {
    Qt::WindowFlags f = Qt::SubWindow | Qt::CustomizeWindowHint;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a child
    // with a border alone gets no title bar.
    if ((dwStyle & WS_CAPTION) == WS_CAPTION) {
        f |= Qt::WindowTitleHint;
    }
    if ((dwStyle & WS_SYSMENU) != 0) {
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((dwStyle & WS_MINIMIZEBOX) != 0 && (dwStyle & WS_CAPTION) == WS_CAPTION) {
        f |= Qt::WindowMinimizeButtonHint;
    }
    if ((dwStyle & WS_MAXIMIZEBOX) != 0 && (dwStyle & WS_CAPTION) == WS_CAPTION) {
        f |= Qt::WindowMaximizeButtonHint;
    }
    return f;
}

// The old platform's place for a new child of default position and size: three quarters of
// the client, cascaded by one caption height per child made so far.
RECT DefaultChildRect(QMdiArea* area, int nMade) {
    const QSize room = area->contentsRect().size();
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int w = std::max(100, room.width() * 3 / 4);
    const int h = std::max(60, room.height() * 3 / 4);
    // The number of steps before the cascade starts again at the corner. With room for 800 x 600
    // and a step of 24, a child is 600 x 450, min(200 / 24, 150 / 24) + 1 is 7, and the eighth
    // child is back at offset 0. In a client smaller than the 100 x 60 floor the outer max keeps
    // this at 1, so the modulo below never divides by zero.
    const int nFit =
        std::max(1, std::min((room.width() - w) / step, (room.height() - h) / step) + 1);
    const int off = (nMade % nFit) * step;
    return RECT{off, off, off + w, off + h};
}

// Shared by the children of every frame. It only grows, so closing a child does not free its step.
int g_nDefaultPlaced = 0;

// The old system-menu box of a child window: a bar on grey, instead of Qt's own logo.
QIcon SystemMenuIcon() {
    static const QIcon icon = [] {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(QColor(192, 192, 192));
        QPainter p(&img);
        p.fillRect(3, 7, 10, 3, Qt::black);
        p.fillRect(4, 8, 8, 1, Qt::white);
        return QIcon(QPixmap::fromImage(img));
    }();
    return icon;
}

}  // namespace

BOOL CMDIChildWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CMDIFrameWnd* pParentWnd) {
    if (m_pImpl != nullptr || pParentWnd == nullptr) {
        return FALSE;
    }
    CWndImpl* pClientImpl = CWndImpl::FromHwnd(pParentWnd->m_hWndMDIClient);
    if (pClientImpl == nullptr) {
        return FALSE;
    }
    auto* area = static_cast<QMdiArea*>(pClientImpl->outer.data());
    auto* pSub = new CSubWindowWidget;
    auto* pClient = new CClientWidget(nullptr);
    pSub->setWidget(pClient);
    pSub->setWindowFlags(FlagsFor(dwStyle));
    pSub->setWindowIcon(SystemMenuIcon());
    CSystemMenu::Install(pSub);
    pSub->setWindowTitle(ShownText(lpszWindowName));
    area->addSubWindow(pSub);
    pSub->setVisible(false);

    auto* p = new CWndImpl;
    p->bPaintsSelf = true;
    p->outer = pSub;
    p->client = pClient;
    CreateArgs a;
    a.lpszClass = lpszClassName;
    a.lpszTitle = lpszWindowName;
    a.dwStyle = dwStyle | WS_CHILD;
    a.rect = rect;
    // Either value replaces the whole rectangle, so a size given beside a default position is
    // dropped too.
    if (rect.left == CW_USEDEFAULT || rect.right == CW_USEDEFAULT) {
        a.rect = DefaultChildRect(area, g_nDefaultPlaced++);
    }
    a.hParent = pParentWnd->m_hWndMDIClient;
    a.kind = WndKind::MDIChild;
    if (!FinishCreate(this, p, a)) {
        return FALSE;
    }
    // A child made without WS_VISIBLE leaves the active child as it was.
    if ((dwStyle & WS_VISIBLE) != 0) {
        area->setActiveSubWindow(pSub);
    }
    return TRUE;
}

void CMDIChildWnd::MDIActivate() {
    if (m_pImpl != nullptr) {
        auto* pSub = static_cast<QMdiSubWindow*>(m_pImpl->outer.data());
        if (QMdiArea* area = pSub->mdiArea()) {
            area->setActiveSubWindow(pSub);
        }
    }
}
