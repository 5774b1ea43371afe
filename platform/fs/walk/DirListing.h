// SPDX-License-Identifier: MIT
// One directory's entries as read from the file system: the compact form in which a listing
// waits, read ahead or not, until its search delivers it. Private to the directory search.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/WalkOptions.h"

namespace fs::detail {

/// One entry of a listing; its name lives in the listing's name buffer.
struct ListedEntry {
    std::uint64_t size = 0;    // st_size; a directory's is delivered as dirSize, not as its size
    std::uint64_t blocks = 0;  // st_blocks
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::uint32_t nameOff = 0;
    std::uint32_t nlink = 0;
    std::uint32_t sub = 0;  // node of a sub-directory, set when the walk adopts the listing
    int fd = -1;            // a sub-directory opened while listing, until the walk adopts it
    int nErr = 0;           // why the entry could not be measured (or walked); 0: measured
    std::uint16_t nameLen = 0;
    std::uint8_t attrib = 0;
    bool bMountRoot = false;  // the root of a mount (or not known): it may be its own ancestor
};

/// How many descriptors a walk may hold beyond what each reader needs for itself: directories
/// opened while their parent is listed (that tells a mount point and saves a lookup later) and
/// directories kept open so that their sub-directories can be opened from them. The limit of
/// the process is shared with everybody else, so the walk takes only what is free of it.
class CFdBudget {
public:
    /// The descriptors free below the process's limit, less nReserved, at most a few thousand.
    explicit CFdBudget(int nReserved = 0);
    /// What was free when the budget was made, before the reserve came off.
    int Free() const { return m_nFree; }
    /// One descriptor from the budget; false when it is spent.
    bool Take() {
        if (m_nLeft.fetch_sub(1, std::memory_order_relaxed) > 0) {
            return true;
        }
        m_nLeft.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    /// A descriptor closed again.
    void Give() { m_nLeft.fetch_add(1, std::memory_order_relaxed); }
    /// Takes n off the budget for good (a reader's own descriptors).
    void Reserve(int n) { m_nLeft.fetch_sub(n, std::memory_order_relaxed); }
    /// Grows the process's descriptor table at once to what the budget can fill. The kernel
    /// grows it by doubling, and each doubling while other threads share the table waits for
    /// them all to pass a quiescent point: tens of milliseconds each, on the reader that opens
    /// the descriptor, so a walk that grew it as it went stalled in its first big directory.
    void GrowTable() const;

private:
    int m_nFree = 0;
    int m_nTableTop = 0;  // the highest descriptor the budget may bring the process to
    std::atomic<int> m_nLeft;
};

/// The scanner's poll while it reads or waits: calls a callback often enough that the program
/// stays responsive (at most every kPeriod, or every kEntries entries), and remembers when the
/// callback said stop. Only the scanner's thread uses it.
class CPoller {
public:
    static constexpr auto kPeriod = std::chrono::milliseconds(10);
    static constexpr unsigned kEntries = 4096;

    /// The callback; the first poll is due a period from now.
    void Set(bool (*pfn)(void*), void* pCtx) {
        m_pfn = pfn;
        m_pCtx = pCtx;
        Polled();
    }
    /// The caller polled by itself just now.
    void Polled();
    /// Per entry read: polls when it is due; false once a poll said stop.
    bool Tick();
    /// While waiting: polls when a period has passed; false once a poll said stop.
    bool Wait();
    /// Polls now; false once a poll said stop.
    bool Poll();
    bool Stopped() const { return m_bStopped; }

private:
    // Nanoseconds since the last poll.
    std::int64_t SinceLastNs();

    bool (*m_pfn)(void*) = nullptr;
    void* m_pCtx = nullptr;
    std::int64_t m_nLastNs = 0;
    bool m_bClockDue = false;  // polled, and the clock not read since
    unsigned m_nSince = 0;
    bool m_bStopped = false;
};

/// The coarse monotonic clock, in nanoseconds: cheap enough to read once per entry.
std::int64_t CoarseNowNs();

/// The entries of one directory in the order the file system gave them, "." and ".." left out,
/// sub-directories on another file system left out. m_nErr is why the reading stopped early
/// (or could not start); 0 when it read to the end.
struct CDirListing {
    std::vector<ListedEntry> m_aEntries;
    std::string m_strNames;
    int m_nErr = 0;
    std::uint32_t m_nPool = 0;  // which worker's pool it goes back to; 0: none
    std::size_t m_nHeld = 0;    // what the walk counted for it while it waits
    bool m_bNear = false;       // counted as near the scanner

    /// The bytes it takes from the heap, its own included: what holding it costs.
    std::size_t Footprint() const;

    /// Reads the open directory fd to its end. Sub-directories whose device is not walkDev are
    /// left out; those opened on the budget keep their descriptor in their entry. buf is the
    /// caller's scratch space for the raw records. When *pStop turns true, or pPoller says
    /// stop, the reading ends early with ECANCELED (and what it holds is to be thrown away).
    /// An entry that cannot be measured is kept with its reason and its type as the listing
    /// gave it. The entries of a huge directory (options.nTeamFrom or more) are measured by
    /// helper threads too (options.nTeamHelpers, or the processors the process may use); the
    /// listing is the same.
    void Read(int fd, std::uint64_t walkDev, const WalkOptions& options, std::vector<char>& buf,
              CFdBudget& budget, const std::atomic<bool>* pStop, CPoller* pPoller);
};

/// Opens the sub-directory name of the directory open as dirFd, one component, never through a
/// link, and checks that it is the directory (dev, ino) that was listed there. Returns the fd,
/// or -1 with errno set (E_WALK_CHANGED when another directory is there now).
int OpenListedDir(int dirFd, const char* name, std::uint64_t dev, std::uint64_t ino);

}  // namespace fs::detail
