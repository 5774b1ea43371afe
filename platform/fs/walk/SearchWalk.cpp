// SPDX-License-Identifier: MIT
// The walk itself and its workers: roots, reading a directory, making its sub-directories' nodes
// and queueing them, in the order the scanner will want them.
#include "platform/fs/walk/SearchWalk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Processors.h"

namespace fs {

using detail::CDirListing;
using detail::CWalkQueue;

namespace {

// Tasks a worker takes at once when the queue is long: fewer turns of the lock per directory.
constexpr std::size_t kBatch = 4;

// A thread starts on the processor of the thread that made it, and some kernels leave it there,
// sharing it with its maker, for tens of milliseconds while the others idle: the first
// directories of a walk were read at half speed. A worker that shares the scanner's processor
// moves itself off it once, then may run anywhere again.
void LeaveProcessor(int nCpu) {
    cpu_set_t all;
    if (nCpu < 0 || nCpu >= CPU_SETSIZE || sched_getcpu() != nCpu ||
        sched_getaffinity(0, sizeof all, &all) != 0 || !CPU_ISSET(nCpu, &all)) {
        return;
    }
    cpu_set_t others = all;
    CPU_CLR(nCpu, &others);
    if (CPU_COUNT(&others) != 0 && sched_setaffinity(0, sizeof others, &others) == 0) {
        sched_setaffinity(0, sizeof all, &all);
    }
}

void RaiseTo(std::atomic<std::size_t>& most, std::size_t n) {
    for (std::size_t m = most.load(); m < n && !most.compare_exchange_weak(m, n);) {
    }
}

}  // namespace

CSearchWalk::CSearchWalk(unsigned nThreads, const WalkOptions& options)
    : m_pImpl(std::make_unique<Impl>(nThreads, options)) {}

CSearchWalk::~CSearchWalk() = default;

DirRef CSearchWalk::Root(const std::string& nativePath) {
    return DirRef{m_pImpl->AddRoot(nativePath)};
}

CSearchWalk::Impl::Impl(unsigned nThreads, const WalkOptions& options) : m_options(options) {
    static_assert(sizeof(Node) <= 40, "one node per directory of the walk: keep it small");
    if (nThreads == 0) {
        nThreads = UsableProcessors();
    }
    // Each reader needs two descriptors of its own (one to list, one more while it opens its
    // way down); what is left is shared. Few descriptors make few workers.
    const int nFree = m_fdBudget.Free();
    const auto nFdReaders = static_cast<unsigned>(std::max(0, nFree - 4) / 4);
    const unsigned nWorkers = std::min<unsigned>(nThreads - 1, nFdReaders);
    m_nWorkers = nWorkers;
    // More only where the processors' count already gives some.
    m_nMaxWorkers =
        nWorkers == 0
            ? 0
            : std::max(nWorkers, std::min(kReadersPerProcessorOnDisk * nThreads - 1, nFdReaders));
    m_fdBudget.Reserve(2 * static_cast<int>(nWorkers + 1));
    m_fdBudget.GrowTable();  // once, before any of the walk's readers opens a descriptor
    std::uint32_t none;
    m_aNodes.Add(1, &none);  // node 0 is "none"
    m_apPools.resize(m_nMaxWorkers);
    m_apScratch.resize(m_nMaxWorkers);
    m_aTids = std::make_unique<std::atomic<int>[]>(m_nMaxWorkers);
    m_aWorkers.reserve(m_nMaxWorkers);
    for (unsigned i = 0; i < nWorkers; ++i) {
        m_apPools[i] = std::make_unique<detail::CListingPool>();
        m_apScratch[i] = std::make_unique<Scratch>(m_names);
    }
}

void CSearchWalk::SetPoll(bool (*pfn)(void*), void* pCtx) {
    m_pImpl->m_poller.Set(pfn, pCtx);
}

void CSearchWalk::Polled() {
    m_pImpl->m_poller.Polled();
}

CSearchWalk::Impl::~Impl() {
    StopWorkers();
    for (std::thread& t : m_aWorkers) {
        t.join();
    }
    // Directories listed but never read, and those kept for sub-directories never opened.
    for (std::uint32_t n = 1; n < m_aNodes.Size(); ++n) {
        if (int fd = m_aNodes[n].fd.load(std::memory_order_relaxed); fd >= 0) {
            close(fd);
        }
    }
    for (std::uint32_t i = 0; i < m_aRoots.Size(); ++i) {
        if (m_aRoots[i].fd >= 0) {
            close(m_aRoots[i].fd);
        }
    }
}

void CSearchWalk::Impl::StopWorkers() {
    {
        std::lock_guard lk(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
}

std::uint32_t CSearchWalk::Impl::AddRoot(const std::string& nativePath) {
    RootDir root;
    // The root itself may be reached through a symbolic link; nothing below it is.
    root.fd = open(nativePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat sb;
    if (root.fd < 0) {
        root.nErr = errno;
    } else if (fstat(root.fd, &sb) != 0) {
        root.nErr = errno;
        close(root.fd);
        root.fd = -1;
    } else {
        root.dev = sb.st_dev;
        root.ino = sb.st_ino;
        m_fdBudget.Take();  // when it is spent the root still counts: the slack covers it
    }
    std::uint32_t n = 0;
    std::uint32_t nRoot = 0;
    if (m_aRoots.Size() > UINT16_MAX || !m_aNodes.Add(1, &n) || !m_aRoots.Add(1, &nRoot)) {
        if (root.fd >= 0) {
            close(root.fd);
        }
        return 0;
    }
    m_aRoots[nRoot] = root;
    Node& node = m_aNodes[n];
    node.nRoot = static_cast<std::uint16_t>(nRoot);
    if (m_nWorkers == 0) {
        return n;
    }
    if (m_aWorkers.empty()) {
        m_nScannerCpu = sched_getcpu();
        for (unsigned i = 0; i < m_nWorkers; ++i) {
            m_aWorkers.emplace_back(&Impl::WorkerMain, this, i + 1);
        }
        m_nLastDiskLookNs = detail::CoarseNowNs();
    }
    node.state.store(Queued, std::memory_order_relaxed);
    {
        std::lock_guard lk(m_mutex);
        m_queue.Push(CWalkQueue::MakeTask(CWalkQueue::RootKey(nRoot), n));
    }
    m_cvWork.notify_one();
    return n;
}

void CSearchWalk::Impl::WakeWorkers(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        m_cvWork.notify_one();
    }
}

void CSearchWalk::Impl::WorkerMain(std::uint32_t nPool) {
    pthread_setname_np(pthread_self(), "fs-read-ahead");  // for top, gdb and perf
    LeaveProcessor(m_nScannerCpu);
    m_aTids[nPool - 1].store(static_cast<int>(gettid()), std::memory_order_release);
    Scratch& scratch = *m_apScratch[nPool - 1];
    std::vector<CWalkQueue::Task> mine;  // taken from the queue, the next one last
    std::unique_lock lk(m_mutex);
    // One turn of the lock per batch: queue what the last batch found, take the next one.
    for (;;) {
        unsigned wake = QueueFound(scratch);
        if (m_bStop) {
            return;
        }
        DropRead(m_queue);
        DropRead(m_hugeQueue);
        if (CWalkQueue::Task huge; TakeHuge(&huge)) {
            if (m_nIdle > wake && (!m_queue.Empty() || !m_hugeQueue.Empty())) {
                ++wake;
            }
            lk.unlock();
            WakeWorkers(wake);
            ReadQueued(huge, nPool, scratch, true);
            lk.lock();
            continue;
        }
        if (m_queue.Empty() || !MayStartLocked(m_queue.Nearest())) {
            if (!m_queue.Empty() || !m_hugeQueue.Empty()) {
                m_bThrottled = true;
                // Else a big listing stops it, and only the taking of one can let it go on.
                m_bSmallFull = SmallHeld() >= m_options.nHeldLimit ||
                               m_nNearHeld.load(std::memory_order_relaxed) >= m_options.nHeldLimit;
            }
            ++m_nIdle;
            m_cvWork.wait(lk);
            --m_nIdle;
            continue;
        }
        const std::size_t take = std::clamp<std::size_t>(
            m_queue.Size() / m_nWorkers.load(std::memory_order_relaxed), 1, kBatch);
        for (std::size_t i = 0; i < take && !m_queue.Empty(); ++i) {
            mine.push_back(m_queue.PopNearest());
        }
        std::reverse(mine.begin(), mine.end());
        // Idle workers wake one another while there is work, so that the scanner, which found
        // it, wakes one at most.
        if (!m_queue.Empty() && m_nIdle > wake) {
            ++wake;
        }
        lk.unlock();
        WakeWorkers(wake);
        // Down a chain of sub-directories too the held bytes are looked at before each one,
        // or a deep tree would be read ahead whole.
        while (!mine.empty() && !m_bStop) {
            const bool bHuge = mine.back().bLooksHuge;
            if (bHuge) {
                std::lock_guard lkHuge(m_mutex);
                if (!MayStartLocked(mine.back())) {
                    break;
                }
                StandFor(mine.back());
            } else if (!MayRead(mine.back())) {
                break;
            }
            CWalkQueue::Task task = std::move(mine.back());
            mine.pop_back();
            const std::size_t nFoundBefore = scratch.aFound.size();
            if (!ReadQueued(task, nPool, scratch, bHuge)) {
                continue;
            }
            if (scratch.aFound.size() > nFoundBefore) {
                // The first sub-directory is the next in the walk: read it here, while what
                // its parent's reading brought into this processor's caches is still there.
                auto first = scratch.aFound.begin() + static_cast<std::ptrdiff_t>(nFoundBefore);
                mine.push_back(std::move(*first));
                scratch.aFound.erase(first);
                // Hand the others on now if that costs no waiting.
                if (!scratch.aFound.empty() && m_mutex.try_lock()) {
                    unsigned n = QueueFound(scratch);
                    m_mutex.unlock();
                    WakeWorkers(n);
                }
            }
        }
        // What is left goes back to the queue, for whoever may read on first.
        for (CWalkQueue::Task& t : mine) {
            scratch.aFound.push_back(std::move(t));
        }
        mine.clear();
        lk.lock();
    }
}

bool CSearchWalk::Impl::ReadQueued(const CWalkQueue::Task& task, std::uint32_t nPool,
                                   Scratch& scratch, bool bHuge) {
    const std::uint32_t n = task.nNode;
    Node& node = m_aNodes[n];
    std::uint8_t queued = Queued;
    // The scanner may have read it itself meanwhile.
    if (!node.state.compare_exchange_strong(queued, Reading)) {
        if (bHuge) {
            HugeRead(n, false, 0, false);
        }
        return false;
    }
    CWalkQueue::KeyInto(task, &scratch.key);
    auto p = ReadNode(n, scratch.key, scratch, nPool);
    if (m_options.workerPause.count() != 0 && nPool != 0) {
        std::this_thread::sleep_for(m_options.workerPause);
    }
    p->m_nHeld = p->Footprint();
    if (m_options.bCountWaiting) {
        RaiseTo(m_nWaitingMost, m_nWaitingNow += p->m_nHeld);
        RaiseTo(m_nLargestWaiting, p->m_nHeld);
    }
    // Counted before the scanner can take it, so that what it takes off was added.
    p->m_bNear = CWalkQueue::IsNear(task);
    const bool bBig = p->m_nHeld >= m_options.nHeldLimit / kBigShare;
    if (bHuge) {
        HugeRead(n, true, p->m_nHeld, p->m_bNear);
    } else if (bBig) {
        m_nHeld += p->m_nHeld;
        std::lock_guard lk(m_mutex);
        m_aBigAhead.push_back(BigAhead{CWalkQueue::MakeTask(scratch.key, n), p->m_nHeld});
        m_nBigHeld += p->m_nHeld;
        m_nBigCount.store(m_aBigAhead.size(), std::memory_order_relaxed);
    } else {
        (p->m_bNear ? m_nNearHeld : m_nHeld) += p->m_nHeld;
    }
    node.pListing = std::move(p);
    node.state.store(Ready);
    // The scanner may sleep on this very node; its wait and this look are both sequentially
    // consistent, so one of the two sees the other.
    if (m_nAwaited.load() == n) {
        std::lock_guard lk(m_waitMutex);
        m_cvReady.notify_one();
    }
    return true;
}

std::size_t CSearchWalk::Impl::SmallHeld() const {
    // The big ones are added last and taken off first: the difference is never below zero
    // for long, but a look between the two steps may see it so.
    const std::size_t held = m_nHeld.load(std::memory_order_relaxed);
    const std::size_t big = m_nBigHeld.load(std::memory_order_relaxed);
    return held > big ? held - big : 0;
}

bool CSearchWalk::Impl::MayReadLocked(const CWalkQueue::Task& task) const {
    std::size_t before =
        CWalkQueue::IsNear(task) ? m_nNearHeld.load(std::memory_order_relaxed) : SmallHeld();
    if (before >= m_options.nHeldLimit) {
        return false;
    }
    for (const BigAhead& big : m_aBigAhead) {
        if (CWalkQueue::Before(big.task, task) && (before += big.nBytes) >= m_options.nHeldLimit) {
            return false;
        }
    }
    return true;
}

bool CSearchWalk::Impl::MayRead(const CWalkQueue::Task& task) {
    if (m_nBigCount.load(std::memory_order_relaxed) == 0) {
        const std::size_t small =
            CWalkQueue::IsNear(task) ? m_nNearHeld.load(std::memory_order_relaxed) : SmallHeld();
        return small < m_options.nHeldLimit;
    }
    std::lock_guard lk(m_mutex);
    return MayReadLocked(task);
}

bool CSearchWalk::Impl::MayStartLocked(const CWalkQueue::Task& task) const {
    return MayReadLocked(task) && (!task.bLooksHuge || m_aBigAhead.size() < kHugeAhead);
}

void CSearchWalk::Impl::StandFor(const CWalkQueue::Task& task) {
    std::string key;
    CWalkQueue::KeyInto(task, &key);
    m_aBigAhead.push_back(BigAhead{CWalkQueue::MakeTask(key, task.nNode), m_options.nHeldLimit});
    m_nBigCount.store(m_aBigAhead.size(), std::memory_order_relaxed);
}

void CSearchWalk::Impl::DropRead(CWalkQueue& q) {
    while (!q.Empty() &&
           m_aNodes[q.Nearest().nNode].state.load(std::memory_order_relaxed) != Queued) {
        q.PopNearest();
    }
}

bool CSearchWalk::Impl::TakeHuge(CWalkQueue::Task* pTask) {
    if (m_hugeQueue.Empty() || !MayStartLocked(m_hugeQueue.Nearest())) {
        return false;
    }
    *pTask = m_hugeQueue.PopNearest();
    StandFor(*pTask);
    return true;
}

void CSearchWalk::Impl::HugeRead(std::uint32_t nNode, bool bRead, std::size_t nBytes, bool bNear) {
    const bool bBig = bRead && nBytes >= m_options.nHeldLimit / kBigShare;
    if (bRead && !bBig) {
        (bNear ? m_nNearHeld : m_nHeld) += nBytes;  // it did not look as it was
    } else if (bBig) {
        m_nHeld += nBytes;
    }
    std::lock_guard lk(m_mutex);
    auto it = std::find_if(m_aBigAhead.begin(), m_aBigAhead.end(),
                           [&](const BigAhead& b) { return b.task.nNode == nNode; });
    if (it == m_aBigAhead.end()) {
        return;  // never: only this reading or the scanner's taking of it removes it
    }
    if (bBig) {
        it->nBytes = nBytes;
        m_nBigHeld += nBytes;
    } else {
        m_aBigAhead.erase(it);
        m_nBigCount.store(m_aBigAhead.size(), std::memory_order_relaxed);
    }
    // What waited for it alone may be read now.
    if (m_bThrottled) {
        m_bThrottled = false;
        m_cvWork.notify_all();
    }
}

unsigned CSearchWalk::Impl::QueueFound(Scratch& scratch) {
    for (CWalkQueue::Task& t : scratch.aFound) {
        m_queue.Push(std::move(t));
    }
    for (CWalkQueue::Task& t : scratch.aFoundHuge) {
        m_hugeQueue.Push(std::move(t));
    }
    const auto found = static_cast<unsigned>(scratch.aFound.size() + scratch.aFoundHuge.size());
    scratch.aFound.clear();
    scratch.aFoundHuge.clear();
    return std::min(found, m_nIdle.load());
}

bool CSearchWalk::Impl::Resting() {
    std::lock_guard lk(m_mutex);
    return m_nIdle.load() == m_nWorkers &&
           ((m_queue.Empty() && m_hugeQueue.Empty()) || m_bThrottled.load());
}

std::size_t CSearchWalk::Impl::WaitingFootprint() {
    std::size_t n = 0;
    for (std::uint32_t i = 1; i < m_aNodes.Size(); ++i) {
        if (m_aNodes[i].state.load() == Ready) {
            n += m_aNodes[i].pListing->Footprint();
        }
    }
    return n;
}

std::size_t CSearchWalk::Impl::MostWaiting(std::size_t* pLargest) const {
    *pLargest = m_nLargestWaiting.load();
    return m_nWaitingMost.load();
}

}  // namespace fs
