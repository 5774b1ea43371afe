// Names kept for the whole of a walk, one after another in blocks that never move, so that a
// directory's record holds one pointer instead of a string of its own. Private to the
// directory search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace fs::detail {

/// Append-only store of NUL-terminated names. One thread adds; a name added is never moved or
/// changed, so any thread that was handed its pointer may read it while the store lives.
class CNameBlocks {
public:
    /// A copy of the n bytes at p, NUL-terminated, valid while the store lives.
    const char* Add(const char* p, std::size_t n) {
        if (m_nLeft < n + 1) {
            NewBlock(n + 1);
        }
        char* pName = m_pNext;
        std::memcpy(pName, p, n);
        pName[n] = '\0';
        m_pNext += n + 1;
        m_nLeft -= n + 1;
        return pName;
    }

private:
    // Large enough that a block's unused end is a small share of it, small enough that a walk
    // of a few directories costs little.
    static constexpr std::size_t kBlock = 64 * 1024;

    void NewBlock(std::size_t n) {
        const std::size_t size = std::max(kBlock, n);
        m_apBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_pNext = m_apBlocks.back().get();
        m_nLeft = size;
    }

    std::vector<std::unique_ptr<char[]>> m_apBlocks;
    char* m_pNext = nullptr;
    std::size_t m_nLeft = 0;
};

}  // namespace fs::detail
