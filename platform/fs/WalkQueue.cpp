#include "platform/fs/WalkQueue.h"

#include <algorithm>

namespace fs::detail {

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

std::string CWalkQueue::ChildKey(const std::string& parent, std::uint32_t pos) {
    std::string key = parent;
    // A position takes at most five bytes.
    if (key.size() + 5 <= kMaxKey) {
        AppendPosition(key, pos);
    }
    return key;
}

std::string CWalkQueue::KeyOf(const Task& task) {
    if (task.pLong) {
        return *task.pLong;
    }
    std::string key(task.nLen, '\0');
    for (std::size_t i = 0; i < task.nLen; ++i) {
        key[i] = static_cast<char>(((i < 8 ? task.k0 : task.k1) >> (8 * (7 - i % 8))) & 0xFF);
    }
    return key;
}

CWalkQueue::Task CWalkQueue::MakeTask(const std::string& key, std::uint32_t nNode) {
    Task t;
    t.nNode = nNode;
    t.nLen = static_cast<std::uint32_t>(key.size());
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint64_t byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
        (i < 8 ? t.k0 : t.k1) |= byte << (8 * (7 - i % 8));
    }
    if (key.size() > 16) {
        t.pLong = std::make_unique<std::string>(key);
    }
    return t;
}

void CWalkQueue::Push(Task task) {
    m_aHeap.push_back(std::move(task));
    std::push_heap(m_aHeap.begin(), m_aHeap.end(), Later);
}

CWalkQueue::Task CWalkQueue::PopNearest() {
    std::pop_heap(m_aHeap.begin(), m_aHeap.end(), Later);
    Task t = std::move(m_aHeap.back());
    m_aHeap.pop_back();
    return t;
}

bool CWalkQueue::Later(const Task& a, const Task& b) {
    // Keys are padded with zero bytes: equal numbers mean that one key begins the other, or
    // that both go on past 16 bytes. A key that begins another is its ancestor's: it comes first.
    if (a.k0 != b.k0) {
        return a.k0 > b.k0;
    }
    if (a.k1 != b.k1) {
        return a.k1 > b.k1;
    }
    if (a.pLong && b.pLong) {
        int c = a.pLong->compare(*b.pLong);
        if (c != 0) {
            return c > 0;
        }
    }
    if (a.nLen != b.nLen) {
        return a.nLen > b.nLen;
    }
    return a.nNode > b.nNode;
}

}  // namespace fs::detail
