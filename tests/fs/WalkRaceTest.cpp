// SPDX-License-Identifier: MIT
// A tree that changes while it is walked, and a walk with almost no descriptors: the walk gives
// the tree as it was listed, or names what it could not read; it never delivers a file from
// outside the tree, and never loses a directory's files without naming the directory.
// Each walk runs in a forked child with a low open-file limit, so that directories must be
// opened again from their ancestors; the races are repeated a bounded number of times and
// only the invariant is asserted, never a timing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/DirSearch.h"
#include "tests/fs/SearchHelpers.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempTree.h"

namespace {

// Every directory of a fixture holds the files ID.0, ID.1 and ID.2, ID its own number: what a
// walk lists in a directory tells which directory it really read.
class CMarkedTree {
public:
    void Dir(const std::string& rel) {
        if (!rel.empty()) {
            m_tree.Dir(rel);
        }
        const std::string id = std::to_string(m_nNext++);
        for (int k = 0; k < 3; ++k) {
            m_tree.File((rel.empty() ? "" : rel + "/") + id + "." + std::to_string(k), 10);
        }
        struct stat sb;
        EXPECT_EQ(stat(At(rel).c_str(), &sb), 0);
        m_idOfIno[sb.st_ino] = id;
    }
    // Depth chains and fan-outs, so that a walk needs more descriptors than it may have.
    void Grow(const std::string& rel, int fan, int depth) {
        Dir(rel);
        if (depth == 0) {
            return;
        }
        for (int k = 0; k < fan; ++k) {
            Grow((rel.empty() ? "" : rel + "/") + "d" + std::to_string(k), k == 0 ? fan : 1,
                 depth - 1);
        }
    }
    std::string At(const std::string& rel) const { return rel.empty() ? Path() : m_tree.At(rel); }
    const std::string& Path() const { return m_tree.Path(); }
    CTempTree& Tree() { return m_tree; }

    // What is wrong with one walk's lines; empty when nothing is.
    std::string Check(const std::vector<std::string>& lines) const {
        std::map<std::string, std::string> dirs = {{".", IdAt("")}};
        std::set<std::string> failed;
        std::map<std::string, std::set<std::string>> files;
        for (const std::string& l : lines) {
            const std::string path = l.substr(2, l.find(' ', 2) - 2);
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::string parent =
                path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
            if (name.starts_with("outside")) {
                return "a file from outside the tree: " + l;
            }
            if (l[0] == 'D') {
                auto it = m_idOfIno.find(std::stoull(l.substr(l.rfind(' ') + 1)));
                if (it == m_idOfIno.end()) {
                    return "a directory from outside the tree: " + l;
                }
                dirs[path] = it->second;
            } else if (l[0] == 'E') {
                failed.insert(path);
            } else if (l[0] == 'F' && name.find('.') != std::string::npos) {
                files[parent].insert(name);
            }
        }
        for (const auto& [path, id] : dirs) {
            if (failed.count(path)) {
                continue;
            }
            const std::set<std::string> want = {id + ".0", id + ".1", id + ".2"};
            if (files[path] != want) {
                return "directory " + path + " (" + id + ") lost or gained files silently";
            }
        }
        return "";
    }

private:
    std::string IdAt(const std::string& rel) const {
        struct stat sb;
        stat(At(rel).c_str(), &sb);
        auto it = m_idOfIno.find(sb.st_ino);
        return it == m_idOfIno.end() ? "?" : it->second;
    }

    CTempTree m_tree;
    std::map<ino_t, std::string> m_idOfIno;
    int m_nNext = 0;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        s += l + "\n";
    }
    return s;
}

std::vector<std::vector<std::string>> SplitWalks(const std::string& text) {
    std::vector<std::vector<std::string>> walks(1);
    for (std::size_t p = 0, q; (q = text.find('\n', p)) != std::string::npos; p = q + 1) {
        std::string l = text.substr(p, q - p);
        if (l == "--") {
            walks.emplace_back();
        } else {
            walks.back().push_back(l);
        }
    }
    walks.pop_back();
    return walks;
}

// nWalks walks of the tree in a child with nFiles descriptors, while mutate runs over and over
// in another child (a process, not a thread: the walking child is forked from a process of one
// thread); every walk's lines.
template <typename Mutate>
std::vector<std::vector<std::string>> WalksWhile(const std::string& root, unsigned nThreads,
                                                 unsigned nFiles, int nWalks, Mutate mutate) {
    pid_t mutator = fork();
    if (mutator == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        for (;;) {
            mutate();
        }
    }
    ChildResult r = RunInChild([&]() -> std::string {
        if (!LimitOpenFiles(nFiles)) {
            SkipChild("cannot lower the open-file limit");
        }
        std::string out;
        for (int i = 0; i < nWalks; ++i) {
            fs::CSearchWalk walk(nThreads);
            out += Joined(PathLines(walk, walk.Root(root))) + "--\n";
        }
        return out;
    });
    if (mutator > 0) {
        kill(mutator, SIGKILL);
        waitpid(mutator, nullptr, 0);
    }
    EXPECT_EQ(r.nExit, 0);
    return SplitWalks(r.strOut);
}

void Exchange(const std::string& a, const std::string& b) {
    renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

struct WalkCase {
    unsigned nThreads;
    unsigned nFiles;
};
constexpr WalkCase kCases[] = {{1, 16}, {4, 24}, {0, 16}, {0, 40}};

TEST(WalkRace, SixteenDescriptorsGiveTheWholeWalk) {
    CMarkedTree tree;
    tree.Grow("", 4, 6);
    tree.Grow("chain", 1, 40);
    std::vector<std::string> plain;
    {
        fs::CSearchWalk walk(1);
        plain = PathLines(walk, walk.Root(tree.Path()));
    }
    ASSERT_EQ(tree.Check(plain), "");
    for (const WalkCase& c : kCases) {
        auto walks = WalksWhile(tree.Path(), c.nThreads, c.nFiles, 2, [] { pause(); });
        ASSERT_EQ(walks.size(), 2u);
        for (const auto& w : walks) {
            EXPECT_EQ(w, plain) << c.nThreads << " threads, " << c.nFiles << " files";
        }
    }
}

TEST(WalkRace, ADirectorySwappedForALinkNeverLeadsOutside) {
    CMarkedTree tree;
    tree.Grow("", 3, 3);
    tree.Grow("d0/swap", 3, 3);
    CTempTree outside;
    for (int k = 0; k < 3; ++k) {
        outside.Dir("outside-d" + std::to_string(k));
        outside.File("outside-d" + std::to_string(k) + "/outside-f", 1u << 30);
        outside.File("outside-f" + std::to_string(k), 1u << 30);
    }
    tree.Tree().Link(outside.Path(), "d0/swap-link");
    tree.Tree().Link(outside.Path(), "d0/swap/d0/inner-link");
    const std::string a = tree.At("d0/swap"), b = tree.At("d0/swap-link");
    const std::string c = tree.At("d0/swap/d0/d0"), d = tree.At("d0/swap/d0/inner-link");
    for (const WalkCase& wc : kCases) {
        auto walks = WalksWhile(tree.Path(), wc.nThreads, wc.nFiles, 15, [&] {
            Exchange(a, b);
            Exchange(c, d);
        });
        EXPECT_EQ(walks.size(), 15u);
        for (const auto& w : walks) {
            ASSERT_EQ(tree.Check(w), "") << wc.nThreads << " threads, " << wc.nFiles << " files";
        }
    }
}

TEST(WalkRace, ADirectoryRenamedInsideTheTreeIsWalkedOrNamed) {
    CMarkedTree tree;
    tree.Grow("", 3, 2);
    tree.Grow("p", 2, 5);
    tree.Grow("q", 2, 5);
    // Whole sub-trees change places high up, and a deep one moves between two parents.
    const std::string p = tree.At("p"), q = tree.At("q");
    const std::string m = tree.At("p/d0/d0"), n = tree.At("q/d0/d1");
    for (const WalkCase& wc : kCases) {
        auto walks = WalksWhile(tree.Path(), wc.nThreads, wc.nFiles, 15, [&] {
            Exchange(p, q);
            Exchange(m, n);
        });
        EXPECT_EQ(walks.size(), 15u);
        for (const auto& w : walks) {
            ASSERT_EQ(tree.Check(w), "") << wc.nThreads << " threads, " << wc.nFiles << " files";
        }
    }
}

TEST(WalkRace, ABindMountInsideItselfIsWalkedOnceAndNamed) {
    CMarkedTree tree;
    tree.Grow("", 2, 3);
    tree.Tree().Dir("d0/loop");
    tree.Tree().Dir("d1/d0/loop");
    std::vector<std::string> plain;
    {
        fs::CSearchWalk walk(1);
        plain = PathLines(walk, walk.Root(tree.Path()));
    }
    // The same walk, with each empty "loop" directory told as a loop instead.
    std::vector<std::string> want;
    for (const std::string& l : plain) {
        const bool bLoop = l.starts_with("D ") && l.find("/loop ") != std::string::npos;
        want.push_back(bLoop ? "X " + l.substr(2, l.rfind(' ') - 2) + " " +
                                   std::to_string(fs::E_WALK_LOOP)
                             : l);
    }
    for (const WalkCase& wc : kCases) {
        ChildResult r = RunInChild([&]() -> std::string {
            if (!EnterPrivateMounts() ||
                mount(tree.Path().c_str(), tree.At("d0/loop").c_str(), nullptr, MS_BIND, nullptr) !=
                    0 ||
                mount(tree.At("d1").c_str(), tree.At("d1/d0/loop").c_str(), nullptr, MS_BIND,
                      nullptr) != 0) {
                SkipChild("no private bind mounts: " + std::to_string(errno));
            }
            if (!LimitOpenFiles(wc.nFiles)) {
                SkipChild("no limit");
            }
            fs::CSearchWalk walk(wc.nThreads);
            return Joined(PathLines(walk, walk.Root(tree.Path())));
        });
        if (r.nExit == kSkipChild) {
            GTEST_SKIP() << r.strOut;
        }
        ASSERT_EQ(r.nExit, 0) << r.strOut;
        EXPECT_EQ(r.strOut, Joined(want)) << wc.nThreads << " threads, " << wc.nFiles << " files";
    }
}

}  // namespace

namespace {

// A bind mount of an ancestor of the walk's root shows the root again below the mount: the
// walk goes through the mount once, names the root met again as a loop, and counts every file
// once. The lines of directories without their inode numbers, sorted.
TEST(WalkRace, ABindMountOfAnAncestorOfTheRootIsWalkedOnceAndNamed) {
    CTempTree tree;
    for (const char* dir : {"a", "a/b", "a/b/c", "a/b/x", "a/b/x/y"}) {
        tree.Dir(dir);
    }
    tree.File("a/f1", 1);
    tree.File("a/b/f2", 2);
    std::string loop = " ";
    loop += std::to_string(fs::E_WALK_LOOP);
    struct BindCase {
        const char* source;  // "": the temporary folder itself, the root's grandparent
        const char* target;
        std::vector<std::string> want;
    };
    const BindCase binds[] = {
        {"a", "a/b/c", {"D c", "D x", "D x/y", "F c/f1", "F f2", "X c/b" + loop}},
        {"",
         "a/b/x/y",
         {"D c", "D x", "D x/y", "D x/y/a", "F f2", "F x/y/a/f1", "X x/y/a/b" + loop}},
    };
    for (const BindCase& bc : binds) {
        for (const WalkCase& wc : kCases) {
            ChildResult r = RunInChild([&]() -> std::string {
                const std::string source = *bc.source ? tree.At(bc.source) : tree.Path();
                if (!EnterPrivateMounts() || mount(source.c_str(), tree.At(bc.target).c_str(),
                                                   nullptr, MS_BIND, nullptr) != 0) {
                    SkipChild("no private bind mounts: " + std::to_string(errno));
                }
                if (!LimitOpenFiles(wc.nFiles)) {
                    SkipChild("no limit");
                }
                fs::CSearchWalk walk(wc.nThreads);
                std::set<std::string> lines;
                for (const std::string& l : PathLines(walk, walk.Root(tree.At("a/b")))) {
                    lines.insert(l[0] == 'D' ? l.substr(0, l.rfind(' ')) : l);
                }
                std::string out;
                for (const std::string& l : lines) {
                    out += l + "\n";
                }
                return out;
            });
            if (r.nExit == kSkipChild) {
                GTEST_SKIP() << r.strOut;
            }
            ASSERT_EQ(r.nExit, 0) << r.strOut;
            EXPECT_EQ(r.strOut, Joined(bc.want))
                << bc.target << ", " << wc.nThreads << " threads, " << wc.nFiles << " files";
        }
    }
}

}  // namespace
