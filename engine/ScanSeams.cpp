/*
 * Forwards progress texts, pump calls and read failures to one program-wide set of function
 * pointers, testing each for null before its call.
 */
#include "engine/ScanSeams.h"

namespace {
ScanSeams g_seams;
}  // namespace

void InstallScanSeams(const ScanSeams& seams) {
    // Copies the whole struct, so a member left null also clears the function installed there
    // before.
    g_seams = seams;
}

bool PumpMessages() {
    return g_seams.pfnPumpMessages == nullptr || g_seams.pfnPumpMessages();
}

void ScanSetLeftText(const char* text) {
    if (g_seams.pfnSetLeftText != nullptr)
        g_seams.pfnSetLeftText(text);
}

void ScanSetMiddleText(const char* text) {
    if (g_seams.pfnSetMiddleText != nullptr)
        g_seams.pfnSetMiddleText(text);
}

void ScanReadFailed(const char* path, int err) {
    if (g_seams.pfnReadFailed != nullptr)
        g_seams.pfnReadFailed(path, err);
}
