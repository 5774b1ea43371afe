// SPDX-License-Identifier: MIT
// The print dialog: the platform's dialog for choosing a printer (or a PDF file), which gives
// back a printer context. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

/// A block of global memory (the old dialog's device records); this platform gives none.
using HGLOBAL = void*;
/// Frees a block; nullptr on success, as the old call answered.
HGLOBAL GlobalFree(HGLOBAL hMem);

// PRINTDLG flags.
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_RETURNDC = 0x00000100;

/// The print dialog's record. Hooks and templates are carried but play no part here.
struct PRINTDLG {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
    HINSTANCE hInstance = nullptr;
    LPARAM lCustData = 0;
    void* lpfnPrintHook = nullptr;
    void* lpfnSetupHook = nullptr;
    LPCSTR lpPrintTemplateName = nullptr;
    LPCSTR lpSetupTemplateName = nullptr;
    HGLOBAL hPrintTemplate = nullptr;
    HGLOBAL hSetupTemplate = nullptr;
};

/// Runs the print dialog modally, owned by hwndOwner, starting from the default printer. On OK
/// fills in the copies, the page range and the flags chosen and, with PD_RETURNDC, hDC: a
/// printer context for the chosen printer or file that prints every page once, whatever the
/// choice of copies and range (the caller reads them from the record). hDevMode and hDevNames
/// come back 0. Returns FALSE when the user cancelled or no printer context could be made.
BOOL PrintDlg(PRINTDLG* lppd);
