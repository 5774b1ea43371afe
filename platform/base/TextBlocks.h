// SPDX-License-Identifier: MIT
// Texts kept for as long as their owner, copied into large blocks rather than one heap string
// each: a million short texts would otherwise cost more in allocator headers than in bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace lst {

class CTextBlocks {
public:
    /// A copy of text that stays where it is until Clear; nullptr for an empty text.
    const char* Keep(std::string_view text) {
        if (text.empty()) {
            return nullptr;
        }
        // A long text gets a block of its own; the block being filled goes on being filled.
        if (text.size() >= kOwnBlockFrom) {
            m_aBlocks.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
            std::memcpy(m_aBlocks.back().get(), text.data(), text.size());
            return m_aBlocks.back().get();
        }
        if (text.size() > m_nFree) {
            m_aBlocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            m_pFree = m_aBlocks.back().get();
            m_nFree = kBlockSize;
        }
        char* p = m_pFree;
        std::memcpy(p, text.data(), text.size());
        m_pFree += text.size();
        m_nFree -= text.size();
        return p;
    }
    /// Whether a copy of text kept now would begin at p, directly after the text kept last and
    /// in the same block: the two then read as one text.
    bool WouldKeepAt(std::string_view text, const char* p) const {
        return !text.empty() && p != nullptr && p == m_pFree && text.size() < kOwnBlockFrom &&
               text.size() <= m_nFree;
    }
    /// Forgets every text kept.
    void Clear() {
        m_aBlocks.clear();
        m_pFree = nullptr;
        m_nFree = 0;
    }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kOwnBlockFrom = 8 * 1024;

    std::vector<std::unique_ptr<char[]>> m_aBlocks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
};

}  // namespace lst
