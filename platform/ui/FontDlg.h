// SPDX-License-Identifier: MIT
// The font chooser: the platform's font dialog on a LOGFONT record. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

// CHOOSEFONT flags.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;

// nFontType bits.
constexpr WORD SCREEN_FONTTYPE = 0x2000;

/// The font chooser's record. Hooks, templates, colours, styles and size limits are carried but
/// play no part here.
struct CHOOSEFONT {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0;  // tenths of a point, set on OK
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
    HINSTANCE hInstance = nullptr;
    LPSTR lpszStyle = nullptr;
    WORD nFontType = 0;
    int nSizeMin = 0;
    int nSizeMax = 0;
};

/// Runs the font dialog modally, owned by hwndOwner, starting from *lpLogFont when
/// CF_INITTOLOGFONTSTRUCT is set. On OK writes the chosen font into *lpLogFont (a negative
/// lfHeight: the character height in screen pixels) and returns TRUE; on Cancel leaves the
/// record as it was and returns FALSE.
BOOL ChooseFont(CHOOSEFONT* lpcf);
