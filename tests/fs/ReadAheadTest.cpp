// SPDX-License-Identifier: MIT
// Read-ahead against the plain search over one generated tree of a few thousand directories:
// the same entries in the same order, also when a walk is dropped part way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/base/Processors.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/walk/SearchWalk.h"
#include "tests/fs/SearchHelpers.h"
#include "tests/support/TempTree.h"

namespace {

class ReadAheadTest : public ::testing::TestWithParam<unsigned> {
protected:
    // Irregular on purpose: fan-outs, depths and file counts vary, some directories are empty,
    // some hidden, a few hold a hard link or a symbolic link.
    static void SetUpTestSuite() {
        s_pTree = new CTempTree;
        std::mt19937 rng(20240611);
        std::vector<std::string> dirs = {""};
        int nDirs = 0;
        for (std::size_t i = 0; i < dirs.size() && nDirs < 3000; ++i) {
            const std::string base = dirs[i].empty() ? "" : dirs[i] + "/";
            int fan = static_cast<int>(rng() % 7);
            for (int k = 0; k < fan && nDirs < 3000; ++k, ++nDirs) {
                std::string d = base + (rng() % 9 == 0 ? ".h" : "d") + std::to_string(k);
                s_pTree->Dir(d);
                dirs.push_back(d);
            }
            int files = static_cast<int>(rng() % 6);
            for (int k = 0; k < files; ++k) {
                s_pTree->File(base + "f" + std::to_string(k), rng() % 100000);
            }
            if (i % 97 == 5) {
                s_pTree->Link("f0", base + "ln");
            }
            if (i % 89 == 3 && files > 0) {
                link(s_pTree->At(base + "f0").c_str(), s_pTree->At(base + "hard").c_str());
            }
        }
        fs::CSearchWalk walk(1);
        s_plain = WalkLines(walk, walk.Root(s_pTree->Path()));
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }

    static CTempTree* s_pTree;
    static std::vector<std::string> s_plain;
};

CTempTree* ReadAheadTest::s_pTree = nullptr;
std::vector<std::string> ReadAheadTest::s_plain;

TEST_P(ReadAheadTest, WholeWalkEqualsThePlainWalk) {
    ASSERT_GT(s_plain.size(), 3000u);
    // A small limit keeps the workers stopping and starting again all through the walk.
    const std::size_t kDefault = fs::WalkOptions{}.nHeldLimit;
    for (std::size_t limit : {kDefault, kDefault, std::size_t{4096}, std::size_t{1}}) {
        fs::WalkOptions options;
        options.nHeldLimit = limit;
        fs::CSearchWalk walk(GetParam(), options);
        EXPECT_EQ(WalkLines(walk, walk.Root(s_pTree->Path())), s_plain) << "limit " << limit;
    }
}

TEST_P(ReadAheadTest, WalkDroppedPartWayGaveThePlainBeginning) {
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{37}, std::size_t{900}, s_plain.size() / 2}) {
        fs::CSearchWalk walk(GetParam());
        std::vector<std::string> part = WalkLines(walk, walk.Root(s_pTree->Path()), cut);
        ASSERT_EQ(part.size(), cut);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), s_plain.begin())) << "cut " << cut;
    }
    // A walk whose root is never searched still stops cleanly with its workers busy.
    fs::CSearchWalk idle(GetParam());
    idle.Root(s_pTree->Path());
}

TEST_P(ReadAheadTest, StalledWorkersAreWaitedFor) {
    // Every worker stalls after each directory: the scanner sleeps until what it needs is read,
    // each directory is read once, and nothing is left open.
    const int before = OpenDescriptors();
    fs::WalkOptions options;
    options.workerPause = std::chrono::milliseconds(2);
    std::vector<std::string> lines;
    {
        fs::CSearchWalk walk(GetParam(), options);
        lines = WalkLines(walk, walk.Root(s_pTree->Path()));
    }
    EXPECT_EQ(lines, s_plain);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_P(ReadAheadTest, WorkersWaitingOnTheDiskAreJoinedByMore) {
    // Workers seen waiting on the disk at every look, with directories queued: readers are
    // added while the walk runs, at most two a processor, and the walk is still the plain one
    // with nothing left open. With few descriptors, the budget holds the count down.
    using Impl = fs::CSearchWalk::Impl;
    const int before = OpenDescriptors();
    fs::WalkOptions options;
    options.workerPause = std::chrono::milliseconds(1);
    options.pfnThreadState = +[](int) { return 'D'; };
    options.nDiskLookNs = 0;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (rlim_t limit : {saved.rlim_cur, std::min<rlim_t>(saved.rlim_cur, 48)}) {
        rlimit low = saved;
        low.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<std::string> lines;
        unsigned nFirst = 0, nLast = 0;
        {
            fs::CSearchWalk walk(GetParam(), options);
            nFirst = Impl::Of(walk).Workers();
            lines = WalkLines(walk, walk.Root(s_pTree->Path()));
            nLast = Impl::Of(walk).Workers();
        }
        setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(lines, s_plain) << "limit " << limit;
        const unsigned nThreads = GetParam() != 0 ? GetParam() : UsableProcessors();
        EXPECT_LE(nLast, std::max(nFirst, 2 * nThreads - 1)) << "limit " << limit;
        // 48 descriptors leave room for no more readers than there are.
        if (nFirst > 0 && limit == saved.rlim_cur && nFirst < 2 * nThreads - 1) {
            EXPECT_GT(nLast, nFirst);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_P(ReadAheadTest, WorkersMayRunWhereverTheProcessMay) {
    // A worker that starts beside the scanner moves off its processor, and must not stay tied
    // to the others.
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    fs::CSearchWalk walk(GetParam());
    fs::CSearchWalk::Impl& inside = fs::CSearchWalk::Impl::Of(walk);
    fs::CDirSearch search(walk);
    fs::FindData found;
    ASSERT_TRUE(search.FindFirst(walk.Root(s_pTree->Path()), 0x37, &found));
    for (unsigned i = 0; i < inside.Workers(); ++i) {
        int tid = 0;
        while ((tid = inside.WorkerTid(i)) == 0) {
            std::this_thread::yield();
        }
        cpu_set_t worker;
        ASSERT_EQ(sched_getaffinity(tid, sizeof worker, &worker), 0);
        EXPECT_TRUE(CPU_EQUAL(&worker, &process)) << "worker " << i;
    }
}

TEST_P(ReadAheadTest, NoDescriptorOutlivesAWalk) {
    const int before = OpenDescriptors();
    for (std::size_t cut : {std::size_t{3}, std::size_t{2000}, SIZE_MAX}) {
        fs::CSearchWalk walk(GetParam());
        WalkLines(walk, walk.Root(s_pTree->Path()), cut);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_P(ReadAheadTest, FewDescriptorsStillGiveThePlainWalk) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 48);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<std::string> lines;
    {
        fs::CSearchWalk walk(GetParam());
        lines = WalkLines(walk, walk.Root(s_pTree->Path()));
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(lines, s_plain);
}

TEST_P(ReadAheadTest, TinyDirectoriesReadAheadHoldNoMoreThanTheLimit) {
    // Chains of directories of one file and one sub-directory each: a listing of two entries
    // costs far more than two entries' worth, and a chain goes deeper than any batch.
    CTempTree tree;
    for (int c = 0; c < 16; ++c) {
        std::string path = "c";
        path += std::to_string(c);
        for (int d = 0; d < 60; ++d, path += "/d") {
            tree.Dir(path);
            tree.File(path + "/f");
        }
    }
    constexpr std::size_t kLimit = 16 * 1024;
    fs::WalkOptions options;
    options.nHeldLimit = kLimit;
    fs::CSearchWalk walk(GetParam(), options);
    fs::CSearchWalk::Impl& inside = fs::CSearchWalk::Impl::Of(walk);
    {
        fs::CDirSearch search(walk);
        fs::FindData found;
        ASSERT_TRUE(search.FindFirst(walk.Root(tree.Path()), 0x37, &found));
        // The scanner takes nothing more: the workers read on until the limit stops them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!inside.Resting() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(inside.Resting());
        // Each reader may finish the listing it began as the limit was reached.
        const std::size_t slack = (inside.Workers() + 1) * 1024;
        EXPECT_LE(inside.WaitingFootprint(), kLimit + slack);
        if (inside.Workers() > 0) {
            EXPECT_GT(inside.WaitingFootprint(), 0u);
        }
    }
    // What was held back is read still.
    EXPECT_EQ(WalkLines(walk, walk.Root(tree.Path())).size(), 16u * 60 * 2);
}

INSTANTIATE_TEST_SUITE_P(Threads, ReadAheadTest, ::testing::Values(2u, 8u, 0u));

}  // namespace

namespace {

// The tree below dir, one line per entry in the walk's order.
void WalkInto(fs::CSearchWalk& walk, fs::DirRef dir, std::vector<std::string>& lines) {
    fs::CDirSearch search(walk);
    fs::FindData e;
    for (bool more = search.FindFirst(dir, 0x37, &e); more; more = search.FindNext(&e)) {
        lines.push_back(e.name + " " + std::to_string(e.attrib) + " " + std::to_string(e.size));
        if ((e.attrib & fs::A_SUBDIR) && e.nErr == 0) {
            WalkInto(walk, e.sub, lines);
        }
    }
}

// Huge directories (for the walk: the limit is made small, and so is the size of a directory
// that looks huge) among chains of small ones, the shape of a home folder's mail folders,
// photo folders and package trees: what waits for the scanner stays within the read-ahead's
// limit, twice (far and near the scanner), and a few huge listings more, however many huge
// directories the tree holds.
class HugeReadAheadTest : public ::testing::TestWithParam<unsigned> {
protected:
    static void SetUpTestSuite() {
        s_pTree = new CTempTree;
        for (int g = 0; g < 8; ++g) {
            std::string group = "g";
            group += std::to_string(g);
            std::string chain = group;
            for (int d = 0; d < 20; ++d, chain += "/c") {
                s_pTree->Dir(chain);
                s_pTree->File(chain + "/f");
            }
            for (int h = 0; h < 6; ++h) {
                const std::string huge = group + "/huge" + std::to_string(h);
                s_pTree->Dir(huge);
                for (int f = 0; f < 600; ++f) {
                    s_pTree->File(huge + "/a-file-name-" + std::to_string(f));
                }
            }
        }
        fs::CSearchWalk walk(1);
        WalkInto(walk, walk.Root(s_pTree->Path()), s_plain);
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }

    static CTempTree* s_pTree;
    static std::vector<std::string> s_plain;
};

CTempTree* HugeReadAheadTest::s_pTree = nullptr;
std::vector<std::string> HugeReadAheadTest::s_plain;

TEST_P(HugeReadAheadTest, WhatWaitsStaysWithinTheLimitAndAFewListings) {
    constexpr std::size_t kLimit = 16 * 1024;  // a huge directory's listing is over twice this
    fs::WalkOptions options;
    options.nHeldLimit = kLimit;
    // 600 names take 12 KB or more on the common file systems, a chain's directory less.
    options.nHugeDirSize = 8 * 1024;
    options.bCountWaiting = true;
    fs::CSearchWalk walk(GetParam(), options);
    fs::CSearchWalk::Impl& inside = fs::CSearchWalk::Impl::Of(walk);
    {
        // The scanner takes the root only: the workers read on until the rule stops them.
        fs::CDirSearch search(walk);
        fs::FindData found;
        ASSERT_TRUE(search.FindFirst(walk.Root(s_pTree->Path()), 0x37, &found));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!inside.Resting() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(inside.Resting());
    }
    // Then a whole walk, which must be the plain one.
    std::vector<std::string> lines;
    WalkInto(walk, walk.Root(s_pTree->Path()), lines);
    EXPECT_EQ(lines, s_plain);
    // Each reader, far from the scanner and near it, may finish a small listing it began when
    // the limit was reached. Huge ones start only while fewer than kHugeAhead big ones wait,
    // besides those the scanner needed at once, one at a time, and handed to a worker.
    std::size_t largest = 0;
    const std::size_t most = inside.MostWaiting(&largest);
    const std::size_t readers = inside.Workers() + 1;
    const std::size_t bound = 2 * kLimit +
                              2 * readers * (kLimit / fs::CSearchWalk::Impl::kBigShare) +
                              (fs::CSearchWalk::Impl::kHugeAhead + 1) * largest;
    EXPECT_LE(most, bound) << readers << " readers, largest listing " << largest;
}

INSTANTIATE_TEST_SUITE_P(Threads, HugeReadAheadTest, ::testing::Values(2u, 8u, 0u));

}  // namespace
