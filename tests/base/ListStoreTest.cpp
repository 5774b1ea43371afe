// SPDX-License-Identifier: MIT
#include "platform/base/ListStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using lst::CListStore;
using lst::CompareListText;
using lst::ItemData;
using lst::ListOrder;

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

ItemData Tag(std::uint32_t tag, std::uint64_t key = 0) {
    ItemData d;
    d.qwKey = key;
    d.dw[0] = tag;
    return d;
}

// The indices the store tells of, in turn.
struct CInsertRecorder : lst::IListObserver {
    std::vector<int> inserted;
    void OnItemInserted(int nIndex) override { inserted.push_back(nIndex); }
    void OnReset() override {}
};

std::vector<std::string> Texts(const CListStore& store) {
    std::vector<std::string> out;
    for (int i = 0; i < store.GetCount(); ++i) {
        out.emplace_back(store.GetText(i));
    }
    return out;
}

}  // namespace

TEST(CompareListText, Table) {
    using namespace std::string_literals;
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},   {"", "", 0},           {"ABC", "ABD", -1},
        {"AB", "ABC", -1},                      // a beginning comes first
        {"", "A", -1},       {" ", "!", -1},    // the blank lowest ...
        {" ", "\x01", -1},                      // ... below control bytes ...
        {" ", "\0"s, -1},                       // ... and below NUL
        {"A B", "A\tB", -1}, {" 5", "12", -1},  // right-aligned figures: fewer digits, more blanks
        {",", "0", -1},      {"1,000", "1000", -1}, {"0", "9", -1},
        {"\xff", "z", 1},                                            // bytes compare unsigned
        {"\x80", "\x7f", 1}, {"Z", "[", -1},        {"z", "[", -1},  // a-z fold before comparing
        {"_", "a", 1},       {"\\", "A", 1},        {"C:\\DOS\\", "C:\\DOS\\SUB\\", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareListText(c.a, c.b)), c.sign)
            << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(Sign(CompareListText(c.b, c.a)), -c.sign)
            << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(ListStore, UnsortedAddAppendsAndInsertTopGoesFirst) {
    CListStore store;
    EXPECT_EQ(store.GetOrder(), ListOrder::Unsorted);
    EXPECT_EQ(store.Add("b"), 0);
    EXPECT_EQ(store.Add("a"), 1);
    EXPECT_EQ(store.Insert(0, "top"), 0);
    EXPECT_EQ(store.Insert(-1, "end"), 3);
    EXPECT_EQ(store.Insert(4, "after end"), 4);  // the index just past the end appends
    EXPECT_EQ(store.Insert(6, "x"), -1);
    EXPECT_EQ(store.Insert(-2, "x"), -1);
    EXPECT_EQ(Texts(store), (std::vector<std::string>{"top", "b", "a", "end", "after end"}));
}

TEST(ListStore, SortedAddKeepsEqualItemsInArrivalOrder) {
    CListStore store(ListOrder::ByText);
    const char* adds[] = {"delta", "Alpha", "charlie", "alpha", "bravo", "ALPHA"};
    for (std::uint32_t i = 0; i < 6; ++i) {
        store.Add(adds[i], Tag(i));
    }
    EXPECT_EQ(Texts(store),
              (std::vector<std::string>{"Alpha", "alpha", "ALPHA", "bravo", "charlie", "delta"}));
    EXPECT_EQ(store.GetItemData(0).dw[0], 1u);
    EXPECT_EQ(store.GetItemData(1).dw[0], 3u);
    EXPECT_EQ(store.GetItemData(2).dw[0], 5u);
    // Insert never sorts, also on a sorted list.
    EXPECT_EQ(store.Insert(0, "zulu"), 0);
    EXPECT_EQ(store.GetText(0), "zulu");
}

TEST(ListStore, KeyOrderComesBeforeText) {
    CListStore store(ListOrder::ByKeyThenText);
    store.Add("a", Tag(0, 1000));
    store.Add("z", Tag(1, 5));
    store.Add("b", Tag(2, 1000));
    store.Add("m", Tag(3, 0xFFFFFFFFFFFFull));
    store.Add("A", Tag(4, 5));
    // The high half decides first: a key past 2^64 sorts after every key below it.
    ItemData past = Tag(5, 3);
    past.qwKeyHigh = 1;
    store.Add("c", past);
    ItemData further = Tag(6, 0);
    further.qwKeyHigh = 2;
    store.Add("b2", further);
    EXPECT_EQ(Texts(store), (std::vector<std::string>{"A", "z", "a", "b", "m", "c", "b2"}));
}

TEST(ListStore, OutOfRangeReadsAreEmpty) {
    CListStore store;
    store.Add("one", Tag(7));
    EXPECT_EQ(store.GetText(1), "");
    EXPECT_EQ(store.GetText(-1), "");
    EXPECT_EQ(store.GetItemData(5).dw[0], 0u);
    EXPECT_FALSE(store.SetItemData(1, Tag(9)));
    EXPECT_TRUE(store.SetItemData(0, Tag(9)));
    EXPECT_EQ(store.GetItemData(0).dw[0], 9u);
}

TEST(ListStore, KeepsAnyBytesAndAnyLength) {
    using namespace std::string_literals;
    CListStore store;
    const std::string withNul = "a\0b\nc\xff"s;
    const std::string big(100000, 'x');
    store.Add(withNul);
    store.Add("");
    store.Add(big);
    store.Add(std::string(9000, 'y'));
    EXPECT_EQ(store.GetText(0), withNul);
    EXPECT_EQ(store.GetText(1), "");
    EXPECT_EQ(store.GetText(2), big);
    EXPECT_EQ(store.GetText(3), std::string(9000, 'y'));
}

TEST(ListStore, ObserverHearsEveryInsertAndTheReset) {
    struct Recorder : lst::IListObserver {
        std::vector<int> inserted;
        int nResets = 0;
        const CListStore* pStore = nullptr;
        std::vector<std::string> seen;
        void OnItemInserted(int nIndex) override {
            inserted.push_back(nIndex);
            seen.emplace_back(pStore->GetText(nIndex));  // in place when told
        }
        void OnReset() override { ++nResets; }
    } rec;
    CListStore store(ListOrder::ByText);
    rec.pStore = &store;
    store.SetObserver(&rec);
    store.Add("b");
    store.Add("a");
    store.Insert(1, "x");
    store.Clear();
    EXPECT_EQ(rec.inserted, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"b", "a", "x"}));
    EXPECT_EQ(rec.nResets, 1);
    EXPECT_EQ(store.GetCount(), 0);
    store.SetObserver(nullptr);
    store.Add("c");
    EXPECT_EQ(rec.inserted.size(), 3u);
    EXPECT_EQ(store.GetText(0), "c");
}

// Many items cross many chunk boundaries: the store must agree with a plain reference
// list after every kind of insert, sorted and by index.
TEST(ListStore, AgreesWithAReferenceAcrossManyChunks) {
    std::mt19937 rng(12345);
    for (ListOrder order : {ListOrder::ByText, ListOrder::ByKeyThenText}) {
        CListStore store(order);
        struct Ref {
            std::string text;
            std::uint64_t key;
            std::uint32_t tag;
        };
        std::vector<Ref> ref;
        for (std::uint32_t i = 0; i < 30000; ++i) {
            std::string text = "line " + std::to_string(rng() % 5000);
            const std::uint64_t key = rng() % 50;
            store.Add(text, Tag(i, key));
            ref.push_back({text, key, i});
        }
        std::stable_sort(ref.begin(), ref.end(), [order](const Ref& a, const Ref& b) {
            if (order == ListOrder::ByKeyThenText && a.key != b.key) {
                return a.key < b.key;
            }
            return CompareListText(a.text, b.text) < 0;
        });
        ASSERT_EQ(store.GetCount(), 30000);
        for (int i = 0; i < store.GetCount(); ++i) {
            ASSERT_EQ(store.GetText(i), ref[static_cast<std::size_t>(i)].text) << i;
            ASSERT_EQ(store.GetItemData(i).dw[0], ref[static_cast<std::size_t>(i)].tag) << i;
        }
    }

    CListStore store;
    std::vector<int> ref;
    for (int i = 0; i < 30000; ++i) {
        const int where = i % 3 == 0 ? 0 : static_cast<int>(rng() % (ref.size() + 1));
        ASSERT_EQ(store.Insert(where, std::to_string(i)), where);
        ref.insert(ref.begin() + where, i);
    }
    for (int i = 0; i < store.GetCount(); ++i) {
        ASSERT_EQ(store.GetText(i), std::to_string(ref[static_cast<std::size_t>(i)])) << i;
    }
}

namespace {

// Texts kept beside the store, by the tag in each item's data; counts how often it is asked.
class CTagTexts : public lst::IItemSource {
public:
    std::vector<std::string> texts;
    mutable int nMade = 0;

    std::string_view ItemText(const ItemData& data, std::string* pScratch) const override {
        ++nMade;
        *pScratch = texts.at(data.dw[0]);
        return *pScratch;
    }
    bool bByKey = false;
    int CompareItems(const ItemData& a, const ItemData& b) const override {
        if (bByKey && a.qwKey != b.qwKey) {
            return a.qwKey < b.qwKey ? -1 : 1;
        }
        return CompareListText(texts.at(a.dw[0]), texts.at(b.dw[0]));
    }
};

}  // namespace

// A store with an item source keeps data alone: the source makes each text when it is asked
// for and decides the order, the store keeps equal items in the order they came; text items
// are refused.
TEST(ListStore, ItemsWithoutTextsTakeThemFromTheirSource) {
    CTagTexts source;
    source.texts = {"b", "a", "B", "c", "top"};
    for (ListOrder order : {ListOrder::ByText, ListOrder::ByKeyThenText, ListOrder::Unsorted}) {
        source.bByKey = order == ListOrder::ByKeyThenText;
        CListStore store(order, &source);
        EXPECT_EQ(store.Add("text"), -1);
        EXPECT_EQ(store.Insert(0, "text"), -1);
        for (std::uint32_t tag : {0u, 1u, 2u, 3u}) {
            store.AddItem(Tag(tag, tag == 3 ? 0 : 1));
        }
        EXPECT_EQ(store.InsertItem(0, Tag(4)), 0);
        EXPECT_EQ(store.InsertItem(9, Tag(4)), -1);
        std::vector<std::string> want;
        switch (order) {
            case ListOrder::ByText:
                want = {"top", "a", "b", "B", "c"};
                break;
            case ListOrder::ByKeyThenText:
                want = {"top", "c", "a", "b", "B"};
                break;
            case ListOrder::Unsorted:
                want = {"top", "b", "a", "B", "c"};
                break;
        }
        source.nMade = 0;
        EXPECT_EQ(Texts(store), want);
        EXPECT_EQ(source.nMade, 5);
        EXPECT_EQ(store.GetText(5), "");
    }
    CListStore plain;
    EXPECT_EQ(plain.AddItem(Tag(1)), -1);
    EXPECT_EQ(plain.InsertItem(0, Tag(1)), -1);
}

// The data-only layout of a store with a source, across many chunks: sorted adds with many
// equal items, and inserts by index, agree with a plain reference list, and the observer
// hears each item's final index.
TEST(ListStore, ItemsFromASourceAgreeWithAReferenceAcrossManyChunks) {
    std::mt19937 rng(777);
    CTagTexts source;
    for (int i = 0; i < 3000; ++i) {
        source.texts.push_back("dir " + std::to_string(i));
    }
    CInsertRecorder rec;
    for (ListOrder order : {ListOrder::ByText, ListOrder::Unsorted}) {
        CListStore store(order, &source);
        store.SetObserver(&rec);
        rec.inserted.clear();
        std::vector<std::uint32_t> ref;  // the tags in list order
        std::vector<int> returned;
        for (std::uint32_t i = 0; i < 40000; ++i) {
            const std::uint32_t text = static_cast<std::uint32_t>(rng() % 3000);
            ItemData data = Tag(text);
            data.dw[1] = i;
            int at;
            if (order == ListOrder::ByText) {
                at = store.AddItem(data);
                const auto place = std::upper_bound(
                    ref.begin(), ref.end(), text, [&](std::uint32_t a, std::uint32_t b) {
                        return CompareListText(source.texts[a], source.texts[b]) < 0;
                    });
                ASSERT_EQ(at, place - ref.begin()) << i;
            } else {
                const int want = static_cast<int>(rng() % (ref.size() + 1));
                at = store.InsertItem(want, data);
                ASSERT_EQ(at, want) << i;
            }
            ref.insert(ref.begin() + at, text);
            returned.push_back(at);
        }
        EXPECT_EQ(rec.inserted, returned);
        ASSERT_EQ(store.GetCount(), 40000);
        for (int i = 0; i < store.GetCount(); ++i) {
            ASSERT_EQ(store.GetItemData(i).dw[0], ref[static_cast<std::size_t>(i)]) << i;
            ASSERT_EQ(store.GetText(i), source.texts[ref[static_cast<std::size_t>(i)]]) << i;
        }
        // Equal items keep their arrival order: the second word grows within each text.
        for (int i = 1; order == ListOrder::ByText && i < store.GetCount(); ++i) {
            if (store.GetItemData(i).dw[0] == store.GetItemData(i - 1).dw[0]) {
                ASSERT_LT(store.GetItemData(i - 1).dw[1], store.GetItemData(i).dw[1]) << i;
            }
        }
        ItemData changed = store.GetItemData(12345);
        changed.dw[3] = 99;
        EXPECT_TRUE(store.SetItemData(12345, changed));
        EXPECT_EQ(store.GetItemData(12345).dw[3], 99u);
        EXPECT_EQ(store.GetItemData(12344).dw[3], 0u);
        store.SetObserver(nullptr);
    }
}

// Sorted adds in runs at one place, each new item before the last one, after it or equal to
// it, between random ones: every index and the whole order agree with a stable sort.
TEST(ListStore, SortedAddsInRunsAgreeWithAStableSort) {
    std::mt19937 rng(99);
    CListStore store(ListOrder::ByKeyThenText);
    struct Ref {
        std::uint64_t key;
        std::string text;
        std::uint32_t tag;
    };
    std::vector<Ref> ref;
    const auto before = [](const Ref& a, const Ref& b) {
        return a.key != b.key ? a.key < b.key : CompareListText(a.text, b.text) < 0;
    };
    std::uint32_t tag = 0;
    for (int run = 0; run < 600; ++run) {
        const std::uint64_t key = rng() % 40;
        const int step = static_cast<int>(rng() % 3) - 1;  // down, equal, up
        int n = 500 + static_cast<int>(rng() % 100);
        for (int len = static_cast<int>(rng() % 60); len > 0; --len, n += step, ++tag) {
            const Ref item{key, "t" + std::to_string(n), tag};
            const int want = static_cast<int>(
                std::upper_bound(ref.begin(), ref.end(), item, before) - ref.begin());
            ASSERT_EQ(store.Add(item.text, Tag(tag, key)), want) << run;
            ref.insert(ref.begin() + want, item);
        }
    }
    ASSERT_EQ(store.GetCount(), static_cast<int>(ref.size()));
    for (int i = 0; i < store.GetCount(); ++i) {
        ASSERT_EQ(store.GetItemData(i).dw[0], ref[static_cast<std::size_t>(i)].tag) << i;
    }
}

// A sorted list put out of order (by an insert at an index, or new data) answers adds as the
// whole search does, not from where the last add went: the same items inserted by index into
// a fresh store give every add the same place.
TEST(ListStore, AListOutOfOrderIsSearchedWhole) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        CListStore store(ListOrder::ByKeyThenText);
        for (int op = 0; op < 60; ++op) {
            const std::uint64_t key = rng() % 8;
            const std::string text(1, static_cast<char>('a' + rng() % 4));
            switch (rng() % 8) {
                case 0:
                    store.Insert(static_cast<int>(rng() % (store.GetCount() + 1)), text,
                                 Tag(0, key));
                    continue;
                case 1:
                    if (store.GetCount() > 0) {
                        store.SetItemData(static_cast<int>(rng() % store.GetCount()), Tag(0, key));
                    }
                    continue;
            }
            CListStore fresh(ListOrder::ByKeyThenText);
            for (int i = 0; i < store.GetCount(); ++i) {
                fresh.Insert(i, store.GetText(i), store.GetItemData(i));
            }
            ASSERT_EQ(store.Add(text, Tag(0, key)), fresh.Add(text, Tag(0, key)))
                << round << " " << op;
        }
        store.Clear();
        store.Add("b", Tag(0, 1));
        store.Add("a", Tag(0, 1));
        EXPECT_EQ(store.Add("c", Tag(0, 1)), 2);  // a cleared store is a new one
    }
}

// A run handed over whole lands after what the store held, in its order, chunk by chunk as it
// was pushed; the store then goes on taking inserts anywhere as before, the observer hears
// every new index, and a store without a source refuses the run and leaves it as it was.
TEST(ListStore, ARunIsAppendedWholeAndTheStoreGoesOnAsBefore) {
    CTagTexts source;
    for (int i = 0; i < 2000; ++i) {
        source.texts.push_back("line " + std::to_string(i));
    }
    CInsertRecorder rec;
    std::mt19937 rng(99);
    for (std::size_t nRun : {0u, 1u, 255u, 256u, 257u, 1000u}) {
        for (int nBefore : {0, 3, 300}) {
            CListStore store(ListOrder::ByText, &source);
            std::vector<std::uint32_t> ref;  // the tags in list order
            for (int i = 0; i < nBefore; ++i) {
                const int at = static_cast<int>(rng() % (ref.size() + 1));
                const auto tag = static_cast<std::uint32_t>(rng() % 2000);
                store.InsertItem(at, Tag(tag));
                ref.insert(ref.begin() + at, tag);
            }
            lst::CItemRun run;
            for (std::size_t i = 0; i < nRun; ++i) {
                const auto tag = static_cast<std::uint32_t>(rng() % 2000);
                run.PushBack(Tag(tag));
                ref.push_back(tag);
            }
            ASSERT_EQ(run.Size(), nRun);
            CListStore plain;
            EXPECT_FALSE(plain.AppendRun(std::move(run)));
            EXPECT_EQ(run.Size(), nRun);
            store.SetObserver(&rec);
            rec.inserted.clear();
            EXPECT_TRUE(store.AppendRun(std::move(run)));
            EXPECT_TRUE(run.Empty());
            std::vector<int> want(nRun);
            std::iota(want.begin(), want.end(), nBefore);
            EXPECT_EQ(rec.inserted, want);
            store.SetObserver(nullptr);
            for (int i = 0; i < 400; ++i) {
                const int at = static_cast<int>(rng() % (ref.size() + 1));
                const auto tag = static_cast<std::uint32_t>(rng() % 2000);
                ASSERT_EQ(store.InsertItem(at, Tag(tag)), at);
                ref.insert(ref.begin() + at, tag);
            }
            ASSERT_EQ(store.GetCount(), static_cast<int>(ref.size()));
            for (int i = 0; i < store.GetCount(); ++i) {
                ASSERT_EQ(store.GetItemData(i).dw[0], ref[static_cast<std::size_t>(i)])
                    << nRun << " after " << nBefore << ", at " << i;
            }
        }
    }
}
