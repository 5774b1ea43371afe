// SPDX-License-Identifier: MIT
#include "platform/base/InterruptExit.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// Named temporaries the interrupt handler removes: a fixed table, since the handler may neither
// allocate nor lock. A slot is 0 free, 1 being filled, 2 ready for the handler.
constexpr int kTempSlots = 8;
constexpr std::size_t kTempNameMax = 32;
struct TempSlot {
    std::atomic<int> nState{0};
    int nDirFd = -1;
    char szName[kTempNameMax] = {};
};
TempSlot g_tempSlots[kTempSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

const char* g_pszInterruptMessage = nullptr;
std::atomic<bool> g_bExitAtOnce{false};

void ExitNow(int nSignal) {
    for (TempSlot& slot : g_tempSlots) {
        if (slot.nState.load() == 2) {
            unlinkat(slot.nDirFd, slot.szName, 0);
        }
    }
    if (isatty(STDERR_FILENO)) {
        const char clear[] = "\r\033[K";  // a progress line, if one shows
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, clear, sizeof clear - 1);
    }
    if (g_pszInterruptMessage != nullptr) {
        [[maybe_unused]] ssize_t n =
            write(STDERR_FILENO, g_pszInterruptMessage, std::strlen(g_pszInterruptMessage));
    }
    _exit(128 + nSignal);
}

}  // namespace

int RegisterTemporary(int nDirFd, const std::string& name) {
    if (name.size() >= kTempNameMax) {
        return -1;
    }
    for (int i = 0; i < kTempSlots; ++i) {
        int nFree = 0;
        if (g_tempSlots[i].nState.compare_exchange_strong(nFree, 1)) {
            g_tempSlots[i].nDirFd = nDirFd;
            std::memcpy(g_tempSlots[i].szName, name.c_str(), name.size() + 1);
            g_tempSlots[i].nState.store(2);
            return i;
        }
    }
    return -1;  // more outputs at once than a command has: only an interrupt would leave one
}

void ForgetTemporary(int nSlot) {
    if (nSlot >= 0) {
        g_tempSlots[nSlot].nState.store(0);
    }
}

void ExitAtOnceOnInterrupt(const char* message) {
    g_pszInterruptMessage = message;
    struct sigaction sa {};
    sa.sa_handler = ExitNow;
    sigemptyset(&sa.sa_mask);
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&sa.sa_mask, nSignal);
    }
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(nSignal, &sa, nullptr);
    }
    g_bExitAtOnce.store(true);
}

bool ExitsAtOnceOnInterrupt() {
    return g_bExitAtOnce.load();
}
