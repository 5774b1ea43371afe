// The scanner's side of a walk: taking a directory's listing (read ahead, waited for, taken
// over from a stalled worker, or read on the spot) and handing it back.
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/fs/SearchWalk.h"

namespace fs {

using detail::CDirListing;
using detail::CWalkQueue;

namespace {

// How long a worker may read on without a single entry before the scanner, which waits for that
// directory, reads it itself: an entry takes a few microseconds, a lost processor milliseconds.
constexpr auto kStall = std::chrono::microseconds(200);
// How long the scanner spins at full speed before it also yields its processor between looks,
// and how long it waits before it reads queued directories itself meanwhile (when the walk has
// few workers, the scanner is one of its readers).
constexpr auto kSpin = std::chrono::microseconds(100);
constexpr auto kHelpAfter = std::chrono::microseconds(30);

}  // namespace

std::unique_ptr<CDirListing> CSearchWalk::Impl::Take(std::uint32_t nNode) {
    if (nNode == 0 || nNode >= m_aNodes.Size() || m_aNodes[nNode].nRoot >= m_aRoots.Size()) {
        auto p = std::make_unique<CDirListing>();
        p->m_nErr = EBADF;
        return p;
    }
    Node& node = m_aNodes[nNode];
    bool bOwner = true;
    for (;;) {
        std::uint8_t state = node.state.load(std::memory_order_acquire);
        if (state == Reading) {
            state = AwaitReading(node);
            if (state == Stolen) {
                bOwner = false;  // the worker keeps the descriptor it took
                break;
            }
        }
        // Only the scanner moves a node on from Ready.
        if (state == Ready) {
            node.state.store(Taken, std::memory_order_relaxed);
            return std::move(node.pListing);
        }
        // Not read yet (or read before and given away): read it here rather than wait.
        if (node.state.compare_exchange_strong(state, ScannerReading))
            break;
    }
    auto p = ReadNode(nNode, m_aRoots[node.nRoot], m_scratch, 0, bOwner);
    MakeChildren(nNode, *p, CWalkQueue::UrgentKey(), m_scratch);
    m_nHeld += p->m_aEntries.size();
    node.state.store(Taken, std::memory_order_release);
    if (!m_scratch.aFound.empty()) {
        unsigned wake;
        {
            std::lock_guard lk(m_mutex);
            wake = QueueFound(m_scratch);
        }
        WakeWorkers(wake);
    }
    return p;
}

std::uint8_t CSearchWalk::Impl::AwaitReading(Node& node) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = start;
    std::uint16_t reader = 0;
    std::uint32_t beat = 0;
    for (unsigned i = 1;; ++i) {
        std::uint8_t state = node.state.load(std::memory_order_acquire);
        if (state != Reading)
            return state;
        if (i % 64 != 0) {
            detail::CpuRelax();
            continue;
        }
        const Clock::time_point now = Clock::now();
        const std::uint16_t r = node.nReader.load(std::memory_order_relaxed);
        const std::uint32_t b = r != 0 ? m_aBeats[r].n.load(std::memory_order_relaxed) : 0;
        if (r != reader || b != beat) {
            reader = r;
            beat = b;
            lastProgress = now;
        } else if (now - lastProgress > kStall) {
            if (node.state.compare_exchange_strong(state, Stolen))
                return Stolen;
            return state;
        }
        // Few workers, or a long wait: rather than idle, read what the queue holds next.
        if (now - start > kHelpAfter && HelpOnce()) {
            lastProgress = Clock::now();
            continue;
        }
        if (now - start > kSpin)
            std::this_thread::yield();
    }
}

void CSearchWalk::Impl::Release(std::unique_ptr<CDirListing> pListing) {
    m_nReleased += pListing->m_aEntries.size();
    if (pListing->m_nPool != 0)
        m_apPools[pListing->m_nPool - 1]->Give(std::move(pListing));
    pListing.reset();
    // The count that every worker adds to is touched once per batch of entries, not once per
    // directory: its cache line is the busiest of the walk.
    const bool bThrottled = m_bThrottled.load(std::memory_order_relaxed);
    if (m_nReleased < m_nHeldLimit / 16 && !bThrottled)
        return;
    const std::size_t held = m_nHeld.fetch_sub(m_nReleased) - m_nReleased;
    m_nReleased = 0;
    // Wake the workers only once there is room for a good batch, not for every directory.
    if (bThrottled && held < m_nHeldLimit / 4 * 3) {
        {
            std::lock_guard lk(m_mutex);
            m_bThrottled = false;
        }
        m_cvWork.notify_all();
    }
}

bool CSearchWalk::Impl::HelpOnce() {
    CWalkQueue::Task task;
    {
        std::unique_lock lk(m_mutex, std::try_to_lock);
        if (!lk.owns_lock() || m_queue.Empty())
            return false;
        task = m_queue.PopNearest();
    }
    if (ReadQueued(task, 0, m_scratch) && !m_scratch.aFound.empty()) {
        unsigned wake;
        {
            std::lock_guard lk(m_mutex);
            wake = QueueFound(m_scratch);
        }
        WakeWorkers(wake);
    }
    m_scratch.aFound.clear();
    return true;
}

}  // namespace fs
