// SPDX-License-Identifier: MIT
// Private: a loaded menu as Qt menus.
#pragma once

#include <QtWidgets/QMenuBar>

#include <functional>

#include "platform/ui/Menu.h"

/// What the frame is told of its menu: a command chosen; a pop-up about to open (so that it
/// sets its items' states first); an item highlighted (0: the menu closed).
struct MenuCallbacks {
    std::function<void(UINT)> onCommand;
    std::function<void()> onPopup;
    std::function<void(UINT)> onSelect;
};

/// Fills the bar with the menu's pop-ups; an item's key (after a tab in its text) chooses it too.
void BuildMenuBar(QMenuBar* pBar, const std::vector<MenuItem>& items, const MenuCallbacks& calls);
/// Checks or unchecks (bCheck: MF_CHECKED in nFlags), or greys or enables (MF_GRAYED), the items
/// of command nID; false when the bar has none.
bool SetMenuCommandState(QMenuBar* pBar, UINT nID, UINT nFlags, bool bCheck);
/// MF_CHECKED and MF_GRAYED as the item of command nID has them; 0xFFFFFFFF when there is none.
UINT GetMenuCommandState(QMenuBar* pBar, UINT nID);
