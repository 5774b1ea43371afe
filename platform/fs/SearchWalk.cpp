#include "platform/fs/SearchWalk.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

using detail::CDirListing;

namespace {

// Appends a position to a walk key so that plain byte order of keys is depth-first order: a
// directory's key is a prefix of its descendants' keys, and positions keep their order whatever
// their encoded length (a longer encoding starts with a higher byte).
void AppendPosition(std::string& key, std::uint32_t pos) {
    if (pos < 0x80) {
        key += static_cast<char>(pos);
    } else if (pos < 0x4000) {
        key += static_cast<char>(0x80 | (pos >> 8));
        key += static_cast<char>(pos & 0xFF);
    } else if (pos < 0x200000) {
        key += static_cast<char>(0xC0 | (pos >> 16));
        key += static_cast<char>((pos >> 8) & 0xFF);
        key += static_cast<char>(pos & 0xFF);
    } else {
        key += static_cast<char>(0xE0);
        for (int shift = 24; shift >= 0; shift -= 8)
            key += static_cast<char>((pos >> shift) & 0xFF);
    }
}

std::atomic<std::size_t> g_nHeldLimit{0};

}  // namespace

void CSearchWalk::Impl::SetHeldLimit(std::size_t limit) {
    g_nHeldLimit = limit;
}

CSearchWalk::CSearchWalk(unsigned nThreads) : m_pImpl(std::make_unique<Impl>(nThreads)) {}

CSearchWalk::~CSearchWalk() = default;

DirRef CSearchWalk::Root(const std::string& nativePath) {
    return DirRef{m_pImpl->AddRoot(nativePath)};
}

CSearchWalk::Impl::Impl(unsigned nThreads) {
    if (nThreads == 0)
        nThreads = std::max(1u, std::thread::hardware_concurrency());
    m_nWorkers = nThreads - 1;
    if (std::size_t limit = g_nHeldLimit.load())
        m_nHeldLimit = limit;
    m_aNodes.Add();  // node 0 is "none"
}

CSearchWalk::Impl::~Impl() {
    {
        std::lock_guard lk(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (std::thread& t : m_aWorkers)
        t.join();
    for (RootDir& r : m_aRoots)
        if (r.fd >= 0)
            close(r.fd);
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
    if (m_aWorkers.size() < m_nWorkers) {
        for (unsigned i = 0; i < m_nWorkers; ++i)
            m_aWorkers.emplace_back(&Impl::WorkerMain, this);
    }
    std::lock_guard lk(m_mutex);
    m_aRoots.push_back(root);
    std::uint32_t n = m_aNodes.Add();
    Node& node = m_aNodes[n];
    node.nRoot = static_cast<std::uint32_t>(m_aRoots.size() - 1);
    if (m_nWorkers > 0) {
        AppendPosition(node.strKey, node.nRoot);
        node.state = NodeState::Queued;
        m_aQueue.push_back(n);
        std::push_heap(m_aQueue.begin(), m_aQueue.end(),
                       [this](std::uint32_t x, std::uint32_t y) { return QueuedBefore(y, x); });
        m_cvWork.notify_one();
    }
    return n;
}

std::unique_ptr<CDirListing> CSearchWalk::Impl::Take(std::uint32_t nNode) {
    std::unique_lock lk(m_mutex);
    if (nNode == 0 || nNode >= m_aNodes.Size()) {
        auto p = std::make_unique<CDirListing>();
        p->m_nErr = EBADF;
        return p;
    }
    Node& node = m_aNodes[nNode];
    while (node.state == NodeState::Reading) {
        m_nWaitedNode = nNode;
        m_cvReady.wait(lk, [&] { return node.state != NodeState::Reading; });
        m_nWaitedNode = 0;
    }
    if (node.state == NodeState::Ready) {
        node.state = NodeState::Taken;
        return std::move(node.pListing);
    }
    // Not read yet (or read before and given away): read it here rather than wait for a worker.
    node.state = NodeState::Reading;
    std::string key = node.strKey;
    RootDir root = m_aRoots[node.nRoot];
    lk.unlock();
    auto p = ReadNode(nNode, root, key, m_scratch, nullptr);
    lk.lock();
    Publish(*p, m_scratch);
    node.state = NodeState::Taken;
    return p;
}

void CSearchWalk::Impl::Release(std::unique_ptr<CDirListing> pListing) {
    std::size_t n = pListing->m_aEntries.size();
    pListing.reset();
    std::lock_guard lk(m_mutex);
    m_nHeld -= n;
    // Wake the workers only once there is room for a good batch, not for every directory.
    if (m_bThrottled && m_nHeld < m_nHeldLimit / 4 * 3) {
        m_bThrottled = false;
        m_cvWork.notify_all();
    }
}

void CSearchWalk::Impl::WorkerMain() {
    Scratch scratch;
    auto later = [this](std::uint32_t x, std::uint32_t y) { return QueuedBefore(y, x); };
    std::unique_lock lk(m_mutex);
    while (!m_bStop) {
        if (m_aQueue.empty() || m_nHeld >= m_nHeldLimit) {
            if (!m_aQueue.empty())
                m_bThrottled = true;
            ++m_nIdle;
            m_cvWork.wait(lk);
            --m_nIdle;
            continue;
        }
        std::pop_heap(m_aQueue.begin(), m_aQueue.end(), later);
        std::uint32_t n = m_aQueue.back();
        m_aQueue.pop_back();
        Node& node = m_aNodes[n];
        std::string key = std::move(node.strKey);
        std::string().swap(node.strKey);
        // The scanner may have read it itself meanwhile.
        if (node.state != NodeState::Queued)
            continue;
        node.state = NodeState::Reading;
        RootDir root = m_aRoots[node.nRoot];
        lk.unlock();
        auto p = ReadNode(n, root, key, scratch, &m_bStop);
        lk.lock();
        Publish(*p, scratch);
        node.pListing = std::move(p);
        node.state = NodeState::Ready;
        if (m_nWaitedNode == n)
            m_cvReady.notify_one();
    }
}

std::unique_ptr<CDirListing> CSearchWalk::Impl::ReadNode(std::uint32_t nNode, const RootDir& root,
                                                         const std::string& key, Scratch& scratch,
                                                         const std::atomic<bool>* pStop) {
    auto p = std::make_unique<CDirListing>();
    scratch.aChildren.clear();
    if (root.fd < 0) {
        p->m_nErr = root.nErr;
        return p;
    }
    // A node's name and parent never change once it is published, so they are read unlocked.
    std::vector<const std::string*>& components = scratch.aComponents;
    components.clear();
    for (std::uint32_t n = nNode; m_aNodes[n].nParent != 0; n = m_aNodes[n].nParent)
        components.push_back(&m_aNodes[n].strName);
    std::reverse(components.begin(), components.end());
    int fd = detail::OpenBelow(root.fd, components);
    if (fd < 0) {
        p->m_nErr = errno;
        return p;
    }
    p->Read(fd, root.dev, scratch.aBuf, pStop);
    close(fd);
    std::uint32_t pos = 0;
    const std::uint32_t nRoot = m_aNodes[nNode].nRoot;
    for (const detail::ListedEntry& e : p->m_aEntries) {
        if (!(e.attrib & A_SUBDIR))
            continue;
        Node& child = scratch.aChildren.emplace_back();
        child.strName.assign(p->m_strNames, e.nameOff, e.nameLen);
        child.nParent = nNode;
        child.nRoot = nRoot;
        if (m_nWorkers > 0) {
            child.strKey = key;
            AppendPosition(child.strKey, pos++);
        }
    }
    return p;
}

void CSearchWalk::Impl::Publish(CDirListing& listing, Scratch& scratch) {
    auto later = [this](std::uint32_t x, std::uint32_t y) { return QueuedBefore(y, x); };
    std::size_t nChild = 0;
    unsigned nPushed = 0;
    for (detail::ListedEntry& e : listing.m_aEntries) {
        if (!(e.attrib & A_SUBDIR))
            continue;
        Node& prepared = scratch.aChildren[nChild++];
        if (m_aNodes.Size() == UINT32_MAX)
            continue;  // no number left: its search fails
        std::uint32_t c = m_aNodes.Add();
        Node& child = m_aNodes[c];
        child = std::move(prepared);
        e.sub = c;
        if (m_nWorkers > 0) {
            child.state = NodeState::Queued;
            m_aQueue.push_back(c);
            std::push_heap(m_aQueue.begin(), m_aQueue.end(), later);
            ++nPushed;
        }
    }
    m_nHeld += listing.m_aEntries.size();
    for (unsigned i = 0; i < std::min(nPushed, m_nIdle); ++i)
        m_cvWork.notify_one();
}

bool CSearchWalk::Impl::QueuedBefore(std::uint32_t a, std::uint32_t b) const {
    int c = m_aNodes[a].strKey.compare(m_aNodes[b].strKey);
    return c < 0 || (c == 0 && a < b);
}

}  // namespace fs
