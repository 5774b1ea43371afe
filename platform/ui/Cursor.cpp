// SPDX-License-Identifier: MIT
// Standard cursors, SetCursor and mouse capture.
#include "platform/ui/Cursor.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

#include <cstring>

#include "platform/ui/qt/WndImpl.h"

// Keeps the shown cursor and the mouse capture as two file-wide handles laid over Qt's own state.
// LoadCursor turns a name into a handle, SetCursor puts its shape on Qt's override stack, and
// CursorShapeOf decodes the handle again. The capture is remembered by window handle, and
// GetCapture checks it with IsWindow, since the window may be gone by then.
const char* const IDC_ARROW = "IDC_ARROW";
const char* const IDC_IBEAM = "IDC_IBEAM";
const char* const IDC_WAIT = "IDC_WAIT";
const char* const IDC_CROSS = "IDC_CROSS";

namespace {

// Cursor handles are the shapes' numbers plus one, so that 0 stays "no cursor".
HCURSOR HandleOf(Qt::CursorShape shape) {
    // ArrowCursor is 0 in Qt, so it becomes handle 1, and WaitCursor, 3, becomes 4; CursorShapeOf
    // takes the one off again.
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(shape) + 1);
}

// The cursor SetCursor has put on the override stack; null while the windows' own cursors show, so
// the arrow is never stored here.
HCURSOR g_hShown = nullptr;
HWND g_hCapture = nullptr;

}  // namespace

Qt::CursorShape CursorShapeOf(HCURSOR hCursor) {
    const auto n = reinterpret_cast<std::uintptr_t>(hCursor);
    return n == 0 ? Qt::ArrowCursor : static_cast<Qt::CursorShape>(n - 1);
}

HCURSOR LoadCursor(HINSTANCE, const char* lpszCursorName) {
    if (lpszCursorName == nullptr) {
        return nullptr;
    }
    struct Named {
        const char* pszName;
        Qt::CursorShape shape;
    };
    static const Named kCursors[] = {{IDC_ARROW, Qt::ArrowCursor},
                                     {IDC_IBEAM, Qt::IBeamCursor},
                                     {IDC_WAIT, Qt::WaitCursor},
                                     {IDC_CROSS, Qt::CrossCursor}};
    for (const Named& c : kCursors) {
        if (lpszCursorName == c.pszName || std::strcmp(lpszCursorName, c.pszName) == 0) {
            return HandleOf(c.shape);
        }
    }
    return nullptr;
}

// Takes its earlier override off before pushing the next, so repeated calls don't pile up on Qt's
// stack. Starting from the arrow, wait and then I-beam return the arrow's handle and then wait's.
HCURSOR SetCursor(HCURSOR hCursor) {
    const HCURSOR hPrevious = g_hShown;
    if (hCursor == g_hShown) {
        return hPrevious;
    }
    if (g_hShown != nullptr && QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    g_hShown = nullptr;
    if (hCursor != nullptr && CursorShapeOf(hCursor) != Qt::ArrowCursor) {
        QApplication::setOverrideCursor(QCursor(CursorShapeOf(hCursor)));
        g_hShown = hCursor;
    }
    return hPrevious == nullptr ? LoadCursor(nullptr, IDC_ARROW) : hPrevious;
}

int ShowCursor(BOOL bShow) {
    static int s_nShowCount = 0;
    const bool bWasShown = s_nShowCount >= 0;
    // Only a crossing between 0 and -1 touches Qt: hide, hide, show counts -1, -2, -1 and stays
    // blank until one more show.
    s_nShowCount += bShow ? 1 : -1;
    const bool bShown = s_nShowCount >= 0;
    if (bShown != bWasShown && QApplication::instance() != nullptr) {
        if (bShown) {
            QApplication::restoreOverrideCursor();
        } else {
            QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        }
    }
    return s_nShowCount;
}

HWND SetCapture(HWND hWnd) {
    const HWND hPrevious = g_hCapture;
    CWndImpl* p = CWndImpl::FromHwnd(hWnd);
    if (p == nullptr) {
        return hPrevious;
    }
    if (p->client) {
        p->client->grabMouse();
    }
    g_hCapture = hWnd;
    return IsWindow(hPrevious) ? hPrevious : nullptr;
}

BOOL ReleaseCapture() {
    if (CWndImpl* p = CWndImpl::FromHwnd(g_hCapture); p != nullptr && p->client) {
        p->client->releaseMouse();
    }
    g_hCapture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    return IsWindow(g_hCapture) ? g_hCapture : nullptr;
}
