// SPDX-License-Identifier: MIT
// The 3-D look's dialog calls.
#include "platform/ui/Ctl3dDialog.h"

#include <map>
#include <set>

#include "platform/ui/Ctl3d.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/qt/Probes.h"

namespace {

// Handles are never reused within a run, so a set of them needs no clearing.
std::set<HWND>& Subclassed() {
    // Allocated once and not deleted, so the set stays usable while other static objects are being
    // destroyed at exit.
    static auto* p = new std::set<HWND>;
    return *p;
}

// Brushes are cached by colour value, not by index: after a system colour change the next call
// finds or makes another brush, and those handed out earlier stay valid. The cache keeps the
// handles, so a caller must not delete one.
HBRUSH FaceBrush(int nIndex) {
    static auto* pBrushes = new std::map<COLORREF, HBRUSH>;
    const COLORREF c = GetSysColor(nIndex);
    auto it = pBrushes->find(c);
    if (it == pBrushes->end()) {
        it = pBrushes->emplace(c, CreateSolidBrush(c)).first;
    }
    return it->second;
}

}  // namespace

BOOL Ctl3dSubclassDlg(HWND hWndDlg, WORD) {
    if (!IsWindow(hWndDlg) || !Ctl3dEnabled()) {
        return FALSE;
    }
    Subclassed().insert(hWndDlg);
    return TRUE;
}

// A destroyed window's handle stays in the set, so IsWindow has to rule it out.
BOOL Ctl3dIsSubclassed(HWND hWndDlg) {
    return IsWindow(hWndDlg) && Subclassed().count(hWndDlg) != 0 ? TRUE : FALSE;
}

HBRUSH Ctl3dCtlColor(HDC hDC, LPARAM lParam) {
    // The control's kind is the high word: 0x00020010 gives 2.
    const UINT nKind = HIWORD(static_cast<std::uintptr_t>(lParam));
    CDC* pDC = CDC::FromHandle(hDC);
    if (nKind == CTLCOLOR_EDIT || nKind == CTLCOLOR_LISTBOX) {
        // Without a CDC the colours are skipped, but the brush is still returned.
        if (pDC != nullptr) {
            pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            pDC->SetBkColor(GetSysColor(COLOR_WINDOW));
        }
        return FaceBrush(COLOR_WINDOW);
    }
    if (pDC != nullptr) {
        pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        pDC->SetBkColor(GetSysColor(COLOR_BTNFACE));
    }
    return FaceBrush(COLOR_BTNFACE);
}

LONG Ctl3dDlgFramePaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    return pWnd == nullptr ? 0 : static_cast<LONG>(pWnd->DefWindowProc(message, wParam, lParam));
}
