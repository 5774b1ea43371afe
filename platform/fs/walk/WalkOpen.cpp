// SPDX-License-Identifier: MIT
// Reading one node of a walk: opening its directory safely, listing it, and making the nodes of
// its sub-directories, with the descriptors they will be opened from.
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/fs/walk/SearchWalk.h"

namespace fs {

using detail::CDirListing;
using detail::CWalkQueue;

bool CSearchWalk::Impl::Pin(Node& node) {
    std::uint32_t n = node.nPending.load(std::memory_order_acquire);
    while (n != 0) {
        if (node.nPending.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) {
            return true;
        }
    }
    return false;
}

void CSearchWalk::Impl::Unpin(Node& node) {
    if (node.nPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        close(node.fd.exchange(-1, std::memory_order_acq_rel));
        m_fdBudget.Give();
    }
}

bool CSearchWalk::Impl::IsOnPath(std::uint32_t nNode, std::uint64_t dev, std::uint64_t ino) {
    // Every directory of the path is on its root's device.
    if (dev != m_aRoots[m_aNodes[nNode].nRoot].dev) {
        return false;
    }
    for (std::uint32_t a = nNode;; a = m_aNodes[a].nParent) {
        const Node& node = m_aNodes[a];
        if (node.nParent == 0) {
            return m_aRoots[node.nRoot].ino == ino;
        }
        if (node.ino == ino) {
            return true;
        }
    }
}

int CSearchWalk::Impl::OpenNode(std::uint32_t nNode, Scratch& scratch) {
    Node& node = m_aNodes[nNode];
    std::vector<std::uint32_t>& chain = scratch.aChain;
    chain.clear();
    // Up to the nearest directory held open; the nodes passed on the way are opened again.
    int base = -1;
    std::uint32_t nPinned = 0;
    for (std::uint32_t a = nNode;;) {
        chain.push_back(a);
        Node& parent = m_aNodes[m_aNodes[a].nParent];
        if (parent.nParent == 0) {
            base = m_aRoots[parent.nRoot].fd;
            break;
        }
        if (a == nNode && node.bHoldsParent) {
            base = parent.fd.load(std::memory_order_acquire);  // open while we hold it
            break;
        }
        if (Pin(parent)) {
            base = parent.fd.load(std::memory_order_acquire);
            nPinned = m_aNodes[a].nParent;
            break;
        }
        a = m_aNodes[a].nParent;
    }
    const std::uint64_t dev = m_aRoots[node.nRoot].dev;
    int fd = base;
    int err = 0;
    for (std::size_t i = chain.size(); i-- > 0;) {
        const Node& step = m_aNodes[chain[i]];
        const char* name = detail::CNameBlocks::Name(m_names, step.nName);
        int next = detail::OpenListedDir(fd, name, dev, step.ino);
        err = errno;
        if (fd != base) {
            close(fd);
        }
        fd = next;
        if (fd < 0) {
            break;
        }
    }
    if (nPinned != 0) {
        Unpin(m_aNodes[nPinned]);
    }
    if (node.bHoldsParent) {
        node.bHoldsParent = false;
        Unpin(m_aNodes[node.nParent]);
    }
    errno = err;
    return fd;
}

std::unique_ptr<CDirListing> CSearchWalk::Impl::ReadNode(std::uint32_t nNode,
                                                         const std::string& key, Scratch& scratch,
                                                         std::uint32_t nPool) {
    auto p = nPool != 0 ? m_apPools[nPool - 1]->Take() : m_scannerPool.Take();
    p->m_nPool = nPool != 0 ? nPool : kScannerPool;
    Node& node = m_aNodes[nNode];
    const RootDir& root = m_aRoots[node.nRoot];
    if (root.fd < 0 || node.nPresetErr != 0) {
        p->m_nErr = root.fd < 0 ? root.nErr : node.nPresetErr;
        return p;
    }
    // The descriptor its parent's listing opened serves the first reading only.
    const bool bFirst = !node.bRead;
    int fd = bFirst ? node.fd.exchange(-1, std::memory_order_acq_rel) : -1;
    const bool bBudgeted = fd >= 0;
    node.bRead = true;
    if (fd < 0) {
        fd = node.nParent == 0 ? openat(root.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : OpenNode(nNode, scratch);
        if (fd < 0) {
            p->m_nErr = errno;
            return p;
        }
    }
    p->Read(fd, root.dev, m_options, scratch.aBuf, m_fdBudget, nPool != 0 ? &m_bStop : nullptr,
            nPool != 0 ? nullptr : &m_poller);
    bool bKept = false;
    if (p->m_nErr != ECANCELED) {
        bKept = MakeChildren(nNode, *p, key, scratch, fd, bBudgeted, bFirst);
    } else {
        for (detail::ListedEntry& e : p->m_aEntries) {
            if (e.fd >= 0) {
                close(std::exchange(e.fd, -1));
                m_fdBudget.Give();
            }
        }
        p->m_aEntries.clear();
        p->m_strNames.clear();
    }
    if (!bKept) {
        close(fd);
        if (bBudgeted) {
            m_fdBudget.Give();
        }
    }
    return p;
}

bool CSearchWalk::Impl::MakeChildren(std::uint32_t nNode, CDirListing& listing,
                                     const std::string& key, Scratch& scratch, int fd,
                                     bool bBudgeted, bool bMayKeep) {
    std::uint32_t count = 0;
    std::uint32_t nWithout = 0;  // to be opened from this directory later
    const bool bBelowMount = m_aNodes[nNode].bBelowMount;
    for (detail::ListedEntry& e : listing.m_aEntries) {
        if ((e.attrib & (A_SUBDIR | A_MOUNT)) != A_SUBDIR) {
            continue;
        }
        // Only through the root of a mount can a directory of the path above be met again: a
        // bind inside itself, or of an ancestor of the walk's root, which is then met below
        // the mount. From the mount on, every sub-directory is looked for on the path; a loop
        // is told, and not walked again.
        if (e.nErr == 0 && (e.bMountRoot || bBelowMount) && IsOnPath(nNode, e.dev, e.ino)) {
            e.nErr = E_WALK_LOOP;
            if (e.fd >= 0) {
                close(std::exchange(e.fd, -1));
                m_fdBudget.Give();
            }
            continue;
        }
        ++count;
        // Its name, kept for reopening it, stays in e.sub until its node is made. With 4 GB of
        // names kept already its search fails.
        if (e.nErr == 0 &&
            !scratch.names.Add(listing.m_strNames.data() + e.nameOff, e.nameLen, &e.sub)) {
            e.nErr = ENOMEM;
            if (e.fd >= 0) {
                close(std::exchange(e.fd, -1));
                m_fdBudget.Give();
            }
        }
        nWithout += e.nErr == 0 && e.fd < 0;
    }
    if (count == 0) {
        return false;
    }
    std::uint32_t first = 0;
    if (!m_aNodes.Add(count, &first)) {
        // Without numbers left the sub-directories' searches fail.
        for (detail::ListedEntry& e : listing.m_aEntries) {
            e.sub = 0;
            if (e.fd >= 0) {
                close(std::exchange(e.fd, -1));
                m_fdBudget.Give();
            }
        }
        return false;
    }
    Node& node = m_aNodes[nNode];
    // A root is always open; any other directory stays open for those of its sub-directories
    // that could not be opened while it was listed, when the budget allows.
    // Only a first reading keeps it: a second one finds it perhaps still kept.
    const bool bKeep =
        nWithout > 0 && node.nParent != 0 && bMayKeep && (bBudgeted || m_fdBudget.Take());
    const std::uint16_t nRoot = node.nRoot;
    std::uint32_t pos = 0;
    for (detail::ListedEntry& e : listing.m_aEntries) {
        if ((e.attrib & (A_SUBDIR | A_MOUNT)) != A_SUBDIR || e.nErr == E_WALK_LOOP) {
            continue;
        }
        const std::uint32_t c = first + pos;
        Node& child = m_aNodes[c];
        child.ino = e.ino;
        child.nParent = nNode;
        child.nRoot = nRoot;
        // Told by its own search; errno values are small.
        const int err = std::exchange(e.nErr, 0);
        child.nPresetErr = static_cast<std::uint16_t>(err <= UINT16_MAX ? err : EIO);
        child.nName = err == 0 ? e.sub : 0;
        child.fd.store(std::exchange(e.fd, -1), std::memory_order_relaxed);
        child.bHoldsParent = bKeep && child.nPresetErr == 0 && child.fd.load() < 0;
        child.bBelowMount = bBelowMount || e.bMountRoot;
        e.sub = c;
        if (Workers() > 0) {
            child.state.store(Queued, std::memory_order_relaxed);
            CWalkQueue::ChildKeyInto(key, pos, &scratch.childKey);
            scratch.aFound.push_back(CWalkQueue::MakeTask(scratch.childKey, c));
            if (e.size >= m_options.nHugeDirSize) {
                scratch.aFound.back().bLooksHuge = true;
                scratch.aFoundHuge.push_back(CWalkQueue::MakeTask(scratch.childKey, c));
                scratch.aFoundHuge.back().bLooksHuge = true;
            }
        }
        ++pos;
    }
    if (bKeep) {
        node.fd.store(fd, std::memory_order_relaxed);
        node.nPending.store(nWithout, std::memory_order_release);
    }
    return bKeep;
}

}  // namespace fs
