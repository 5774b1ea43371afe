// SPDX-License-Identifier: MIT
// One directory of a million entries: its listing polls while it runs, on the scanner's thread
// or on a worker's, and a stop asked for by the poll ends the search before the listing is
// complete.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/fs/DirSearch.h"
#include "tests/support/TempTree.h"

namespace {

constexpr int kEntries = 1000000;

class HugeDirectoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // In memory where there is a place for it: a million names are made far faster there.
        s_pTree = access("/dev/shm", W_OK) == 0 ? new CTempTree("/dev/shm") : new CTempTree;
        // The entries are names of a few files, as many names each as the file system lets
        // one file have: a million entries, a few inodes.
        int dir = open(s_pTree->Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        char name[16];
        char target[16] = "";
        for (int i = 0; i < kEntries && dir >= 0; ++i) {
            std::snprintf(name, sizeof name, "e%07d", i);
            if (target[0] != '\0' && linkat(dir, target, dir, name, 0) == 0) {
                continue;
            }
            if (target[0] != '\0' && errno != EMLINK) {
                s_strSkip = std::string("cannot make the entries: ") + std::strerror(errno);
                break;
            }
            int fd = openat(dir, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) {
                s_strSkip = std::string("cannot make the entries: ") + std::strerror(errno);
                break;
            }
            close(fd);
            std::memcpy(target, name, sizeof name);
        }
        if (dir >= 0) {
            close(dir);
        }
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }

    static CTempTree* s_pTree;
    static std::string s_strSkip;
};

CTempTree* HugeDirectoryTest::s_pTree = nullptr;
std::string HugeDirectoryTest::s_strSkip;

struct PollCount {
    int nPolls = 0;
};

bool StopAtFirstPoll(void* p) {
    ++static_cast<PollCount*>(p)->nPolls;
    return false;
}

bool NeverStop(void* p) {
    ++static_cast<PollCount*>(p)->nPolls;
    return true;
}

// One test, since making the entries costs far more than reading them.
TEST_F(HugeDirectoryTest, TheListingPollsAndAStopEndsItUnfinished) {
    if (!s_strSkip.empty()) {
        GTEST_SKIP() << s_strSkip;
    }
    // One thread: the scanner lists the directory itself. Otherwise a worker lists it while
    // the scanner waits.
    for (unsigned threads : {1u, 4u, 0u}) {
        PollCount count;
        fs::CSearchWalk walk(threads);
        walk.SetPoll(&StopAtFirstPoll, &count);
        fs::CDirSearch search(walk);
        fs::FindData fd;
        int err = 0;
        // A listing read to its end would deliver its first entry here.
        EXPECT_FALSE(search.FindFirst(walk.Root(s_pTree->Path()), 0x37, &fd, &err)) << threads;
        EXPECT_EQ(err, ECANCELED) << threads;
        EXPECT_EQ(count.nPolls, 1) << threads;
        // Stopped is stopped: no later search starts, and the walk ends without waiting for
        // the listing.
        fs::CDirSearch again(walk);
        EXPECT_FALSE(again.FindFirst(walk.Root(s_pTree->Path()), 0x37, &fd, &err));
        EXPECT_EQ(err, ECANCELED);
        EXPECT_EQ(count.nPolls, 1) << threads;
    }
    // Read whole, the listing polls all the way through, at least once per few thousand
    // entries, whatever the clock says.
    PollCount count;
    fs::CSearchWalk walk(1);
    walk.SetPoll(&NeverStop, &count);
    fs::CDirSearch search(walk);
    fs::FindData fd;
    int n = 0;
    for (bool ok = search.FindFirst(walk.Root(s_pTree->Path()), 0x37, &fd); ok;
         ok = search.FindNext(&fd)) {
        ++n;
    }
    EXPECT_EQ(n, kEntries);
    EXPECT_EQ(search.ReadError(), 0);
    EXPECT_GE(count.nPolls, kEntries / 4096);
}

}  // namespace
