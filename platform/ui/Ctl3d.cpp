// SPDX-License-Identifier: MIT
// The 3-D look's calls: the style is Qt's classic one for the whole program already.
#include "platform/ui/Ctl3d.h"

#include "platform/ui/qt/Look.h"
#include "platform/ui/qt/Probes.h"

namespace {
bool g_bRegistered = false;
int g_nColorChanges = 0;
}  // namespace

BOOL Ctl3dRegister(HINSTANCE) {
    g_bRegistered = true;
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE) {
    return g_bRegistered ? TRUE : FALSE;
}

BOOL Ctl3dUnregister(HINSTANCE) {
    const bool bWas = g_bRegistered;
    g_bRegistered = false;
    return bWas ? TRUE : FALSE;
}

BOOL Ctl3dColorChange() {
    ++g_nColorChanges;
    ApplySystemColours();
    return TRUE;
}

BOOL Ctl3dEnabled() {
    return g_bRegistered ? TRUE : FALSE;
}

int Ctl3dColorChangeCount() {
    return g_nColorChanges;
}
