// SPDX-License-Identifier: MIT
// The measuring of a directory's entries: one entry on the reader's own thread, or the entries
// of one huge directory shared with helper threads while its reader goes on reading names.
// Private to the directory search.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fs/walk/DirListing.h"

namespace fs::detail {

/// What a listing is read with: the directory, the device of its walk, the walk's descriptor
/// budget, and the stop (a worker's flag, or the scanner's poll; only the reader's thread
/// may poll).
struct MeasureJob {
    int dirFd = -1;
    std::uint64_t walkDev = 0;
    CFdBudget* pBudget = nullptr;
    const std::atomic<bool>* pStop = nullptr;
    CPoller* pPoller = nullptr;

    /// The reader's check before each entry: false once the walk stops (polls when due).
    bool Go() const {
        return !((pPoller && !pPoller->Tick()) ||
                 (pStop && pStop->load(std::memory_order_relaxed)));
    }
    /// The reader's check while it waits for its helpers.
    bool GoWaiting() const {
        return !((pPoller && !pPoller->Wait()) ||
                 (pStop && pStop->load(std::memory_order_relaxed)));
    }
};

/// What the fd of an entry placed in a listing before it is measured holds.
constexpr int kFdNotTaken = -1;  // no descriptor taken for it
constexpr int kFdTaken = -3;     // a descriptor of the budget taken for it, not used yet
/// What the fd of a measured entry holds when it is to be left out (gone since listed).
constexpr int kFdGone = -2;

/// Helper threads that measure the entries a reader places in its listing unmeasured (the
/// type from the record in attrib, the listed inode in ino, kFdNotTaken or kFdTaken in fd).
/// The reader publishes what it placed after each batch, pauses the helpers before its
/// vectors move, and measures beside them once it has read every name.
class CMeasureTeam {
public:
    /// A team for a listing whose entries from nFirst on are placed unmeasured, with up to
    /// nWant helpers, so far as the whole process runs fewer than nCap (started as the work
    /// waiting asks for them); null when no helper could start (the listing is then measured
    /// as it is read).
    static std::unique_ptr<CMeasureTeam> Make(const MeasureJob& job, std::size_t nFirst,
                                              unsigned nWant, unsigned nCap);
    /// Stops and waits for its helpers.
    ~CMeasureTeam();
    CMeasureTeam(const CMeasureTeam&) = delete;
    CMeasureTeam& operator=(const CMeasureTeam&) = delete;

    /// The entries [0, n) of pEntries, their names in pNames, are placed: the helpers may
    /// measure those not measured yet. Ends a pause. Unless bMayWait, it is left for the next
    /// time when a helper holds the lock just now.
    void Publish(ListedEntry* pEntries, const char* pNames, std::size_t n, bool bMayWait);
    /// Waits until no helper touches the entries or their names, which may then move until
    /// the next Publish. False when the walk stopped meanwhile.
    bool Pause();
    /// Every name placed, [0, n) as in Publish: measures with the helpers until every entry
    /// is, and lets them go. False when the walk stopped first; entries may then be left
    /// unmeasured.
    bool Finish(ListedEntry* pEntries, const char* pNames, std::size_t n);

private:
    CMeasureTeam(const MeasureJob& job, std::size_t nFirst, unsigned nWant, unsigned nCap)
        : m_job(job), m_nWant(nWant), m_nCap(nCap), m_nNext(nFirst) {}
    // The reader's: starts up to n more helpers, so far as nWant and nCap allow.
    void Recruit(unsigned n);
    // Under the lock: claims the next run of entries to measure; false when none is left.
    bool Claim(std::size_t* pBegin, std::size_t* pEnd);
    // Measures entries [nBegin, nEnd) while go() says so; false when it stopped short.
    template <typename Go>
    bool MeasureRun(std::size_t nBegin, std::size_t nEnd, ListedEntry* pEntries, const char* pNames,
                    Go go);
    // The reader's: waits (polling) until no helper is busy; false when the walk stopped.
    bool AwaitIdle(std::unique_lock<std::mutex>& lock);
    void Stop();
    void WakeHelpers();
    void HelperMain();

    MeasureJob m_job;
    unsigned m_nWant;
    unsigned m_nCap;
    std::mutex m_mutex;  // everything below but the threads
    // Helpers with nothing to do sleep on this count, not on a condition variable: waking
    // them never makes the reader wait (glibc's broadcast may, and it would starve them all).
    std::atomic<std::uint32_t> m_nWake{0};
    std::condition_variable m_cvIdle;  // the reader's, while helpers are busy
    ListedEntry* m_pEntries = nullptr;
    const char* m_pNames = nullptr;
    std::size_t m_nNext;
    std::size_t m_nPublished = 0;
    unsigned m_nBusy = 0;
    unsigned m_nIdle = 0;  // helpers asleep for want of work
    bool m_bPaused = false;
    bool m_bEnd = false;        // every name is placed: a helper with nothing to claim leaves
    bool m_bAbandoned = false;  // a helper stopped short of its run
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_aHelpers;
};

}  // namespace fs::detail
