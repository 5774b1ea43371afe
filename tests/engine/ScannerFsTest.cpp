// SPDX-License-Identifier: MIT
// The scanner against what real file systems hold: hard and symbolic links, a mount point, an
// unreadable directory, odd names, sparse files past 4 GiB, more than 32,767 files, long paths.
#include "engine/walk/Scanner.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <grp.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/report/ReportLine.h"
#include "engine/report/TextRoutines.h"
#include "platform/base/ListStore.h"
#include "tests/support/ScanFixture.h"

namespace {

using Lines = std::vector<std::string>;

std::string JoinLines(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + '\n';
    }
    return out;
}

// Sorted as a name-ordered report list sorts them.
Lines SortedByText(Lines lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return lst::CompareListText(a, b) < 0;
    });
    return lines;
}

}  // namespace

// A file with several names counts once, bytes and count and masks, where the walk meets it.
TEST(ScannerFs, HardLinksCountOnce) {
    CTempTree s;
    s.Dir("d");
    s.File("LINK1", 100);
    s.HardLink("LINK1", "d/LINK2");
    s.HardLink("LINK1", "LINK3");
    const Lines listed = ListedNames(s.Root());
    const bool bDirFirst = listed.front() == "d";
    const ScanResult r = ScanTree(s.Root(), SORT_ALPHA, {"LINK"});
    EXPECT_EQ(r.totals.dwBytes, 100u);
    EXPECT_EQ(r.totals.nFiles, 1);
    EXPECT_EQ(r.maskBytes[1], 100u);
    if (bDirFirst) {
        const Lines root = ExpectedLines(SORT_ALPHA, s.Root(), 0, 0, 100, 1);
        EXPECT_EQ(r.lines, (Lines{root[1], root[0],
                                  ExpectedLines(SORT_ALPHA, s.At("d/"), 100, 1, 100, 1)[0]}));
    } else {
        EXPECT_EQ(r.lines, (Lines{ExpectedLines(SORT_ALPHA, s.Root(), 100, 1, 100, 1)[0],
                                  ExpectedLines(SORT_ALPHA, s.At("d/"), 0, 0, 0, 0)[0]}));
    }
}

// A symbolic link is a file of its own size, never followed: to a file, to a directory, in a
// loop, or up the tree.
TEST(ScannerFs, SymbolicLinksAreFilesOfTheirOwnSize) {
    CTempTree s;
    s.File("target", 10);
    s.Link("target", "tofile");  // 6
    s.Dir("realdir");
    s.File("realdir/data", 20);
    s.Link("realdir", "todir");   // 7
    s.Link("loop2", "loop1");     // 5
    s.Link("loop1", "loop2");     // 5
    s.Link("..", "realdir/up");   // 2
    s.Link("/", "realdir/root");  // 1
    const ScanResult r = ScanTree(s.Root(), SORT_ALPHA);
    const Lines root = ExpectedLines(SORT_ALPHA, s.Root(), 33, 5, 56, 8);
    EXPECT_EQ(r.lines, (Lines{root[1], root[0],
                              ExpectedLines(SORT_ALPHA, s.At("realdir/"), 23, 3, 23, 3)[0]}));
}

// A file system mounted inside the tree belongs to another drive: not walked, not counted.
TEST(ScannerFs, AMountPointIsNotWalked) {
    CTempTree s;
    s.File("a", 1);
    s.Dir("mnt");
    const ChildResult r = RunInChild([&] {
        if (!EnterPrivateMounts()) {
            SkipChild("no private mount namespace here");
        }
        if (mount("tmpfs", s.At("mnt").c_str(), "tmpfs", 0, "size=64k") != 0) {
            SkipChild(std::string("cannot mount a tmpfs: ") + std::strerror(errno));
        }
        close(open(s.At("mnt/on-the-mount").c_str(), O_CREAT | O_WRONLY, 0644));
        (void)!truncate(s.At("mnt/on-the-mount").c_str(), 1000);
        return JoinLines(ScanTree(s.Root(), SORT_ALPHA).lines);
    });
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    EXPECT_EQ(r.strOut, JoinLines(ExpectedLines(SORT_ALPHA, s.Root(), 1, 1, 1, 1)));
}

// In a child: as root every directory can be read, so what cannot be read is read as nobody.
// Skips the child when it cannot become nobody or nobody cannot reach root.
void BecomeNobody(const std::string& root) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        SkipChild("cannot become nobody");
    }
    if (access(root.c_str(), R_OK | X_OK) != 0) {
        SkipChild("nobody cannot reach the scratch folder");
    }
}

// A directory that cannot be read gets its zero line, and the failure is told with its reason.
// As root every directory can be read, so the scan runs as nobody in a child.
TEST(ScannerFs, AnUnreadableDirectoryCountsAsEmpty) {
    CTempTree s;
    s.File("a", 1);
    s.Dir("locked");
    s.File("locked/x", 5);
    chmod(s.Root().c_str(), 0755);
    chmod(s.At("locked").c_str(), 0);
    const ChildResult r = RunInChild([&] {
        BecomeNobody(s.Root());
        CSeamRecorder seams;
        std::string out = JoinLines(ScanTree(s.Root(), SORT_ALPHA).lines);
        for (const auto& [path, err] : seams.failures) {
            out += "failed " + path + " " + std::to_string(err) + "\n";
        }
        return out;
    });
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    EXPECT_EQ(r.strOut, JoinLines({ExpectedLines(SORT_ALPHA, s.Root(), 1, 1, 1, 1)[0],
                                   ExpectedLines(SORT_ALPHA, s.At("locked/"), 0, 0, 0, 0)[0],
                                   "failed " + s.At("locked/") + " " + std::to_string(EACCES)}));
}

// Beside its lines the report keeps each directory's bytes on disk, as the file system counts
// its files' blocks, and how much of it could be read: here a file of data, a sparse one, a
// directory read whole and one not at all (as nobody, in a child).
TEST(ScannerFs, EachDirectoryKeepsItsBytesOnDiskAndItsReadState) {
    CTempTree s;
    s.Dir("d");
    s.Dir("locked");
    s.File("locked/x", 5);
    { std::ofstream(s.At("data")) << std::string(10000, 'x'); }
    s.File("d/sparse", std::uint64_t{1} << 30);
    s.File("d/small", 100);
    chmod(s.Root().c_str(), 0755);
    chmod(s.At("d").c_str(), 0755);
    chmod(s.At("locked").c_str(), 0);
    auto disk = [&](const std::string& rel) {
        struct stat sb;
        return lstat(s.At(rel).c_str(), &sb) == 0 ? static_cast<std::uint64_t>(sb.st_blocks) * 512
                                                  : 0;
    };
    const ChildResult r = RunInChild([&] {
        BecomeNobody(s.Root());
        ReportData report;
        CReportList list(SORT_ALPHA);
        report.m_pList = &list;
        CScanHost quiet;
        ScanDirectory(s.Root(), report, quiet);
        std::string out;
        for (CDirPaths::Id id = 1; id <= list.Paths().Size(); ++id) {
            CReportList::Figures f;
            std::string path;
            list.Paths().AppendPath(id, &path);
            if (list.FiguresOf(id, &f)) {
                out += path.substr(s.Root().size()) + " own " + FormatThousands(f.ownDisk) +
                       " sub " + FormatThousands(f.subDisk) + " files " +
                       std::to_string(f.ownFiles) + "/" + std::to_string(f.subFiles) + " read " +
                       std::to_string(static_cast<int>(f.state)) + "\n";
            }
        }
        return out;
    });
    if (r.nExit == kSkipChild) {
        GTEST_SKIP() << r.strOut;
    }
    ASSERT_EQ(r.nExit, 0) << r.strOut;
    const std::uint64_t dDisk = disk("d/sparse") + disk("d/small");
    const std::string want[] = {
        std::string(" own ") + FormatThousands(disk("data")) + " sub " +
            FormatThousands(disk("data") + dDisk) + " files 1/3 read 0",
        std::string("d/ own ") + FormatThousands(dDisk) + " sub " + FormatThousands(dDisk) +
            " files 2/2 read 0",
        "locked/ own 0 sub 0 files 0/0 read 2",
    };
    std::vector<std::string> got;
    for (std::size_t at = 0; at < r.strOut.size();) {
        const std::size_t end = r.strOut.find('\n', at);
        got.push_back(r.strOut.substr(at, end - at));
        at = end + 1;
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<std::string>(std::begin(want), std::end(want)));
    EXPECT_LT(disk("d/sparse"), std::uint64_t{1} << 29);  // sparse indeed: the sizes differ
}

// Names are bytes: blanks, "\", "*", "**", "(", a newline and invalid UTF-8 all stay as they
// are in the lines, and "**" in a name makes no sub-tree line.
TEST(ScannerFs, OddNamesStayAsTheyAre) {
    CTempTree s;
    const Lines names = {"with blank", "back\\slash", "star*",      "two**",
                         "paren(",     "new\nline",   "bad\xff\xfe"};
    Lines want = ExpectedLines(SORT_ALPHA, s.Root(), 0, 0, 7, 7);
    for (const std::string& n : names) {
        s.Dir(n);
        s.File(n + "/f", 1);
        want.push_back(ExpectedLines(SORT_ALPHA, s.At(n + "/"), 1, 1, 1, 1)[0]);
    }
    const ScanResult r = ScanTree(s.Root(), SORT_ALPHA);
    EXPECT_EQ(r.lines, SortedByText(want));
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const ReportLineFields& f = r.fields[i];
        EXPECT_EQ(f.bSubTree, r.lines[i] == want[0]) << i;
    }
}

// Sizes and totals past 32 bits, as sparse files.
TEST(ScannerFs, SparseFilesPastFourGiB) {
    CTempTree s;
    const std::uint64_t big = 3ull << 30;
    for (const char* name : {"big1", "big2"}) {
        int fd = open(s.At(name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const bool bOk = ftruncate(fd, static_cast<off_t>(big)) == 0;
        close(fd);
        if (!bOk) {
            GTEST_SKIP() << "no sparse files of 3 GiB here: " << std::strerror(errno);
        }
    }
    const ScanResult r = ScanTree(s.Root(), SORT_SIZE);
    EXPECT_EQ(r.totals.dwBytes, 2 * big);
    EXPECT_EQ(r.lines, ExpectedLines(SORT_SIZE, s.Root(), 2 * big, 2, 2 * big, 2));
    EXPECT_EQ(r.fields[0].figure, "6,442,450,944");
}

// More files than a 16-bit count holds.
TEST(ScannerFs, MoreThan32767Files) {
    CTempTree s;
    s.Dir("many");
    const int dirFd = open(s.At("many").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    constexpr int kFiles = 32800;
    for (int i = 0; i < kFiles; ++i) {
        const int fd =
            openat(dirFd, std::to_string(i).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        close(fd);
    }
    close(dirFd);
    s.File("one", 1);
    const ScanResult r = ScanTree(s.Root(), SORT_FLAT);
    const Lines root = ExpectedLines(SORT_FLAT, s.Root(), 1, 1, 1, kFiles + 1);
    EXPECT_EQ(r.lines,
              (Lines{root[0], ExpectedLines(SORT_FLAT, s.At("many/"), 0, kFiles, 0, kFiles)[0]}));
    EXPECT_EQ(r.nTotalFiles, kFiles + 1);
}

// Paths far past the old 200-character buffers; the fields read back whole.
TEST(ScannerFs, PathsPast200Bytes) {
    CTempTree s;
    const std::string a(100, 'a'), b(100, 'b');
    s.Dir(a);
    s.Dir(a + "/" + b);
    s.File(a + "/" + b + "/f", 3);
    const std::string deep = s.At(a + "/" + b + "/");
    ASSERT_GT(deep.size(), 200u);
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        const ScanResult r = ScanTree(s.Root(), mode);
        const Lines deepLine = ExpectedLines(mode, deep, 3, 1, 3, 1);
        ASSERT_EQ(r.lines.size(), 5u);  // two lines for the root and for a, one for deep
        const auto at = std::find(r.lines.begin(), r.lines.end(), deepLine[0]);
        ASSERT_NE(at, r.lines.end());
        const std::size_t i = static_cast<std::size_t>(at - r.lines.begin());
        const ReportLineFields& f = r.fields[i];
        EXPECT_EQ(f.name, mode == SORT_SIZE ? " " + deep : deep);
        EXPECT_EQ(f.figure, "           3");
    }
}
