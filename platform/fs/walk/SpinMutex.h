// SPDX-License-Identifier: MIT
// A lock for short critical sections that many threads take often: a waiter spins, then yields,
// but never sleeps in the kernel, since waking a sleeper costs far more than the section it
// waits for. Private to the directory search.
#pragma once

#include <atomic>
#include <thread>

namespace fs::detail {

/// Tells the processor that this is a wait loop: it saves power and lets a sibling thread run.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

/// BasicLockable, for std::lock_guard, std::unique_lock and std::condition_variable_any.
class CSpinMutex {
public:
    void lock() {
        for (unsigned spins = 0;; ++spins) {
            if (!m_bLocked.load(std::memory_order_relaxed) &&
                !m_bLocked.exchange(true, std::memory_order_acquire)) {
                return;
            }
            // After a while the holder has likely lost its processor: give it ours.
            if (spins < kSpins) {
                CpuRelax();
            } else {
                std::this_thread::yield();
            }
        }
    }
    bool try_lock() {
        return !m_bLocked.load(std::memory_order_relaxed) &&
               !m_bLocked.exchange(true, std::memory_order_acquire);
    }
    void unlock() { m_bLocked.store(false, std::memory_order_release); }

private:
    static constexpr unsigned kSpins = 256;
    std::atomic<bool> m_bLocked{false};
};

}  // namespace fs::detail
