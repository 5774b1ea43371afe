// SPDX-License-Identifier: MIT
// The inside of a walk: its directories (nodes), its roots, the listings read for them, and the
// workers that read ahead of the scanner in its own depth-first order. Private to the search.
//
// A node's state tells who has it: queued for the workers, being read by a worker or by the
// scanner, ready (its listing waits), taken by a search. Whoever moves a node from queued to
// being read (a worker, or the scanner that got there first) reads it, once; the scanner that
// needs a node a worker is reading sleeps until it is ready, polling meanwhile. Nodes are made
// and listings handed over without a lock; one lock guards the queue, a heap of walk keys, so
// that the workers always read what the scanner reaches next, and a second heap of the
// directories that look huge, which are read first, and the big listings waiting (see
// MayReadLocked: what waits for the scanner is bounded by where it is, not only by its bytes).
//
// Directories are opened one name at a time from a directory the walk holds open, never through
// a link, and each is checked against the device and inode its parent's listing measured. A
// sub-directory is opened while its parent is listed when the descriptor budget allows; else
// its parent stays open for it, and when that cannot be either it is reopened from its nearest
// ancestor still open (the root at the worst), name by name, each step checked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DirSearch.h"
#include "platform/fs/walk/DirListing.h"
#include "platform/fs/walk/ListingPool.h"
#include "platform/fs/walk/NameBlocks.h"
#include "platform/fs/walk/SpinMutex.h"
#include "platform/fs/walk/StableArray.h"
#include "platform/fs/walk/WalkQueue.h"

namespace fs {

struct CSearchWalk::Impl {
    /// nThreads counts the scanner's own thread: nThreads - 1 workers read ahead (fewer when
    /// the process has few descriptors to spare). The walk keeps its options.
    Impl(unsigned nThreads, const WalkOptions& options);
    /// Stops the workers; a directory being read when asked is left unfinished.
    ~Impl();

    /// Opens a root and makes its node; a root that cannot be opened still gets a node, whose
    /// search then fails with the reason. Starts the read-ahead there.
    std::uint32_t AddRoot(const std::string& nativePath);
    /// Hands the listing of a node to the scanner: read ahead, or read now. Never null; its
    /// m_nErr is ECANCELED once the poll has said stop.
    std::unique_ptr<detail::CDirListing> Take(std::uint32_t nNode);
    /// The scanner is done with a listing it took; read-ahead may go further.
    void Release(std::unique_ptr<detail::CDirListing> pListing);

    /// A listing of the held limit (WalkOptions::nHeldLimit) over this or more is big: it counts
    /// only against the directories after it in the walk.
    static constexpr std::size_t kBigShare = 16;
    /// At most this many big listings wait or are being read when a looking-huge one starts.
    static constexpr std::size_t kHugeAhead = 2;

    /// The scanner's poll, for the searches' waits and its own readings.
    detail::CPoller m_poller;
    /// How many workers read ahead.
    unsigned Workers() const { return m_nWorkers.load(std::memory_order_relaxed); }
    /// For tests: the thread id of worker i (below Workers()), once it has settled on where it
    /// runs; 0 before.
    int WorkerTid(unsigned i) const { return m_aTids[i].load(std::memory_order_acquire); }

    /// For tests: the inside of a walk.
    static Impl& Of(CSearchWalk& walk) { return *walk.m_pImpl; }
    /// For tests: whether every worker waits with nothing it may read yet, and the bytes the
    /// listings read ahead and not yet taken hold. Only while the scanner takes nothing.
    bool Resting();
    std::size_t WaitingFootprint();
    /// For tests: with WalkOptions::bCountWaiting, the most bytes that ever waited at once and
    /// the largest listing that waited, so far; read at any time.
    std::size_t MostWaiting(std::size_t* pLargest) const;

private:
    enum NodeState : std::uint8_t { Unread, Queued, Reading, ScannerReading, Ready, Taken };
    // One per directory for the whole walk, so it is kept small. Its device is its root's:
    // a sub-directory on another device is a mount point, never walked.
    struct Node {
        std::uint64_t ino = 0;                          // as its parent's listing measured it
        std::unique_ptr<detail::CDirListing> pListing;  // while Ready
        std::uint32_t nName = 0;                        // its name's handle in m_names
        std::uint32_t nParent = 0;                      // 0 for a root's node
        // Before its first reading: opened while its parent was listed, the reader's to use.
        // After it: kept open for its sub-directories, while nPending of them still need it.
        std::atomic<int> fd{-1};
        std::atomic<std::uint32_t> nPending{0};
        std::uint16_t nRoot = 0;
        std::uint16_t nPresetErr = 0;  // its entry could not be measured: its search fails so
        std::atomic<std::uint8_t> state{Unread};
        bool bHoldsParent = false;  // holds one of its parent's nPending until it is opened
        bool bRead = false;         // read once already: its first descriptor is used
        // A mount root is on its path below the walk's root (or may be: not known). Only
        // there can a directory be one of its own ancestors, the walk's root included.
        bool bBelowMount = false;
    };
    struct RootDir {
        int fd = -1;
        int nErr = 0;
        std::uint64_t dev = 0;
        std::uint64_t ino = 0;
    };
    // A reader's own: the scanner's, or a worker's. It lives as long as the walk, since the
    // names of the nodes its reader made are in it.
    struct Scratch {
        std::vector<char> aBuf = std::vector<char>(64 * 1024);
        std::vector<std::uint32_t> aChain;                 // nodes on the way down to a reopening
        std::vector<detail::CWalkQueue::Task> aFound;      // found since the queue was last touched
        std::vector<detail::CWalkQueue::Task> aFoundHuge;  // of them, those that look huge
        std::string key, childKey;  // a task's walk key, and its sub-directories' in turn
        explicit Scratch(detail::NameTable& table) : names(table) {}
        detail::CNameBlocks names;
    };

    /// Reads a node's directory into a listing from pool nPool (0: the scanner's, a new one)
    /// and makes the nodes of its sub-directories, keyed below key; needs no lock.
    std::unique_ptr<detail::CDirListing> ReadNode(std::uint32_t nNode, const std::string& key,
                                                  Scratch& scratch, std::uint32_t nPool);
    /// Opens a node that holds no descriptor of its own: from its parent kept open for it, or
    /// from its nearest ancestor still open, name by name. -1 with errno set when it fails.
    int OpenNode(std::uint32_t nNode, Scratch& scratch);
    /// A kept descriptor borrowed (false when it is closed or never was) and given back; the
    /// last to give it back closes it.
    bool Pin(Node& node);
    void Unpin(Node& node);
    /// Whether (dev, ino) is the directory nNode or one of its ancestors, the walk's root
    /// included.
    bool IsOnPath(std::uint32_t nNode, std::uint64_t dev, std::uint64_t ino);
    /// Claims a queued task, reads it and makes it ready, as a worker (pool nPool) or the
    /// scanner (0) does; its sub-directories are added to scratch.aFound. False when another
    /// claimed it first.
    bool ReadQueued(const detail::CWalkQueue::Task& task, std::uint32_t nPool, Scratch& scratch,
                    bool bHuge = false);
    /// The scanner sleeps until a worker has read the node, polling meanwhile; false when the
    /// poll said stop. bQueued: the node was handed to an idle worker and may still be queued;
    /// the wait then ends after one period anyway.
    bool AwaitReading(std::uint32_t nNode, bool bQueued);
    /// Below this many workers, a scanner whose node is being read reads a queued one itself.
    static constexpr unsigned kHelpBelowWorkers = 4;
    /// Workers follow the processors the process may use, one reader each, while they keep
    /// their processors busy. A cold tree has them wait on the disk instead, and the disk
    /// answers more requests at once than there are processors: then more are started, up to
    /// this many readers a processor. How many readers the scanner adds at a time (how often
    /// it looks is WalkOptions::nDiskLookNs).
    static constexpr unsigned kReadersPerProcessorOnDisk = 2;
    static constexpr unsigned kAddAtOnce = 4;
    /// The scanner's: at most every nDiskLookNs, whether half the workers wait on the disk
    /// with work queued, twice running; then starts more.
    void LookForDiskWaits();
    /// Starts one more worker when the descriptors allow; false when they do not.
    bool AddWorker();
    /// The scanner, while a worker reads the node it needs, reads the nearest queued node
    /// instead of waiting; false when there was none to read (or the poll said stop).
    bool HelpWhileReading();
    /// Makes the nodes of a listing's sub-directories and, with workers, their tasks in
    /// scratch.aFound; keeps fd open for those to be opened from it later (bBudgeted: fd is
    /// on the budget already; bMayKeep: the node's first reading). True when it kept fd.
    bool MakeChildren(std::uint32_t nNode, detail::CDirListing& listing, const std::string& key,
                      Scratch& scratch, int fd, bool bBudgeted, bool bMayKeep);
    /// Whether the listings waiting let a reader start on task: the small ones of its kind
    /// and the big ones before it in the walk hold less than the limit. A task the scanner
    /// needed before it was read, and those found below it (keys of the urgent kind), are
    /// near: their small listings have a limit of their own, so that nothing read far ahead
    /// stops them. MayReadLocked under the lock; MayRead takes it only while a big one waits.
    bool MayReadLocked(const detail::CWalkQueue::Task& task) const;
    bool MayRead(const detail::CWalkQueue::Task& task);
    /// The bytes of the small listings waiting far (not near).
    std::size_t SmallHeld() const;
    /// Under the lock: MayReadLocked, and for a looking-huge task, fewer than kHugeAhead big
    /// listings waiting or being read.
    bool MayStartLocked(const detail::CWalkQueue::Task& task) const;
    /// Under the lock: a looking-huge task about to be read stands as a big listing of the
    /// limit's bytes until it is read, so that nothing after it is read for its sake.
    void StandFor(const detail::CWalkQueue::Task& task);
    /// Under the lock: drops the nearest tasks of q whose directories are read already (a
    /// copy in the other queue, or the scanner's own), so that none of them stops the others.
    void DropRead(detail::CWalkQueue& q);
    /// Under the lock: the nearest looking-huge task, when it may start; it then stands for
    /// its listing. False when there is none to read now.
    bool TakeHuge(detail::CWalkQueue::Task* pTask);
    /// Its reading done (bRead false: another claimed it first), the huge task stands as what
    /// it read.
    void HugeRead(std::uint32_t nNode, bool bRead, std::size_t nBytes, bool bNear);
    /// The scanner's: a listing read ahead is taken; what it held is counted off, and the
    /// workers waiting for room are woken when there is room for a good batch.
    void TakenOff(const detail::CDirListing& listing, std::uint32_t nNode);
    /// The scanner's: the walk key of the next directory it needs before it was read.
    std::string NextUrgentKey();
    /// Under the lock: queues scratch.aFound. Returns how many idle workers to wake.
    unsigned QueueFound(Scratch& scratch);
    void WakeWorkers(unsigned n);
    void StopWorkers();
    void WorkerMain(std::uint32_t nPool);

    detail::CSpinMutex m_mutex;  // the queue and the idle count
    std::condition_variable_any m_cvWork;
    detail::CWalkQueue m_queue;
    std::atomic<unsigned> m_nIdle{0};  // changed under the lock; looked at without it

    detail::NameTable m_names;  // before the readers' scratch, whose name stores fill it
    detail::CStableArray<Node> m_aNodes;
    detail::CStableArray<RootDir> m_aRoots;
    // Each reader writes the budget and the bytes held for every directory, and looks at the
    // stop flag for every entry: on one cache line, every write made the others' reads miss.
    alignas(64) detail::CFdBudget m_fdBudget;
    alignas(64) std::atomic<std::size_t> m_nHeld{0};      // of the listings waiting far, big too
    std::atomic<std::size_t> m_nBigHeld{0};               // of the big ones
    std::atomic<std::size_t> m_nBigCount{0};              // m_aBigAhead's size
    alignas(64) std::atomic<std::size_t> m_nNearHeld{0};  // of the listings waiting near
    alignas(64) std::size_t m_nReleased = 0;  // the scanner's, not yet taken off m_nHeld
    std::size_t m_nReleasedNear = 0;          // and off m_nNearHeld
    // Under m_mutex: the big listings waiting far, and the huge tasks being read, each with its
    // walk key and its bytes (a huge task being read: the limit's, as if it were read).
    struct BigAhead {
        detail::CWalkQueue::Task task;
        std::size_t nBytes = 0;
    };
    std::vector<BigAhead> m_aBigAhead;
    // Under m_mutex: the looking-huge tasks again, read first, as soon as they may start.
    detail::CWalkQueue m_hugeQueue;
    std::uint32_t m_nUrgent = 0;  // the scanner's: directories it needed before they were read
    alignas(64) const WalkOptions m_options;                // from here on mostly read
    alignas(64) std::atomic<std::size_t> m_nWaitingNow{0};  // these three for bCountWaiting
    std::atomic<std::size_t> m_nWaitingMost{0};
    std::atomic<std::size_t> m_nLargestWaiting{0};
    std::atomic<bool> m_bThrottled{false};
    std::atomic<bool> m_bSmallFull{false};  // what throttled them: small listings, not a big one
    std::atomic<bool> m_bStop{false};
    std::atomic<unsigned> m_nWorkers{0};  // grows only under m_mutex, by the scanner
    unsigned m_nMaxWorkers = 0;
    std::int64_t m_nLastDiskLookNs = 0;  // the scanner's
    int m_nScannerCpu = -1;              // where the scanner ran when it started the workers
    unsigned m_nDiskWaitLooks = 0;       // the scanner's: looks in a row that found them waiting
    // One per worker that may ever run, made when it starts; the scanner's thread alone adds.
    std::vector<std::unique_ptr<detail::CListingPool>> m_apPools;
    // The listings the scanner reads itself, which it alone gives back and takes again.
    detail::CListingPool m_scannerPool;
    static constexpr std::uint32_t kScannerPool = UINT32_MAX;  // a listing's m_nPool for it
    std::unique_ptr<std::atomic<int>[]> m_aTids;  // each worker's thread id, once it runs
    std::vector<std::thread> m_aWorkers;
    Scratch m_scratch{m_names};                         // the scanner's own
    std::vector<std::unique_ptr<Scratch>> m_apScratch;  // the workers', by pool less one
    // Started are m_aWorkers.size(); m_nWorkers counts them too, for the workers' batches.
    // The scanner's sleep while a worker reads what it needs.
    std::mutex m_waitMutex;
    std::condition_variable m_cvReady;
    std::atomic<std::uint32_t> m_nAwaited{0};
};

}  // namespace fs
