// The inside of a walk: its directories (nodes), its roots, the listings read for them, and the
// workers that read ahead of the scanner in its own depth-first order. Private to the search.
//
// A node's state tells who has it: queued for the workers, being read by a worker or by the
// scanner, ready (its listing waits), taken by a search. Whoever moves a node from queued to
// being read (a worker, or the scanner that got there first) reads it. A worker that stops
// making progress on a directory the scanner waits for (its processor taken away, or the disk
// slow) loses it: the scanner marks it stolen, reads it itself, and the worker's late listing
// is dropped. Nodes are made and listings handed over without a lock; the one lock guards the
// queue, a heap of walk keys, so that the workers always read what the scanner reaches next.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DirListing.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/ListingPool.h"
#include "platform/fs/SpinMutex.h"
#include "platform/fs/StableArray.h"
#include "platform/fs/WalkQueue.h"

namespace fs {

struct CSearchWalk::Impl {
    /// nThreads counts the scanner's own thread: nThreads - 1 workers read ahead.
    explicit Impl(unsigned nThreads);
    /// Stops the workers; a directory being read when asked is left unfinished.
    ~Impl();

    /// Opens a root and makes its node; a root that cannot be opened still gets a node, whose
    /// search then fails with the reason. Starts the read-ahead there.
    std::uint32_t AddRoot(const std::string& nativePath);
    /// Hands the listing of a node to the scanner: read ahead, or read now. Never null.
    std::unique_ptr<detail::CDirListing> Take(std::uint32_t nNode);
    /// The scanner is done with a listing it took; read-ahead may go further.
    void Release(std::unique_ptr<detail::CDirListing> pListing);

    /// Entries read ahead (and still held by searches) beyond which the workers wait.
    static constexpr std::size_t kHeldLimit = 256 * 1024;
    /// Walks made from now on hold at most limit entries ahead (0: kHeldLimit); for tests
    /// that need the limit reached in a small tree.
    static void SetHeldLimit(std::size_t limit);
    /// Workers pause this long after reading each directory, as if they had lost their
    /// processor; for tests of the scanner taking over. 0: no pause.
    static void SetWorkerPause(std::chrono::microseconds pause);

private:
    enum NodeState : std::uint8_t { Unread, Queued, Reading, ScannerReading, Stolen, Ready, Taken };
    struct Node {
        std::string strName;
        std::uint32_t nParent = 0;
        std::uint32_t nRoot = 0;
        int fd = -1;  // opened when its parent was listed; the reader's to close
        std::atomic<std::uint8_t> state{Unread};
        std::atomic<std::uint16_t> nReader{0};          // the worker (its pool's number) reading it
        std::unique_ptr<detail::CDirListing> pListing;  // while Ready
    };
    struct RootDir {
        int fd = -1;
        int nErr = 0;
        std::uint64_t dev = 0;
    };
    struct Scratch {
        std::vector<char> aBuf = std::vector<char>(64 * 1024);
        std::vector<const std::string*> aComponents;
        std::vector<detail::CWalkQueue::Task> aFound;  // found since the queue was last touched
    };

    /// Reads a node's directory into a listing from pool nPool (0: a new one); needs no lock.
    /// bOwner: the caller claimed the node from the queue, and so owns the descriptor that its
    /// parent's listing opened.
    std::unique_ptr<detail::CDirListing> ReadNode(std::uint32_t nNode, const RootDir& root,
                                                  Scratch& scratch, std::uint32_t nPool,
                                                  bool bOwner);
    /// Claims a queued task, reads it and makes it ready, as a worker (pool nPool) or the
    /// scanner (0) does; its sub-directories are added to scratch.aFound. False when another
    /// claimed it first, or the scanner stole it meanwhile.
    bool ReadQueued(const detail::CWalkQueue::Task& task, std::uint32_t nPool, Scratch& scratch);
    /// The scanner, while it waits, reads the nearest queued directory. False when there was
    /// none to take at once.
    bool HelpOnce();
    /// The scanner waits for a worker to read the node; returns the state that ended the wait,
    /// Stolen when the scanner took the node over.
    std::uint8_t AwaitReading(Node& node);
    /// A worker's listing that was stolen meanwhile: its sub-directories were never shown to
    /// anybody, found from index nFirst of scratch.aFound on; they are dropped.
    void DropChildren(Scratch& scratch, std::size_t nFirst);
    /// Makes the nodes of a listing's sub-directories and, with workers, their tasks in
    /// scratch.aFound, keyed below key; needs no lock.
    void MakeChildren(std::uint32_t nNode, detail::CDirListing& listing, const std::string& key,
                      Scratch& scratch);
    /// Under the lock: queues scratch.aFound. Returns how many idle workers to wake.
    unsigned QueueFound(Scratch& scratch);
    void WakeWorkers(unsigned n);
    void WorkerMain(std::uint32_t nPool);

    detail::CSpinMutex m_mutex;  // the queue and the idle count
    std::condition_variable_any m_cvWork;
    detail::CWalkQueue m_queue;
    unsigned m_nIdle = 0;

    detail::CStableArray<Node> m_aNodes;
    detail::CStableArray<RootDir> m_aRoots;
    detail::CFdBudget m_fdBudget;
    std::atomic<std::size_t> m_nHeld{0};
    std::size_t m_nReleased = 0;  // the scanner's, not yet taken off m_nHeld
    std::size_t m_nHeldLimit = kHeldLimit;
    std::atomic<bool> m_bThrottled{false};
    std::atomic<bool> m_bStop{false};
    unsigned m_nWorkers = 0;
    std::vector<std::unique_ptr<detail::CListingPool>> m_apPools;  // one per worker
    struct alignas(64) Beat {
        std::atomic<std::uint32_t> n{0};
    };
    std::unique_ptr<Beat[]> m_aBeats;  // per worker, by pool number: entries read
    std::vector<std::thread> m_aWorkers;
    Scratch m_scratch;  // the scanner's own
};

}  // namespace fs
