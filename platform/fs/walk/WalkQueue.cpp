// SPDX-License-Identifier: MIT
#include "platform/fs/walk/WalkQueue.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fs::detail {

namespace {

// The key bytes a task holds as its two numbers.
constexpr std::size_t kInline = 16;

// Eight key bytes as a number whose order is theirs, the first byte the highest, and back.
std::uint64_t LoadHigherFirst(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::little) {
        w = __builtin_bswap64(w);
    }
    return w;
}

void StoreHigherFirst(std::uint64_t w, char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        w = __builtin_bswap64(w);
    }
    std::memcpy(p, &w, sizeof w);
}

// The heap keeps the nearest task on top, so "less" is "comes later in the walk". An object,
// so that the heap's comparisons are inlined, not called.
struct CLater {
    bool operator()(const CWalkQueue::Task& a, const CWalkQueue::Task& b) const {
        // Keys are padded with zero bytes: equal numbers mean that one key begins the other, or
        // that both go on past 16 bytes. A key that begins another is its ancestor's: it comes
        // first.
        if (a.k0 != b.k0) {
            return a.k0 > b.k0;
        }
        if (a.k1 != b.k1) {
            return a.k1 > b.k1;
        }
        if (a.pTail && b.pTail) {
            const int c =
                std::memcmp(a.pTail.get(), b.pTail.get(), std::min(a.nLen, b.nLen) - kInline);
            if (c != 0) {
                return c > 0;
            }
        }
        if (a.nLen != b.nLen) {
            return a.nLen > b.nLen;
        }
        return a.nNode > b.nNode;
    }
};

}  // namespace

void CWalkQueue::AppendPosition(std::string& key, std::uint32_t pos) {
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
        for (int shift = 24; shift >= 0; shift -= 8) {
            key += static_cast<char>((pos >> shift) & 0xFF);
        }
    }
}

std::string CWalkQueue::RootKey(std::uint32_t nRoot) {
    std::string key(1, '\1');
    AppendPosition(key, nRoot);
    return key;
}

std::string CWalkQueue::UrgentKey(std::uint32_t nth) {
    // The later, the smaller: four bytes, the highest first, of the count down from the top.
    const std::uint32_t down = UINT32_MAX - nth;
    std::string key(1, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) {
        key += static_cast<char>((down >> shift) & 0xFF);
    }
    return key;
}

void CWalkQueue::ChildKeyInto(const std::string& parent, std::uint32_t pos, std::string* pKey) {
    pKey->assign(parent);
    // A position takes at most five bytes.
    if (pKey->size() + 5 <= kMaxKey) {
        AppendPosition(*pKey, pos);
    }
}

void CWalkQueue::KeyInto(const Task& task, std::string* pKey) {
    pKey->resize(task.nLen);
    char head[kInline];
    StoreHigherFirst(task.k0, head);
    StoreHigherFirst(task.k1, head + 8);
    std::memcpy(pKey->data(), head, std::min<std::size_t>(task.nLen, kInline));
    if (task.nLen > kInline) {
        std::memcpy(pKey->data() + kInline, task.pTail.get(), task.nLen - kInline);
    }
}

CWalkQueue::Task CWalkQueue::MakeTask(const std::string& key, std::uint32_t nNode) {
    Task t;
    t.nNode = nNode;
    t.nLen = static_cast<std::uint32_t>(key.size());
    char head[kInline] = {};
    std::memcpy(head, key.data(), std::min(key.size(), kInline));
    t.k0 = LoadHigherFirst(head);
    t.k1 = LoadHigherFirst(head + 8);
    if (key.size() > kInline) {
        // One block for the rest: a deep tree queues most of its directories with long keys.
        t.pTail.reset(new char[key.size() - kInline]);
        std::memcpy(t.pTail.get(), key.data() + kInline, key.size() - kInline);
    }
    return t;
}

bool CWalkQueue::Before(const Task& a, const Task& b) {
    return CLater{}(b, a);
}

void CWalkQueue::Push(Task task) {
    m_aHeap.push_back(std::move(task));
    std::push_heap(m_aHeap.begin(), m_aHeap.end(), CLater{});
}

CWalkQueue::Task CWalkQueue::PopNearest() {
    std::pop_heap(m_aHeap.begin(), m_aHeap.end(), CLater{});
    Task t = std::move(m_aHeap.back());
    m_aHeap.pop_back();
    return t;
}

}  // namespace fs::detail
