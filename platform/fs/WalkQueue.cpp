#include "platform/fs/WalkQueue.h"

#include <algorithm>
#include <cstring>

namespace fs::detail {

namespace {

// The key bytes a task holds as its two numbers.
constexpr std::size_t kInline = 16;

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
    char* key = pKey->data();
    for (std::size_t i = 0; i < task.nLen && i < kInline; ++i) {
        key[i] = static_cast<char>(((i < 8 ? task.k0 : task.k1) >> (8 * (7 - i % 8))) & 0xFF);
    }
    if (task.nLen > kInline) {
        std::memcpy(key + kInline, task.pTail.get(), task.nLen - kInline);
    }
}

CWalkQueue::Task CWalkQueue::MakeTask(const std::string& key, std::uint32_t nNode) {
    Task t;
    t.nNode = nNode;
    t.nLen = static_cast<std::uint32_t>(key.size());
    for (std::size_t i = 0; i < kInline; ++i) {
        std::uint64_t byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
        (i < 8 ? t.k0 : t.k1) |= byte << (8 * (7 - i % 8));
    }
    if (key.size() > kInline) {
        // One block for the rest: a deep tree queues most of its directories with long keys.
        t.pTail.reset(new char[key.size() - kInline]);
        std::memcpy(t.pTail.get(), key.data() + kInline, key.size() - kInline);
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
    if (a.pTail && b.pTail) {
        const int c = std::memcmp(a.pTail.get(), b.pTail.get(), std::min(a.nLen, b.nLen) - kInline);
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
