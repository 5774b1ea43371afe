// SPDX-License-Identifier: MIT
// The system menu of an MDI child: the old platform's items, over Qt's sub-window menu.
#include "platform/ui/qt/SystemMenu.h"

#include <QtGui/QAction>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

#include <vector>

#include "platform/ui/qt/WndImpl.h"

namespace {

// Qt's menu holds, in this order: Restore, Move, Size, Minimize, Maximize, Stay on Top (the
// one checkable item) and Close, with a separator before Close.
enum Item { kRestore, kMove, kSize, kMinimize, kMaximize, kClose, kNext, kItems };

const char* const kItemProperty = "tarnwick.sysmenu";

const char* const kTexts[kItems] = {"&Restore",  "&Move",           "&Size",         "Mi&nimize",
                                    "Ma&ximize", "&Close\tCtrl+F4", "Nex&t\tCtrl+F6"};

QAction* ItemOf(QMenu* pMenu, Item item) {
    for (QAction* a : pMenu->actions()) {
        if (a->property(kItemProperty).toInt() == item + 1) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

void CSystemMenu::Install(QMdiSubWindow* pSub) {
    QMenu* pMenu = pSub->systemMenu();
    if (pMenu == nullptr) {
        return;
    }
    std::vector<QAction*> qtItems;
    for (QAction* a : pMenu->actions()) {
        if (!a->isSeparator() && !a->isCheckable()) {
            qtItems.push_back(a);
        }
    }
    // Out of the menu, not deleted: the menu owns Qt's actions, and Qt keeps pointers to them.
    for (QAction* a : pMenu->actions()) {
        pMenu->removeAction(a);
    }
    if (qtItems.size() != kClose + 1) {
        return;  // not the menu this Qt is known to make: better none than a wrong one
    }
    for (int i = kRestore; i <= kClose; ++i) {
        if (i == kClose) {
            pMenu->addSeparator();
        }
        QAction* a = qtItems[static_cast<size_t>(i)];
        a->setText(QString::fromLatin1(kTexts[i]));
        a->setProperty(kItemProperty, i + 1);
        // The old menu had words only, no pictures of the title-bar buttons.
        a->setIconVisibleInMenu(false);
        pMenu->addAction(a);
    }
    pMenu->addSeparator();
    QAction* pNext = pMenu->addAction(QString::fromLatin1(kTexts[kNext]));
    pNext->setProperty(kItemProperty, kNext + 1);
    QObject::connect(pNext, &QAction::triggered, pSub, [pSub] {
        if (QMdiArea* area = pSub->mdiArea()) {
            area->activateNextSubWindow();
        }
    });
    // The two keys work wherever the focus is inside the child, as the menu says.
    QAction* pClose = qtItems[kClose];
    pClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4)});
    pNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    // Alt+- opens the child's own menu, as Alt+Space opens the frame's.
    auto* pOpen = new QAction(pSub);
    pOpen->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Minus));
    QObject::connect(pOpen, &QAction::triggered, pSub, [pSub] { pSub->showSystemMenu(); });
    for (QAction* a : {pClose, pNext, pOpen}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        pSub->addAction(a);
    }
    QObject::connect(pMenu, &QMenu::aboutToShow, pSub, [pSub] { Update(pSub); });
}

void CSystemMenu::Update(QMdiSubWindow* pSub) {
    QMenu* pMenu = pSub->systemMenu();
    const CWndImpl* p = CWndImpl::FromWidget(pSub);
    if (pMenu == nullptr || p == nullptr) {
        return;
    }
    const bool bMin = pSub->isMinimized();
    const bool bMax = pSub->isMaximized();
    const DWORD dwStyle = p->dwStyle;
    int nOthers = 0;
    if (QMdiArea* area = pSub->mdiArea()) {
        for (QMdiSubWindow* s : area->subWindowList()) {
            nOthers += s != pSub && s->isVisible() ? 1 : 0;
        }
    }
    const bool bEnabled[kItems] = {
        bMin || bMax,
        !bMax,
        (dwStyle & WS_THICKFRAME) != 0 && !bMin && !bMax,
        (dwStyle & WS_MINIMIZEBOX) != 0 && !bMin,
        (dwStyle & WS_MAXIMIZEBOX) != 0 && !bMax,
        true,
        nOthers > 0,
    };
    for (int i = 0; i < kItems; ++i) {
        if (QAction* a = ItemOf(pMenu, static_cast<Item>(i))) {
            // Qt hides what the window's buttons leave out; the old menu greys it instead.
            a->setVisible(true);
            a->setEnabled(bEnabled[i]);
        }
    }
}
