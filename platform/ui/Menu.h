// SPDX-License-Identifier: MIT
// Menus from the program's menu resources: the menu text's format, read into a tree that the
// frame turns into its menu bar. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ResourceSymbols.h"
#include "platform/ui/WinDefs.h"

/// One item of a menu: a command (id) or a pop-up with its own items.
struct MenuItem {
    std::string strText;
    UINT nID = 0;
    bool bPopup = false;
    bool bSeparator = false;
    std::vector<MenuItem> items;
};

/// Parses a menu resource text:
///     MENU NAME
///     POPUP "&File"
///         MENUITEM "&Print", IDM_PRINT
///         MENUITEM SEPARATOR
///     END
/// A command id is a number or a name of symbols. Lines starting with // are comments. Returns
/// false, with a message naming the line, on anything else, a name symbols lack included.
bool ParseMenuResource(std::string_view text, std::vector<MenuItem>& menu, std::string& error,
                       std::span<const ResourceSymbol> symbols = {});

/// A menu resource by name (TARNWICK_MENU is the program's menu/TARNWICK_MENU.menu), its
/// names resolved through the registered symbols; nullptr when it is missing or malformed.
HMENU LoadMenu(HINSTANCE hInstance, const char* lpszMenuName);
/// The items of a loaded menu; empty for a dead handle.
const std::vector<MenuItem>& GetMenuItems(HMENU hMenu);
BOOL DestroyMenu(HMENU hMenu);

/// The items of command nID in the menu of frame hWnd checked (MF_CHECKED) or not: the frame's
/// menu by its window, since the loaded menu is gone once the frame is made. The state before,
/// or 0xFFFFFFFF when the menu has no such item.
UINT CheckMenuItem(HWND hWnd, UINT nID, UINT nCheck);
/// The same, greyed (MF_GRAYED) or enabled.
UINT EnableMenuItem(HWND hWnd, UINT nID, UINT nEnable);
/// MF_CHECKED and MF_GRAYED as the item of command nID has them; 0xFFFFFFFF for none.
UINT GetMenuState(HWND hWnd, UINT nID);
