// SPDX-License-Identifier: MIT
// tarnwick-report --compare against its own calculation: two trees that differ in every way a
// tree changes (files grown, shrunk, added, removed; directories added, removed, renamed; hard
// links added; names of any byte) are measured here by a plain readdir walk, and what the
// comparison prints is checked line by line against the sums of the two, whichever program
// saved each side.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/CompareCommand.h"
#include "cli/ReportCommand.h"
#include "platform/base/ListStore.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/OutputText.h"
#include "tests/support/TempTree.h"

namespace {

namespace stdfs = std::filesystem;

RunResult RunCompareCli(std::vector<std::string> args) {
    return RunInProcess(std::move(args), RunCompare);
}

// The tree's sub-tree figures per directory, by the path below the root ("" the root, "a/",
// "a/b/"): each entry that is no directory is a file of its apparent (or allocated) size, and a
// file of several names counts once, in the directory where a depth-first walk in readdir
// order meets it first.
struct Fig {
    unsigned __int128 bytes = 0;
    std::int64_t files = 0;
    bool operator==(const Fig&) const = default;
};
using Sums = std::map<std::string, Fig>;

Fig Measure(const std::string& dir, const std::string& rel, bool bOnDisk,
            std::set<std::pair<dev_t, ino_t>>* pSeen, Sums* pSums) {
    Fig sub;
    DIR* d = opendir(dir.c_str());
    EXPECT_NE(d, nullptr) << dir;
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        EXPECT_EQ(lstat((dir + "/" + name).c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            const Fig below = Measure(dir + "/" + name, rel + name + "/", bOnDisk, pSeen, pSums);
            sub.bytes += below.bytes;
            sub.files += below.files;
        } else if (st.st_nlink < 2 || pSeen->insert({st.st_dev, st.st_ino}).second) {
            sub.bytes += bOnDisk ? static_cast<unsigned __int128>(st.st_blocks) * 512 : st.st_size;
            ++sub.files;
        }
    }
    if (d != nullptr) {
        closedir(d);
    }
    (*pSums)[rel] = sub;
    return sub;
}

Sums MeasureTree(const std::string& root, bool bOnDisk = false) {
    Sums sums;
    std::set<std::pair<dev_t, ino_t>> seen;
    Measure(root, "", bOnDisk, &seen, &sums);
    return sums;
}

std::string Thousands(unsigned __int128 v) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<std::size_t>(i), ",");
    }
    return digits;
}

std::string Escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One expected line: its signed change and its text's parts.
struct Expected {
    bool bDown = false;
    unsigned __int128 magnitude = 0;
    std::int64_t files = 0;
    std::string path;  // escaped, as printed
    std::string mark;
};

// What a comparison of then and now prints, with now's root named newRoot: the lines in
// change order (or by path), then the blank line and the totals.
std::vector<std::string> ExpectedOutput(const Sums& then, const Sums& now,
                                        const std::string& newRoot, bool bAlpha, bool bReverse,
                                        const std::set<std::string>& unread = {}) {
    std::vector<Expected> lines;
    std::set<std::string> paths;
    for (const auto& [p, f] : then) {
        paths.insert(p);
    }
    for (const auto& [p, f] : now) {
        paths.insert(p);
    }
    for (const std::string& p : paths) {
        const auto t = then.find(p);
        const auto n = now.find(p);
        const Fig a = t != then.end() ? t->second : Fig{};
        const Fig b = n != now.end() ? n->second : Fig{};
        const bool bUnread = std::any_of(unread.begin(), unread.end(),
                                         [&](const std::string& u) { return u.starts_with(p); });
        if (t != then.end() && n != now.end() && a == b) {
            continue;
        }
        Expected e;
        e.bDown = b.bytes < a.bytes;
        e.magnitude = e.bDown ? a.bytes - b.bytes : b.bytes - a.bytes;
        e.files = b.files - a.files;
        e.path = Escaped(newRoot + p);
        e.mark = t == then.end() ? " (new)" : n == now.end() ? " (gone)" : "";
        if (bUnread) {
            e.mark += " (unread)";
        }
        lines.push_back(e);
    }
    auto signedValue = [](const Expected& e) {
        return e.bDown ? -static_cast<__int128>(e.magnitude) : static_cast<__int128>(e.magnitude);
    };
    auto byPath = [](const Expected& a, const Expected& b) {
        return lst::CompareListText(a.path, b.path) < 0;
    };
    std::stable_sort(lines.begin(), lines.end(), byPath);
    if (!bAlpha) {
        std::stable_sort(lines.begin(), lines.end(), [&](const Expected& a, const Expected& b) {
            return signedValue(a) > signedValue(b);
        });
    }
    if (bReverse) {
        std::reverse(lines.begin(), lines.end());
    }
    std::size_t width = 0;
    auto figure = [](const Expected& e) {
        return std::string(e.bDown ? "-" : "+") + Thousands(e.magnitude);
    };
    for (const Expected& e : lines) {
        width = std::max(width, figure(e).size());
    }
    std::vector<std::string> out;
    for (const Expected& e : lines) {
        const std::string fig = figure(e);
        const std::string count = (e.files < 0 ? "-" : "+") + std::to_string(std::llabs(e.files));
        char countField[32];
        std::snprintf(countField, sizeof countField, "[%6s]", count.c_str());
        out.push_back(std::string(width - fig.size(), ' ') + fig + "  " + countField + "  " +
                      e.path + e.mark);
    }
    const Fig a = then.count("") ? then.at("") : Fig{};
    const Fig b = now.count("") ? now.at("") : Fig{};
    out.push_back("");
    out.push_back("Then: " + Thousands(a.bytes) + " bytes in " + Thousands(a.files) + " files");
    out.push_back("Now: " + Thousands(b.bytes) + " bytes in " + Thousands(b.files) + " files");
    const bool bDown = b.bytes < a.bytes;
    const std::int64_t files = b.files - a.files;
    out.push_back(std::string("Change: ") + (bDown ? "-" : "+") +
                  Thousands(bDown ? a.bytes - b.bytes : b.bytes - a.bytes) + " bytes, " +
                  (files < 0 ? "-" : "+") + Thousands(std::llabs(files)) + " files");
    return out;
}

// A temporary folder for one test, and the trees that the comparisons take in it.
class CompareTree : public CTempTree {
public:
    // The tree as it was (bAfter false) or as it is now, under root: every kind of change
    // between the two. bCrossLinks: the added hard link lies in another directory than its
    // first name, so where it is met first decides which directory counts it.
    // bUtf8: the odd name is valid UTF-8 (gdu writes an invalid byte as U+FFFD).
    void Build(const std::string& root, bool bAfter, bool bCrossLinks = true,
               bool bUtf8 = false) const {
        const std::string odd =
            root + (bUtf8 ? "/odd\nname\x01\u00e9\\ x" : "/odd\nname\x01\xff\\ x");
        for (const char* d : {"keep/deep", "shrinks", "links"}) {
            Dir(root + "/" + d);
        }
        Dir(odd);
        DataFile(root + "/grows", bAfter ? 5000 : 1000);
        DataFile(root + "/shrinks/s", bAfter ? 5 : 20000);
        DataFile(root + "/keep/k", 4096);
        DataFile(root + "/keep/deep/d", 1);
        DataFile(odd + "/q\t", bAfter ? 66 : 33);
        DataFile(root + "/links/L", 2000);
        if (!bAfter) {
            DataFile(root + "/gone.txt", 300);
            Dir(root + "/removed/sub");
            DataFile(root + "/removed/r1", 123);
            DataFile(root + "/removed/sub/r2", 456);
            Dir(root + "/oldname");
            DataFile(root + "/oldname/o", 777);
            return;
        }
        DataFile(root + "/keep/deep/empty", 0);
        Dir(root + "/added/sub");
        DataFile(root + "/added/a1", 10);
        DataFile(root + "/added/sub/a2", 20);
        Dir(root + "/newname");
        DataFile(root + "/newname/o", 777);
        File(root + "/big", std::uint64_t{5} << 30);
        if (bCrossLinks) {
            Dir(root + "/alinks");
            HardLink(root + "/links/L", root + "/alinks/L2");
            HardLink(root + "/grows", root + "/keep/deep/g");
        } else {
            HardLink(root + "/links/L", root + "/links/L-again");
        }
    }
};

// Saves the tree at dir as tarnwick-report --export does; the status.
int ExportOurs(const std::string& dir, const std::string& file) {
    ReportRequest request;
    request.directory = dir;
    request.exportFile = file;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunReport(request, out, err);
    std::fclose(out);
    std::fclose(err);
    return status;
}

bool HaveProgram(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Saves the tree at dir with a peer (ncdu or gdu) into file; false when it failed.
bool ExportPeer(const std::string& peer, const std::string& dir, const std::string& file) {
    const std::string cmd = peer == "ncdu"
                                ? "ncdu --ignore-config -x -0 -o '" + file + "' '" + dir + "'"
                                : "gdu -x -n -p -o '" + file + "' '" + dir + "'";
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Compare, EveryKindOfChangeAgainstItsOwnSums) {
    // Then saved by us, by ncdu or by gdu; now a walk or a scan saved by one of them. The
    // roots have different names; the paths printed are below now's root.
    struct Case {
        const char* then;
        const char* now;  // "walk": the directory itself
    };
    const Case cases[] = {
        {"ours", "walk"}, {"ours", "ours"}, {"ncdu", "walk"},
        {"gdu", "walk"},  {"ours", "ncdu"}, {"ncdu", "gdu"},
    };
    const bool bPeers = HaveProgram("ncdu") && HaveProgram("gdu");
    for (const Case& c : cases) {
        const bool bPeerCase = std::string(c.then) != "ours" ||
                               (std::string(c.now) != "walk" && std::string(c.now) != "ours");
        if (bPeerCase && !bPeers) {
            continue;
        }
        SCOPED_TRACE(std::string(c.then) + " then, " + c.now + " now");
        CompareTree tree;
        // The peers may meet a hard link's names in another order than a readdir walk.
        const bool bGdu = std::string(c.then) == "gdu" || std::string(c.now) == "gdu";
        tree.Build("srv", false, !bPeerCase, bGdu);
        tree.Build("restored", true, !bPeerCase, bGdu);
        const Sums then = MeasureTree(tree.At("srv"));
        const Sums now = MeasureTree(tree.At("restored"));
        auto save = [&](const char* who, const std::string& dir, const std::string& file) {
            if (std::string(who) == "ours") {
                EXPECT_EQ(ExportOurs(dir, file), 0);
            } else {
                EXPECT_TRUE(ExportPeer(who, dir, file)) << who;
            }
        };
        const std::string thenFile = tree.At("then.json");
        save(c.then, tree.At("srv"), thenFile);
        std::string newer = tree.At("restored");
        if (std::string(c.now) != "walk") {
            newer = tree.At("now.json");
            save(c.now, tree.At("restored"), newer);
        }
        for (const auto& [sort, bReverse] : std::vector<std::pair<std::string, bool>>{
                 {"", false}, {"alpha", false}, {"change", true}, {"alpha", true}}) {
            SCOPED_TRACE("sort " + sort + (bReverse ? " reversed" : ""));
            std::vector<std::string> args = {"--compare=" + thenFile, newer};
            if (!sort.empty()) {
                args.push_back("--sort=" + sort);
            }
            if (bReverse) {
                args.push_back("--reverse");
            }
            const RunResult r = RunCompareCli(args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(Lines(r.out), ExpectedOutput(then, now, tree.At("restored") + "/",
                                                   sort == "alpha", bReverse));
        }
    }
    if (!bPeers) {
        GTEST_SKIP() << "ncdu or gdu is not installed: only our own saved scans were compared";
    }
}

TEST(Compare, OnDiskSizesAgainstAllocatedBlocks) {
    CompareTree tree;
    tree.Build("srv", false);
    tree.Build("restored", true);
    const std::string thenFile = tree.At("then.json");
    ASSERT_EQ(ExportOurs(tree.At("srv"), thenFile), 0);
    const RunResult r = RunCompareCli({"--on-disk", "--compare=" + thenFile, tree.At("restored")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), ExpectedOutput(MeasureTree(tree.At("srv"), true),
                                           MeasureTree(tree.At("restored"), true),
                                           tree.At("restored") + "/", false, false));
}

TEST(Compare, UnitsAsDuWritesThemWithTheirSign) {
    // The same tree changed in place: du -h rounds up, one decimal below 10.
    CompareTree tree;
    for (const char* d : {"data/a", "data/b", "data/c", "data/d"}) {
        tree.Dir(d);
    }
    tree.DataFile("data/a/f", 100);
    tree.DataFile("data/b/f", 10485760 + 100);
    const std::string file = tree.At("data.json");
    ASSERT_EQ(ExportOurs(tree.At("data"), file), 0);
    tree.DataFile("data/a/f", 100 + 1536);
    tree.DataFile("data/b/f", 100);
    tree.DataFile("data/c/empty", 0);
    tree.File("data/d/big", (std::uint64_t{5} << 30) + 1);
    const RunResult r = RunCompareCli({"-h", "--compare", file, tree.At("data")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string root = tree.At("data/");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 5u) << r.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "+5.1G  [    +1]  " + root + "d/",
                  "+5.0G  [    +2]  " + root,
                  "+1.5K  [    +0]  " + root + "a/",
                  "   +0  [    +1]  " + root + "c/",
                  " -10M  [    +0]  " + root + "b/",
                  "",
              }));
    // The totals stay in bytes.
    EXPECT_EQ(lines.back(), "Change: +5,358,224,897 bytes, +2 files");
}

TEST(Compare, ChangesPastSixtyFourBitsStayWhole) {
    // Three files of 2^63 - 1 bytes, which no 64-bit total holds, against an empty folder,
    // either way round.
    CompareTree tree;
    tree.Dir("data/big");
    const std::string root = tree.At("data");
    const std::string huge = tree.At("huge.json");
    std::string files;
    for (const char* name : {"a", "b", "c"}) {
        files += std::string(",{\"name\":\"") + name + "\",\"asize\":9223372036854775807}";
    }
    std::ofstream(huge) << "[1,2,{\"progname\":\"test\",\"progver\":\"1\",\"timestamp\":0},\n"
                           "[{\"name\":\"" +
                               root + "\"},[{\"name\":\"big\"}" + files + "]]]\n";
    const std::string empty = tree.At("empty.json");
    ASSERT_EQ(ExportOurs(root, empty), 0);
    const std::string kFigure = "27,670,116,110,564,327,421";
    struct Case {
        std::string then, now;
        char cSign;
    };
    for (const Case& c : {Case{huge, root, '-'}, Case{empty, huge, '+'}}) {
        SCOPED_TRACE(c.then);
        const RunResult r = RunCompareCli({"--compare=" + c.then, c.now});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string files = c.cSign + std::string("3");
        EXPECT_EQ(
            Lines(r.out),
            (std::vector<std::string>{
                c.cSign + kFigure + "  [    " + files + "]  " + root + "/",
                c.cSign + kFigure + "  [    " + files + "]  " + root + "/big/",
                "",
                "Then: " + (c.cSign == '-' ? kFigure + " bytes in 3" : "0 bytes in 0") + " files",
                "Now: " + (c.cSign == '+' ? kFigure + " bytes in 3" : "0 bytes in 0") + " files",
                "Change: " + std::string(1, c.cSign) + kFigure + " bytes, " + files + " files",
            }));
    }
}

TEST(Compare, UnchangedTreeHasOnlyItsTotals) {
    CompareTree tree;
    tree.Build("data", true);
    const std::string file = tree.At("data.json");
    ASSERT_EQ(ExportOurs(tree.At("data"), file), 0);
    const RunResult r = RunCompareCli({"--compare=" + file, tree.At("data")});
    EXPECT_EQ(r.status, 0) << r.err;
    const Sums sums = MeasureTree(tree.At("data"));
    EXPECT_EQ(Lines(r.out), ExpectedOutput(sums, sums, tree.At("data") + "/", false, false));
    EXPECT_EQ(Lines(r.out).front(), "");
}

TEST(Compare, ReadFailureOnEitherSideMarksWhatItLeavesUncertain) {
    // A saved scan that could not read one directory (its name with an escape byte), against a
    // walk of the tree that reads it: the directory and those above it are uncertain.
    CompareTree tree;
    tree.Dir(
        "data/b\x1b"
        "d");
    tree.Dir("data/fine");
    tree.DataFile("data/a", 5);
    tree.DataFile(
        "data/b\x1b"
        "d/x",
        7);
    tree.DataFile("data/fine/y", 3);
    // A folder inside the unread one: not seen on that side, so neither new nor gone for sure.
    tree.Dir(
        "data/b\x1b"
        "d/inner");
    tree.DataFile(
        "data/b\x1b"
        "d/inner/z",
        11);
    const std::string root = tree.At("data");
    const std::string scan = tree.At("unread.json");
    std::ofstream(scan) << "[1,2,{\"progname\":\"test\",\"progver\":\"1\",\"timestamp\":0},\n"
                           "[{\"name\":\"" +
                               root +
                               "\"},{\"name\":\"a\",\"asize\":5},\n"
                               "[{\"name\":\"b\\u001bd\",\"read_error\":true}],\n"
                               "[{\"name\":\"fine\"},{\"name\":\"y\",\"asize\":3}]]]\n";
    const std::string whole = tree.At("whole.json");
    ASSERT_EQ(ExportOurs(root, whole), 0);
    Sums unreadSums = MeasureTree(root);
    unreadSums
        ["b\x1b"
         "d/"] = Fig{};
    unreadSums.erase(
        "b\x1b"
        "d/inner/");
    unreadSums[""].bytes -= 7 + 11;
    unreadSums[""].files -= 2;
    const Sums wholeSums = MeasureTree(root);
    const std::set<std::string> unread = {
        "b\x1b"
        "d/inner/"};
    struct Case {
        std::string then, now;
        const Sums* pThen;
        const Sums* pNow;
    };
    const Case cases[] = {{scan, root, &unreadSums, &wholeSums},
                          {whole, scan, &wholeSums, &unreadSums}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.then + " then, " + c.now + " now");
        const RunResult r = RunCompareCli({"--compare=" + c.then, c.now});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot read " + root + "/b\\x1bd/"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_EQ(Lines(r.out),
                  ExpectedOutput(*c.pThen, *c.pNow, root + "/", false, false, unread));
    }
}

TEST(Compare, WalkThatCannotReadAFolderMarksItUnread) {
    // The folder was read when the scan was saved and is locked now. As root every folder can
    // be read, so then the comparison runs as nobody, in a child.
    CompareTree tree;
    tree.Dir("data/locked");
    tree.Dir("data/open");
    tree.DataFile("data/locked/f", 5);
    tree.DataFile("data/open/g", 3);
    const std::string root = tree.At("data");
    const std::string file = tree.At("data.json");
    ASSERT_EQ(ExportOurs(root, file), 0);
    ASSERT_EQ(chmod(tree.At("").c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.At("data/locked").c_str(), 0), 0);
    RunResult r;
    if (geteuid() != 0) {
        r = RunCompareCli({"--compare=" + file, root});
    } else {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(77);
            }
            const RunResult child = RunCompareCli({"--compare=" + file, root});
            const std::string msg =
                std::to_string(child.status) + "\n" + child.err + "\f" + child.out;
            _exit(write(fds[1], msg.data(), msg.size()) == static_cast<ssize_t>(msg.size()) ? 0
                                                                                            : 78);
        }
        close(fds[1]);
        std::string got;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
            got.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        ASSERT_EQ(chmod(tree.At("data/locked").c_str(), 0755), 0);
        if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 77) {
            GTEST_SKIP() << "cannot become nobody";
        }
        ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
        const std::size_t nStatusEnd = got.find('\n');
        const std::size_t nErrEnd = got.find('\f');
        ASSERT_NE(nErrEnd, std::string::npos) << got;
        r = {std::stoi(got.substr(0, nStatusEnd)), got.substr(nErrEnd + 1),
             got.substr(nStatusEnd + 1, nErrEnd - nStatusEnd - 1)};
    }
    chmod(tree.At("data/locked").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwick-report: cannot read " + root + "/locked/: Permission denied\n");
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "-5  [    -1]  " + root + "/ (unread)",
                                "-5  [    -1]  " + root + "/locked/ (unread)",
                                "",
                                "Then: 8 bytes in 2 files",
                                "Now: 3 bytes in 1 files",
                                "Change: -5 bytes, -1 files",
                            }));
}

TEST(Compare, BadArgumentsAndUnreadableFilesExitTwo) {
    CompareTree tree;
    tree.Build("data", false);
    const std::string file = tree.At("data.json");
    ASSERT_EQ(ExportOurs(tree.At("data"), file), 0);
    tree.DataFile("not-a-scan", 10);
    const std::string data = tree.At("data");
    const std::vector<std::vector<std::string>> cases = {
        {"--sort=change", data},                       // a comparison's order, no comparison
        {"--compare=", data},                          // no OLD
        {"--compare=" + file, data, data},             // two NEWs
        {"--compare=" + file, "--sort=size", data},    // not a comparison's order
        {"--compare=" + file, "--mask=x", data},       // not a comparison's option
        {"--compare=" + file, "--largest=3", data},    // nor are the largest files
        {"--compare=-", "-"},                          // standard input twice
        {"--compare=" + tree.At("missing"), data},     // no such OLD
        {"--compare=" + data, data},                   // OLD a directory
        {"--compare=" + tree.At("not-a-scan"), data},  // OLD not a saved scan
        {"--compare=" + file, tree.At("not-a-scan")},  // NEW neither a directory nor a scan
        {"--compare=" + file, tree.At("missing")},     // NEW not there
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const RunResult r = RunCompareCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

}  // namespace
