// SPDX-License-Identifier: MIT
// Names kept for the whole of a walk, one after another in blocks that never move, so that a
// directory's record holds a 32-bit handle instead of a string of its own. Private to the
// directory search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/fs/walk/StableArray.h"

namespace fs::detail {

/// The blocks of all the name stores of one walk, by number; a handle is a block's number and
/// a place in it.
using NameTable = CStableArray<std::unique_ptr<char[]>>;

/// One reader's append-only store of NUL-terminated names in the walk's table. Only its owner
/// adds; a name added is never moved or changed, so any thread that was handed its handle may
/// read it while the table lives.
class CNameBlocks {
public:
    /// A name's bytes and its NUL fit one block: a directory entry's record is less than 64 KB.
    static constexpr std::size_t kBlock = std::size_t{1} << 16;

    explicit CNameBlocks(NameTable& table) : m_table(table) {}

    /// Copies the n bytes at p, NUL-terminated; false when the table is full (4 GB of names).
    bool Add(const char* p, std::size_t n, std::uint32_t* pHandle) {
        if (n + 1 > kBlock) {
            return false;
        }
        if (m_nUsed + n + 1 > kBlock && !NewBlock()) {
            return false;
        }
        std::memcpy(m_pBlock + m_nUsed, p, n);
        m_pBlock[m_nUsed + n] = '\0';
        *pHandle = m_nBlock << 16 | static_cast<std::uint32_t>(m_nUsed);
        m_nUsed += n + 1;
        return true;
    }

    /// The name with the given handle.
    static const char* Name(NameTable& table, std::uint32_t handle) {
        return table[handle >> 16].get() + (handle & 0xFFFF);
    }

private:
    bool NewBlock() {
        std::uint32_t n = 0;
        if (m_table.Size() > 0xFFFF || !m_table.Add(1, &n) || n > 0xFFFF) {
            return false;
        }
        m_table[n] = std::make_unique_for_overwrite<char[]>(kBlock);
        m_pBlock = m_table[n].get();
        m_nBlock = n;
        m_nUsed = 0;
        return true;
    }

    NameTable& m_table;
    char* m_pBlock = nullptr;
    std::uint32_t m_nBlock = 0;
    std::size_t m_nUsed = kBlock;  // no block yet
};

}  // namespace fs::detail
