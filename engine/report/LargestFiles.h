// SPDX-License-Identifier: MIT
// The largest files a report meets, kept as they are met: a bounded heap whose weakest entry is
// on top, so that a file too small to be kept costs one comparison, and the memory stays that
// of the entries kept, however large the tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report/DirPaths.h"

/// One kept file: its directory in the report's paths, its own name, the bytes the report
/// counts for it.
struct LargestFile {
    std::uint64_t size = 0;
    CDirPaths::Id nDir = CDirPaths::kNone;
    std::string name;
};

/// Keeps the m_nKeep largest files offered; of files of one size, those first in path order
/// (the report list's collation over the whole path), so that which are kept never depends on
/// the order they came in.
class CLargestFiles {
public:
    static constexpr std::size_t kDefaultKeep = 1000;

    explicit CLargestFiles(std::size_t nKeep = kDefaultKeep) : m_nKeep(nKeep) {}

    /// Keeps at most nKeep (0: none); set before the report's source starts: what was kept
    /// is forgotten.
    void SetCapacity(std::size_t nKeep) {
        m_nKeep = nKeep;
        m_heap.clear();
    }
    std::size_t Capacity() const { return m_nKeep; }
    /// Whether a file of size may be kept, so that its name is worth reading: false for
    /// anything below the weakest kept once the heap is full.
    bool Takes(std::uint64_t size) const {
        return m_nKeep != 0 && (m_heap.size() < m_nKeep || size >= m_heap.front().size);
    }
    /// A file of directory nDir of paths, by its own name. Kept when it is among the largest.
    void Offer(const CDirPaths& paths, CDirPaths::Id nDir, std::string_view name,
               std::uint64_t size) {
        if (Takes(size)) {
            Insert(paths, nDir, name, size);
        }
    }
    /// Forgets the files of the directories flagged in inSub (by directory id): a sub-tree
    /// replaced by a fresh walk of it, whose files will be offered again. A file elsewhere that
    /// was let go for one of them is not offered again: until the next whole walk the kept files
    /// may then be fewer than the capacity, and miss such a file.
    void DropDirectories(const CDirPaths& paths, const std::vector<bool>& inSub);
    /// The files kept, the largest first, ties in path order.
    std::vector<LargestFile> Sorted(const CDirPaths& paths) const;
    /// How many are kept.
    std::size_t Size() const { return m_heap.size(); }

    /// The whole path of f: its directory's path (ending in its separator), then its name.
    static std::string PathOf(const CDirPaths& paths, const LargestFile& f);

private:
    void Insert(const CDirPaths& paths, CDirPaths::Id nDir, std::string_view name,
                std::uint64_t size);
    // Whether a ranks before b: larger, or of one size first in path order.
    bool Before(const CDirPaths& paths, const LargestFile& a, const LargestFile& b) const;

    std::size_t m_nKeep;
    std::vector<LargestFile> m_heap;  // the weakest on top
    mutable std::string m_scratchA, m_scratchB;
};
