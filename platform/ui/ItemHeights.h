// SPDX-License-Identifier: MIT
// The heights of a list box's items and where each item lies, for lists of any length: finding
// an item's top or the item at a given height costs about the same at a million items as at a
// thousand. Qt-free.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// The heights of items 0..n-1 in list order. While every item has the same height nothing is
/// stored per item; the first item of another height spreads them over chunks, each a run of
/// heights with its sum, found through Fenwick trees over the chunks' counts and sums.
class CItemHeights {
public:
    CItemHeights();
    ~CItemHeights();
    CItemHeights(const CItemHeights&) = delete;
    CItemHeights& operator=(const CItemHeights&) = delete;

    int GetCount() const { return m_nCount; }
    /// Inserts an item of nHeight pixels (at least 1) before nIndex (0..count).
    void Insert(int nIndex, int nHeight);
    void Clear();
    /// The height of item nIndex; 0 out of range.
    int HeightOf(int nIndex) const;
    /// The sum of the heights of the items before nIndex (clamped to 0..count).
    std::int64_t TopOf(int nIndex) const;
    /// The sum of all heights.
    std::int64_t Total() const { return m_nTotal; }
    /// The item whose span [top, top + height) holds y; 0 for y < 0, count for y >= Total().
    int IndexAt(std::int64_t y) const;

private:
    struct Chunk {
        std::vector<std::uint16_t> aHeights;
        std::int64_t nSum = 0;
    };

    bool IsUniform() const { return m_aChunks.empty(); }
    /// Spreads a uniform list over chunks, so that items of other heights can go in.
    void Materialise();
    void RebuildIndex();
    void AddToChunk(std::size_t nChunk, int nCountDelta, std::int64_t nSumDelta);
    /// The chunk holding item nIndex (0 <= nIndex < count) and the item's place in it.
    void Locate(int nIndex, std::size_t* pChunk, int* pLocal) const;
    int CountBefore(std::size_t nChunk) const;
    std::int64_t SumBefore(std::size_t nChunk) const;

    int m_nCount = 0;
    std::int64_t m_nTotal = 0;
    /// The height of every item while the list is uniform; 0 before the first item.
    int m_nUniform = 0;
    std::vector<std::unique_ptr<Chunk>> m_aChunks;
    std::vector<int> m_aCountTree;         // 1-based Fenwick sums of chunk counts
    std::vector<std::int64_t> m_aSumTree;  // 1-based Fenwick sums of chunk height sums
};
