// SPDX-License-Identifier: MIT
// A directory measured by helper threads beside its reader: the listing is the one its reader
// alone makes, entries gone meanwhile are left out with their names, a stop ends it with
// every descriptor given back, and a walk on sixteen descriptors is still whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "platform/fs/walk/DirListing.h"
#include "tests/fs/SearchHelpers.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempTree.h"

namespace {

using fs::detail::CDirListing;
using fs::detail::CFdBudget;
using fs::detail::CPoller;
using fs::detail::ListedEntry;

// A walk's options with the team forced on: nHelpers helpers from nFrom entries on.
fs::WalkOptions ForceTeam(std::size_t nFrom, unsigned nHelpers) {
    fs::WalkOptions options;
    options.nTeamFrom = nFrom;
    options.nTeamHelpers = nHelpers;
    return options;
}

// How many descriptors a budget still has (it is left as it was).
int Left(CFdBudget& budget) {
    // The count comes from draining the budget until Take refuses and then giving the same number
    // back, so it is right only while no other thread uses the budget.
    int n = 0;
    while (budget.Take()) {
        ++n;
    }
    for (int i = 0; i < n; ++i) {
        budget.Give();
    }
    return n;
}

// The entries' descriptors stay open in the returned listing, so the caller passes it to CloseAll.
// The directory's own descriptor is opened and closed here without a Take or Give, so Left does
// not see it.
CDirListing ReadListing(const std::string& path, CFdBudget& budget,
                        const fs::WalkOptions& options = {},
                        const std::atomic<bool>* pStop = nullptr, CPoller* pPoller = nullptr) {
    CDirListing l;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EXPECT rather than ASSERT, since the fatal macros need a function that returns void.
    EXPECT_GE(fd, 0);
    struct stat sb;
    EXPECT_EQ(fstat(fd, &sb), 0);
    std::vector<char> buf(64 * 1024);
    l.Read(fd, sb.st_dev, options, buf, budget, pStop, pPoller);
    close(fd);
    return l;
}

// Each descriptor closed gives one unit back to the budget, and entries with a negative fd hold
// none. The numbers stay in the entries, so call this once for a listing: a second call would
// close numbers that may be in use again.
void CloseAll(CDirListing& l, CFdBudget& budget) {
    for (ListedEntry& e : l.m_aEntries) {
        if (e.fd >= 0) {
            close(e.fd);
            budget.Give();
        }
    }
}

// Every field but the descriptor's number, which only has to be there or not.
std::string Fields(const CDirListing& l, const ListedEntry& e) {
    // The name's offset is compared as well as its text, so two listings agree only if their name
    // strings are laid out alike.
    return l.m_strNames.substr(e.nameOff, e.nameLen) + " off=" + std::to_string(e.nameOff) +
           " size=" + std::to_string(e.size) + " blocks=" + std::to_string(e.blocks) +
           " dev=" + std::to_string(e.dev) + " ino=" + std::to_string(e.ino) +
           " nlink=" + std::to_string(e.nlink) + " sub=" + std::to_string(e.sub) +
           " fd=" + std::to_string(e.fd >= 0) + " err=" + std::to_string(e.nErr) +
           " attrib=" + std::to_string(e.attrib) + " mountroot=" + std::to_string(e.bMountRoot);
}

// The strings are in listing order, so comparing two results compares the order too. The last one
// holds the total length of the names, which shows bytes left behind that no entry refers to.
std::vector<std::string> AllFields(const CDirListing& l) {
    std::vector<std::string> out;
    for (const ListedEntry& e : l.m_aEntries) {
        out.push_back(Fields(l, e));
    }
    out.push_back("names=" + std::to_string(l.m_strNames.size()) +
                  " err=" + std::to_string(l.m_nErr));
    return out;
}

// Thousands of entries of every kind a directory holds.
void MakeMixedDirectory(const CTempTree& tree) {
    // Numbers divisible by 97 get a hidden name, such as .hidden97; f1 and f2, which the links
    // below need, are plain. Sizes vary: 13 * 7919 = 102947 gives 2947 bytes.
    for (int i = 0; i < 3000; ++i) {
        tree.File((i % 97 == 0 ? ".hidden" : "f") + std::to_string(i), (i * 7919) % 100000);
    }
    for (int i = 0; i < 300; ++i) {
        tree.Dir("d" + std::to_string(i));
    }
    tree.Link("f1", "link-to-f1");
    tree.Link("d1", "link-to-d1");
    // Two entries then share one inode, with a link count of 2.
    ASSERT_EQ(link(tree.At("f2").c_str(), tree.At("hard-f2").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.At("fifo").c_str(), 0644), 0);
}

TEST(MeasureTeam, ListingEqualsTheReaderAlonesFieldByField) {
    CTempTree tree;
    MakeMixedDirectory(tree);
    const int nOpen = OpenDescriptors();
    // Ample descriptors; a few (the first sub-directories listed keep theirs); none.
    for (int nBudget : {-1, 7, 0}) {
        CFdBudget budget;
        // For 7, Free() - 7 are reserved so that 7 stay; for 0 the whole of Free() is reserved; -1
        // reserves nothing.
        if (nBudget >= 0) {
            budget.Reserve(budget.Free() - nBudget);
        }
        const int nLeft = Left(budget);
        CDirListing alone = ReadListing(tree.Path(), budget);
        std::vector<std::string> want = AllFields(alone);
        // The reader's descriptors must be back before the team reads, or the team would find a
        // smaller budget and other entries would go without one.
        CloseAll(alone, budget);
        for (unsigned helpers : {1u, 3u, 8u}) {
            CDirListing l = ReadListing(tree.Path(), budget, ForceTeam(1, helpers));
            EXPECT_EQ(AllFields(l), want) << nBudget << " descriptors, " << helpers << " helpers";
            for (const ListedEntry& e : l.m_aEntries) {
                struct stat sb;
                // Fields says only whether there is a descriptor, so a helper that stored one with
                // the wrong entry shows up here, by its inode number.
                if (e.fd >= 0 && (fstat(e.fd, &sb) != 0 || sb.st_ino != e.ino)) {
                    ADD_FAILURE() << "descriptor of another directory: " << Fields(l, e);
                }
            }
            CloseAll(l, budget);
            EXPECT_EQ(Left(budget), nLeft) << nBudget << " descriptors, " << helpers;
        }
        // 3000 files, 300 directories, two symbolic links, a hard link and a fifo make 3304
        // entries, and AllFields adds one line: 3305. An empty or cut listing cannot pass as
        // equal.
        ASSERT_GT(want.size(), 3300u);
    }
    EXPECT_EQ(OpenDescriptors(), nOpen);
}

// Entries removed while they are measured: the race is not timed, only the listing checked.
TEST(MeasureTeam, EntriesGoneMeanwhileAreLeftOutWithTheirNames) {
    CTempTree tree;
    constexpr int kFiles = 6000;
    std::map<std::string, std::uint64_t> inoOf;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        i % 10 == 0 ? tree.Dir(name) : tree.File(name, i);
        struct stat sb;
        ASSERT_EQ(lstat(tree.At(name).c_str(), &sb), 0);
        // Noted before the remover starts, as an entry that is gone can no longer be asked.
        inoOf[name] = sb.st_ino;
    }
    CFdBudget budget;
    std::thread remover([&] {
        // Only even numbers go. The directories are the multiples of ten, so they are among these,
        // and rmdir works as they are empty. The 3000 odd numbers are plain files nobody touches.
        for (int i = 0; i < kFiles; i += 2) {
            const std::string path = tree.At("f" + std::to_string(i));
            i % 10 == 0 ? rmdir(path.c_str()) : unlink(path.c_str());
        }
    });
    CDirListing l = ReadListing(tree.Path(), budget, ForceTeam(1, 2));
    remover.join();
    EXPECT_EQ(l.m_nErr, 0);
    std::size_t nEnd = 0;
    std::map<std::string, int> seen;
    for (const ListedEntry& e : l.m_aEntries) {
        const std::string name = l.m_strNames.substr(e.nameOff, e.nameLen);
        // Each name must begin where the one before ended: after f1 at 0 the next offset is 2. If
        // f12 were dropped but its name kept, the next entry would start three bytes too far on.
        EXPECT_EQ(e.nameOff, nEnd) << name;  // names follow each other, nothing in between
        nEnd = e.nameOff + e.nameLen;
        ++seen[name];
        // This must come first, since the lookup by [] below would add an unknown name with inode
        // 0.
        ASSERT_EQ(inoOf.count(name), 1u) << name;
        EXPECT_EQ(e.ino, inoOf[name]) << name;
        EXPECT_EQ(e.nErr, 0) << name;
    }
    // A dropped entry at the very end has no follower to give it away, so the total is checked
    // too.
    EXPECT_EQ(nEnd, l.m_strNames.size());
    // Odd names must be there exactly once. An even one may be there or not, depending on the
    // race, but the loop after this allows it no second entry.
    for (int i = 1; i < kFiles; i += 2) {
        EXPECT_EQ(seen["f" + std::to_string(i)], 1) << i;
    }
    for (const auto& [name, n] : seen) {
        EXPECT_EQ(n, 1) << name;
    }
    CloseAll(l, budget);
}

struct StopAt {
    int nPolls = 0;
    int nStopAt = 0;
    std::atomic<bool>* pFlag = nullptr;  // set instead of the poll saying stop
};

// True means go on. With nStopAt 2 the first poll gives 1 < 2 and goes on, and the second stops.
// With a flag the second also returns true, so the reader has to notice the flag by itself.
bool PollAndStop(void* p) {
    auto* s = static_cast<StopAt*>(p);
    if (++s->nPolls < s->nStopAt) {
        return true;
    }
    if (s->pFlag != nullptr) {
        *s->pFlag = true;
        return true;
    }
    return false;
}

// Stopped on its second poll, some thousands of names in: the helpers are measuring then.
TEST(MeasureTeam, AStopMidListingEndsItWithEveryDescriptorBack) {
    CTempTree tree;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "e" + std::to_string(i);
        i % 40 == 0 ? tree.Dir(name) : tree.File(name, 1);
    }
    const int nOpen = OpenDescriptors();
    for (bool bByFlag : {false, true}) {
        CFdBudget budget;
        const int nLeft = Left(budget);
        std::atomic<bool> stop{false};
        StopAt at{0, 2, bByFlag ? &stop : nullptr};
        CPoller poller;
        poller.Set(&PollAndStop, &at);
        // The flag is passed in both rounds, but only the round with bByFlag ever sets it.
        CDirListing l = ReadListing(tree.Path(), budget, ForceTeam(1, 3), &stop, &poller);
        EXPECT_EQ(l.m_nErr, ECANCELED) << bByFlag;
        // Exactly two: nothing polls again once the stop is known.
        EXPECT_EQ(at.nPolls, 2) << bByFlag;
        // With no entries left there is nothing for CloseAll to do, so Read itself must have
        // closed what the helpers opened and given it back, as the next two checks demand.
        EXPECT_TRUE(l.m_aEntries.empty()) << bByFlag;
        EXPECT_EQ(Left(budget), nLeft) << bByFlag;
        EXPECT_EQ(OpenDescriptors(), nOpen) << bByFlag;
    }
}

TEST(MeasureTeam, SixteenDescriptorsStillGiveTheWholeWalk) {
    CTempTree tree;
    for (int d = 0; d < 6; ++d) {
        const std::string dir = "d" + std::to_string(d);
        tree.Dir(dir);
        for (int i = 0; i < 60; ++i) {
            const std::string name = dir + "/e" + std::to_string(i);
            i % 6 == 0 ? tree.Dir(name) : tree.File(name, i);
            if (i % 6 == 0) {
                tree.File(name + "/inner", 3);
            }
        }
    }
    std::vector<std::string> plain;
    {
        fs::CSearchWalk walk(1);
        plain = PathLines(walk, walk.Root(tree.Path()));
    }
    // Six directories, 6 * 60 entries in them and 6 * 10 inner files make 426.
    ASSERT_GT(plain.size(), 400u);
    for (unsigned threads : {1u, 0u}) {
        // The limit is lowered in a child process, so the test's own process keeps its limit.
        ChildResult r = RunInChild([&]() -> std::string {
            if (!LimitOpenFiles(16)) {
                SkipChild("cannot lower the open-file limit");
            }
            // From 8 entries on, so the directories of 60 get helpers and those holding only
            // "inner" do not.
            fs::CSearchWalk walk(threads, ForceTeam(8, 3));
            std::string out;
            for (const std::string& line : PathLines(walk, walk.Root(tree.Path()))) {
                out += line + "\n";
            }
            return out;
        });
        if (r.nExit == kSkipChild) {
            GTEST_SKIP() << r.strOut;
        }
        ASSERT_EQ(r.nExit, 0);
        std::string want;
        for (const std::string& line : plain) {
            want += line + "\n";
        }
        EXPECT_EQ(r.strOut, want) << threads << " threads";
    }
}

}  // namespace
