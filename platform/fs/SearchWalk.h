// The inside of a walk: its directories (nodes), its roots, the listings read for them, and the
// workers that read ahead of the scanner in its own depth-first order. Private to the search.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DirListing.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/StableArray.h"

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

private:
    enum class NodeState : std::uint8_t { Unread, Queued, Reading, Ready, Taken };
    struct Node {
        std::string strName;
        std::string strKey;  // position in the depth-first walk, while queued: see KeyOf
        std::uint32_t nParent = 0;
        std::uint32_t nRoot = 0;
        NodeState state = NodeState::Unread;
        std::unique_ptr<detail::CDirListing> pListing;  // while Ready
    };
    struct RootDir {
        int fd = -1;
        int nErr = 0;
        std::uint64_t dev = 0;
    };
    struct Scratch {
        std::vector<char> aBuf = std::vector<char>(64 * 1024);
        std::vector<Node> aChildren;  // sub-directories of the last read, made ready unlocked
        std::vector<const std::string*> aComponents;
    };

    /// Reads a node's directory and makes its sub-directories' nodes ready in scratch; needs
    /// no lock. key is the node's walk key, which its children's keys extend.
    std::unique_ptr<detail::CDirListing> ReadNode(std::uint32_t nNode, const RootDir& root,
                                                  const std::string& key, Scratch& scratch,
                                                  const std::atomic<bool>* pStop);
    /// Under the lock: numbers the prepared sub-directories, queues them for the workers and
    /// counts the listing as held.
    void Publish(detail::CDirListing& listing, Scratch& scratch);
    /// Whether queued node a comes before b in the scanner's depth-first order.
    bool QueuedBefore(std::uint32_t a, std::uint32_t b) const;
    void WorkerMain();

    mutable std::mutex m_mutex;
    std::condition_variable m_cvWork;   // workers: something queued, room again, or stop
    std::condition_variable m_cvReady;  // the scanner: the node it waits for is read
    detail::CStableArray<Node> m_aNodes;
    std::vector<RootDir> m_aRoots;
    std::vector<std::uint32_t> m_aQueue;  // a heap, nearest to the scanner on top
    std::size_t m_nHeld = 0;
    std::size_t m_nHeldLimit = kHeldLimit;
    std::uint32_t m_nWaitedNode = 0;
    unsigned m_nIdle = 0;
    bool m_bThrottled = false;
    std::atomic<bool> m_bStop{false};
    unsigned m_nWorkers = 0;
    std::vector<std::thread> m_aWorkers;
    Scratch m_scratch;  // the scanner's own
};

}  // namespace fs
