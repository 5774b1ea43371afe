// SPDX-License-Identifier: MIT
// The item heights against a plain vector of heights: tops and the item at a height, across
// uniform lists turning mixed and chunks that fill and split.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/ui/ItemHeights.h"

namespace {

std::int64_t ReferenceTop(const std::vector<int>& ref, int n) {
    std::int64_t y = 0;
    for (int i = 0; i < n; ++i) {
        y += ref[static_cast<std::size_t>(i)];
    }
    return y;
}

// Every index and every item boundary (and a pixel either side) agree with the reference.
void ExpectMatches(const CItemHeights& h, const std::vector<int>& ref) {
    ASSERT_EQ(h.GetCount(), static_cast<int>(ref.size()));
    std::int64_t y = 0;
    for (int i = 0; i < static_cast<int>(ref.size()); ++i) {
        ASSERT_EQ(h.TopOf(i), y) << i;
        ASSERT_EQ(h.HeightOf(i), ref[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(h.IndexAt(y), i) << i;
        ASSERT_EQ(h.IndexAt(y + ref[static_cast<std::size_t>(i)] - 1), i) << i;
        y += ref[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(h.Total(), y);
    EXPECT_EQ(h.TopOf(h.GetCount()), y);
    EXPECT_EQ(h.IndexAt(y), h.GetCount());
    EXPECT_EQ(h.IndexAt(-5), 0);
}

TEST(ItemHeights, UniformListsStoreNothingAndAnswerAtOnce) {
    CItemHeights h;
    EXPECT_EQ(h.IndexAt(0), 0);
    EXPECT_EQ(h.HeightOf(0), 0);
    for (int i = 0; i < 1000000; ++i) {
        h.Insert(i % 7 == 0 ? 0 : h.GetCount(), 16);
    }
    EXPECT_EQ(h.Total(), 16000000);
    EXPECT_EQ(h.TopOf(999999), 999999LL * 16);
    EXPECT_EQ(h.IndexAt(16LL * 765432 + 15), 765432);
    // A height of 0 is one pixel: an item always takes room.
    CItemHeights z;
    z.Insert(0, 0);
    EXPECT_EQ(z.HeightOf(0), 1);
}

TEST(ItemHeights, MixedHeightsAtRandomPlacesMatchAPlainVector) {
    std::mt19937 rng(7);
    CItemHeights h;
    std::vector<int> ref;
    // Uniform first, then mixed: the switch to chunks keeps every item.
    for (int i = 0; i < 700; ++i) {
        const int at = static_cast<int>(rng() % (ref.size() + 1));
        h.Insert(at, 20);
        ref.insert(ref.begin() + at, 20);
    }
    for (int i = 0; i < 6000; ++i) {
        const int at = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % (ref.size() + 1));
        const int height = 1 + static_cast<int>(rng() % 40);
        h.Insert(at, height);
        ref.insert(ref.begin() + at, height);
    }
    ExpectMatches(h, ref);
    EXPECT_EQ(h.TopOf(1234), ReferenceTop(ref, 1234));

    // Filled further at the end.
    for (int i = 0; i < 1100; ++i) {
        h.Insert(h.GetCount(), 3 + i % 2);
        ref.push_back(3 + i % 2);
    }
    ExpectMatches(h, ref);
    h.Clear();
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_EQ(h.Total(), 0);
}

}  // namespace
