// SPDX-License-Identifier: MIT
// The child windows' own frames: a light gray sizing border with a dark outline and a white
// highlight, an etched edge around the caption, and on report windows short notches across the
// border near the corners. Painted over the frame the platform draws, after each of the five
// messages on which the platform may have drawn it anew.
#pragma once

#include "platform/ui/Wnd.h"

/// Paints the frame over pWnd's whole window rectangle (its window context), with the sizing
/// border width and the caption-button width of the system metrics; bNotches adds the report
/// windows' ten notch lines. Pens and context live only for the call.
void PaintChildFrame(CWnd* pWnd, BOOL bNotches);

/// The messages after which a child window paints its frame, all to one handler
/// `LRESULT fn(WPARAM, LPARAM)` that runs the default processing, then PaintChildFrame, and
/// returns 1.
#define ON_CHILD_FRAME_PAINT(fn) \
    ON_MESSAGE(WM_PAINT, fn)     \
    ON_MESSAGE(WM_NCPAINT, fn)   \
    ON_MESSAGE(WM_SETFOCUS, fn)  \
    ON_MESSAGE(WM_KILLFOCUS, fn) \
    ON_MESSAGE(WM_ACTIVATE, fn)
