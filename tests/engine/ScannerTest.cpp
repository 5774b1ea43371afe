// SPDX-License-Identifier: MIT
// The scanner on small real trees: totals, the three orders, progress texts and message pumps,
// masks, hidden entries, empty directories, drive paths, a scan inside another's pump.
#include "engine/walk/Scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fs/DriveTable.h"
#include "tests/support/ScanFixture.h"

namespace {

using Lines = std::vector<std::string>;

Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace

// Root with files of 60 and 40 bytes and a sub-directory holding 50 bytes in one file.
TEST(Scanner, TotalsAndLinesOfATwoLevelTree) {
    CTempTree s;
    s.File("a", 60);
    s.File("b", 40);
    s.Dir("sub");
    s.File("sub/c", 50);
    const std::string root = s.Root(), sub = s.At("sub/");
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        const Lines subLine = ExpectedLines(mode, sub, 50, 1, 50, 1);
        const Lines rootLines = ExpectedLines(mode, root, 100, 2, 150, 3);
        const ScanResult r = ScanTree(root, mode);
        EXPECT_EQ(r.totals.dwBytes, 150u);
        EXPECT_EQ(r.totals.nFiles, 3);
        EXPECT_EQ(r.nTotalFiles, 3);
        EXPECT_EQ(r.nFileCount, 3);
        if (mode == SORT_ALPHA) {
            EXPECT_EQ(r.lines, Join({{rootLines[1], rootLines[0]}, subLine}));
        } else if (mode == SORT_SIZE) {
            EXPECT_EQ(r.lines, Join({subLine, {rootLines[1], rootLines[0]}}));
        } else {
            EXPECT_EQ(r.lines, Join({{rootLines[1]}, subLine, {rootLines[0]}}));
        }
    }
}

// R holds A and B, A holds A1; every directory holds a file. The flat order shows each
// directory followed by its sub-tree, sub-directories in the reverse of the listed order.
TEST(Scanner, TheThreeOrdersOfTheFlatExample) {
    CTempTree s;
    s.File("r", 1);
    s.Dir("A");
    s.File("A/a", 10);
    s.Dir("A/A1");
    s.File("A/A1/a1", 100);
    s.Dir("B");
    s.File("B/b", 1000);
    const std::string R = s.Root(), A = s.At("A/"), A1 = s.At("A/A1/"), B = s.At("B/");
    Lines listed;
    for (const std::string& n : ListedNames(R)) {
        if (n != "r") {
            listed.push_back(n);
        }
    }
    const bool bAFirst = listed.front() == "A";

    auto lines = [](SortMode mode, const std::string& name, std::uint64_t own,
                    std::int64_t ownFiles, std::uint64_t sub, std::int64_t subFiles) {
        return ExpectedLines(mode, name, own, ownFiles, sub, subFiles);
    };
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        const Lines r = lines(mode, R, 1, 1, 1111, 4), a = lines(mode, A, 10, 1, 110, 2);
        const Lines a1 = lines(mode, A1, 100, 1, 100, 1), b = lines(mode, B, 1000, 1, 1000, 1);
        Lines want;
        if (mode == SORT_ALPHA) {
            want = {r[1], r[0], a[1], a[0], a1[0], b[0]};
        } else if (mode == SORT_SIZE) {
            want = {r[1], a[1], a1[0], a[0], b[0], r[0]};
        } else if (bAFirst) {
            want = {r[1], b[0], a[1], a1[0], a[0], r[0]};
        } else {
            want = {r[1], a[1], a1[0], b[0], a[0], r[0]};
        }
        EXPECT_EQ(ScanTree(R, mode).lines, want);
    }
}

// A pump before each entry (and more while the walk waits for a slow listing, so at least one
// per entry); per directory its path, then the file count met so far.
TEST(Scanner, ProgressTextsAndAPumpBeforeEachEntry) {
    CTempTree s;
    s.File("f1", 1);
    s.File("f2", 1);
    s.Dir("d");
    s.File("d/f3", 1);
    int nFilesBeforeD = 0;
    for (const std::string& n : ListedNames(s.Root())) {
        if (n == "d") {
            break;
        }
        ++nFilesBeforeD;
    }
    CSeamRecorder seams;
    int nPumps = 0;
    seams.pump = [&] {
        ++nPumps;
        return true;
    };
    ScanTree(s.Root(), SORT_ALPHA);
    EXPECT_GE(nPumps, 4);
    EXPECT_EQ(seams.left, (Lines{s.Root(), s.At("d/")}));
    EXPECT_EQ(seams.middle,
              (Lines{"File Count : 0", "File Count : " + std::to_string(nFilesBeforeD)}));
    EXPECT_TRUE(seams.failures.empty());
}

// Masks meet the name with its letters upper-cased; every matching mask adds the size.
TEST(Scanner, MasksAddTheSizesOfMatchingNames) {
    CTempTree s;
    s.File("PROG.EXE", 100);
    s.File("EXEC.BAT", 20);
    s.File("clip.mp4", 3);
    s.File("readme", 4000);
    s.Dir("sub");
    s.File("sub/.hidden.exe", 5);
    const ScanResult r = ScanTree(s.Root(), SORT_ALPHA, {"EXE", ".EXE", "MP4", "", "exe"});
    EXPECT_EQ(r.maskBytes[1], 125u);
    EXPECT_EQ(r.maskBytes[2], 105u);
    EXPECT_EQ(r.maskBytes[3], 3u);
    EXPECT_EQ(r.maskBytes[4], 0u);
    EXPECT_EQ(r.maskBytes[5], 0u);  // a lower-case mask meets no upper-cased name
    EXPECT_EQ(r.totals.dwBytes, 4128u);
}

// Hidden files count and hidden directories are walked; empty directories and directories
// whose sub-directories hold no bytes get the single line with their own count.
TEST(Scanner, HiddenEntriesAndEmptyDirectories) {
    CTempTree s;
    s.File(".hid", 7);
    s.Dir(".hdir");
    s.File(".hdir/x", 3);
    s.Dir("empty");
    s.Dir("zeros");
    s.Dir("zeros/z");
    s.File("zeros/z/0", 0);
    const ScanResult r = ScanTree(s.Root(), SORT_ALPHA);
    const Lines root = ExpectedLines(SORT_ALPHA, s.Root(), 7, 1, 10, 3);
    EXPECT_EQ(r.lines, Join({{root[1], root[0]},
                             ExpectedLines(SORT_ALPHA, s.At(".hdir/"), 3, 1, 3, 1),
                             ExpectedLines(SORT_ALPHA, s.At("empty/"), 0, 0, 0, 0),
                             ExpectedLines(SORT_ALPHA, s.At("zeros/"), 0, 0, 0, 1),
                             ExpectedLines(SORT_ALPHA, s.At("zeros/z/"), 0, 1, 0, 1)}));
    EXPECT_EQ(r.totals.nFiles, 3);
}

// A drive path goes through the drive table and names its sub-directories with "\"; a letter
// without a drive reads as a directory that cannot be read.
TEST(Scanner, DrivePathsAreMappedAndNamedWithBackslashes) {
    CTempTree s;
    s.File("one", 1);
    s.Dir("Sub");
    s.File("Sub/five", 5);
    fs::InstallDriveTable(fs::CDriveTable("", s.Root()));
    CSeamRecorder seams;
    const ScanResult r = ScanTree("H:\\", SORT_FLAT);
    const Lines h = ExpectedLines(SORT_FLAT, "H:\\", 1, 1, 6, 2);
    EXPECT_EQ(r.lines, Join({{h[1]}, ExpectedLines(SORT_FLAT, "H:\\Sub\\", 5, 1, 5, 1), {h[0]}}));
    EXPECT_TRUE(seams.failures.empty());

    const ScanResult q = ScanTree("Q:\\", SORT_ALPHA);
    EXPECT_EQ(q.lines, ExpectedLines(SORT_ALPHA, "Q:\\", 0, 0, 0, 0));
    EXPECT_EQ(seams.failures, (std::vector<std::pair<std::string, int>>{{"Q:\\", ENOENT}}));

    // An empty path is no directory at all, least of all the machine's root.
    seams.failures.clear();
    EXPECT_EQ(ScanTree("", SORT_ALPHA).lines, ExpectedLines(SORT_ALPHA, "", 0, 0, 0, 0));
    EXPECT_EQ(seams.failures, (std::vector<std::pair<std::string, int>>{{"", ENOENT}}));
    fs::InstallDriveTable(fs::CDriveTable::FromMachine());
}

// A scan started inside another scan's message handling runs to its end; each keeps its own
// working values and report.
TEST(Scanner, AScanInsideAnothersPumpLeavesBothWhole) {
    CTempTree outer, inner;
    outer.File("o", 3);
    outer.Dir("d");
    outer.File("d/p", 4);
    inner.File("i", 9);
    CSeamRecorder seams;
    ScanResult nested;
    bool bStarted = false;
    seams.pump = [&] {
        if (!bStarted) {
            bStarted = true;
            nested = ScanTree(inner.Root(), SORT_ALPHA);
        }
        return true;
    };
    const ScanResult r = ScanTree(outer.Root(), SORT_SIZE);
    EXPECT_EQ(nested.lines, ExpectedLines(SORT_ALPHA, inner.Root(), 9, 1, 9, 1));
    EXPECT_EQ(nested.nTotalFiles, 1);
    const Lines root = ExpectedLines(SORT_SIZE, outer.Root(), 3, 1, 7, 2);
    EXPECT_EQ(r.lines,
              Join({{root[1]}, ExpectedLines(SORT_SIZE, outer.At("d/"), 4, 1, 4, 1), {root[0]}}));
    EXPECT_EQ(r.nTotalFiles, 2);
}
