// SPDX-License-Identifier: MIT
#include "platform/fs/DirSearch.h"

#include <cstring>

#include "platform/fs/walk/SearchWalk.h"

namespace fs {

// The text for an errno value is strerror's own and a later call may overwrite it, so copy it
// before asking for another.
const char* ReadFailureText(int err) {
    if (err == E_WALK_CHANGED) {
        return "changed during the scan";
    }
    if (err == E_WALK_LOOP) {
        return "file system loop detected: the directory is one of its own ancestors";
    }
    return std::strerror(err);
}

struct CDirSearch::State {
    std::unique_ptr<detail::CDirListing> pListing;
    // Index into m_aEntries where FindNext resumes; it moves past refused entries as well as
    // delivered ones.
    std::size_t nNext = 0;
    std::size_t nDelivered = 0;  // one past the entry delivered last; 0: none
    unsigned nMask = 0;
};

CDirSearch::CDirSearch(CSearchWalk& walk) : m_walk(walk), m_pState(std::make_unique<State>()) {}

CDirSearch::~CDirSearch() {
    Close();
}

void CDirSearch::Close() {
    if (m_pState->pListing) {
        m_walk.m_pImpl->Release(std::move(m_pState->pListing));
    }
    m_pState->nDelivered = 0;
}

bool CDirSearch::FindFirst(DirRef dir, unsigned attribMask, FindData* out, int* errnoOut) {
    Close();
    // Take must hand back a listing even for a directory that cannot be read, because the failure
    // path below reads m_nErr from it unchecked.
    m_pState->pListing = m_walk.m_pImpl->Take(dir.nNode);
    m_pState->nNext = 0;
    m_pState->nMask = attribMask;
    if (FindNext(out)) {
        if (errnoOut) {
            *errnoOut = 0;
        }
        return true;
    }
    // The reason stays 0 when the listing was read whole but the mask refused every entry.
    if (errnoOut) {
        *errnoOut = m_pState->pListing->m_nErr;
    }
    return false;
}

bool CDirSearch::FindNext(FindData* out) {
    const detail::CDirListing* p = m_pState->pListing.get();
    if (!p) {
        return false;
    }
    // An entry is admitted unless it carries a hidden, system or directory bit the mask lacks.
    const unsigned refused = (A_HIDDEN | A_SYSTEM | A_SUBDIR | A_MOUNT) & ~m_pState->nMask;
    const std::size_t count = p->m_aEntries.size();
    for (std::size_t i = m_pState->nNext; i < count; ++i) {
        const detail::ListedEntry& e = p->m_aEntries[i];
        // With a mask of A_SUBDIR (0x10), refused is 0x46: a plain directory (0x10) and a regular
        // file (0x20) pass, while a hidden directory (0x12) and a mount point (0x50) are passed
        // over.
        if (e.attrib & refused) {
            continue;
        }
        m_pState->nNext = i + 1;
        m_pState->nDelivered = i + 1;
        if (!m_bNamesOnDemand) {
            out->name.assign(p->m_strNames, e.nameOff, e.nameLen);
        }
        out->attrib = e.attrib;
        const bool bDir = (e.attrib & A_SUBDIR) != 0;
        out->size = bDir ? 0 : e.size;
        out->dirSize = bDir ? e.size : 0;
        // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks make
        // 4096 bytes.
        out->diskSize = e.blocks * 512;
        out->dev = e.dev;
        out->ino = e.ino;
        out->nlink = e.nlink;
        out->nErr = e.nErr;
        out->sub = DirRef{e.sub};
        return true;
    }
    // Staying at the end makes further calls return false again, and clearing nDelivered makes
    // Name() empty.
    m_pState->nNext = count;
    m_pState->nDelivered = 0;
    return false;
}

}  // namespace fs

namespace fs {

std::string_view CDirSearch::Name() const {
    const detail::CDirListing* p = m_pState->pListing.get();
    if (!p || m_pState->nDelivered == 0) {
        return {};
    }
    const detail::ListedEntry& e = p->m_aEntries[m_pState->nDelivered - 1];
    return std::string_view(p->m_strNames).substr(e.nameOff, e.nameLen);
}

// Tells a FindNext that ran out of entries from one cut short by a read error; 0 also when no
// listing is held.
int CDirSearch::ReadError() const {
    return m_pState->pListing ? m_pState->pListing->m_nErr : 0;
}

}  // namespace fs
