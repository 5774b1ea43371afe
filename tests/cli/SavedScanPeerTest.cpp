// SPDX-License-Identifier: MIT
// Saved scans against the real peers: a tree with odd names, hard links, a sparse 5 GiB file,
// an unreadable directory and a mount point is saved by ncdu -o, by gdu -o and by
// tarnwick-report --export; each is reported by tarnwick-report --import, and ours is read by
// ncdu -f and gdu -f. Root reads every directory, so the programs run as an unprivileged user;
// the mount lives in a private mount namespace. Without the peers the test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

#include <grp.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/savedscan/SavedScanInput.h"
#include "engine/savedscan/SavedScanReader.h"
#include "tests/cli/ProgramCopy.h"
#include "tests/support/Gzip.h"
#include "tests/support/ScanFixture.h"

#ifndef TARNWICK_REPORT_PATH
#error "the path of the built tarnwick-report comes from CMake"
#endif

namespace {

const char* const kSorts[] = {"alpha", "size", "flat"};

bool HaveProgram(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs argv with stdout and stderr to files, as the unprivileged user when bDrop, with at most
// nMemoryCap bytes of address space when given (never under a sanitizer, whose shadow takes
// more); its status.
int RunProgram(const std::vector<std::string>& argv, const std::string& outFile, bool bDrop,
               rlim_t nMemoryCap = 0) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open((outFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(120);
        }
        if (bDrop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(121);
        }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        const rlimit cap{nMemoryCap, nMemoryCap};
        if (nMemoryCap != 0 && setrlimit(RLIMIT_AS, &cap) != 0) {
            _exit(122);
        }
#else
        (void)nMemoryCap;
#endif
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The entries of a saved scan, one text each, with the value "othfs" (ncdu 1.18's own word
// for another file system, which it reads back as "pattern") read as "otherfs".
class CEntries : public CSavedScanSink {
public:
    bool Header(const SavedScanHeader&) override { return true; }
    bool Directory(const SavedEntry& e) override { return Add("[", e); }
    bool File(const SavedEntry& e) override { return Add("", e); }
    bool EndDirectory() override {
        list.push_back("]");
        return true;
    }
    bool Add(const char* kind, const SavedEntry& e) {
        std::ostringstream s;
        s << kind << e.name << " a=" << e.asize << " d=" << e.dsize << " dev=" << e.dev;
        if (e.nlink > 1 || e.bHardLink) {
            s << " ino=" << e.ino << " nlink=" << e.nlink;
        }
        s << (e.bReadError ? " err" : "") << (e.bNotReg ? " notreg" : "");
        if (!e.excluded.empty()) {
            s << " excluded=" << (e.excluded == "othfs" ? "otherfs" : e.excluded);
        }
        list.push_back(s.str());
        return true;
    }
    std::vector<std::string> list;
};

std::vector<std::string> EntriesOf(const std::string& path) {
    CSavedScanInput in;
    CEntries entries;
    std::string error;
    EXPECT_TRUE(in.Open(path)) << path;
    EXPECT_EQ(ReadSavedScan(in, entries, &error), SavedScanResult::Ok) << path << ": " << error;
    return entries.list;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The report's lines less those that name one of the given directories.
std::vector<std::string> Without(const std::vector<std::string>& lines,
                                 const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        bool bDrop = false;
        for (const std::string& n : names) {
            bDrop = bDrop || line.find(n) != std::string::npos;
        }
        if (!bDrop) {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST(SavedScanPeers, EachSavedScanGivesTheWalksReportAndTheyReadEachOthers) {
    if (!HaveProgram("ncdu") || !HaveProgram("gdu")) {
        GTEST_SKIP() << "ncdu or gdu is not installed (scripts/setup.sh installs them)";
    }
    const bool bRoot = geteuid() == 0;
    // The unprivileged user runs a copy of the program, which it can reach wherever the build is.
    const CProgramCopy program(bRoot ? TARNWICK_REPORT_PATH : "");
    const std::string report = bRoot ? program.Path() : TARNWICK_REPORT_PATH;
    ASSERT_FALSE(report.empty()) << "cannot copy " << TARNWICK_REPORT_PATH;
    CTempTree work;
    chmod(work.Root().c_str(), 0777);
    const std::string tree = work.At("t");
    const std::string out = work.At("out/");
    work.Dir("out");
    chmod(out.c_str(), 0777);
    work.Dir("t");
    work.Dir("t/a");
    work.Dir("t/a/deep");
    work.Dir("t/new\nline");
    work.Dir("t/bad\xff\xfe");
    work.Dir("t/locked");
    work.Dir("t/mnt");
    work.File("t/a/f1", 100);
    work.File("t/a/deep/f2", 50);
    work.File("t/a/hl", 30);
    work.HardLink("t/a/hl", "t/new\nline/hl-again");
    work.HardLink("t/a/hl", "t/a/deep/hl-thrice");
    work.File("t/bad\xff\xfe/x.HL", 3);
    work.File("t/" + std::string(255, 'n'), 7);
    work.File("t/sparse", 5ull << 30);
    work.File("t/locked/hidden", 11);
    work.Link("a/f1", "t/link");
    chmod(work.At("t/locked").c_str(), 0);

    // Everything runs in a child: its mount namespace holds the mount while the programs run.
    const ChildResult child = RunInChild([&]() -> std::string {
        std::string note;
        if (bRoot && unshare(CLONE_NEWNS) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount("tmpfs", (tree + "/mnt").c_str(), "tmpfs", 0, "size=1m") == 0) {
            std::ofstream(tree + "/mnt/on-another-fs") << "hidden from the walk";
            note = "mount ";
        }
        const std::vector<std::string> masks = {"--summary", "--mask=F", "--mask=HL"};
        std::map<std::string, int> rc;
        auto run = [&](const std::string& name, std::vector<std::string> argv) {
            rc[name] = RunProgram(argv, out + name, bRoot);
        };
        run("ncdu.json-log",
            {"ncdu", "--ignore-config", "-x", "-0", "-o", out + "ncdu.json", tree});
        run("gdu.json-log", {"gdu", "-x", "-n", "-p", "-o", out + "gdu.json", tree});
        run("ours.json-log", {report, "--export=" + out + "ours.json", tree});
        for (const char* sort : kSorts) {
            std::vector<std::string> base = {report, std::string("--sort=") + sort};
            base.insert(base.end(), masks.begin(), masks.end());
            auto with = [&](const std::string& arg) {
                std::vector<std::string> v = base;
                v.push_back(arg);
                return v;
            };
            run(std::string("walk.") + sort, with(tree));
            for (const char* from : {"ncdu", "gdu", "ours"}) {
                run(std::string(from) + "." + sort, with("--import=" + out + from + ".json"));
            }
        }
        run("again.json-log",
            {"ncdu", "--ignore-config", "-0", "-f", out + "ours.json", "-o", out + "again.json"});
        for (const char* from : {"ncdu", "ours"}) {
            run(std::string("gdu-total-apparent.") + from,
                {"gdu", "-n", "-p", "-s", "--no-prefix", "-a", "-f", out + from + ".json"});
            run(std::string("gdu-total-disk.") + from,
                {"gdu", "-n", "-p", "-s", "--no-prefix", "-f", out + from + ".json"});
        }
        for (const auto& [name, status] : rc) {
            note += "\n" + name + " " + std::to_string(status);
        }
        return note;
    });
    ASSERT_EQ(child.nExit, 0) << child.strOut;
    if (child.strOut.rfind("mount ", 0) != 0) {
        std::printf("note: no private mount namespace here; the mount point is not tested\n");
    }
    std::map<std::string, int> rc;
    {
        std::istringstream s(child.strOut);
        std::string name;
        int status;
        std::getline(s, name);
        while (s >> name >> status) {
            rc[name] = status;
        }
    }
    for (const char* log : {"ncdu.json-log", "gdu.json-log", "again.json-log"}) {
        EXPECT_EQ(rc[log], 0) << log << ": " << Slurp(out + log + ".err");
    }
    EXPECT_EQ(rc["ours.json-log"], 1) << "the locked directory is told, as a walk tells it";

    // ncdu's file and ours give the walk's report byte for byte, its read error as the walk's.
    for (const char* sort : kSorts) {
        const std::string walk = Slurp(out + "walk." + sort);
        EXPECT_EQ(rc[std::string("walk.") + sort], 1) << "the locked directory";
        ASSERT_NE(walk.find("Total Files: 7"), std::string::npos) << walk;
        for (const char* from : {"ncdu", "ours"}) {
            const std::string name = std::string(from) + "." + sort;
            EXPECT_EQ(Slurp(out + name), walk) << name;
            EXPECT_EQ(rc[name], 1) << name;
            EXPECT_NE(Slurp(out + name + ".err").find("locked/: unreadable when the scan"),
                      std::string::npos)
                << name;
        }
    }
    // gdu's file: the same directories, figures and totals. gdu lists entries in an order of
    // its own, so which directory carries a hard link may differ, and it writes a name that is
    // not UTF-8 with replacement characters.
    const std::vector<std::string> moved = {"/a/", "/new\\x0aline/", "/bad"};
    for (const char* sort : {"alpha", "size"}) {
        EXPECT_EQ(Without(Lines(Slurp(out + "gdu." + sort)), moved),
                  Without(Lines(Slurp(out + "walk." + sort)), moved))
            << sort;
    }
    EXPECT_EQ(Lines(Slurp(out + "gdu.flat")).size(), Lines(Slurp(out + "walk.flat")).size());

    // Ours holds what ncdu's own export holds, entry for entry; ncdu reads it and writes it again
    // unchanged; gdu reads the same totals from both.
    const std::vector<std::string> ours = EntriesOf(out + "ours.json");
    EXPECT_EQ(ours, EntriesOf(out + "ncdu.json"));
    EXPECT_EQ(ours, EntriesOf(out + "again.json"));
    EXPECT_NE(std::find_if(
                  ours.begin(), ours.end(),
                  [](const std::string& e) { return e.rfind("sparse a=5368709120 d=0 ", 0) == 0; }),
              ours.end())
        << "a sparse file takes no disk";
    for (const char* kind : {"apparent", "disk"}) {
        const std::string base = std::string("gdu-total-") + kind;
        EXPECT_EQ(Slurp(out + base + ".ours"), Slurp(out + base + ".ncdu")) << kind;
        EXPECT_FALSE(Slurp(out + base + ".ours").empty());
    }
}

// depth directories named name under dir, each in the one before, made through two
// descriptors at a time: a tree deeper than any path the kernel takes whole.
void MakeChain(const std::string& dir, const std::string& name, int depth) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        mkdirat(fd, name.c_str(), 0755);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0) << "cannot make the chain";
    close(fd);
}

// Removes such a chain, and the files at its bottom, from the bottom up in the same way.
void RemoveChain(const std::string& dir, const std::string& name, int depth,
                 const std::vector<std::string>& bottomFiles) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    for (const std::string& f : bottomFiles) {
        unlinkat(fd, f.c_str(), 0);
    }
    for (int i = 0; i < depth && fd >= 0; ++i) {
        const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = up;
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    close(fd);
}

// The root's name, as the first entry of a saved scan gives it.
std::string RootOf(const std::string& path) {
    const std::vector<std::string> entries = EntriesOf(path);
    return entries.empty() ? std::string() : entries[0].substr(1, entries[0].find(' ') - 1);
}

TEST(SavedScanPeers, TheRootIsNamedAsNcduAndGduNameIt) {
    if (!HaveProgram("ncdu") || !HaveProgram("gdu")) {
        GTEST_SKIP() << "ncdu or gdu is not installed (scripts/setup.sh installs them)";
    }
    CTempTree work;
    work.Dir("t");
    work.Dir("t/x");
    work.Dir("t/tiny");
    work.File("t/tiny/f", 5);
    for (const std::string& root : {work.At("t//tiny"), work.At("t/./tiny/"),
                                    work.At("t/x/../tiny"), work.At("t///tiny//")}) {
        SCOPED_TRACE(root);
        const std::string out = work.At("out");
        ASSERT_EQ(
            RunProgram({"ncdu", "--ignore-config", "-0", "-o", out + ".ncdu", root}, out, false),
            0);
        ASSERT_EQ(RunProgram({"gdu", "-n", "-p", "-o", out + ".gdu", root}, out, false), 0);
        ASSERT_EQ(RunProgram({TARNWICK_REPORT_PATH, "--export=" + out + ".ours", root}, out, false),
                  0);
        EXPECT_EQ(RootOf(out + ".ours"), RootOf(out + ".ncdu"));
        EXPECT_EQ(RootOf(out + ".ours"), RootOf(out + ".gdu"));
        EXPECT_EQ(RootOf(out + ".ours"), work.At("t/tiny"));
    }
}

TEST(SavedScanPeers, ADeepTreeAndADelInANameGoBothWays) {
    // ncdu refuses a whole file holding a raw DEL (and exits 0); a tree deeper than 4,096
    // levels is walked and saved, so it must read back.
    if (!HaveProgram("ncdu")) {
        GTEST_SKIP() << "ncdu is not installed (scripts/setup.sh installs them)";
    }
    constexpr int kDepth = 5000;
    CTempTree work;
    work.Dir("t");
    work.File("t/del\x7fname", 3);
    MakeChain(work.At("t"), "d", kDepth);
    {
        std::string bottom = work.At("t");
        int fd = open(bottom.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < kDepth && fd >= 0; ++i) {
            const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            fd = next;
        }
        ASSERT_GE(fd, 0);
        const int f = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(f, 0);
        ASSERT_EQ(write(f, "1234567", 7), 7);
        close(f);
        close(fd);
    }
    const std::string out = work.At("");
    const std::string tree = work.At("t");
    const int nWalk = RunProgram(
        {TARNWICK_REPORT_PATH, "--sort=flat", "--summary", "--export=" + out + "ours.json", tree},
        out + "walk", false);
    const int nImport = RunProgram(
        {TARNWICK_REPORT_PATH, "--sort=flat", "--summary", "--import=" + out + "ours.json"},
        out + "import", false);
    const int nNcdu = RunProgram(
        {"ncdu", "--ignore-config", "-0", "-f", out + "ours.json", "-o", out + "again.json"},
        out + "ncdu", false);
    RemoveChain(tree, "d", kDepth, {"f"});
    ASSERT_EQ(nWalk, 0) << Slurp(out + "walk.err");
    EXPECT_EQ(nImport, 0) << Slurp(out + "import.err");
    EXPECT_EQ(Slurp(out + "import"), Slurp(out + "walk"));
    EXPECT_NE(Slurp(out + "walk").find("Total Files: 2"), std::string::npos);
    EXPECT_NE(Slurp(out + "ours.json").find("\"del\\u007fname\""), std::string::npos);
    EXPECT_EQ(nNcdu, 0) << Slurp(out + "ncdu.err");
    EXPECT_EQ(EntriesOf(out + "again.json"), EntriesOf(out + "ours.json"));
}

TEST(SavedScanPeers, ZstdIsReadAndWhatCannotBeReadEndsWithTwoAndNoLine) {
    // ncdu 2 saves with zstd (-c -o) and in a binary format of its own (-O); a name of 4 GiB
    // fits in 4 MB of gzip and must neither crash the program nor take its memory.
    const std::string head = R"([1,2,{"progname":"ncdu","progver":"2.3","timestamp":1},)";
    const std::string scan = head + R"([{"name":"/r"},{"name":"a","asize":5},)"
                                    R"([{"name":"s"},{"name":"b","asize":7}]]])";
    std::string zstd(ZSTD_compressBound(scan.size()), '\0');
    zstd.resize(ZSTD_compress(zstd.data(), zstd.size(), scan.data(), scan.size(), 4));
    std::string huge = GzipMember(head + R"([{"name":"/r"},{"name":")");
    const std::string mib = GzipMember(std::string(1 << 20, 'n'));
    for (int i = 0; i < 4097; ++i) {
        huge += mib;
    }
    huge += GzipMember(R"("}]])");
    struct Case {
        const char* file;
        std::string bytes;
        int nExit;
        std::string err;  // what standard error holds, after the program's name and the file's
    };
    const std::vector<Case> cases = {
        {"plain.json", scan, 0, ""},
        {"scan.json.zst", zstd, 0, ""},
        {"huge.json.gz", huge, 2,
         " is not a saved scan that can be read: at byte 78: a string longer than 1048576 bytes"
         " (offset in the uncompressed data)\n"},
        {"scan.ncdu", std::string("\xbfncduEX1\x00\x00\x00\x10", 12), 2,
         " is not a saved scan that can be read: at byte 0: ncdu's binary export format"
         " (ncdu -O), which is not read here; export the scan as JSON with ncdu -o\n"},
    };
    CTempTree work;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(work.At(c.file), std::ios::binary) << c.bytes;
        const std::string out = work.At(std::string(c.file) + ".out");
        EXPECT_EQ(RunProgram({TARNWICK_REPORT_PATH, "--import=" + work.At(c.file)}, out, false,
                             1ul << 30),
                  c.nExit);
        if (c.nExit == 0) {
            EXPECT_EQ(Slurp(out), Slurp(work.At("plain.json.out")));
            EXPECT_NE(Slurp(out).find("/r/s/"), std::string::npos) << Slurp(out);
        } else {
            EXPECT_EQ(Slurp(out), "") << "no report line";
            EXPECT_EQ(Slurp(out + ".err"), "tarnwick-report: " + work.At(c.file) + c.err);
        }
    }
}

}  // namespace
