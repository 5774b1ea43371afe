// SPDX-License-Identifier: MIT
// What a removal may touch: only the folder it checked, through descriptors. A folder swapped
// or renamed after the scan is never touched, a link inside goes as a link, a mount inside is
// never entered, a tree deeper than the descriptors it may hold goes whole, and the Trash gets
// the folder with the info file a desktop's Trash restores it from.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/SafeRemove.h"
#include "tests/support/ChildRun.h"
#include "tests/support/EnvSet.h"
#include "tests/support/TempTree.h"

namespace {

// Device and inode together tell a folder whatever its path, so a test can see whether a name
// still leads to the folder it led to before. The inode number alone is unique only within one
// file system.
struct Identity {
    std::uint64_t dev = 0, ino = 0;
};

// lstat gives a link's own identity, not its target's. If the path is missing the test fails but
// goes on, with zeros.
Identity IdOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// With lstat a link counts as there even when its target is gone. Any error counts as not there, a
// refused permission too.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The way from root to rel ("a/b") as a scan sees it now.
std::vector<fs::PathStep> StepsTo(const std::string& root, const std::string& rel) {
    // "a/f" gives two steps, a and f, each with the identity its path has at this moment. A test
    // must therefore call this before it makes the change it is about.
    std::vector<fs::PathStep> steps;
    std::string path = root;
    std::stringstream names(rel);
    for (std::string name; std::getline(names, name, '/');) {
        path += "/" + name;
        const Identity id = IdOf(path);
        steps.push_back({name, id.dev, id.ino});
    }
    return steps;
}

// Checks rel below the tree's root as it was seen by "steps".
bool OpenSeen(const CTempTree& tree, const std::vector<fs::PathStep>& steps,
              fs::CCheckedFolder* pFolder, std::string* pWhy) {
    // The root's identity is read at the time of the call, unlike the steps', so changes a test
    // makes before calling this belong below the root.
    const Identity root = IdOf(tree.Path());
    return pFolder->Open(tree.Path(), root.dev, root.ino, steps, pWhy);
}

// A file that cannot be opened gives an empty string, so callers find it missing by comparing the
// contents.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A tree with something outside the folder that links inside it point to.
void BuildVictim(const CTempTree& tree) {
    // Both links below a/f lead to "outside", so a removal that followed either would take or
    // damage keep.txt. Tests look for that file afterwards.
    tree.Dir("outside");
    tree.File("outside/keep.txt", 5);
    tree.Dir("a");
    tree.Dir("a/f");
    tree.File("a/f/one", 10);
    tree.Dir("a/f/sub");
    tree.File("a/f/sub/two", 20);
    tree.Link(tree.At("outside"), "a/f/dirlink");
    tree.Link(tree.At("outside/keep.txt"), "a/f/sub/filelink");
}

TEST(SafeRemove, ChangesAfterTheScanLeaveEverythingInPlace) {
    struct Case {
        const char* pszWhat;
        // A failed ASSERT in one of these returns from the lambda only, and the case goes on with
        // the tree as it then is.
        void (*change)(const CTempTree&);
        const char* pszSaid;  // what the reason must say
    };
    const Case cases[] = {
        {"the folder renamed",
         [](const CTempTree& t) { ASSERT_EQ(rename(t.At("a/f").c_str(), t.At("a/g").c_str()), 0); },
         "gone"},
        {"the folder swapped for a link to another folder",
         [](const CTempTree& t) {
             // The new a/f leads to the very folder that was scanned. Followed, the link would
             // show the right device and inode, so the refusal has to come from its being a link.
             ASSERT_EQ(rename(t.At("a/f").c_str(), t.At("a/g").c_str()), 0);
             t.Link(t.At("a/g"), "a/f");
         },
         "link"},
        {"a folder above it swapped for a link",
         [](const CTempTree& t) {
             // The same one level up: through the link, a/f still reaches the scanned folder, so
             // each step must be checked and not just the last.
             ASSERT_EQ(rename(t.At("a").c_str(), t.At("b").c_str()), 0);
             t.Link(t.At("b"), "a");
         },
         "link"},
        {"the folder replaced by another of its name",
         [](const CTempTree& t) {
             // The old folder lives on as a/g and keeps its inode number, so the new a/f cannot
             // have the same one.
             ASSERT_EQ(rename(t.At("a/f").c_str(), t.At("a/g").c_str()), 0);
             t.Dir("a/f");
             t.File("a/f/new", 1);
         },
         "replaced"},
    };
    for (const Case& c : cases) {
        for (bool bTrash : {false, true}) {
            SCOPED_TRACE(std::string(c.pszWhat) + (bTrash ? ", to the Trash" : ", deleted"));
            CTempTree tree;
            BuildVictim(tree);
            // The home Trash is led into the temporary tree, where the last check of the round can
            // look for anything moved.
            CEnvSet data("XDG_DATA_HOME", tree.At("data"));
            // Taken before the change, as the scan's view.
            const std::vector<fs::PathStep> seen = StepsTo(tree.Path(), "a/f");
            c.change(tree);
            std::vector<std::string> before;
            // The list serves all four cases, and only what exists after the change is noted.
            // After the plain rename that is a/g/one, a/g/sub/two and outside/keep.txt; after the
            // parent's swap, b/f/one stands for the folder.
            for (const char* p :
                 {"a/g/one", "a/g/sub/two", "b/f/one", "a/f/new", "outside/keep.txt"}) {
                if (Exists(tree.At(p))) {
                    before.push_back(p);
                }
            }
            fs::CCheckedFolder folder;
            std::string why;
            EXPECT_FALSE(OpenSeen(tree, seen, &folder, &why));
            EXPECT_NE(why.find(c.pszSaid), std::string::npos) << why;
            // A caller that removes all the same gets nothing done.
            if (bTrash) {
                EXPECT_FALSE(fs::MoveCheckedToTrash(folder).bMoved);
            } else {
                EXPECT_FALSE(fs::RemoveCheckedTree(folder).bRemoved);
            }
            for (const std::string& p : before) {
                EXPECT_TRUE(Exists(tree.At(p))) << p;
            }
            EXPECT_FALSE(Exists(tree.At("data/Trash/files/f")));
        }
    }
}

// Here Open succeeds and the name changes only afterwards. Going by the name would meet a link to
// "outside"; going by the descriptor alone would empty the folder now called a/g. Neither may lose
// anything.
TEST(SafeRemove, ASwapAfterTheCheckIsCaughtBeforeTheRemoval) {
    CTempTree tree;
    BuildVictim(tree);
    fs::CCheckedFolder folder;
    std::string why;
    ASSERT_TRUE(OpenSeen(tree, StepsTo(tree.Path(), "a/f"), &folder, &why)) << why;
    ASSERT_EQ(rename(tree.At("a/f").c_str(), tree.At("a/g").c_str()), 0);
    tree.Link(tree.At("outside"), "a/f");
    const fs::RemoveResult r = fs::RemoveCheckedTree(folder);
    EXPECT_FALSE(r.bRemoved);
    // The refusal is reported as a single entry.
    ASSERT_EQ(r.left.size(), 1u);
    EXPECT_TRUE(Exists(tree.At("a/g/one")));
    EXPECT_TRUE(Exists(tree.At("outside/keep.txt")));
}

TEST(SafeRemove, RefusesTheRootAndWhatTheScanDidNotSee) {
    CTempTree tree;
    BuildVictim(tree);
    const Identity root = IdOf(tree.Path());
    fs::CCheckedFolder folder;
    std::string why;
    // No steps at all means the root itself.
    EXPECT_FALSE(folder.Open(tree.Path(), root.dev, root.ino, {}, &why));
    EXPECT_NE(why.find("report's own folder"), std::string::npos) << why;
    // A root that is not the scan's any more.
    EXPECT_FALSE(
        folder.Open(tree.Path(), root.dev, root.ino + 1, StepsTo(tree.Path(), "a/f"), &why));
    // A step must be one plain name. For "." the identity given is even the right one, since "."
    // in a is a itself, so only the name can be the reason to refuse. "f/sub" exists, but is two
    // names in one step.
    for (const char* name : {"..", ".", "", "f/sub"}) {
        std::vector<fs::PathStep> steps = StepsTo(tree.Path(), "a");
        steps.push_back({name, steps[0].dev, steps[0].ino});
        EXPECT_FALSE(folder.Open(tree.Path(), root.dev, root.ino, steps, &why)) << name;
    }
    EXPECT_TRUE(Exists(tree.At("a/f/sub/two")));
}

TEST(SafeRemove, DeletesDeepTreesWithFewDescriptorsAndLinksAsLinks) {
    // From a/f down to d39 the tree is 42 folders deep: a/f, sub and d0 to d39. Limits of 2 and 3
    // are far below that, so parents cannot all stay open, while 64 is enough for the whole way.
    for (unsigned nMaxOpen : {2u, 3u, 64u}) {
        SCOPED_TRACE(nMaxOpen);
        CTempTree tree;
        BuildVictim(tree);
        std::string deep = "a/f/sub";
        for (int i = 0; i < 40; ++i) {
            deep += "/d" + std::to_string(i);
            tree.Dir(deep);
            tree.File(deep + "/x", 1);
            // At levels 0, 7, 14, 21, 28 and 35 a folder has a second child, so the removal must
            // find its way back to a parent and go on there.
            if (i % 7 == 0) {
                tree.Dir(deep + "/side");
                tree.File(deep + "/side/y", 2);
            }
        }
        fs::CCheckedFolder folder;
        std::string why;
        ASSERT_TRUE(OpenSeen(tree, StepsTo(tree.Path(), "a/f"), &folder, &why)) << why;
        const fs::RemoveResult r = fs::RemoveCheckedTree(folder, nMaxOpen);
        EXPECT_TRUE(r.bRemoved);
        // The message is built only when the check fails, and then there is a first entry to show.
        EXPECT_TRUE(r.left.empty()) << r.left.front();
        EXPECT_FALSE(Exists(tree.At("a/f")));
        EXPECT_TRUE(Exists(tree.At("a")));
        EXPECT_EQ(ReadAll(tree.At("outside/keep.txt")).size(), 5u);
    }
}

TEST(SafeRemove, WhatCannotBeRemovedIsNamedAndTheRestGoes) {
    CTempTree tree;
    BuildVictim(tree);
    // Another user must be able to pass through the tree's top folder to reach a/f.
    ASSERT_EQ(chmod(tree.Path().c_str(), 0755), 0);
    // A change of owner or mode leaves device and inode alone, so these steps stay valid.
    const std::vector<fs::PathStep> seen = StepsTo(tree.Path(), "a/f");
    // Root removes everything: the tree becomes nobody's, and nobody removes.
    if (geteuid() == 0) {
        // The links are not listed, as removing an entry takes write permission on its folder, not
        // ownership of the entry.
        for (const char* p : {"", "a", "a/f", "a/f/sub", "a/f/one", "a/f/sub/two"}) {
            ASSERT_EQ(lchown(tree.At(p).c_str(), 65534, 65534), 0) << p;
        }
    }
    // Without write permission sub can be read and entered, but nothing in it can be removed. So
    // sub stays, and with it a/f.
    ASSERT_EQ(chmod(tree.At("a/f/sub").c_str(), 0500), 0);
    ChildResult r = RunInChild([&]() -> std::string {
        // The groups go first and the user last, because after setuid the process may no longer
        // change its groups. It cannot become root again either, which is why this runs in a
        // child.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            SkipChild("cannot drop to nobody");
        }
        fs::CCheckedFolder folder;
        std::string why;
        if (!OpenSeen(tree, seen, &folder, &why)) {
            // The temporary folder's parents are closed to nobody.
            SkipChild(why);
        }
        const fs::RemoveResult removed = fs::RemoveCheckedTree(folder);
        std::string out = removed.bRemoved ? "removed|" : "kept|";
        for (const std::string& l : removed.left) {
            // The temporary path is cut off, so the entries read "/a/f/...".
            out += l.substr(tree.Path().size()) + "|";
        }
        return out;
    });
    // With write permission back, sub can be emptied when the temporary tree is cleaned up.
    chmod(tree.At("a/f/sub").c_str(), 0700);
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    // Each file of the closed folder is named; the folders above it stay without a word more.
    EXPECT_EQ(r.strOut.substr(0, 5), "kept|");
    EXPECT_NE(r.strOut.find("|/a/f/sub/two: Permission denied|"), std::string::npos) << r.strOut;
    EXPECT_NE(r.strOut.find("|/a/f/sub/filelink: Permission denied|"), std::string::npos)
        << r.strOut;
    // One bar after "kept" and one after each of the two files, so there is no entry for sub or
    // a/f.
    EXPECT_EQ(std::count(r.strOut.begin(), r.strOut.end(), '|'), 3) << r.strOut;
    EXPECT_TRUE(Exists(tree.At("a/f/sub/two")));
    // One entry that fails does not end the removal: what lies beside sub is gone.
    EXPECT_FALSE(Exists(tree.At("a/f/one")));
    EXPECT_FALSE(Exists(tree.At("a/f/dirlink")));
    EXPECT_TRUE(Exists(tree.At("outside/keep.txt")));
}

TEST(SafeRemove, AMountInsideIsNeverEnteredAndAMountedFolderIsRefused) {
    CTempTree tree;
    BuildVictim(tree);
    tree.Dir("a/f/mnt");
    tree.Dir("a/f/bound");
    tree.Dir("a/m");
    // Both are taken before anything is mounted, so the steps to a/m hold the identity of the
    // directory the mount will cover.
    const std::vector<fs::PathStep> folderSeen = StepsTo(tree.Path(), "a/f");
    const std::vector<fs::PathStep> mountSeen = StepsTo(tree.Path(), "a/m");
    ChildResult r = RunInChild([&]() -> std::string {
        // The two mounts inside a/f differ on purpose. The tmpfs has a device number of its own,
        // but the bind mount shows a folder of the tree's own file system, with the same device,
        // so comparing devices would not reveal it.
        if (!EnterPrivateMounts() ||
            mount("tmpfs", tree.At("a/f/mnt").c_str(), "tmpfs", 0, "size=64k") != 0 ||
            mount(tree.At("outside").c_str(), tree.At("a/f/bound").c_str(), nullptr, MS_BIND,
                  nullptr) != 0 ||
            mount("tmpfs", tree.At("a/m").c_str(), "tmpfs", 0, "size=64k") != 0) {
            SkipChild("no private mount: " + std::to_string(errno));
        }
        // Opened and closed at once, just to have a file on the mount that must survive.
        close(open(tree.At("a/f/mnt/on-the-mount").c_str(), O_CREAT | O_WRONLY, 0644));
        std::string out;
        fs::CCheckedFolder folder;
        std::string why;
        // The first field is the reason for refusing a/m, or "opened mounted" if it was not
        // refused. The same folder object is then opened again for a/f.
        out += OpenSeen(tree, mountSeen, &folder, &why) ? "opened mounted|" : why + "|";
        if (!OpenSeen(tree, folderSeen, &folder, &why)) {
            return why;
        }
        const fs::RemoveResult removed = fs::RemoveCheckedTree(folder);
        out += removed.bRemoved ? "removed|" : "kept|";
        for (const std::string& l : removed.left) {
            out += l.substr(tree.Path().size()) + "|";
        }
        // These paths are looked at in the child, since its mounts are not seen from outside.
        // outside/keep.txt and a/f/bound/keep.txt are one file reached in two ways.
        for (const char* p :
             {"a/f/mnt/on-the-mount", "outside/keep.txt", "a/f/bound/keep.txt", "a/f/one"}) {
            out += std::string(p) + (Exists(tree.At(p)) ? " there|" : " gone|");
        }
        return out;
    });
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    const std::string mounted = r.strOut.substr(0, r.strOut.find('|'));
    EXPECT_NE(mounted.find("mounted on it"), std::string::npos) << r.strOut;
    // The bar in front makes this the second field, the outcome for a/f, which cannot go while
    // mount points remain in it.
    EXPECT_NE(r.strOut.find("|kept|"), std::string::npos) << r.strOut;
    EXPECT_NE(r.strOut.find("/a/f/mnt: a mount point, left in place|"), std::string::npos)
        << r.strOut;
    EXPECT_NE(r.strOut.find("/a/f/bound: a mount point, left in place|"), std::string::npos)
        << r.strOut;
    EXPECT_NE(r.strOut.find("a/f/mnt/on-the-mount there|outside/keep.txt there|"
                            "a/f/bound/keep.txt there|a/f/one gone|"),
              std::string::npos)
        << r.strOut;
}

// The info file as the desktops' shared Trash writes it, for the folder at path.
void ExpectTrashInfo(const std::string& info, const std::string& path) {
    // The whole text must match, so the file holds these three lines and nothing more. Only the
    // form of the date is checked, not the time it tells.
    const std::regex form(
        "\\[Trash "
        "Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(info, m, form)) << info;
    EXPECT_EQ(m[1].str(), fs::PercentEncoded(path));
}

TEST(SafeRemove, TheHomeTrashGetsTheFolderAndAnInfoFileOfAFreshName) {
    CTempTree tree;
    // A space, a percent sign, two bytes of UTF-8 and a control byte: in the info file each of
    // these bytes must be encoded, giving f%20100%25%C3%A9%01.
    const std::string odd = "f 100%\xc3\xa9\x01";
    tree.Dir("a");
    tree.Dir("home");
    // Both possible places of the home Trash lie in the temporary tree, so the user's own is left
    // alone.
    CEnvSet home("HOME", tree.At("home"));
    for (const bool bXdg : {true, false}) {
        SCOPED_TRACE(bXdg ? "XDG_DATA_HOME" : "HOME");
        CEnvSet data("XDG_DATA_HOME", bXdg ? tree.At("data") : "");
        const std::string trash = bXdg ? tree.At("data/Trash") : tree.At("home/.local/share/Trash");
        for (int round = 1; round <= 2; ++round) {
            // The first round moved the folder away, so the second makes a new one of the same
            // name. The Trash then already has that name, and ".2" is expected.
            if (!Exists(tree.At("a/" + odd))) {
                tree.Dir("a/" + odd);
                tree.File("a/" + odd + "/one", 10);
            }
            fs::CCheckedFolder folder;
            std::string why;
            ASSERT_TRUE(OpenSeen(tree, StepsTo(tree.Path(), "a/" + odd), &folder, &why)) << why;
            const Identity id = IdOf(tree.At("a/" + odd));
            const fs::TrashResult r = fs::MoveCheckedToTrash(folder);
            ASSERT_TRUE(r.bMoved) << r.strWhy;
            EXPECT_EQ(r.strTrashDir, trash);
            EXPECT_EQ(r.strTrashName, round == 1 ? odd : odd + ".2");
            EXPECT_FALSE(Exists(tree.At("a/" + odd)));
            const Identity moved = IdOf(trash + "/files/" + r.strTrashName);
            // The same inode number shows that the folder itself was moved and not copied.
            EXPECT_EQ(moved.ino, id.ino);
            // The info file goes by the name in the Trash, with ".2" in the second round, while
            // its Path keeps the original name.
            ExpectTrashInfo(ReadAll(trash + "/info/" + r.strTrashName + ".trashinfo"),
                            tree.At("a/" + odd));
        }
        // The first folder still has its file, so the second did not take its place.
        EXPECT_TRUE(Exists(trash + "/files/" + odd + "/one"));
    }
    EXPECT_EQ(fs::PercentEncoded("/a b/%\xff~._-"), "/a%20b/%25%FF~._-");
}

TEST(SafeRemove, AnotherFileSystemsFolderGoesToItsTopDirectorysTrash) {
    CTempTree tree;
    tree.Dir("mnt");
    tree.Dir("data");
    ChildResult r = RunInChild([&]() -> std::string {
        // A rename cannot cross file systems, so a folder on this tmpfs needs a Trash on the tmpfs
        // too, not the one under data.
        if (!EnterPrivateMounts() ||
            mount("tmpfs", tree.At("mnt").c_str(), "tmpfs", 0, "size=256k") != 0) {
            SkipChild("no private mount: " + std::to_string(errno));
        }
        CEnvSet data("XDG_DATA_HOME", tree.At("data"));
        // The user the child is inside its namespace names the trash folders: root for a
        // user who is nobody outside it.
        const std::string uid = std::to_string(getuid());
        std::string out = uid + "|";
        // Without a shared .Trash, then with one that is sticky.
        for (int round = 0; round < 2; ++round) {
            // mkdir's mode is cut by the umask, so chmod sets it again in full: open to everyone,
            // with the sticky bit.
            if (round == 1 && (mkdir(tree.At("mnt/.Trash").c_str(), 01777) != 0 ||
                               chmod(tree.At("mnt/.Trash").c_str(), 01777) != 0)) {
                return "no .Trash";
            }
            // In the second round "top" is still there and this mkdir fails without harm; f went
            // to the Trash and is made anew.
            mkdir(tree.At("mnt/top").c_str(), 0755);
            mkdir(tree.At("mnt/top/f").c_str(), 0755);
            const Identity root = IdOf(tree.At("mnt"));
            fs::CCheckedFolder folder;
            std::string why;
            if (!folder.Open(tree.At("mnt"), root.dev, root.ino, StepsTo(tree.At("mnt"), "top/f"),
                             &why)) {
                return why;
            }
            const fs::TrashResult t = fs::MoveCheckedToTrash(folder);
            if (!t.bMoved) {
                return t.strWhy;
            }
            out += t.strTrashDir.substr(tree.Path().size()) + "|";
            // "[Trash Info]" and its line end take 13 characters, "Path=top/f" and its own take
            // 11. Those 24 leave out the date, which differs from run to run.
            out += ReadAll(t.strTrashDir + "/info/f.trashinfo").substr(0, 24) + "|";
            // The name is plain f in both rounds, as each round uses another Trash folder and
            // meets no earlier f.
            out += Exists(t.strTrashDir + "/files/f") ? "there|" : "missing|";
        }
        return out;
    });
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    const std::string uid = r.strOut.substr(0, r.strOut.find('|'));
    // Relative to the top directory, as a top directory's Trash keeps it.
    EXPECT_EQ(r.strOut, uid + "|/mnt/.Trash-" + uid + "|[Trash Info]\nPath=top/f\n|there|" +
                            "/mnt/.Trash/" + uid + "|[Trash Info]\nPath=top/f\n|there|")
        << r.strOut;
}

}  // namespace
