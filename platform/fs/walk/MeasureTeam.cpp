// SPDX-License-Identifier: MIT
#include "platform/fs/walk/MeasureTeam.h"

#include "platform/fs/walk/MeasureEntry.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/fs/DirSearch.h"

namespace fs::detail {
namespace {

// Entries a thread claims at once: few turns of the lock, and a short tail at the end.
constexpr std::size_t kRun = 128;

// Helpers running in the whole process, over all listings: a walk of many huge directories
// gets no more of them than there are processors.
std::atomic<unsigned> g_nHelpers{0};

unsigned Enlist(unsigned nWant, unsigned nCap) {
    unsigned n = g_nHelpers.load(std::memory_order_relaxed);
    unsigned nTake = 0;
    do {
        nTake = n >= nCap ? 0 : std::min(nWant, nCap - n);
        if (nTake == 0) {
            return 0;
        }
    } while (!g_nHelpers.compare_exchange_weak(n, n + nTake, std::memory_order_relaxed));
    return nTake;
}

}  // namespace

bool OpenSubdir(const MeasureJob& job, const char* name, ListedEntry& e, bool* pSkip) {
    int fd = openat(job.dirFd, name, kOpenFlags);
    struct statx sx;
    if (fd < 0 || statx(fd, "", AT_EMPTY_PATH, kStatMask, &sx) != 0 || !S_ISDIR(sx.stx_mode)) {
        *pSkip = fd < 0 && errno == ENOENT;
        if (fd >= 0) {
            close(fd);
        }
        job.pBudget->Give();
        return false;
    }
    TakeMeasure(sx, job.walkDev, e);
    if (e.attrib & A_MOUNT) {
        close(fd);
        job.pBudget->Give();
        return true;
    }
    e.fd = fd;
    return true;
}

std::unique_ptr<CMeasureTeam> CMeasureTeam::Make(const MeasureJob& job, std::size_t nFirst,
                                                 unsigned nWant, unsigned nCap) {
    std::unique_ptr<CMeasureTeam> p(new CMeasureTeam(job, nFirst, nWant, nCap));
    // One to begin with; more as the work waiting shows they are needed.
    p->Recruit(1);
    if (p->m_aHelpers.empty()) {
        return nullptr;
    }
    return p;
}

void CMeasureTeam::Recruit(unsigned n) {
    const unsigned nHave = static_cast<unsigned>(m_aHelpers.size());
    n = Enlist(std::min(n, m_nWant - std::min(m_nWant, nHave)), m_nCap);
    unsigned nStarted = 0;
    try {
        for (; nStarted < n; ++nStarted) {
            m_aHelpers.emplace_back([this] { HelperMain(); });
        }
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started do the work.
    }
    g_nHelpers.fetch_sub(n - nStarted, std::memory_order_relaxed);
}

CMeasureTeam::~CMeasureTeam() {
    Stop();
}

void CMeasureTeam::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    WakeHelpers();
    for (std::thread& t : m_aHelpers) {
        t.join();
    }
    g_nHelpers.fetch_sub(static_cast<unsigned>(m_aHelpers.size()), std::memory_order_relaxed);
    m_aHelpers.clear();
}

void CMeasureTeam::Publish(ListedEntry* pEntries, const char* pNames, std::size_t n,
                           bool bMayWait) {
    // The reader that waits for the lock gives up its processor, and on a busy machine it may
    // be long before it has one again while the helpers starve: it publishes next time.
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (bMayWait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        return;
    }
    m_pEntries = pEntries;
    m_pNames = pNames;
    m_nPublished = n;
    m_bPaused = false;
    const bool bIdle = m_nIdle != 0;
    // Every helper busy and more than a run each waiting: the names come faster than they
    // are measured. While they do not, more helpers would only take processors from the
    // reader, which sets the pace.
    const bool bBehind = !bIdle && n - m_nNext > kRun * m_aHelpers.size();
    lock.unlock();
    if (bIdle) {
        WakeHelpers();
    }
    if (bBehind) {
        Recruit(1);
    }
}

void CMeasureTeam::WakeHelpers() {
    m_nWake.fetch_add(1, std::memory_order_release);
    m_nWake.notify_all();
}

bool CMeasureTeam::Pause() {
    std::unique_lock lock(m_mutex);
    m_bPaused = true;
    return AwaitIdle(lock);
}

bool CMeasureTeam::Finish(ListedEntry* pEntries, const char* pNames, std::size_t n) {
    std::unique_lock lock(m_mutex);
    m_pEntries = pEntries;
    m_pNames = pNames;
    m_nPublished = n;
    m_bEnd = true;
    m_bPaused = false;
    // No more names: what is left is measured on every processor there is, a few runs each.
    const std::size_t nLeftRuns = (n - std::min(n, m_nNext)) / (4 * kRun);
    lock.unlock();
    WakeHelpers();
    Recruit(static_cast<unsigned>(std::min<std::size_t>(nLeftRuns, m_nWant)));
    lock.lock();
    std::size_t nBegin = 0;
    std::size_t nEnd = 0;
    while (Claim(&nBegin, &nEnd)) {
        ListedEntry* pEntries = m_pEntries;
        const char* pNames = m_pNames;
        lock.unlock();
        const bool ok = MeasureRun(nBegin, nEnd, pEntries, pNames, [this] { return m_job.Go(); });
        lock.lock();
        --m_nBusy;
        if (!ok) {
            return false;
        }
    }
    if (!AwaitIdle(lock)) {
        return false;
    }
    const bool ok = !m_bAbandoned;
    lock.unlock();
    Stop();
    return ok;
}

bool CMeasureTeam::Claim(std::size_t* pBegin, std::size_t* pEnd) {
    if (m_nNext >= m_nPublished) {
        return false;
    }
    *pBegin = m_nNext;
    *pEnd = std::min(m_nNext + kRun, m_nPublished);
    m_nNext = *pEnd;
    ++m_nBusy;
    return true;
}

template <typename Go>
bool CMeasureTeam::MeasureRun(std::size_t nBegin, std::size_t nEnd, ListedEntry* pEntries,
                              const char* pNames, Go go) {
    std::string name;
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        if (!go()) {
            return false;
        }
        ListedEntry& slot = pEntries[i];
        name.assign(pNames + slot.nameOff, slot.nameLen);
        ListedEntry e;
        e.nameOff = slot.nameOff;
        e.nameLen = slot.nameLen;
        if (!MeasureEntry(m_job, name.c_str(), slot.ino, slot.attrib, slot.fd == kFdTaken, e)) {
            e.fd = kFdGone;
        }
        slot = e;
    }
    return true;
}

bool CMeasureTeam::AwaitIdle(std::unique_lock<std::mutex>& lock) {
    // Not one long sleep: the scanner's window stays answered, and a stop is seen, while the
    // helpers measure.
    while (m_nBusy > 0) {
        m_cvIdle.wait_for(lock, CPoller::kPeriod);
        if (m_nBusy == 0) {
            break;
        }
        lock.unlock();
        const bool go = m_job.GoWaiting();
        lock.lock();
        if (!go) {
            return false;
        }
    }
    return true;
}

void CMeasureTeam::HelperMain() {
    pthread_setname_np(pthread_self(), "fs-measure");  // apart from the thread that made it
    const auto go = [this] {
        return !m_bStop.load(std::memory_order_relaxed) &&
               !(m_job.pStop && m_job.pStop->load(std::memory_order_relaxed));
    };
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_bStop) {
            return;
        }
        std::size_t nBegin = 0;
        std::size_t nEnd = 0;
        if (m_bPaused || !Claim(&nBegin, &nEnd)) {
            if (!m_bPaused && m_bEnd) {
                return;  // every entry is claimed and no more will come
            }
            // Whoever changes what is here does so under the lock and then wakes: a change
            // after the lock is let go shows in the count.
            const std::uint32_t nWake = m_nWake.load(std::memory_order_acquire);
            ++m_nIdle;
            lock.unlock();
            m_nWake.wait(nWake, std::memory_order_acquire);
            lock.lock();
            --m_nIdle;
            continue;
        }
        ListedEntry* pEntries = m_pEntries;
        const char* pNames = m_pNames;
        lock.unlock();
        const bool ok = MeasureRun(nBegin, nEnd, pEntries, pNames, go);
        lock.lock();
        m_bAbandoned |= !ok;
        if (--m_nBusy == 0) {
            m_cvIdle.notify_all();
        }
    }
}

}  // namespace fs::detail
