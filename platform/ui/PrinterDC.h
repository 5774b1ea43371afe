// SPDX-License-Identifier: MIT
// Printer drawing contexts: a document of pages on a printer or a PDF file, drawn in the
// printer's device pixels through the escapes that start a document, end a page and end the
// document. Qt-free.
#pragma once

#include "platform/ui/WinDefs.h"

// Printer escapes.
constexpr int NEWFRAME = 1;
constexpr int STARTDOC = 10;
constexpr int ENDDOC = 11;
/// What a failed escape returns.
constexpr int SP_ERROR = -1;

/// A printer context. lpszDriver "PDF" writes a PDF file named lpszOutput; otherwise the
/// printer named lpszDevice (nullptr: the default printer). The context's font at the start is
/// Courier New, fixed pitch, as large as lets 106 characters fit across the printable width (at
/// most 10 points). nullptr when no context could be made.
HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpInitData);

/// STARTDOC (lpInData: the document's name, nCount bytes of it) begins the document and its
/// first page; NEWFRAME ends the page (the next drawing begins a new one); ENDDOC ends the
/// document. Returns a positive value, or SP_ERROR for a failure or a context that is no
/// printer's.
int Escape(HDC hDC, int nEscape, int nCount, LPCSTR lpInData, void* lpOutData);

/// Deletes a printer context made by CreateDC or the print dialog, ending a document still open.
/// FALSE for any other handle.
BOOL DeleteDC(HDC hDC);
