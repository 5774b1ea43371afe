// Saved scans against the real peers: a tree with odd names, hard links, a sparse 5 GiB file,
// an unreadable directory and a mount point is saved by ncdu -o, by gdu -o and by
// tarnwick-report --export; each is reported by tarnwick-report --import, and ours is read by
// ncdu -f and gdu -f. Root reads every directory, so the programs run as an unprivileged user;
// the mount lives in a private mount namespace. Without the peers the test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScanFixture.h"
#include "engine/SavedScanInput.h"
#include "engine/SavedScanReader.h"
#include "tests/cli/ProgramCopy.h"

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

// Runs argv with stdout and stderr to files, as the unprivileged user when bDrop; its status.
int RunProgram(const std::vector<std::string>& argv, const std::string& outFile, bool bDrop) {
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
    CScratchDir work;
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

}  // namespace
