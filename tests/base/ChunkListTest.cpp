// SPDX-License-Identifier: MIT
#include "platform/base/ChunkList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using lst::detail::CChunkList;

namespace {

// Small chunks, so that a few thousand inserts cross every boundary, take room from chunks one
// and two away on both sides and split often.
constexpr int kSmall = 8;

// Where each insert goes: at random, in ascending runs from random points (a sorted list fed
// in near order), always at the middle, at the front, at the end.
enum class Pattern { Random, Runs, Middle, Front, End };

int NextPlace(Pattern pattern, int nCount, int nStep, int* pRun, std::mt19937* pRng) {
    switch (pattern) {
        case Pattern::Random:
            return static_cast<int>((*pRng)() % static_cast<unsigned>(nCount + 1));
        case Pattern::Runs:
            if (nStep % 37 == 0) {
                *pRun = static_cast<int>((*pRng)() % static_cast<unsigned>(nCount + 1));
            } else {
                ++*pRun;
            }
            return *pRun;
        case Pattern::Middle:
            return nCount / 2;
        case Pattern::Front:
            return 0;
        case Pattern::End:
            return nCount;
    }
    return 0;
}

template <int kMax>
void ExpectSame(const CChunkList<int, kMax>& list, const std::vector<int>& model) {
    ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
        ASSERT_NE(list.At(i), nullptr) << i;
        ASSERT_EQ(*list.At(i), model[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.At(list.GetCount()), nullptr);
    // The same read a run at a time, from the start and from inside a run.
    for (int from : {0, list.GetCount() / 3}) {
        std::vector<int> read;
        for (int i = from; i < list.GetCount();) {
            int n = 0;
            const int* run = list.RunAt(i, &n);
            ASSERT_NE(run, nullptr) << i;
            ASSERT_GE(n, 1) << i;
            read.insert(read.end(), run, run + n);
            i += n;
        }
        ASSERT_EQ(read, std::vector<int>(model.begin() + from, model.end()));
    }
    int n = -1;
    EXPECT_EQ(list.RunAt(list.GetCount(), &n), nullptr);
    EXPECT_EQ(n, 0);
}

}  // namespace

// Every insert, wherever it lands (inside a chunk, at a boundary, into a full chunk that
// shares with a neighbour or splits), keeps the order a plain vector keeps.
TEST(ChunkList, AgreesWithAVectorInEveryPattern) {
    std::mt19937 rng(2024);
    for (Pattern pattern :
         {Pattern::Random, Pattern::Runs, Pattern::Middle, Pattern::Front, Pattern::End}) {
        CChunkList<int, kSmall> list;
        std::vector<int> model;
        int nRun = 0;
        for (int i = 0; i < 3000; ++i) {
            const int at =
                std::min(NextPlace(pattern, list.GetCount(), i, &nRun, &rng), list.GetCount());
            list.Insert(at, i);
            model.insert(model.begin() + at, i);
            if (i % 97 == 0) {
                ExpectSame(list, model);
            }
        }
        ExpectSame(list, model);
        // A second pattern on top of the first: the chunks it meets are already shaped.
        for (int i = 3000; i < 4000; ++i) {
            const int at = static_cast<int>(rng() % static_cast<unsigned>(list.GetCount() + 1));
            list.Insert(at, i);
            model.insert(model.begin() + at, i);
        }
        ExpectSame(list, model);
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetChunkCount(), 0u);
        list.Insert(0, 7);
        EXPECT_EQ(*list.At(0), 7);
    }
}

// The search finds the first item above the new one, on both sides of every chunk boundary.
TEST(ChunkList, UpperBoundFindsTheFirstItemAbove) {
    CChunkList<int, kSmall> list;
    for (int i = 0; i < 100; ++i) {
        list.Insert(i, i / 3);  // each value three times
    }
    for (int v = -1; v <= 34; ++v) {
        const int want = v < 0 ? 0 : std::min(3 * (v + 1), 100);
        EXPECT_EQ(list.UpperBound([v](int item) { return v < item; }), want) << v;
    }
    CChunkList<int, kSmall> empty;
    EXPECT_EQ(empty.UpperBound([](int) { return true; }), 0);
}

// A list filled in order keeps every chunk full, also at the front; one filled at random
// keeps them mostly full, as chunks near a full one share their room before any split.
TEST(ChunkList, ChunksStayFull) {
    std::mt19937 rng(7);
    for (Pattern pattern : {Pattern::End, Pattern::Front}) {
        CChunkList<int, 256> list;
        for (int i = 0; i < 100000; ++i) {
            list.Insert(NextPlace(pattern, list.GetCount(), i, nullptr, &rng), i);
        }
        EXPECT_EQ(list.GetChunkCount(), (100000u + 255) / 256);
    }
    CChunkList<int, 256> list;
    for (int i = 0; i < 100000; ++i) {
        list.Insert(NextPlace(Pattern::Random, list.GetCount(), i, nullptr, &rng), i);
    }
    EXPECT_GE(100000.0 / (256.0 * static_cast<double>(list.GetChunkCount())), 0.85);
}
