// SPDX-License-Identifier: MIT
#include "platform/ui/PopupMenu.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>

#include "platform/ui/qt/WndImpl.h"

UINT TrackPopupMenu(const std::vector<MenuItem>& items, int x, int y, HWND hWndOwner,
                    const std::vector<UINT>& grayed) {
    // Without an application object no menu can run; the caller gets 0, as for a dismissed menu.
    if (QApplication::instance() == nullptr) {
        return 0;
    }
    QWidget* pOwner = nullptr;
    if (CWndImpl* p = CWndImpl::FromHwnd(hWndOwner); p != nullptr && p->outer) {
        pOwner = p->outer;
    }
    QMenu menu(pOwner);
    for (const MenuItem& item : items) {
        if (item.bSeparator) {
            menu.addSeparator();
            continue;
        }
        // QMenu shows what follows a tab as the item's key, right-aligned.
        QAction* a = menu.addAction(QString::fromUtf8(item.strText.c_str()));
        // The id rides in the action's data, where the return below reads it back once exec ends.
        // A chosen item whose id is 0 looks the same to the caller as no choice.
        a->setData(item.nID);
        a->setEnabled(std::find(grayed.begin(), grayed.end(), item.nID) == grayed.end());
    }
    const QAction* pChosen = menu.exec(QPoint(x, y));
    return pChosen != nullptr ? pChosen->data().toUInt() : 0;
}
