// The inside of a walk: its directories (nodes), its roots, and the listings read for them.
// Private to the directory search.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/DirListing.h"
#include "platform/fs/DirSearch.h"

namespace fs {

struct CSearchWalk::Impl {
    explicit Impl(unsigned nThreads);
    ~Impl();

    /// Opens a root and makes its node; a root that cannot be opened still gets a node, whose
    /// search then fails with the reason.
    std::uint32_t AddRoot(const std::string& nativePath);
    /// The listing of a node, read now unless it was read ahead. Never null.
    std::unique_ptr<detail::CDirListing> Take(std::uint32_t nNode);
    /// The consumer is done with a listing it took.
    void Release(std::unique_ptr<detail::CDirListing> pListing);

private:
    struct Node {
        std::string strName;
        std::uint32_t nParent = 0;
        std::uint32_t nRoot = 0;
    };
    struct RootDir {
        int fd = -1;
        int nErr = 0;
        std::uint64_t dev = 0;
    };

    std::unique_ptr<detail::CDirListing> ReadNode(std::uint32_t nNode);
    void AdoptChildren(std::uint32_t nNode, detail::CDirListing& listing);

    std::vector<Node> m_aNodes;
    std::vector<RootDir> m_aRoots;
    std::vector<char> m_aBuf;
};

}  // namespace fs
