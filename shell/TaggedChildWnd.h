// SPDX-License-Identifier: MIT
// CTaggedChildWnd: what the program's MDI children carry after their base part, so that the
// frame's commands can tell a report window from the Drives window.
#pragma once

#include "platform/ui/MDIChildWnd.h"

constexpr unsigned char WINDOWKIND_DRIVES = 1;
constexpr unsigned char WINDOWKIND_REPORT = 2;

/// Base of the Drives window (WindowKind 1) and the report windows (WindowKind 2).
class CTaggedChildWnd : public CMDIChildWnd {
public:
    unsigned char WindowKind = 0;
};

/// The active child's tag; 0 when there is no active child or it is not one of the program's.
inline unsigned char ActiveWindowKind(CMDIChildWnd* pActive) {
    auto* p = dynamic_cast<CTaggedChildWnd*>(pActive);
    return p == nullptr ? 0 : p->WindowKind;
}
