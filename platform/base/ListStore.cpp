#include "platform/base/ListStore.h"

#include <array>
#include <cstring>
#include <vector>

namespace lst {

namespace {

// Items live in chunks of at most kChunkMax entries, so an insert shifts at most one chunk's
// entries; a Fenwick tree over the chunk sizes finds the chunk of an index in O(log chunks).
constexpr int kChunkMax = 256;

// Texts are copied into large blocks rather than one heap string each: a report of a million
// lines would otherwise spend more on allocator headers than on its bytes.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kOwnBlockFrom = 8 * 1024;

struct Entry {
    const char* pText;
    std::size_t nLen;
    ItemData data;
};

struct Chunk {
    int nCount = 0;
    Entry items[kChunkMax];
};

// The collation as one rank per byte: the blank lowest, a-z as A-Z, the rest by value.
constexpr std::array<std::uint16_t, 256> MakeRanks() {
    std::array<std::uint16_t, 256> ranks{};
    for (int c = 0; c < 256; ++c) {
        int folded = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        ranks[c] = c == ' ' ? 0 : static_cast<std::uint16_t>(folded + 1);
    }
    return ranks;
}
constexpr std::array<std::uint16_t, 256> kRanks = MakeRanks();

const ItemData kNoData{};

}  // namespace

int CompareListText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    // Report lines share long prefixes (paths, blanks): pass over equal bytes eight at a time.
    while (i + 8 <= n) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + i, 8);
        if (wa != wb) {
            break;
        }
        i += 8;
    }
    for (; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca != cb && kRanks[ca] != kRanks[cb]) {
            return kRanks[ca] < kRanks[cb] ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

struct CListStore::Impl {
    Impl(ListOrder o, const IItemSource* p) : order(o), pSource(p) {}

    ListOrder order;
    const IItemSource* pSource;
    mutable std::string scratch;  // the text GetText made last, on a store with a source
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::vector<int> fenwick;  // 1-based sums of chunk sizes
    int nCount = 0;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* pFree = nullptr;
    std::size_t nFree = 0;
    IListObserver* pObserver = nullptr;

    const char* StoreText(std::string_view text) {
        if (text.empty()) {
            return nullptr;
        }
        if (text.size() >= kOwnBlockFrom) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
            std::memcpy(blocks.back().get(), text.data(), text.size());
            return blocks.back().get();
        }
        if (text.size() > nFree) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            pFree = blocks.back().get();
            nFree = kBlockSize;
        }
        char* p = pFree;
        std::memcpy(p, text.data(), text.size());
        pFree += text.size();
        nFree -= text.size();
        return p;
    }

    void RebuildFenwick() {
        const std::size_t n = chunks.size();
        fenwick.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) {
            fenwick[i] += chunks[i - 1]->nCount;
            const std::size_t j = i + (i & (~i + 1));
            if (j <= n) {
                fenwick[j] += fenwick[i];
            }
        }
    }

    void AddToChunkSize(std::size_t ci, int delta) {
        for (std::size_t i = ci + 1; i < fenwick.size(); i += i & (~i + 1)) {
            fenwick[i] += delta;
        }
    }

    // Items in the chunks before ci.
    int ItemsBefore(std::size_t ci) const {
        int sum = 0;
        for (std::size_t i = ci; i > 0; i -= i & (~i + 1)) {
            sum += fenwick[i];
        }
        return sum;
    }

    // The chunk holding item nIndex (0 <= nIndex < nCount) and the item's place in it.
    void Locate(int nIndex, std::size_t* pChunk, int* pLocal) const {
        std::size_t pos = 0;
        int rest = nIndex;
        std::size_t step = 1;
        while (step * 2 < fenwick.size()) {
            step *= 2;
        }
        for (; step > 0; step /= 2) {
            if (pos + step < fenwick.size() && fenwick[pos + step] <= rest) {
                pos += step;
                rest -= fenwick[pos];
            }
        }
        *pChunk = pos;
        *pLocal = rest;
    }

    const Entry* EntryAt(int nIndex) const {
        if (nIndex < 0 || nIndex >= nCount) {
            return nullptr;
        }
        std::size_t ci;
        int local;
        Locate(nIndex, &ci, &local);
        return &chunks[ci]->items[local];
    }

    // <0 when the new item goes before e, by the store's order.
    int CompareNew(std::string_view text, const ItemData& data, const Entry& e) const {
        if (pSource != nullptr) {
            return pSource->CompareItems(data, e.data);
        }
        if (order == ListOrder::ByKeyThenText) {
            if (data.qwKeyHigh != e.data.qwKeyHigh) {
                return data.qwKeyHigh < e.data.qwKeyHigh ? -1 : 1;
            }
            if (data.qwKey != e.data.qwKey) {
                return data.qwKey < e.data.qwKey ? -1 : 1;
            }
        }
        return CompareListText(text, std::string_view(e.pText, e.nLen));
    }

    // The index after every item that does not sort above the new one.
    int UpperBound(std::string_view text, const ItemData& data) const {
        if (nCount == 0) {
            return 0;
        }
        const Chunk& last = *chunks.back();
        if (CompareNew(text, data, last.items[last.nCount - 1]) >= 0) {
            return nCount;
        }
        // The first chunk whose last item sorts above the new one; the last chunk qualifies.
        std::size_t lo = 0, hi = chunks.size() - 1;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const Chunk& c = *chunks[mid];
            if (CompareNew(text, data, c.items[c.nCount - 1]) < 0) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        const Chunk& c = *chunks[lo];
        int l = 0, h = c.nCount - 1;
        while (l < h) {
            const int mid = l + (h - l) / 2;
            if (CompareNew(text, data, c.items[mid]) < 0) {
                h = mid;
            } else {
                l = mid + 1;
            }
        }
        return ItemsBefore(lo) + l;
    }

    // An item where the order puts it (bSorted) or at nIndex (-1: last), and its news to the
    // observer.
    int Place(bool bSorted, int nIndex, std::string_view text, const ItemData& data) {
        if (bSorted) {
            nIndex = order == ListOrder::Unsorted ? nCount : UpperBound(text, data);
        } else if (nIndex == -1) {
            nIndex = nCount;
        }
        if (nIndex < 0 || nIndex > nCount) {
            return -1;
        }
        InsertAt(nIndex, text, data);
        if (pObserver != nullptr) {
            pObserver->OnItemInserted(nIndex);
        }
        return nIndex;
    }

    void InsertAt(int nIndex, std::string_view text, const ItemData& data) {
        const Entry e{StoreText(text), text.size(), data};
        if (chunks.empty()) {
            chunks.push_back(std::make_unique<Chunk>());
            chunks[0]->items[0] = e;
            chunks[0]->nCount = 1;
            RebuildFenwick();
            ++nCount;
            return;
        }
        std::size_t ci;
        int local;
        if (nIndex == nCount) {
            ci = chunks.size() - 1;
            local = chunks[ci]->nCount;
        } else {
            Locate(nIndex, &ci, &local);
            if (local == 0 && ci > 0 && chunks[ci - 1]->nCount < kChunkMax) {
                --ci;
                local = chunks[ci]->nCount;
            }
        }
        Chunk* c = chunks[ci].get();
        if (c->nCount < kChunkMax) {
            std::memmove(&c->items[local + 1], &c->items[local],
                         sizeof(Entry) * static_cast<std::size_t>(c->nCount - local));
            c->items[local] = e;
            ++c->nCount;
            AddToChunkSize(ci, 1);
            ++nCount;
            return;
        }
        // A full chunk: adds at either end start a fresh chunk, so lists filled in order
        // keep their chunks full; an add in the middle splits the chunk in halves.
        auto fresh = std::make_unique<Chunk>();
        if (local == c->nCount) {
            fresh->items[0] = e;
            fresh->nCount = 1;
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(ci) + 1, std::move(fresh));
        } else if (local == 0) {
            fresh->items[0] = e;
            fresh->nCount = 1;
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(ci), std::move(fresh));
        } else {
            const int half = c->nCount / 2;
            const int moved = c->nCount - half;
            std::memcpy(&fresh->items[0], &c->items[half],
                        sizeof(Entry) * static_cast<std::size_t>(moved));
            fresh->nCount = moved;
            c->nCount = half;
            Chunk* target = c;
            if (local > half) {
                target = fresh.get();
                local -= half;
            }
            std::memmove(&target->items[local + 1], &target->items[local],
                         sizeof(Entry) * static_cast<std::size_t>(target->nCount - local));
            target->items[local] = e;
            ++target->nCount;
            chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(ci) + 1, std::move(fresh));
        }
        RebuildFenwick();
        ++nCount;
    }
};

CListStore::CListStore(ListOrder order, const IItemSource* pSource)
    : m_pImpl(std::make_unique<Impl>(order, pSource)) {}

CListStore::~CListStore() = default;

ListOrder CListStore::GetOrder() const {
    return m_pImpl->order;
}

int CListStore::Add(std::string_view text, const ItemData& data) {
    return m_pImpl->pSource != nullptr ? -1 : m_pImpl->Place(true, 0, text, data);
}

int CListStore::Insert(int nIndex, std::string_view text, const ItemData& data) {
    return m_pImpl->pSource != nullptr ? -1 : m_pImpl->Place(false, nIndex, text, data);
}

int CListStore::AddItem(const ItemData& data) {
    return m_pImpl->pSource == nullptr ? -1 : m_pImpl->Place(true, 0, {}, data);
}

int CListStore::InsertItem(int nIndex, const ItemData& data) {
    return m_pImpl->pSource == nullptr ? -1 : m_pImpl->Place(false, nIndex, {}, data);
}

int CListStore::GetCount() const {
    return m_pImpl->nCount;
}

std::string_view CListStore::GetText(int nIndex) const {
    const Entry* e = m_pImpl->EntryAt(nIndex);
    if (e == nullptr) {
        return std::string_view();
    }
    if (m_pImpl->pSource != nullptr) {
        return m_pImpl->pSource->ItemText(e->data, &m_pImpl->scratch);
    }
    return std::string_view(e->pText, e->nLen);
}

const ItemData& CListStore::GetItemData(int nIndex) const {
    const Entry* e = m_pImpl->EntryAt(nIndex);
    return e != nullptr ? e->data : kNoData;
}

bool CListStore::SetItemData(int nIndex, const ItemData& data) {
    Entry* e = const_cast<Entry*>(m_pImpl->EntryAt(nIndex));
    if (e == nullptr) {
        return false;
    }
    e->data = data;
    return true;
}

void CListStore::Clear() {
    Impl& s = *m_pImpl;
    s.chunks.clear();
    s.fenwick.clear();
    s.blocks.clear();
    s.pFree = nullptr;
    s.nFree = 0;
    s.nCount = 0;
    if (s.pObserver != nullptr) {
        s.pObserver->OnReset();
    }
}

void CListStore::SetObserver(IListObserver* pObserver) {
    m_pImpl->pObserver = pObserver;
}

}  // namespace lst
