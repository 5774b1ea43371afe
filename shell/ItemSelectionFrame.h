// SPDX-License-Identifier: MIT
// The one way the program's lists show a selection: a frame along the item's inside edge.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"

/// Frames a selected item in the highlight colour when it is drawn whole or its selection
/// changed, and takes the frame away again (window colour) when it lost the selection. The
/// item's inside is never filled: the owner's drawing stays as it is.
inline void DrawItemSelectionFrame(CDC* pDC, const RECT& rc, UINT nAction, bool bSelected) {
    if (bSelected && (nAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        CBrush highlight(GetSysColor(COLOR_HIGHLIGHT));
        pDC->FrameRect(&rc, &highlight);
    } else if (!bSelected && (nAction & ODA_SELECT)) {
        CBrush window(GetSysColor(COLOR_WINDOW));
        pDC->FrameRect(&rc, &window);
    }
}
