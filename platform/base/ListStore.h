// SPDX-License-Identifier: MIT
// The storage and order of a list box's items, without any window: the list box control keeps
// its items here, and so does the command-line report. Sorted adds cost about O(log n) each,
// so a list of a million lines fills as fast as a small one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ChunkList.h"

namespace lst {

/// How Add places an item.
enum class ListOrder {
    Unsorted,       // Add appends
    ByText,         // Add puts the item at its place by CompareListText
    ByKeyThenText,  // by ItemData's key (qwKeyHigh, then qwKey), then by CompareListText
};

/// What an item carries beside its text. The store reads only the key (ByKeyThenText), a
/// 128-bit value in two halves; the rest belongs to whoever added the item.
struct ItemData {
    std::uint64_t qwKey = 0;      // the key's low 64 bits
    std::uint64_t qwKeyHigh = 0;  // the key's high 64 bits
    std::uint32_t dw[4] = {};
};

/// The list's collation: ASCII a-z fold to A-Z, bytes compare as unsigned values, except that
/// the blank sorts below every other byte; a text that begins a longer one comes first.
/// Returns <0, 0 or >0.
int CompareListText(std::string_view a, std::string_view b);

/// The texts of a store whose items carry none of their own: a report's lines are made from
/// their records when asked for, so that the store keeps no text.
class IItemSource {
public:
    /// The text of the item with this data, made into *pScratch (or found where it lives);
    /// valid until the next call.
    virtual std::string_view ItemText(const ItemData& data, std::string* pScratch) const = 0;
    /// <0, 0 or >0 as item a goes before, with or after item b in a sorted store: the source's
    /// own order (a report's: by its key, then exactly as CompareListText orders the texts).
    virtual int CompareItems(const ItemData& a, const ItemData& b) const = 0;

protected:
    ~IItemSource() = default;
};

/// Items in the order they are pushed, in the chunks a store keeps its items in, so that a
/// store with an item source can take them all at once without copying them (AppendRun): a
/// long list is then never held twice. Any item may be read and changed by its index.
class CItemRun {
public:
    static constexpr int kChunkItems = 256;

    void PushBack(const ItemData& data) {
        if (m_nSize % kChunkItems == 0) {
            m_chunks.push_back(std::make_unique<Chunk>());
        }
        m_chunks.back()->items[m_nSize++ % kChunkItems] = data;
    }
    std::size_t Size() const { return m_nSize; }
    bool Empty() const { return m_nSize == 0; }
    ItemData& operator[](std::size_t i) {
        return m_chunks[i / kChunkItems]->items[i % kChunkItems];
    }
    const ItemData& operator[](std::size_t i) const {
        return m_chunks[i / kChunkItems]->items[i % kChunkItems];
    }

private:
    friend class CListStore;
    using Chunk = detail::CChunkList<ItemData, kChunkItems>::Chunk;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::size_t m_nSize = 0;
};

/// Told of every item that enters the store, with its index, after it is in place.
class IListObserver {
public:
    virtual void OnItemInserted(int nIndex) = 0;
    virtual void OnReset() = 0;

protected:
    ~IListObserver() = default;
};

/// Items: text (bytes, any length, NUL included) and ItemData, in list order; or, with an item
/// source, ItemData alone, whose texts the source makes.
class CListStore {
public:
    /// pSource (when given) makes every item's text and must outlive the store; the items are
    /// then added with AddItem and InsertItem.
    explicit CListStore(ListOrder order = ListOrder::Unsorted,
                        const IItemSource* pSource = nullptr);
    ~CListStore();
    CListStore(const CListStore&) = delete;
    CListStore& operator=(const CListStore&) = delete;

    ListOrder GetOrder() const;
    /// Empties the store (as Clear) and orders what is added from now on by order.
    void ClearAndOrder(ListOrder order);
    /// Sorted: to its place (after equal items); unsorted: last. Returns the item's index; -1
    /// on a store with an item source.
    int Add(std::string_view text, const ItemData& data = {});
    /// Inserts before nIndex; -1 appends. Returns the index, or -1 when nIndex is past the end
    /// (or the store has an item source). Never sorts, as on the old control.
    int Insert(int nIndex, std::string_view text, const ItemData& data = {});
    /// Add and Insert for a store with an item source: the item's text is the source's.
    int AddItem(const ItemData& data);
    int InsertItem(int nIndex, const ItemData& data);
    /// Appends every item of the run, in its order, as InsertItem at the end would one by one,
    /// and leaves the run empty. False (the run untouched) on a store without an item source
    /// or when the count would pass an int.
    bool AppendRun(CItemRun&& run);
    int GetCount() const;
    /// The item's text; valid until the store changes or the next GetText. Empty for an index
    /// out of range.
    std::string_view GetText(int nIndex) const;
    /// The item's data; a zero record for an index out of range.
    const ItemData& GetItemData(int nIndex) const;
    /// The data of the items from nIndex on that lie side by side, *pnRun of them (at least
    /// one); valid until the store changes. nullptr (and none) for an index out of range.
    const ItemData* GetItemRun(int nIndex, int* pnRun) const;
    /// False for an index out of range.
    bool SetItemData(int nIndex, const ItemData& data);
    void Clear();
    /// At most one observer; nullptr removes it.
    void SetObserver(IListObserver* pObserver);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace lst
