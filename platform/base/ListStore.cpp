// SPDX-License-Identifier: MIT
#include "platform/base/ListStore.h"

#include "platform/base/ChunkList.h"
#include "platform/base/TextBlocks.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace lst {

namespace {

// An insert moves at most a few chunks of this many items.
constexpr int kChunkMax = CItemRun::kChunkItems;

struct TextItem {
    const char* pText;
    std::size_t nLen;
    ItemData data;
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
    // One of the two holds the items: a store with a source keeps its data alone.
    detail::CChunkList<TextItem, kChunkMax> texts;
    detail::CChunkList<ItemData, kChunkMax> items;
    CTextBlocks textBlocks;
    IListObserver* pObserver = nullptr;
    // Sorted adds come in runs at one place (a report adds a directory's lines one after
    // another): while every item came by a sorted add and kept its data, the list is in order,
    // and two comparisons beside the last add tell whether the next one goes there too.
    bool bInOrder = true;
    bool bRun = false;  // the last add went beside the one before it
    int nLastAdd = -1;

    int Count() const { return pSource != nullptr ? items.GetCount() : texts.GetCount(); }

    const char* StoreText(std::string_view text) { return textBlocks.Keep(text); }

    ItemData* DataAt(int nIndex) {
        if (pSource != nullptr) {
            return items.At(nIndex);
        }
        TextItem* e = texts.At(nIndex);
        return e != nullptr ? &e->data : nullptr;
    }

    // <0 when the new item goes before e, by the store's order.
    int CompareNew(std::string_view text, const ItemData& data, const TextItem& e) const {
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
        if (pSource != nullptr) {
            return UpperBoundIn(
                items, [&](const ItemData& e) { return pSource->CompareItems(data, e) < 0; });
        }
        return UpperBoundIn(texts,
                            [&](const TextItem& e) { return CompareNew(text, data, e) < 0; });
    }

    // In a list in order, the place is the one index with no item above the new one before it
    // and one above it at it: found there, it is the place the search would find.
    template <typename List, typename IsAbove>
    int UpperBoundIn(const List& list, IsAbove isAbove) const {
        if (bInOrder && bRun) {
            const int p = nLastAdd;
            if (isAbove(*list.At(p))) {
                if (p == 0 || !isAbove(*list.At(p - 1))) {
                    return p;
                }
            } else if (p + 1 == list.GetCount() || isAbove(*list.At(p + 1))) {
                return p + 1;
            }
        }
        return list.UpperBound(isAbove);
    }

    // Whether the list may have left its order: then every add searches it whole.
    void NoteOrder(bool bSortedAdd, int nIndex) {
        if (order == ListOrder::Unsorted) {
            return;
        }
        if (!bSortedAdd) {
            bInOrder = false;
        }
        bRun = nIndex == nLastAdd || nIndex == nLastAdd + 1;
        nLastAdd = nIndex;
    }

    // An item where the order puts it (bSorted) or at nIndex (-1: last), and its news to the
    // observer.
    int Place(bool bSorted, int nIndex, std::string_view text, const ItemData& data) {
        const int nCount = Count();
        if (bSorted) {
            nIndex = order == ListOrder::Unsorted ? nCount : UpperBound(text, data);
        } else if (nIndex == -1) {
            nIndex = nCount;
        }
        if (nIndex < 0 || nIndex > nCount) {
            return -1;
        }
        if (pSource != nullptr) {
            items.Insert(nIndex, data);
        } else {
            texts.Insert(nIndex, TextItem{StoreText(text), text.size(), data});
        }
        NoteOrder(bSorted, nIndex);
        if (pObserver != nullptr) {
            pObserver->OnItemInserted(nIndex);
        }
        return nIndex;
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

bool CListStore::AppendRun(CItemRun&& run) {
    Impl& s = *m_pImpl;
    const int nFirst = s.Count();
    if (s.pSource == nullptr || run.m_nSize > static_cast<std::size_t>(INT_MAX - nFirst)) {
        return false;
    }
    if (run.m_nSize == 0) {
        return true;
    }
    s.items.AppendChunks(std::move(run.m_chunks), static_cast<int>(run.m_nSize));
    run.m_chunks.shrink_to_fit();
    run.m_nSize = 0;
    s.NoteOrder(false, s.Count() - 1);
    if (s.pObserver != nullptr) {
        for (int i = nFirst; i < s.Count(); ++i) {
            s.pObserver->OnItemInserted(i);
        }
    }
    return true;
}

int CListStore::GetCount() const {
    return m_pImpl->Count();
}

std::string_view CListStore::GetText(int nIndex) const {
    const Impl& s = *m_pImpl;
    if (s.pSource != nullptr) {
        const ItemData* data = s.items.At(nIndex);
        return data != nullptr ? s.pSource->ItemText(*data, &s.scratch) : std::string_view();
    }
    const TextItem* e = s.texts.At(nIndex);
    return e != nullptr ? std::string_view(e->pText, e->nLen) : std::string_view();
}

const ItemData& CListStore::GetItemData(int nIndex) const {
    const ItemData* data = m_pImpl->DataAt(nIndex);
    return data != nullptr ? *data : kNoData;
}

const ItemData* CListStore::GetItemRun(int nIndex, int* pnRun) const {
    if (m_pImpl->pSource != nullptr) {
        return m_pImpl->items.RunAt(nIndex, pnRun);
    }
    const ItemData* data = m_pImpl->DataAt(nIndex);  // kept beside each item's text
    *pnRun = data != nullptr ? 1 : 0;
    return data;
}

bool CListStore::SetItemData(int nIndex, const ItemData& data) {
    ItemData* p = m_pImpl->DataAt(nIndex);
    if (p == nullptr) {
        return false;
    }
    if (std::memcmp(p, &data, sizeof data) != 0) {
        m_pImpl->bInOrder = false;
    }
    *p = data;
    return true;
}

void CListStore::ClearAndOrder(ListOrder order) {
    m_pImpl->order = order;
    Clear();
}

void CListStore::Clear() {
    Impl& s = *m_pImpl;
    s.texts.Clear();
    s.items.Clear();
    s.textBlocks.Clear();
    s.bInOrder = true;
    s.bRun = false;
    s.nLastAdd = -1;
    if (s.pObserver != nullptr) {
        s.pObserver->OnReset();
    }
}

void CListStore::SetObserver(IListObserver* pObserver) {
    m_pImpl->pObserver = pObserver;
}

}  // namespace lst
