// SPDX-License-Identifier: MIT
// A report after a folder is removed from it (deleted, or moved to the Trash) or walked again
// reads exactly as a fresh report of the tree on disk, in every order; a folder changed after
// the scan is never touched and the report is left as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/walk/FolderRemoval.h"
#include "engine/walk/Scanner.h"
#include "tests/support/EnvSet.h"
#include "tests/support/ScanFixture.h"

namespace {

// SeenOf reads the mask total at index 1 because that is the one slot with a mask in it; the
// others are empty strings.
const std::string kMasks[MASK_COUNT + 1] = {"", "TXT", "", "", "", ""};

// data.m_pList points at the list member of the same object, so a Report has to stay where it was
// built: a copy would still point at the first one's list. The pointer is set in the constructor's
// body, when both members exist.
struct Report {
    explicit Report(SortMode mode) : data(kMasks), list(mode) { data.m_pList = &list; }
    ReportData data;
    CReportList list;
    CScanHost quiet;
};

// What a reader of the report sees: its lines, totals and each directory's figures by path.
std::vector<std::string> SeenOf(const Report& r) {
    std::vector<std::string> seen;
    std::string scratch;
    for (int i = 0; i < r.list.GetCount(); ++i) {
        seen.emplace_back(r.list.LineText(i, &scratch));
    }
    seen.push_back("files " + std::to_string(r.data.m_nFileCount) + " " +
                   std::to_string(r.data.m_lTotalFiles) + " mask " +
                   std::to_string(static_cast<std::uint64_t>(r.data.m_dwMaskBytes[1])) + " " +
                   r.data.m_strName);
    // Directories are gathered in a map sorted by path, not listed by id, since a report that was
    // changed in place may number its folders differently from a fresh one. Equal trees then give
    // equal text whatever their ids.
    std::map<std::string, std::string> figures;
    // Ids run from 1 to Size() inclusive. One for which FiguresOf returns false is passed over, so
    // a folder that has left the report adds no line.
    for (CDirPaths::Id id = 1; id <= r.list.Paths().Size(); ++id) {
        CReportList::Figures f;
        if (r.list.FiguresOf(id, &f)) {
            std::string path;
            r.list.Paths().AppendPath(id, &path);
            figures[path] = std::to_string(static_cast<std::uint64_t>(f.ownBytes)) + " " +
                            std::to_string(static_cast<std::uint64_t>(f.subBytes)) + " " +
                            std::to_string(static_cast<std::uint64_t>(f.ownDisk)) + " " +
                            std::to_string(static_cast<std::uint64_t>(f.subDisk)) + " " +
                            std::to_string(f.ownFiles) + " " + std::to_string(f.subFiles) + " " +
                            std::to_string(static_cast<int>(f.state));
        }
    }
    for (const auto& [path, f] : figures) {
        seen.push_back(path + " " + f);
    }
    for (const LargestFile& f : r.data.m_largest.Sorted(r.list.Paths())) {
        seen.push_back("largest " + CLargestFiles::PathOf(r.list.Paths(), f) + " " +
                       std::to_string(f.size));
    }
    return seen;
}

// Both tests are needed: a path may still be stored under an id that has no figures any more, and
// that id must not be returned. The path has to match in full, with its closing slash. The result
// is kNone when nothing matches.
CReportList::DirId DirOf(const Report& r, const std::string& path) {
    for (CDirPaths::Id id = 1; id <= r.list.Paths().Size(); ++id) {
        std::string p;
        r.list.Paths().AppendPath(id, &p);
        CReportList::Figures f;
        if (p == path && r.list.FiguresOf(id, &f)) {
            return id;
        }
    }
    return CDirPaths::kNone;
}

// Nested folders of uneven sizes, masked files, an empty folder, links inside pointing out.
void BuildTree(const CTempTree& s, const CTempTree& outside) {
    outside.File("target.txt", 777);
    s.File("top.txt", 3);
    s.Dir("a");
    s.File("a/x.TXT", 100);
    // Four entries end up directly in here: big, note.txt, er and outdir. The later tests expect
    // that number when they check that the folder is whole.
    s.Dir("a/deep");
    s.DataFile("a/deep/big", 50000);
    s.File("a/deep/note.txt", 7);
    s.Dir("a/deep/er");
    s.DataFile("a/deep/er/most", 123456);
    // One link leads to a file and the next to a folder, both in the other tree. A removal that
    // followed either of them would show up as a loss in outside.
    s.Link(outside.At("target.txt"), "a/deep/er/out");
    s.Link(outside.Root(), "a/deep/outdir");
    s.Dir("a/empty");
    s.Dir("b");
    s.DataFile("b/same", 50);
    s.Dir("c");
    s.Dir("c/c1");
    s.File("c/c1/f.txt", 9);
}

enum class Act { Delete, Trash, Refresh };

TEST(FolderRemoval, TheReportAfterwardsIsAFreshReportOfTheTree) {
    struct Case {
        const char* pszWhat;
        Act act;
        const char* pszFolder;
        // A plain function pointer, so the lambdas below capture nothing and take the tree as an
        // argument. They return void because ASSERT_EQ can be used only in a function that does.
        void (*change)(const CTempTree&);  // made on disk before a refresh
    };
    const Case cases[] = {
        {"a folder deep down deleted", Act::Delete, "a/deep", nullptr},
        {"a folder with links out deleted", Act::Delete, "a/deep/er", nullptr},
        {"a folder that holds all the rest's bytes moved to the Trash", Act::Trash, "a", nullptr},
        {"an empty folder moved to the Trash", Act::Trash, "a/empty", nullptr},
        {"a folder that grew and shrank walked again", Act::Refresh, "a",
         [](const CTempTree& s) {
             s.Dir("a/new");
             s.DataFile("a/new/n.txt", 4444);
             s.File("a/deep/more", 10);
             ASSERT_EQ(unlink(s.At("a/deep/er/most").c_str()), 0);
         }},
        {"a folder emptied walked again", Act::Refresh, "c",
         [](const CTempTree& s) { ASSERT_EQ(unlink(s.At("c/c1/f.txt").c_str()), 0); }},
    };
    for (const Case& c : cases) {
        // Each order gets its own newly built tree, because the act under test changes the one on
        // disk.
        for (const SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
            SCOPED_TRACE(std::string(c.pszWhat) + ", mode " +
                         std::to_string(static_cast<int>(mode)));
            CTempTree s, outside, data;
            BuildTree(s, outside);
            // The user's Trash lies under XDG_DATA_HOME, so pointing it at a temporary tree keeps
            // trashed folders out of the real one and outside the scanned root.
            CEnvSet xdg("XDG_DATA_HOME", data.Root());
            Report changed(mode);
            ScanDirectory(s.Root(), changed.data, changed.quiet);
            // At() is given the folder without a slash while the report's directory paths end in
            // one, so it is added here. The id is looked up before the disk changes.
            const CReportList::DirId nDir = DirOf(changed, s.At(c.pszFolder) + "/");
            ASSERT_NE(nDir, CDirPaths::kNone);
            if (c.act == Act::Refresh) {
                // The change comes after the scan, so the report is out of date when RefreshFolder
                // walks the folder again.
                c.change(s);
                RefreshFolder(changed.data, nDir, changed.quiet);
            } else {
                const RemovalOutcome out = c.act == Act::Delete
                                               ? DeleteFolder(changed.data, nDir, changed.quiet)
                                               : TrashFolder(changed.data, nDir, changed.quiet);
                ASSERT_TRUE(out.bRemoved) << out.strWhy;
                EXPECT_TRUE(out.left.empty());
                struct stat st {};
                // lstat does not follow links, so a link left under the folder's name would count
                // as still there.
                EXPECT_NE(lstat(s.At(c.pszFolder).c_str(), &st), 0);
                EXPECT_EQ(stat(outside.At("target.txt").c_str(), &st), 0);
                EXPECT_EQ(st.st_size, 777);
            }
            // Scanned after the act and from the same root, so that its full paths can be compared
            // with those of the changed report as text.
            Report fresh(mode);
            ScanDirectory(s.Root(), fresh.data, fresh.quiet);
            EXPECT_EQ(SeenOf(changed), SeenOf(fresh));
        }
    }
}

TEST(FolderRemoval, AFolderChangedAfterTheScanIsNotTouchedAndTheReportStays) {
    // Each change leaves the scanned folder's contents intact under another path, so the test can
    // look there afterwards for anything that was taken.
    const std::pair<const char*, void (*)(const CTempTree&, const CTempTree&)> changes[] = {
        {"renamed",
         [](const CTempTree& s, const CTempTree&) {
             ASSERT_EQ(rename(s.At("a/deep").c_str(), s.At("a/moved").c_str()), 0);
         }},
        {"swapped for a link to a folder outside",
         [](const CTempTree& s, const CTempTree& outside) {
             ASSERT_EQ(rename(s.At("a/deep").c_str(), s.At("a/moved").c_str()), 0);
             s.Link(outside.Root(), "a/deep");
         }},
        {"its parent swapped for a link",
         [](const CTempTree& s, const CTempTree&) {
             ASSERT_EQ(rename(s.At("a").c_str(), s.At("moved").c_str()), 0);
             s.Link(s.At("moved"), "a");
         }},
    };
    for (const auto& [pszWhat, change] : changes) {
        for (const Act act : {Act::Delete, Act::Trash}) {
            SCOPED_TRACE(std::string(pszWhat) + (act == Act::Trash ? ", to the Trash" : ""));
            CTempTree s, outside, data;
            BuildTree(s, outside);
            CEnvSet xdg("XDG_DATA_HOME", data.Root());
            Report r(SORT_ALPHA);
            ScanDirectory(s.Root(), r.data, r.quiet);
            const std::vector<std::string> before = SeenOf(r);
            // The id is taken while the report and the disk still agree; after the change it
            // stands for a path that is gone or leads elsewhere.
            const CReportList::DirId nDir = DirOf(r, s.At("a/deep/"));
            ASSERT_NE(nDir, CDirPaths::kNone);
            change(s, outside);
            const RemovalOutcome out = act == Act::Delete ? DeleteFolder(r.data, nDir, r.quiet)
                                                          : TrashFolder(r.data, nDir, r.quiet);
            EXPECT_FALSE(out.bRemoved);
            EXPECT_NE(out.strWhy.find("nothing is removed"), std::string::npos) << out.strWhy;
            EXPECT_EQ(SeenOf(r), before);
            // The one entry is target.txt. In the second case a/deep is a link to this folder, so
            // a removal through the link would empty it.
            EXPECT_EQ(ListedNames(outside.Root()).size(), 1u);
            struct stat st {};
            // The first two changes put the folder at a/moved. The third renames a itself, so
            // a/moved then resolves through the new link to moved/moved, which does not exist, and
            // the folder is found at moved/deep.
            const std::string moved =
                lstat(s.At("a/moved").c_str(), &st) == 0 ? "a/moved" : "moved/deep";
            EXPECT_EQ(ListedNames(s.At(moved)).size(), 4u) << moved;
        }
    }
}

// A deletion that must leave a mount point inside names it, and the report shows what is left
// as a fresh report of the tree does; the mounted files are never touched.
TEST(FolderRemoval, WhatADeletionLeavesIsWhatTheReportShows) {
    CTempTree s, outside;
    BuildTree(s, outside);
    s.Dir("a/deep/er/mnt");
    // The mount is made in a child process with its own mount namespace, so the parent never sees
    // it. The findings come back as one string, which the parent compares after the child has
    // ended.
    const ChildResult r = RunInChild([&] {
        if (!EnterPrivateMounts()) {
            SkipChild("no private mount namespace here");
        }
        if (mount("tmpfs", s.At("a/deep/er/mnt").c_str(), "tmpfs", 0, "size=64k") != 0) {
            SkipChild("cannot mount a tmpfs");
        }
        // An empty file is enough: its presence after the deletion shows that the mounted file
        // system was not entered for removal.
        close(open(s.At("a/deep/er/mnt/on-the-mount").c_str(), O_CREAT | O_WRONLY, 0644));
        Report changed(SORT_SIZE);
        ScanDirectory(s.Root(), changed.data, changed.quiet);
        const RemovalOutcome out =
            DeleteFolder(changed.data, DirOf(changed, s.At("a/deep/")), changed.quiet);
        std::string said = out.bRemoved ? "removed" : "kept";
        for (const std::string& l : out.left) {
            // The root is cut off because its temporary name changes from run to run. What remains
            // starts at a/deep/er/mnt, with no slash in front, since the root's path ends in one.
            said += "|" + l.substr(s.Root().size());
        }
        Report fresh(SORT_SIZE);
        ScanDirectory(s.Root(), fresh.data, fresh.quiet);
        struct stat st {};
        const bool bMountKept = stat(s.At("a/deep/er/mnt/on-the-mount").c_str(), &st) == 0;
        return said + (SeenOf(changed) == SeenOf(fresh) ? "|same" : "|differs") +
               (bMountKept ? "|mount kept" : "|mount touched");
    });
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    // The outcome is "kept" even though other contents were deleted: bRemoved stays false while
    // the folder itself still stands.
    EXPECT_EQ(r.strOut, "kept|a/deep/er/mnt: a mount point, left in place|same|mount kept");
    // Seen from the parent, the chain of folders down to the mount point is left, and big,
    // note.txt and outdir are gone from beside er.
    EXPECT_EQ(ListedNames(s.At("a/deep")), std::vector<std::string>{"er"});
    EXPECT_EQ(ListedNames(s.At("a/deep/er")), std::vector<std::string>{"mnt"});
}

// A file of several names counted in a removed folder is told, for its other names outside it
// count again only when walked; one whose names all lay inside is gone with it.
TEST(FolderRemoval, AFileOfSeveralNamesInTheFolderIsTold) {
    for (const bool bOtherNameOutside : {false, true}) {
        SCOPED_TRACE(bOtherNameOutside ? "another name outside" : "every name inside");
        CTempTree s, outside, data;
        BuildTree(s, outside);
        CEnvSet xdg("XDG_DATA_HOME", data.Root());
        s.Dir("a/deep/er/linked");
        s.File("a/deep/er/linked/h", 300);
        s.HardLink("a/deep/er/linked/h", bOtherNameOutside ? "b/h2" : "a/deep/h2");
        Report r(SORT_ALPHA);
        ScanDirectory(s.Root(), r.data, r.quiet);
        // Where the walk counted it: in the folder unless it met b's name first.
        bool bCountedInside = true;
        // The tree has one file with several names, so the map gives one directory: the one where
        // the file was counted. rfind with position 0 tests whether the path starts with a/.
        for (const auto& [id, nDir] : r.data.m_seenLinks) {
            std::string path;
            r.list.Paths().AppendPath(nDir, &path);
            bCountedInside = path.rfind(s.At("a/"), 0) == 0;
        }
        const RemovalOutcome out = TrashFolder(r.data, DirOf(r, s.At("a/deep/")), r.quiet);
        ASSERT_TRUE(out.bRemoved) << out.strWhy;
        // The count is of files, not names: with h and h2 both inside the folder it is still 1. It
        // is 0 when the walk counted the file under b, as the removed folder then held none of its
        // bytes.
        EXPECT_EQ(out.nLinkedFiles, bCountedInside ? 1 : 0);
        Report fresh(SORT_ALPHA);
        ScanDirectory(s.Root(), fresh.data, fresh.quiet);
        // Left out is the case where the file was counted inside and b/h2 survives: a fresh scan
        // counts its 300 bytes under b, while the changed report does not until b is walked again.
        if (!bOtherNameOutside || !bCountedInside) {
            EXPECT_EQ(SeenOf(r), SeenOf(fresh));
        }
    }
}

TEST(FolderRemoval, TheRootAndASavedScansFoldersAreRefused) {
    CTempTree s, outside;
    BuildTree(s, outside);
    Report r(SORT_ALPHA);
    ScanDirectory(s.Root(), r.data, r.quiet);
    const CReportList::DirId nRoot = DirOf(r, s.Root());
    ASSERT_NE(nRoot, CDirPaths::kNone);
    // RemovalRefusal answers with the reason as text, and an empty string means that the folder
    // may be removed.
    EXPECT_NE(RemovalRefusal(r.data, nRoot), "");
    EXPECT_NE(DeleteFolder(r.data, nRoot, r.quiet).strWhy, "");
    EXPECT_NE(RemovalRefusal(r.data, CDirPaths::kNone), "");
    // One past the last id, the nearest value that is out of range.
    EXPECT_NE(RemovalRefusal(r.data, static_cast<CReportList::DirId>(r.list.Paths().Size() + 1)),
              "");
    // An ordinary folder is accepted, which shows that the refusals above depend on the id and are
    // not given for everything.
    EXPECT_EQ(RemovalRefusal(r.data, DirOf(r, s.At("a/"))), "");
    // A folder that was replaced by a refresh is no folder of the report any more.
    const CReportList::DirId nOld = DirOf(r, s.At("a/deep/"));
    // Walking a again replaces the folders below it as well, so nOld is refused although a/deep is
    // still on disk under the same path.
    RefreshFolder(r.data, DirOf(r, s.At("a/")), r.quiet);
    EXPECT_NE(RemovalRefusal(r.data, nOld), "");
    EXPECT_EQ(ListedNames(s.At("a/deep")).size(), 4u);
}

}  // namespace
