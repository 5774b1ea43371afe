// SPDX-License-Identifier: MIT
// A pop-up menu shown where the user clicked, as the old TrackPopupMenu with TPM_RETURNCMD
// showed one: the chosen command comes back to the caller. Qt-free.
#pragma once

#include <vector>

#include "platform/ui/Menu.h"

/// Shows items (commands and separators; a text's part after a tab is shown as its key) at
/// screen point (x, y) for window hWndOwner, the commands in grayed greyed, until one is
/// chosen or the menu is dismissed (Escape, a click elsewhere). The chosen command's id; 0
/// for none.
UINT TrackPopupMenu(const std::vector<MenuItem>& items, int x, int y, HWND hWndOwner,
                    const std::vector<UINT>& grayed = {});
