// SPDX-License-Identifier: MIT
// Window classes, standard cursors and the program's icon.
#include "platform/ui/WndClass.h"

#include <QtGui/QIcon>

#include <cstdio>
#include <map>
#include <string>

#include "platform/ui/Cursor.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Files window classes under names built from their own values, so registering the same style,
// cursor, brush and icon twice gives one entry and one name. Window creation passes such a name to
// ClassValues, which turns it back into values, or into defaults when the name is unknown.
struct ClassTable {
    std::map<std::string, WNDCLASS> classes;
};
ClassTable& Classes() {
    // Never freed, so returned names stay valid even while static objects are destroyed at exit.
    static auto* p = new ClassTable;
    return *p;
}

}  // namespace

const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground,
                                HICON hIcon) {
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", nClassStyle,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hCursor)),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hbrBackground)),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hIcon)));
    // Style 3 with three null handles gives "Afx:3:0:0:0". Map nodes do not move and nothing
    // erases them, so the key's c_str can be handed out.
    auto [it, inserted] = Classes().classes.try_emplace(name);
    if (inserted) {
        it->second = WNDCLASS{nClassStyle, hCursor, hbrBackground, hIcon};
    }
    return it->first.c_str();
}

BOOL GetClassInfo(const char* lpszClassName, WNDCLASS* lpWndClass) {
    if (lpszClassName == nullptr) {
        return FALSE;
    }
    auto& classes = Classes().classes;
    auto it = classes.find(lpszClassName);
    if (it == classes.end()) {
        return FALSE;
    }
    if (lpWndClass != nullptr) {
        *lpWndClass = it->second;
    }
    return TRUE;
}

WNDCLASS ClassValues(const char* lpszClass) {
    WNDCLASS wc;
    // On failure wc keeps its constructed values, so hIcon stays null.
    if (!GetClassInfo(lpszClass, &wc)) {
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    return wc;
}

HICON LoadIcon(HINSTANCE, int nResourceId) {
    // Icon resource 1 is the program's own icon; no other icon resource exists.
    return nResourceId == 1 ? reinterpret_cast<HICON>(std::uintptr_t{1}) : nullptr;
}
