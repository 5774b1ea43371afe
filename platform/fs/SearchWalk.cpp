#include "platform/fs/SearchWalk.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

using detail::CDirListing;

CSearchWalk::CSearchWalk(unsigned nThreads) : m_pImpl(std::make_unique<Impl>(nThreads)) {}

CSearchWalk::~CSearchWalk() = default;

DirRef CSearchWalk::Root(const std::string& nativePath) {
    return DirRef{m_pImpl->AddRoot(nativePath)};
}

CSearchWalk::Impl::Impl(unsigned /*nThreads*/) : m_aNodes(1), m_aBuf(64 * 1024) {}

CSearchWalk::Impl::~Impl() {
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
    m_aRoots.push_back(root);
    Node node;
    node.nRoot = static_cast<std::uint32_t>(m_aRoots.size() - 1);
    m_aNodes.push_back(std::move(node));
    return static_cast<std::uint32_t>(m_aNodes.size() - 1);
}

std::unique_ptr<CDirListing> CSearchWalk::Impl::Take(std::uint32_t nNode) {
    if (nNode == 0 || nNode >= m_aNodes.size()) {
        auto p = std::make_unique<CDirListing>();
        p->m_nErr = EBADF;
        return p;
    }
    auto p = ReadNode(nNode);
    AdoptChildren(nNode, *p);
    return p;
}

void CSearchWalk::Impl::Release(std::unique_ptr<CDirListing> /*pListing*/) {}

std::unique_ptr<CDirListing> CSearchWalk::Impl::ReadNode(std::uint32_t nNode) {
    auto p = std::make_unique<CDirListing>();
    const RootDir& root = m_aRoots[m_aNodes[nNode].nRoot];
    if (root.fd < 0) {
        p->m_nErr = root.nErr;
        return p;
    }
    std::vector<const std::string*> components;
    for (std::uint32_t n = nNode; m_aNodes[n].nParent != 0; n = m_aNodes[n].nParent)
        components.push_back(&m_aNodes[n].strName);
    std::vector<const std::string*> outerFirst(components.rbegin(), components.rend());
    int fd = detail::OpenBelow(root.fd, outerFirst);
    if (fd < 0) {
        p->m_nErr = errno;
        return p;
    }
    p->Read(fd, root.dev, m_aBuf);
    close(fd);
    return p;
}

void CSearchWalk::Impl::AdoptChildren(std::uint32_t nNode, CDirListing& listing) {
    std::uint32_t nRoot = m_aNodes[nNode].nRoot;
    for (detail::ListedEntry& e : listing.m_aEntries) {
        if (!(e.attrib & A_SUBDIR))
            continue;
        Node child;
        child.strName.assign(listing.m_strNames, e.nameOff, e.nameLen);
        child.nParent = nNode;
        child.nRoot = nRoot;
        m_aNodes.push_back(std::move(child));
        e.sub = static_cast<std::uint32_t>(m_aNodes.size() - 1);
    }
}

}  // namespace fs
