// SPDX-License-Identifier: MIT
#include "platform/ui/ItemHeights.h"

#include <algorithm>

namespace {

// A chunk holds at most this many heights, so an insert moves at most that many and a top is
// summed from at most that many.
constexpr std::size_t kChunkMax = 512;

// The lowest set bit of i, the step between Fenwick nodes: 12 (binary 1100) gives 4. For 0 it
// gives 0, so the loops that step by it must start at 1 or stop at 0.
constexpr std::size_t LowBit(std::size_t i) {
    return i & (~i + 1);
}

// Heights are stored in 16 bits, and at least one pixel each keeps IndexAt from dividing by zero:
// 0 becomes 1 and 70000 becomes 65535.
int Clamp(int nHeight) {
    return std::clamp(nHeight, 1, 0xFFFF);
}

}  // namespace

CItemHeights::CItemHeights() = default;

CItemHeights::~CItemHeights() = default;

// Emptying the chunks is what makes the list uniform again, so the next insert sets a new common
// height.
void CItemHeights::Clear() {
    m_nCount = 0;
    m_nTotal = 0;
    m_nUniform = 0;
    m_aChunks.clear();
    m_aCountTree.clear();
    m_aSumTree.clear();
}

// Call it on a uniform list only, since it appends chunks. A count of 1200 gives chunks of 512,
// 512 and 176 items.
void CItemHeights::Materialise() {
    for (int done = 0; done < m_nCount;) {
        auto c = std::make_unique<Chunk>();
        const int n = std::min<int>(m_nCount - done, static_cast<int>(kChunkMax));
        c->aHeights.assign(static_cast<std::size_t>(n), static_cast<std::uint16_t>(m_nUniform));
        c->nSum = static_cast<std::int64_t>(n) * m_nUniform;
        m_aChunks.push_back(std::move(c));
        done += n;
    }
    if (m_aChunks.empty()) {
        m_aChunks.push_back(std::make_unique<Chunk>());
    }
    RebuildIndex();
}

// Needed whenever chunks are added or shift, as AddToChunk can only change existing nodes. Each
// node passes its finished sum on to its parent, so one pass is enough: chunk counts 512, 512,
// 176, 10 give nodes 512, 1024, 176, 1210.
void CItemHeights::RebuildIndex() {
    const std::size_t n = m_aChunks.size();
    m_aCountTree.assign(n + 1, 0);
    m_aSumTree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        m_aCountTree[i] += static_cast<int>(m_aChunks[i - 1]->aHeights.size());
        m_aSumTree[i] += m_aChunks[i - 1]->nSum;
        const std::size_t j = i + LowBit(i);
        if (j <= n) {
            m_aCountTree[j] += m_aCountTree[i];
            m_aSumTree[j] += m_aSumTree[i];
        }
    }
}

// nChunk is 0-based and the trees are 1-based. With eight chunks, a change in chunk 2 updates
// nodes 3, 4 and 8.
void CItemHeights::AddToChunk(std::size_t nChunk, int nCountDelta, std::int64_t nSumDelta) {
    for (std::size_t i = nChunk + 1; i < m_aCountTree.size(); i += LowBit(i)) {
        m_aCountTree[i] += nCountDelta;
        m_aSumTree[i] += nSumDelta;
    }
}

// Adds up chunks 0 to nChunk - 1; for nChunk 6 that is node 6 (chunks 4 and 5) plus node 4 (chunks
// 0 to 3).
int CItemHeights::CountBefore(std::size_t nChunk) const {
    int sum = 0;
    for (std::size_t i = nChunk; i > 0; i -= LowBit(i)) {
        sum += m_aCountTree[i];
    }
    return sum;
}

std::int64_t CItemHeights::SumBefore(std::size_t nChunk) const {
    std::int64_t sum = 0;
    for (std::size_t i = nChunk; i > 0; i -= LowBit(i)) {
        sum += m_aSumTree[i];
    }
    return sum;
}

// Goes down the count tree by halving steps, passing over whole runs of chunks that end at or
// before the item. With counts 512, 512, 176, index 600 skips 512 items and lands in chunk 1 at
// place 88. An index equal to the count would run past the last chunk.
void CItemHeights::Locate(int nIndex, std::size_t* pChunk, int* pLocal) const {
    std::size_t pos = 0;
    int rest = nIndex;
    std::size_t step = 1;
    while (step * 2 < m_aCountTree.size()) {
        step *= 2;
    }
    for (; step > 0; step /= 2) {
        if (pos + step < m_aCountTree.size() && m_aCountTree[pos + step] <= rest) {
            pos += step;
            rest -= m_aCountTree[pos];
        }
    }
    *pChunk = pos;
    *pLocal = rest;
}

void CItemHeights::Insert(int nIndex, int nHeight) {
    nIndex = std::clamp(nIndex, 0, m_nCount);
    const int h = Clamp(nHeight);
    // The first item sets the common height, and further items of that height just raise the
    // count.
    if (IsUniform() && (m_nCount == 0 || h == m_nUniform)) {
        m_nUniform = h;
        ++m_nCount;
        m_nTotal += h;
        return;
    }
    if (IsUniform()) {
        Materialise();
    }
    std::size_t ci;
    int local;
    // Locate does not take the end position, so an append goes straight to the last chunk.
    if (nIndex == m_nCount) {
        ci = m_aChunks.size() - 1;
        local = static_cast<int>(m_aChunks[ci]->aHeights.size());
    } else {
        Locate(nIndex, &ci, &local);
    }
    Chunk* c = m_aChunks[ci].get();
    if (c->aHeights.size() >= kChunkMax) {
        // A full chunk: an insert at either end starts a new chunk, so lists filled in order
        // keep their chunks full; one in the middle splits the chunk in halves.
        auto fresh = std::make_unique<Chunk>();
        const auto at = m_aChunks.begin() + static_cast<std::ptrdiff_t>(ci);
        if (local == static_cast<int>(c->aHeights.size())) {
            m_aChunks.insert(at + 1, std::move(fresh));
            ++ci;
            local = 0;
        } else if (local == 0) {
            // The new empty chunk takes over position ci and the full one moves up, so ci and
            // local already point to the right place.
            m_aChunks.insert(at, std::move(fresh));
        } else {
            const std::size_t half = c->aHeights.size() / 2;
            fresh->aHeights.assign(c->aHeights.begin() + static_cast<std::ptrdiff_t>(half),
                                   c->aHeights.end());
            c->aHeights.resize(half);
            for (std::uint16_t v : fresh->aHeights) {
                fresh->nSum += v;
            }
            c->nSum -= fresh->nSum;
            m_aChunks.insert(at + 1, std::move(fresh));
            // For place 300 in a full chunk of 512, the item goes to place 44 of the second half.
            // Place 256 stays as the end of the first.
            if (local > static_cast<int>(half)) {
                ++ci;
                local -= static_cast<int>(half);
            }
        }
        // Must come before AddToChunk, because the chunk positions have shifted and the trees have
        // to match them.
        RebuildIndex();
        c = m_aChunks[ci].get();
    }
    c->aHeights.insert(c->aHeights.begin() + local, static_cast<std::uint16_t>(h));
    c->nSum += h;
    AddToChunk(ci, 1, h);
    ++m_nCount;
    m_nTotal += h;
}

int CItemHeights::HeightOf(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) {
        return 0;
    }
    if (IsUniform()) {
        return m_nUniform;
    }
    std::size_t ci;
    int local;
    Locate(nIndex, &ci, &local);
    return m_aChunks[ci]->aHeights[static_cast<std::size_t>(local)];
}

std::int64_t CItemHeights::TopOf(int nIndex) const {
    nIndex = std::clamp(nIndex, 0, m_nCount);
    if (IsUniform()) {
        return static_cast<std::int64_t>(nIndex) * m_nUniform;
    }
    // The end is answered from the total, as Locate needs an index below the count.
    if (nIndex == m_nCount) {
        return m_nTotal;
    }
    std::size_t ci;
    int local;
    Locate(nIndex, &ci, &local);
    std::int64_t y = SumBefore(ci);
    const auto& heights = m_aChunks[ci]->aHeights;
    for (int i = 0; i < local; ++i) {
        y += heights[static_cast<std::size_t>(i)];
    }
    return y;
}

int CItemHeights::IndexAt(std::int64_t y) const {
    if (y < 0 || m_nCount == 0) {
        return 0;
    }
    if (y >= m_nTotal) {
        return m_nCount;
    }
    if (IsUniform()) {
        return static_cast<int>(y / m_nUniform);
    }
    // The last chunk whose items all lie above y, by descent over the sums.
    std::size_t pos = 0;
    // The tests above leave y inside some item, so the descent stops at an existing chunk. A chunk
    // that ends exactly at y is passed over, since its bottom edge belongs to the next item.
    std::int64_t rest = y;
    std::size_t step = 1;
    while (step * 2 < m_aSumTree.size()) {
        step *= 2;
    }
    for (; step > 0; step /= 2) {
        if (pos + step < m_aSumTree.size() && m_aSumTree[pos + step] <= rest) {
            pos += step;
            rest -= m_aSumTree[pos];
        }
    }
    int index = CountBefore(pos);
    for (std::uint16_t h : m_aChunks[pos]->aHeights) {
        // With heights 10, 20, 30 and y = 30, the first two items use up the 30 pixels and the
        // result is 2, the item whose top is at 30.
        if (rest < h) {
            break;
        }
        rest -= h;
        ++index;
    }
    return index;
}
