// SPDX-License-Identifier: MIT
#include "engine/report/LargestFiles.h"

#include <algorithm>

#include "platform/base/ListStore.h"

// Ranks files by size and then by path, and holds the kept ones in a standard heap ordered by that
// ranking, so front() is the file that ranks last. A newcomer that passes Takes goes to Insert,
// which grows the heap or puts it in that last one's place. Entries hold only directory ids, so
// calls must get the path store those ids came from. Comparing writes the shared scratch strings,
// so even const calls on one object must not overlap.
std::string CLargestFiles::PathOf(const CDirPaths& paths, const LargestFile& f) {
    std::string path;
    paths.AppendPath(f.nDir, &path);
    path += f.name;
    return path;
}

bool CLargestFiles::Before(const CDirPaths& paths, const LargestFile& a,
                           const LargestFile& b) const {
    if (a.size != b.size) {
        return a.size > b.size;
    }
    // Rare beyond the smallest kept size: the paths are made only for a tie.
    m_scratchA.clear();
    m_scratchB.clear();
    // Both paths begin with the same directory, so the names alone settle the tie.
    if (a.nDir == b.nDir) {
        return lst::CompareListText(a.name, b.name) < 0;
    }
    paths.AppendPath(a.nDir, &m_scratchA);
    m_scratchA += a.name;
    paths.AppendPath(b.nDir, &m_scratchB);
    m_scratchB += b.name;
    return lst::CompareListText(m_scratchA, m_scratchB) < 0;
}

void CLargestFiles::Insert(const CDirPaths& paths, CDirPaths::Id nDir, std::string_view name,
                           std::uint64_t size) {
    // The heap's order: the weakest (the last by Before) on top.
    auto weaker = [&](const LargestFile& a, const LargestFile& b) { return Before(paths, a, b); };
    if (m_heap.size() < m_nKeep) {
        m_heap.push_back(LargestFile{size, nDir, std::string(name)});
        std::push_heap(m_heap.begin(), m_heap.end(), weaker);
        return;
    }
    LargestFile candidate{size, nDir, {}};
    candidate.name.assign(name);
    // Takes lets an equal size through, and the path decides here. With 9 and 5 kept at capacity
    // 2, a 7 replaces the 5 and front() becomes 7.
    if (!Before(paths, candidate, m_heap.front())) {
        return;
    }
    // The weakest's slot, and its name's buffer, take the newcomer.
    std::pop_heap(m_heap.begin(), m_heap.end(), weaker);
    LargestFile& slot = m_heap.back();
    slot.size = size;
    slot.nDir = nDir;
    slot.name.swap(candidate.name);
    std::push_heap(m_heap.begin(), m_heap.end(), weaker);
}

void CLargestFiles::DropDirectories(const CDirPaths& paths, const std::vector<bool>& inSub) {
    std::erase_if(m_heap,
                  [&](const LargestFile& f) { return f.nDir < inSub.size() && inSub[f.nDir]; });
    // Erasing can break the heap order, and Takes and Insert rely on front().
    std::make_heap(m_heap.begin(), m_heap.end(),
                   [&](const LargestFile& a, const LargestFile& b) { return Before(paths, a, b); });
}

std::vector<LargestFile> CLargestFiles::Sorted(const CDirPaths& paths) const {
    std::vector<LargestFile> out = m_heap;
    std::sort(out.begin(), out.end(),
              [&](const LargestFile& a, const LargestFile& b) { return Before(paths, a, b); });
    return out;
}
