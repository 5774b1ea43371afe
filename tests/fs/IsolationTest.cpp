// SPDX-License-Identifier: MIT
// What the search must not reach or must report: a file system mounted inside the tree, and a
// directory the user may not read. Each runs in a forked child that may change what it is
// (a private mount namespace, another user); the child tells its findings through a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fs/DirSearch.h"
#include "tests/fs/SearchHelpers.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempTree.h"

namespace {

constexpr int kSkip = kSkipChild;

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        s += l.substr(0, l.find(" a=")) + "|";
    }
    return s;
}

TEST(Isolation, MountedFileSystemIsNotDelivered) {
    CTempTree tree;
    tree.File("before", 1);
    tree.Dir("mnt");
    tree.File("mnt/under-the-mount", 2);
    tree.Dir("sub");
    tree.File("sub/after", 3);
    for (unsigned threads : {1u, 0u}) {
        ChildResult r = RunInChild([&]() -> std::string {
            if (!EnterPrivateMounts() ||
                mount("tmpfs", tree.At("mnt").c_str(), "tmpfs", 0, "size=64k") != 0) {
                SkipChild("no private mount: " + std::to_string(errno));
            }
            close(open(tree.At("mnt/on-the-mount").c_str(), O_CREAT | O_WRONLY, 0644));
            fs::CSearchWalk walk(threads);
            return Joined(WalkLines(walk, walk.Root(tree.Path())));
        });
        if (r.nExit == kSkip) {
            GTEST_SKIP() << r.strOut;
        }
        ASSERT_EQ(r.nExit, 0) << r.strOut;
        // Order is the directory's own; compare as a set of lines.
        std::vector<std::string> seen;
        for (std::size_t p = 0, q; (q = r.strOut.find('|', p)) != std::string::npos; p = q + 1) {
            seen.push_back(r.strOut.substr(p, q - p));
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"0 before", "0 sub", "1 after"})) << threads;
    }
}

TEST(Isolation, UnreadableDirectoryFailsWithItsErrno) {
    CTempTree tree;
    tree.File("a", 1);
    tree.Dir("locked");
    tree.File("locked/secret", 5);
    tree.File("z", 2);
    ASSERT_EQ(chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.At("locked").c_str(), 0), 0);
    for (unsigned threads : {1u, 0u}) {
        ChildResult r = RunInChild([&]() -> std::string {
            // Root reads everything: become nobody for the search.
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
                SkipChild("cannot drop to nobody");
            }
            fs::CSearchWalk walk(threads);
            int err = -1;
            std::vector<fs::FindData> top = ListAll(walk, walk.Root(tree.Path()), 0x37, &err);
            if (top.empty()) {
                // The temporary folder's parents are closed to nobody.
                SkipChild("fixture unreachable: " + std::to_string(err));
            }
            std::string out;
            for (const fs::FindData& e : top) {
                if (!(e.attrib & fs::A_SUBDIR)) {
                    continue;
                }
                std::vector<fs::FindData> inner = ListAll(walk, e.sub, 0x37, &err);
                out += e.name + " " + std::to_string(inner.size()) + " " + std::to_string(err);
            }
            return out + " of " + std::to_string(top.size());
        });
        if (r.nExit == kSkip) {
            GTEST_SKIP() << r.strOut;
        }
        ASSERT_EQ(r.nExit, 0);
        EXPECT_EQ(r.strOut, "locked 0 " + std::to_string(EACCES) + " of 3") << threads;
    }
}

}  // namespace

namespace {

// A directory that may be listed but not searched (r--): its names are known, nothing else.
// Each entry is delivered with its reason, counts nothing, and a sub-directory's own search
// fails with it.
TEST(Isolation, ListableButNotSearchableDirectoryTellsEveryEntry) {
    CTempTree tree;
    tree.Dir("listable");
    tree.File("listable/f", 5);
    tree.Dir("listable/sub");
    tree.File("listable/sub/deeper", 7);
    ASSERT_EQ(chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.At("listable").c_str(), 0444), 0);
    for (unsigned threads : {1u, 0u}) {
        ChildResult r = RunInChild([&]() -> std::string {
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
                SkipChild("cannot drop to nobody");
            }
            fs::CSearchWalk walk(threads);
            std::string out;
            // A directory's line without its inode number.
            for (const std::string& l : PathLines(walk, walk.Root(tree.Path()))) {
                out += (l[0] == 'D' ? l.substr(0, l.rfind(' ')) : l) + "|";
            }
            if (out.starts_with("E . ")) {
                // The temporary folder's parents are closed to nobody.
                SkipChild(out);
            }
            return out;
        });
        if (r.nExit == kSkip) {
            GTEST_SKIP() << r.strOut;
        }
        ASSERT_EQ(r.nExit, 0);
        // Entries come in the directory's order; compare them as a set.
        std::vector<std::string> seen;
        for (std::size_t p = 0, q; (q = r.strOut.find('|', p)) != std::string::npos; p = q + 1) {
            seen.push_back(r.strOut.substr(p, q - p));
        }
        std::sort(seen.begin(), seen.end());
        const std::string acc = " " + std::to_string(EACCES);
        EXPECT_EQ(seen, (std::vector<std::string>{"D listable", "D listable/sub",
                                                  "E listable/sub" + acc, "X listable/f" + acc}))
            << threads;
    }
}

}  // namespace
