// SPDX-License-Identifier: MIT
// The sequence under a list store: items of one fixed-size type in chunks, so that an insert
// anywhere moves at most a few chunks' items and a big list never needs one block of its size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace lst::detail {

/// Trivially copyable items in order, in chunks of at most kMax. A Fenwick tree over the chunk
/// sizes finds the chunk of an index in O(log chunks). Chunks stay nearly full in any order of
/// inserts: a full chunk first takes room from a chunk up to two away, and only where five
/// chunks in a row are full do three of them become four; adds at either end of a full chunk
/// with no room beside it start a fresh chunk, so a list filled in order keeps its chunks full.
template <typename T, int kMax>
class CChunkList {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(kMax >= 8);

public:
    /// A chunk's items. Items put in order into chunks apart from any list can be taken by a
    /// list whole, without copying them (AppendChunks).
    struct Chunk {
        T items[kMax];
    };

    /// Items in the list.
    int GetCount() const { return m_nCount; }
    /// Chunks in use; with GetCount, how full they are.
    std::size_t GetChunkCount() const { return m_chunks.size(); }

    /// The item at nIndex, valid until the next insert; nullptr out of range.
    T* At(int nIndex) {
        int nRun;
        return const_cast<T*>(RunAt(nIndex, &nRun));
    }
    const T* At(int nIndex) const {
        int nRun;
        return RunAt(nIndex, &nRun);
    }
    /// The items from nIndex to the end of its chunk, *pnRun of them: side by side, valid
    /// until the next insert. nullptr (and none) out of range.
    const T* RunAt(int nIndex, int* pnRun) const {
        if (nIndex < 0 || nIndex >= m_nCount) {
            *pnRun = 0;
            return nullptr;
        }
        std::size_t ci;
        int local;
        Locate(nIndex, &ci, &local);
        *pnRun = m_sizes[ci] - local;
        return &m_chunks[ci]->items[local];
    }

    /// The index of the first item for which isAbove(item) holds, where isAbove is false for a
    /// leading run of the items and true for the rest (GetCount when it holds for none).
    template <typename IsAbove>
    int UpperBound(IsAbove isAbove) const {
        if (m_nCount == 0 || !isAbove(LastOf(m_chunks.size() - 1))) {
            return m_nCount;
        }
        // The first chunk whose last item is above; the last chunk qualifies.
        std::size_t lo = 0, hi = m_chunks.size() - 1;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (isAbove(LastOf(mid))) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        const T* items = m_chunks[lo]->items;
        int l = 0, h = m_sizes[lo] - 1;
        while (l < h) {
            const int mid = l + (h - l) / 2;
            if (isAbove(items[mid])) {
                h = mid;
            } else {
                l = mid + 1;
            }
        }
        return ItemsBefore(lo) + l;
    }

    /// Puts item before the one at nIndex; nIndex == GetCount() appends. The caller checks
    /// 0 <= nIndex <= GetCount().
    void Insert(int nIndex, const T& item) {
        ++m_nCount;
        if (m_chunks.empty()) {
            NewChunks(0, 1);
            m_chunks[0]->items[0] = item;
            m_sizes[0] = 1;
            RebuildFenwick();
            return;
        }
        std::size_t ci;
        int local;
        if (nIndex == m_nCount - 1) {
            ci = m_chunks.size() - 1;
            local = m_sizes[ci];
        } else {
            Locate(nIndex, &ci, &local);
            if (local == 0 && ci > 0 && m_sizes[ci - 1] < kMax) {
                --ci;
                local = m_sizes[ci];
            }
        }
        if (m_sizes[ci] < kMax) {
            PutInto(ci, local, item);
            return;
        }
        if (local == 0 || local == kMax) {
            const std::size_t at = local == 0 ? ci : ci + 1;
            NewChunks(at, 1);
            m_chunks[at]->items[0] = item;
            m_sizes[at] = 1;
            RebuildFenwick();
            return;
        }
        if (Share(ci, local, item)) {
            return;
        }
        // No room within two chunks: the chunk and its neighbours become one chunk more.
        const std::size_t first = ci > 0 ? ci - 1 : ci;
        const std::size_t last = ci + 1 < m_chunks.size() ? ci + 1 : ci;
        Spread(first, last - first + 1, ItemsBefore(ci) + local - ItemsBefore(first), item);
    }

    /// Empties the list and gives back all its memory.
    void Clear() {
        m_chunks.clear();
        m_sizes.clear();
        m_fenwick.clear();
        m_pScratch.reset();
        m_nCount = 0;
        m_nTopStep = 0;
    }

    /// Appends nCount items held in chunks after the list's last item, every chunk full but
    /// the last; the chunks become the list's. The caller checks that the count stays an int.
    void AppendChunks(std::vector<std::unique_ptr<Chunk>>&& chunks, int nCount) {
        for (std::unique_ptr<Chunk>& chunk : chunks) {
            const int size = std::min(nCount, kMax);
            if (size == 0) {
                break;
            }
            m_chunks.push_back(std::move(chunk));
            m_sizes.push_back(size);
            m_nCount += size;
            nCount -= size;
        }
        chunks.clear();
        RebuildFenwick();
    }

private:
    const T& LastOf(std::size_t ci) const { return m_chunks[ci]->items[m_sizes[ci] - 1]; }

    void NewChunks(std::size_t at, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(at),
                            std::make_unique<Chunk>());
            m_sizes.insert(m_sizes.begin() + static_cast<std::ptrdiff_t>(at), 0);
        }
    }

    void PutInto(std::size_t ci, int local, const T& item) {
        T* items = m_chunks[ci]->items;
        std::memmove(&items[local + 1], &items[local],
                     sizeof(T) * static_cast<std::size_t>(m_sizes[ci] - local));
        items[local] = item;
        ++m_sizes[ci];
        AddToChunkSize(ci, 1);
    }

    // Room for the new item in the full chunk ci, from the nearest chunk with room within two
    // on either side: half its room, passed on through the full chunk between (half again), so
    // that the next inserts here find room at once. Only where room is left beside the moved
    // items can the new item fall among them. False when there is no such room.
    bool Share(std::size_t ci, int local, const T& item) {
        const std::size_t n = m_chunks.size();
        for (std::size_t d = 1; d <= 2; ++d) {
            const int roomLeft = ci >= d ? kMax - m_sizes[ci - d] : 0;
            const int roomRight = ci + d < n ? kMax - m_sizes[ci + d] : 0;
            if (roomLeft == 0 && roomRight == 0) {
                continue;
            }
            int moved = (std::max(roomLeft, roomRight) + 1) / 2;
            if (roomLeft >= roomRight) {
                for (std::size_t from = ci - d + 1; from < ci; ++from) {
                    MoveHeadLeft(from, moved);
                    moved = (moved + 1) / 2;
                }
                MoveHeadLeft(ci, moved);
                if (local < moved) {
                    PutInto(ci - 1, m_sizes[ci - 1] - moved + local, item);
                } else {
                    PutInto(ci, local - moved, item);
                }
            } else {
                for (std::size_t from = ci + d - 1; from > ci; --from) {
                    MoveTailRight(from, moved);
                    moved = (moved + 1) / 2;
                }
                MoveTailRight(ci, moved);
                if (local > kMax - moved) {
                    PutInto(ci + 1, local - (kMax - moved), item);
                } else {
                    PutInto(ci, local, item);
                }
            }
            return true;
        }
        return false;
    }

    // The first k items of chunk ci to the end of chunk ci - 1.
    void MoveHeadLeft(std::size_t ci, int k) {
        T* from = m_chunks[ci]->items;
        std::memcpy(&m_chunks[ci - 1]->items[m_sizes[ci - 1]], from,
                    sizeof(T) * static_cast<std::size_t>(k));
        std::memmove(from, from + k, sizeof(T) * static_cast<std::size_t>(m_sizes[ci] - k));
        Resize(ci - 1, k);
        Resize(ci, -k);
    }

    // The last k items of chunk ci to the front of chunk ci + 1.
    void MoveTailRight(std::size_t ci, int k) {
        T* to = m_chunks[ci + 1]->items;
        std::memmove(to + k, to, sizeof(T) * static_cast<std::size_t>(m_sizes[ci + 1]));
        std::memcpy(to, &m_chunks[ci]->items[m_sizes[ci] - k],
                    sizeof(T) * static_cast<std::size_t>(k));
        Resize(ci + 1, k);
        Resize(ci, -k);
    }

    void Resize(std::size_t ci, int delta) {
        m_sizes[ci] += delta;
        AddToChunkSize(ci, delta);
    }

    // The n chunks from first and the new item (at place `at` among their items) become n + 1
    // chunks of even sizes.
    void Spread(std::size_t first, std::size_t n, int at, const T& item) {
        if (!m_pScratch) {
            m_pScratch = std::make_unique_for_overwrite<T[]>(3 * kMax + 1);
        }
        T* scratch = m_pScratch.get();
        int total = 0;
        for (std::size_t i = first; i < first + n; ++i) {
            std::memcpy(scratch + total, m_chunks[i]->items,
                        sizeof(T) * static_cast<std::size_t>(m_sizes[i]));
            total += m_sizes[i];
        }
        std::memmove(scratch + at + 1, scratch + at,
                     sizeof(T) * static_cast<std::size_t>(total - at));
        scratch[at] = item;
        ++total;
        NewChunks(first + n, 1);
        const int parts = static_cast<int>(n) + 1;
        int from = 0;
        for (int p = 0; p < parts; ++p) {
            const int size = total / parts + (p < total % parts ? 1 : 0);
            const std::size_t ci = first + static_cast<std::size_t>(p);
            std::memcpy(m_chunks[ci]->items, scratch + from,
                        sizeof(T) * static_cast<std::size_t>(size));
            m_sizes[ci] = size;
            from += size;
        }
        RebuildFenwick();
    }

    void RebuildFenwick() {
        const std::size_t n = m_chunks.size();
        m_fenwick.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) {
            m_fenwick[i] += m_sizes[i - 1];
            const std::size_t j = i + (i & (~i + 1));
            if (j <= n) {
                m_fenwick[j] += m_fenwick[i];
            }
        }
        m_nTopStep = 1;
        while (m_nTopStep * 2 <= n) {
            m_nTopStep *= 2;
        }
    }

    void AddToChunkSize(std::size_t ci, int delta) {
        for (std::size_t i = ci + 1; i < m_fenwick.size(); i += i & (~i + 1)) {
            m_fenwick[i] += delta;
        }
    }

    // Items in the chunks before ci.
    int ItemsBefore(std::size_t ci) const {
        int sum = 0;
        for (std::size_t i = ci; i > 0; i -= i & (~i + 1)) {
            sum += m_fenwick[i];
        }
        return sum;
    }

    // The chunk holding item nIndex (0 <= nIndex < m_nCount) and the item's place in it.
    void Locate(int nIndex, std::size_t* pChunk, int* pLocal) const {
        std::size_t pos = 0;
        int rest = nIndex;
        for (std::size_t step = m_nTopStep; step > 0; step /= 2) {
            if (pos + step < m_fenwick.size() && m_fenwick[pos + step] <= rest) {
                pos += step;
                rest -= m_fenwick[pos];
            }
        }
        *pChunk = pos;
        *pLocal = rest;
    }

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<int> m_sizes;         // items in each chunk
    std::vector<int> m_fenwick;       // 1-based sums of m_sizes
    std::unique_ptr<T[]> m_pScratch;  // three chunks and one item, while spreading
    int m_nCount = 0;
    std::size_t m_nTopStep = 0;  // the highest power of two within the chunk count
};

}  // namespace lst::detail
