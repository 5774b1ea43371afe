// SPDX-License-Identifier: MIT
// The scanner's side of a walk: taking a directory's listing (read ahead, waited for, or read
// on the spot) and handing it back.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/fs/walk/SearchWalk.h"

namespace fs {

using detail::CDirListing;
using detail::CWalkQueue;

namespace {

// The state letter of one of this process's threads, from the third field of its stat line
// (after the name in parentheses, which may hold anything); '?' when it cannot be read.
char ThreadStateFromProc(int tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", tid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return '?';
    }
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) {
        return '?';
    }
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    return p != nullptr && p[1] == ' ' && p[2] != '\0' ? p[2] : '?';
}

std::unique_ptr<CDirListing> FailedListing(int err) {
    auto p = std::make_unique<CDirListing>();
    p->m_nErr = err;
    return p;
}

}  // namespace

std::unique_ptr<CDirListing> CSearchWalk::Impl::Take(std::uint32_t nNode) {
    if (m_poller.Stopped()) {
        return FailedListing(ECANCELED);
    }
    if (nNode == 0 || nNode >= m_aNodes.Size() || m_aNodes[nNode].nRoot >= m_aRoots.Size()) {
        return FailedListing(EBADF);
    }
    Node& node = m_aNodes[nNode];
    LookForDiskWaits();
    bool bHanded = false;
    for (;;) {
        std::uint8_t state = node.state.load(std::memory_order_acquire);
        // With workers idle, one of them reads it: the scanner's thread is the walk's critical
        // path, and the worker goes on to read what it finds there. Not when they are idle
        // because enough small listings wait: then the scanner reads what it needs itself.
        // Big ones waiting never stop it: they come after it in the walk.
        if (state == Queued && !bHanded && m_nIdle.load(std::memory_order_relaxed) > 0 &&
            m_nNearHeld.load(std::memory_order_relaxed) < m_options.nHeldLimit) {
            {
                std::lock_guard lk(m_mutex);
                m_queue.Push(CWalkQueue::MakeTask(NextUrgentKey(), nNode));
            }
            m_cvWork.notify_one();
            bHanded = true;
        }
        // With few workers the one reading this node is most of the machine's reading: rather
        // than wait, the scanner reads what is queued next, as a worker would.
        if (state == Reading && Workers() < kHelpBelowWorkers && HelpWhileReading()) {
            continue;
        }
        if (state == Reading || (state == Queued && bHanded)) {
            if (!AwaitReading(nNode, state == Queued)) {
                StopWorkers();
                return FailedListing(ECANCELED);
            }
            // Still queued after a period: no worker took it; read it here.
            if (node.state.load(std::memory_order_acquire) != Queued) {
                continue;
            }
            state = Queued;
        }
        // Only the scanner moves a node on from Ready.
        if (state == Ready) {
            node.state.store(Taken, std::memory_order_relaxed);
            std::unique_ptr<CDirListing> p = std::move(node.pListing);
            if (m_options.bCountWaiting) {
                m_nWaitingNow -= p->m_nHeld;
            }
            TakenOff(*p, nNode);
            return p;
        }
        // Not read yet (or read before and given away): read it here rather than wait.
        if (node.state.compare_exchange_strong(state, ScannerReading)) {
            break;
        }
    }
    auto p = ReadNode(nNode, NextUrgentKey(), m_scratch, 0);
    p->m_nHeld = 0;  // it never waited
    node.state.store(Taken, std::memory_order_release);
    if (m_poller.Stopped()) {
        StopWorkers();
        m_scratch.aFound.clear();  // their nodes stay unread; the walk's end closes them
        m_scratch.aFoundHuge.clear();
        return p;
    }
    if (!m_scratch.aFound.empty() || !m_scratch.aFoundHuge.empty()) {
        unsigned wake;
        {
            std::lock_guard lk(m_mutex);
            wake = QueueFound(m_scratch);
        }
        WakeWorkers(std::min(wake, 1u));  // the woken worker wakes the next
    }
    return p;
}

void CSearchWalk::Impl::LookForDiskWaits() {
    if (m_aWorkers.empty() || m_aWorkers.size() >= m_nMaxWorkers) {
        return;
    }
    const std::int64_t now = detail::CoarseNowNs();
    if (now - m_nLastDiskLookNs < m_options.nDiskLookNs) {
        return;
    }
    m_nLastDiskLookNs = now;
    char (*const pfn)(int) =
        m_options.pfnThreadState != nullptr ? m_options.pfnThreadState : &ThreadStateFromProc;
    // Idle workers, or nothing queued, and more readers would not read more.
    bool bWork;
    {
        std::lock_guard lk(m_mutex);
        bWork = m_nIdle.load() == 0 && m_queue.Size() + m_hugeQueue.Size() > m_aWorkers.size();
    }
    unsigned nOnDisk = 0;
    for (std::size_t i = 0; bWork && i < m_aWorkers.size(); ++i) {
        const int tid = m_aTids[i].load(std::memory_order_relaxed);
        nOnDisk += tid != 0 && pfn(tid) == 'D';
    }
    // Twice running: one look may meet a few page faults anywhere.
    m_nDiskWaitLooks = bWork && 2 * nOnDisk >= m_aWorkers.size() ? m_nDiskWaitLooks + 1 : 0;
    if (m_nDiskWaitLooks < 2) {
        return;
    }
    for (unsigned i = 0; i < kAddAtOnce && m_aWorkers.size() < m_nMaxWorkers; ++i) {
        if (!AddWorker()) {
            m_nMaxWorkers = static_cast<unsigned>(m_aWorkers.size());  // no descriptors left
            break;
        }
    }
}

bool CSearchWalk::Impl::AddWorker() {
    // Its own two descriptors, as every reader has.
    if (!m_fdBudget.Take()) {
        return false;
    }
    if (!m_fdBudget.Take()) {
        m_fdBudget.Give();
        return false;
    }
    const std::size_t i = m_aWorkers.size();
    m_apPools[i] = std::make_unique<detail::CListingPool>();
    m_apScratch[i] = std::make_unique<Scratch>(m_names);
    {
        std::lock_guard lk(m_mutex);
        if (m_bStop) {
            m_fdBudget.Give();
            m_fdBudget.Give();
            return false;
        }
        m_nWorkers.fetch_add(1, std::memory_order_relaxed);
    }
    m_aWorkers.emplace_back(&Impl::WorkerMain, this, static_cast<std::uint32_t>(i + 1));
    return true;
}

std::string CSearchWalk::Impl::NextUrgentKey() {
    const std::uint32_t nth = m_nUrgent;
    m_nUrgent += m_nUrgent != UINT32_MAX;  // past that only the order of the read-ahead suffers
    return CWalkQueue::UrgentKey(nth);
}

bool CSearchWalk::Impl::HelpWhileReading() {
    if (m_bThrottled.load(std::memory_order_relaxed)) {
        return false;
    }
    CWalkQueue::Task task;
    {
        std::lock_guard lk(m_mutex);
        DropRead(m_queue);
        if (m_queue.Empty() || !MayStartLocked(m_queue.Nearest())) {
            return false;
        }
        task = m_queue.PopNearest();
        if (task.bLooksHuge) {
            StandFor(task);
        }
    }
    // Another may have claimed it meanwhile; either way the node waited for is looked at again.
    if (ReadQueued(task, 0, m_scratch, task.bLooksHuge) &&
        (!m_scratch.aFound.empty() || !m_scratch.aFoundHuge.empty())) {
        unsigned wake;
        {
            std::lock_guard lk(m_mutex);
            wake = QueueFound(m_scratch);
        }
        WakeWorkers(std::min(wake, 1u));
    }
    return !m_poller.Stopped();
}

bool CSearchWalk::Impl::AwaitReading(std::uint32_t nNode, bool bQueued) {
    Node& node = m_aNodes[nNode];
    m_nAwaited.store(nNode);
    std::unique_lock lk(m_waitMutex);
    bool bGoOn = true;
    for (unsigned nWaits = 0;; ++nWaits) {
        const std::uint8_t state = node.state.load();
        if (state != Reading && (state != Queued || !bQueued || nWaits > 0)) {
            break;
        }
        lk.unlock();
        bGoOn = m_poller.Wait();
        lk.lock();
        if (!bGoOn) {
            break;
        }
        m_cvReady.wait_for(lk, detail::CPoller::kPeriod);
        lk.unlock();
        LookForDiskWaits();
        lk.lock();
    }
    m_nAwaited.store(0);
    return bGoOn;
}

void CSearchWalk::Impl::Release(std::unique_ptr<CDirListing> pListing) {
    if (pListing->m_nPool == kScannerPool) {
        m_scannerPool.Give(std::move(pListing));
    } else if (pListing->m_nPool != 0) {
        m_apPools[pListing->m_nPool - 1]->Give(std::move(pListing));
    }
}

void CSearchWalk::Impl::TakenOff(const CDirListing& listing, std::uint32_t nNode) {
    const std::size_t bytes = listing.m_nHeld;
    const bool bThrottled = m_bThrottled.load(std::memory_order_relaxed);
    const bool bSmallFull = bThrottled && m_bSmallFull.load(std::memory_order_relaxed);
    bool bWake = false;
    if (bytes >= m_options.nHeldLimit / kBigShare) {
        // Every directory after it in the walk may have waited for it alone.
        std::lock_guard lk(m_mutex);
        for (auto it = m_aBigAhead.begin(); it != m_aBigAhead.end(); ++it) {
            if (it->task.nNode == nNode) {
                m_aBigAhead.erase(it);
                break;
            }
        }
        m_nBigCount.store(m_aBigAhead.size(), std::memory_order_relaxed);
        m_nBigHeld -= bytes;
        m_nHeld -= bytes;
        if (bThrottled) {
            m_bThrottled = false;
            bWake = true;
        }
    } else {
        (listing.m_bNear ? m_nReleasedNear : m_nReleased) += bytes;
        // The counts that every worker adds to are touched once per batch of entries, not
        // once per directory: their cache lines are the busiest of the walk.
        if (m_nReleased + m_nReleasedNear < m_options.nHeldLimit / 16 && !bSmallFull) {
            return;
        }
        m_nHeld.fetch_sub(m_nReleased);
        m_nNearHeld.fetch_sub(m_nReleasedNear);
        m_nReleased = 0;
        m_nReleasedNear = 0;
        // Wake the workers only once there is room for a good batch, not for every directory.
        if (bSmallFull &&
            (SmallHeld() < m_options.nHeldLimit / 4 * 3 ||
             m_nNearHeld.load(std::memory_order_relaxed) < m_options.nHeldLimit / 4 * 3)) {
            std::lock_guard lk(m_mutex);
            m_bThrottled = false;
            bWake = true;
        }
    }
    if (bWake) {
        m_cvWork.notify_all();
    }
}

}  // namespace fs
