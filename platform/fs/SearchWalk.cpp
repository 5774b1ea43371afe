// The walk itself and its workers: roots, reading a directory, making its sub-directories' nodes
// and queueing them, in the order the scanner will want them.
#include "platform/fs/SearchWalk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

using detail::CDirListing;
using detail::CWalkQueue;

namespace {

// Tasks a worker takes at once when the queue is long: fewer turns of the lock per directory.
constexpr std::size_t kBatch = 4;

// Both values are shared by the whole process. The limit is copied once by the Impl constructor,
// so a change affects later walks only. The pause is loaded after each directory, so it also
// affects walks already running.
std::atomic<std::size_t> g_nHeldLimit{0};
std::atomic<std::int64_t> g_nWorkerPauseUs{0};

}  // namespace

void CSearchWalk::Impl::SetHeldLimit(std::size_t limit) {
    g_nHeldLimit = limit;
}

void CSearchWalk::Impl::SetWorkerPause(std::chrono::microseconds pause) {
    g_nWorkerPauseUs = pause.count();
}

CSearchWalk::CSearchWalk(unsigned nThreads) : m_pImpl(std::make_unique<Impl>(nThreads)) {}

// Defined here, where Impl is a complete type, because std::unique_ptr needs that to delete it.
CSearchWalk::~CSearchWalk() = default;

DirRef CSearchWalk::Root(const std::string& nativePath) {
    return DirRef{m_pImpl->AddRoot(nativePath)};
}

CSearchWalk::Impl::Impl(unsigned nThreads) {
    if (nThreads == 0)
        nThreads = std::max(1u, std::thread::hardware_concurrency());
    // With nThreads == 1 there are no workers: nothing is queued, no thread starts, and Take reads
    // each directory on the spot.
    m_nWorkers = nThreads - 1;
    if (std::size_t limit = g_nHeldLimit.load())
        m_nHeldLimit = limit;
    std::uint32_t none;
    // Holding index 0 back lets nParent == 0 end the climb in ReadNode, and lets AddRoot return 0
    // for failure, which Take answers with EBADF.
    m_aNodes.Add(1, &none);  // node 0 is "none"
    for (unsigned i = 0; i < m_nWorkers; ++i)
        m_apPools.push_back(std::make_unique<detail::CListingPool>());
    // One slot more than there are workers, since pool numbers start at 1 and 0 stands for the
    // scanner.
    m_aBeats = std::make_unique<Beat[]>(m_nWorkers + 1);
}

CSearchWalk::Impl::~Impl() {
    {
        // The flag is set under the lock so that a worker cannot test it, miss the notification
        // and then sleep for good, which would hang the join below.
        std::lock_guard lk(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (std::thread& t : m_aWorkers)
        t.join();
    // Directories listed but never read still hold what their parent's listing opened.
    for (std::uint32_t n = 1; n < m_aNodes.Size(); ++n) {
        if (m_aNodes[n].fd >= 0)
            close(m_aNodes[n].fd);
    }
    for (std::uint32_t i = 0; i < m_aRoots.Size(); ++i) {
        if (m_aRoots[i].fd >= 0)
            close(m_aRoots[i].fd);
    }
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
    }
    std::uint32_t n = 0;
    std::uint32_t nRoot = 0;
    if (!m_aNodes.Add(1, &n) || !m_aRoots.Add(1, &nRoot)) {
        if (root.fd >= 0)
            close(root.fd);
        return 0;
    }
    // The root and its node must be filled in before the task is pushed, since a worker may read
    // both as soon as the lock is released.
    m_aRoots[nRoot] = root;
    Node& node = m_aNodes[n];
    node.nRoot = nRoot;
    if (m_nWorkers == 0)
        return n;
    // Threads start with the first root and serve later ones too. Each gets i + 1 as its pool
    // number.
    if (m_aWorkers.empty()) {
        for (unsigned i = 0; i < m_nWorkers; ++i)
            m_aWorkers.emplace_back(&Impl::WorkerMain, this, i + 1);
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
    for (unsigned i = 0; i < n; ++i)
        m_cvWork.notify_one();
}

void CSearchWalk::Impl::WorkerMain(std::uint32_t nPool) {
    // Linux allows 15 characters in a thread name and refuses a longer one; this has 13.
    pthread_setname_np(pthread_self(), "fs-read-ahead");  // for top, gdb and perf
    Scratch scratch;
    std::vector<CWalkQueue::Task> mine;  // taken from the queue, the next one last
    std::unique_lock lk(m_mutex);
    // One turn of the lock per batch: queue what the last batch found, take the next one.
    for (;;) {
        unsigned wake = QueueFound(scratch);
        if (m_bStop)
            return;
        // At the limit a worker sleeps even though tasks are queued. The flag makes Release wake
        // all workers once the held count is below three quarters of the limit, for example under
        // 196608 of 262144.
        if (m_queue.Empty() || m_nHeld.load() >= m_nHeldLimit) {
            if (!m_queue.Empty())
                m_bThrottled = true;
            ++m_nIdle;
            m_cvWork.wait(lk);
            --m_nIdle;
            continue;
        }
        // An even share of the queue, within 1 to kBatch. With 3 workers, 2 queued tasks give 0,
        // raised to 1; 10 give 3; 100 give 33, cut to 4.
        const std::size_t take = std::clamp<std::size_t>(m_queue.Size() / m_nWorkers, 1, kBatch);
        for (std::size_t i = 0; i < take && !m_queue.Empty(); ++i)
            mine.push_back(m_queue.PopNearest());
        // Tasks are popped nearest first but used from the back. Reversing keeps the nearest next,
        // and a sub-directory pushed below is then read before its parent's later siblings, which
        // keeps the order depth first.
        std::reverse(mine.begin(), mine.end());
        lk.unlock();
        WakeWorkers(wake);
        // Tasks abandoned on a stop remain Queued; the destructor closes their descriptors after
        // joining the workers.
        while (!mine.empty() && !m_bStop) {
            CWalkQueue::Task task = std::move(mine.back());
            mine.pop_back();
            const std::size_t nFoundBefore = scratch.aFound.size();
            if (!ReadQueued(task, nPool, scratch))
                continue;
            if (scratch.aFound.size() > nFoundBefore) {
                // The first sub-directory is the next in the walk: read it here, while what
                // its parent's reading brought into this processor's caches is still there.
                auto first = scratch.aFound.begin() + static_cast<std::ptrdiff_t>(nFoundBefore);
                mine.push_back(std::move(*first));
                scratch.aFound.erase(first);
                // Hand the others on now if that costs no waiting.
                if (!scratch.aFound.empty() && m_mutex.try_lock()) {
                    // If the lock was busy, the tasks stay in scratch and go out with a later
                    // directory or at the top of the outer loop.
                    unsigned n = QueueFound(scratch);
                    m_mutex.unlock();
                    WakeWorkers(n);
                }
            }
        }
        mine.clear();
        lk.lock();
    }
}

bool CSearchWalk::Impl::ReadQueued(const CWalkQueue::Task& task, std::uint32_t nPool,
                                   Scratch& scratch) {
    const std::uint32_t n = task.nNode;
    Node& node = m_aNodes[n];
    std::uint8_t queued = Queued;
    // The scanner may have read it itself meanwhile.
    if (!node.state.compare_exchange_strong(queued, Reading))
        return false;
    // AwaitReading uses this to find the beat counter to watch. Relaxed order is enough, because a
    // late value merely restarts its stall clock.
    node.nReader.store(static_cast<std::uint16_t>(nPool), std::memory_order_relaxed);
    const std::size_t nFoundBefore = scratch.aFound.size();
    auto p = ReadNode(n, m_aRoots[node.nRoot], scratch, nPool, true);
    MakeChildren(n, *p, CWalkQueue::KeyOf(task), scratch);
    if (std::int64_t pause = g_nWorkerPauseUs.load(std::memory_order_relaxed); pause && nPool)
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
    const std::size_t nEntries = p->m_aEntries.size();
    // Counted before the node becomes Ready. Otherwise the scanner could take and release the
    // listing first, and the unsigned count would wrap below zero.
    m_nHeld += nEntries;
    // Stored before the release exchange to Ready, which pairs with the acquire load in Take, so
    // the scanner sees the complete listing and its children's nodes.
    node.pListing = std::move(p);
    std::uint8_t reading = Reading;
    if (!node.state.compare_exchange_strong(reading, Ready, std::memory_order_release)) {
        // The scanner gave up waiting and read it itself.
        node.pListing.reset();
        // After a steal, Take fills a listing of its own and leaves node.pListing alone, so the
        // worker may free it and undo its count here.
        m_nHeld -= nEntries;
        DropChildren(scratch, nFoundBefore);
        return false;
    }
    return true;
}

std::unique_ptr<CDirListing> CSearchWalk::Impl::ReadNode(std::uint32_t nNode, const RootDir& root,
                                                         Scratch& scratch, std::uint32_t nPool,
                                                         bool bOwner) {
    auto p = nPool != 0 ? m_apPools[nPool - 1]->Take() : std::make_unique<CDirListing>();
    p->m_nPool = nPool;
    if (root.fd < 0) {
        p->m_nErr = root.nErr;
        return p;
    }
    // Taking the descriptor out of the node leaves -1, so the destructor cannot close it again. A
    // scanner that stole the node passes bOwner false and opens the directory afresh by name.
    int fd = bOwner ? std::exchange(m_aNodes[nNode].fd, -1) : -1;
    const bool bKept = fd >= 0;
    if (!bKept) {
        // A node's name and parent never change once it is published: read them unlocked.
        std::vector<const std::string*>& components = scratch.aComponents;
        components.clear();
        // Names are gathered from the node upwards, leaving out the root: for a/b below the root
        // this gives b, a, then reversed a, b. The root's own node gives an empty list.
        for (std::uint32_t n = nNode; m_aNodes[n].nParent != 0; n = m_aNodes[n].nParent)
            components.push_back(&m_aNodes[n].strName);
        std::reverse(components.begin(), components.end());
        fd = detail::OpenBelow(root.fd, components);
        if (fd < 0) {
            p->m_nErr = errno;
            return p;
        }
    }
    // Only workers pass the stop flag and a beat counter; nobody waits on the scanner's own reads.
    p->Read(fd, root.dev, scratch.aBuf, m_fdBudget, nPool != 0 ? &m_bStop : nullptr,
            nPool != 0 ? &m_aBeats[nPool].n : nullptr);
    close(fd);
    // Only a descriptor kept open by the parent's listing goes back to the budget; one opened just
    // above was not taken from it.
    if (bKept)
        m_fdBudget.Give();
    return p;
}

void CSearchWalk::Impl::MakeChildren(std::uint32_t nNode, CDirListing& listing,
                                     const std::string& key, Scratch& scratch) {
    // Counting first lets one Add reserve consecutive numbers for all the sub-directories.
    std::uint32_t count = 0;
    for (const detail::ListedEntry& e : listing.m_aEntries)
        count += (e.attrib & A_SUBDIR) ? 1 : 0;
    std::uint32_t first = 0;
    if (count == 0)
        return;
    if (!m_aNodes.Add(count, &first)) {
        // Without numbers left the sub-directories' searches fail.
        for (detail::ListedEntry& e : listing.m_aEntries) {
            if (e.fd >= 0) {
                close(std::exchange(e.fd, -1));
                m_fdBudget.Give();
            }
        }
        return;
    }
    const std::uint32_t nRoot = m_aNodes[nNode].nRoot;
    std::uint32_t pos = 0;
    for (detail::ListedEntry& e : listing.m_aEntries) {
        if (!(e.attrib & A_SUBDIR))
            continue;
        // With first = 10, the third sub-directory becomes node 12 and its key is made from
        // position 2.
        const std::uint32_t c = first + pos;
        Node& child = m_aNodes[c];
        child.strName.assign(listing.m_strNames, e.nameOff, e.nameLen);
        child.nParent = nNode;
        child.nRoot = nRoot;
        child.fd = std::exchange(e.fd, -1);
        e.sub = c;
        if (m_nWorkers > 0) {
            // The scanner can reach this child through its parent's listing before the task is
            // queued, and claim it. ReadQueued then finds the state changed and skips the task.
            child.state.store(Queued, std::memory_order_relaxed);
            scratch.aFound.push_back(CWalkQueue::MakeTask(CWalkQueue::ChildKey(key, pos), c));
        }
        ++pos;
    }
}

void CSearchWalk::Impl::DropChildren(Scratch& scratch, std::size_t nFirst) {
    for (std::size_t i = nFirst; i < scratch.aFound.size(); ++i) {
        Node& child = m_aNodes[scratch.aFound[i].nNode];
        if (child.fd >= 0) {
            close(std::exchange(child.fd, -1));
            m_fdBudget.Give();
        }
        // The node numbers stay used up, but no listing or task refers to them any more.
        child.state.store(Taken, std::memory_order_relaxed);
    }
    scratch.aFound.resize(nFirst);
}

unsigned CSearchWalk::Impl::QueueFound(Scratch& scratch) {
    for (CWalkQueue::Task& t : scratch.aFound)
        m_queue.Push(std::move(t));
    const unsigned found = static_cast<unsigned>(scratch.aFound.size());
    scratch.aFound.clear();
    // Finding 5 tasks with 2 workers idle gives 2. Callers notify after unlocking, so a woken
    // worker does not run straight into a held lock.
    return std::min(found, m_nIdle);
}

}  // namespace fs
