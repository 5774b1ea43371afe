// SPDX-License-Identifier: MIT
// tarnwick-report as a user runs it: the built program in a child process, its standard output,
// standard error and exit status read back whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "tests/cli/OutputText.h"
#include "tests/cli/ProgramCopy.h"

namespace {

namespace stdfs = std::filesystem;

// Exit codes of the child when it could not become what the test asked for.
constexpr int kCannotDrop = 197;
constexpr int kCannotPrepare = 198;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh temporary folder below base, removed with everything in it at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& base = "/tmp") {
        std::string tmpl = base + "/tarnwick-cli-XXXXXX";
        if (mkdtemp(tmpl.data()) != nullptr) {
            m_root = tmpl;
        }
    }
    ~ScratchDir() {
        if (m_root.empty()) {
            return;
        }
        std::error_code ec;
        for (auto& p : stdfs::recursive_directory_iterator(m_root, ec)) {
            chmod(p.path().c_str(), 0755);
        }
        stdfs::remove_all(m_root, ec);
    }
    bool Ok() const { return !m_root.empty(); }
    /// rel below the folder; "" gives the folder itself with a trailing "/".
    std::string Path(const std::string& rel = "") const { return m_root + "/" + rel; }

private:
    std::string m_root;
};

void WriteFile(const std::string& path, std::size_t size) {
    std::ofstream(path) << std::string(size, 'x');
}

[[noreturn]] void ExecProgram(const std::vector<std::string>& args,
                              std::string exe = TARNWICK_REPORT_EXE) {
    std::vector<char*> argv;
    argv.push_back(exe.data());
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs tarnwick-report with args. In the child, prepare runs first (false: kCannotPrepare), and
// with bAsNobody the child then gives up root for the nobody user, and runs a copy of the
// program that nobody can reach wherever the build lies.
RunResult RunProgram(const std::vector<std::string>& args, bool bAsNobody = false,
                     const std::function<bool()>& prepare = {}) {
    const bool bDrop = bAsNobody && geteuid() == 0;
    const CProgramCopy copy(bDrop ? TARNWICK_REPORT_EXE : "");
    if (bDrop && copy.Path().empty()) {
        return {kCannotPrepare, "", "cannot copy " TARNWICK_REPORT_EXE " for nobody"};
    }
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        if (prepare && !prepare()) {
            _exit(kCannotPrepare);
        }
        if (bDrop && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(kCannotDrop);
        }
        ExecProgram(args, bDrop ? copy.Path() : TARNWICK_REPORT_EXE);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult r;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int nOpen = 2;
    while (nOpen > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buf[65536];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --nOpen;
            }
        }
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

bool HasControlByte(const std::string& line) {
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string Pad(const std::string& s, std::size_t n) {
    return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

// One line in the name-first layout, figure and count as given.
std::string NameFirstLine(const std::string& name, const std::string& figure, int count,
                          bool bSubTree) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%12s)  [%6d]", figure.c_str(), count);
    return Pad(name, 80) + buf + Pad(name, 80) + (bSubTree ? "**" : "");
}

// One line in the figure-first layout; trailer is "**", "  " or "".
std::string FigureFirstLine(const std::string& name, const std::string& figure, int count,
                            const char* trailer) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%12s)  [%6d]  ", figure.c_str(), count);
    return buf + Pad(name, 80) + trailer;
}

// A name's control bytes reach neither the terminal nor the line structure: each is written as
// \xHH, everything else (UTF-8 or not, backslash) byte for byte.
TEST(ProgramOutput, ControlBytesInNamesAndMasksAreWrittenAsHex) {
    ScratchDir tree;
    ASSERT_TRUE(tree.Ok());
    struct Dir {
        std::string raw, shown;
    };
    const Dir dirs[] = {
        {"new\nline", "new\\x0aline"},
        {"esc\x1b[2J\x1b]0;title\a", "esc\\x1b[2J\\x1b]0;title\\x07"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f"},
        {"caf\xc3\xa9 back\\slash", "caf\xc3\xa9 back\\slash"},
        {"bad\xff\xfe", "bad\xff\xfe"},
    };
    for (const Dir& d : dirs) {
        ASSERT_EQ(mkdir(tree.Path(d.raw).c_str(), 0755), 0) << d.shown;
        WriteFile(tree.Path(d.raw + "/f\tx"), 10);
    }
    const RunResult r = RunProgram({"--mask=\t", "--mask=\x1b", "--summary", tree.Path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    // Two lines for the root, one per directory, a blank line and six summary lines.
    ASSERT_EQ(lines.size(), 2 + std::size(dirs) + 7) << r.out;
    for (const std::string& line : lines) {
        EXPECT_FALSE(HasControlByte(line)) << line;
    }
    // The line is the one the report holds, written with its control bytes escaped: the
    // name's field widens by what the escapes add, as for any longer name.
    auto shown = [&](std::string line) {
        for (const Dir& d : dirs) {
            for (std::size_t at = 0; (at = line.find(d.raw, at)) != std::string::npos;
                 at += d.shown.size()) {
                line.replace(at, d.raw.size(), d.shown);
            }
        }
        return line;
    };
    for (const Dir& d : dirs) {
        const std::string want = shown(NameFirstLine(tree.Path(d.raw) + "/", "10", 1, false));
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << d.shown;
    }
    const std::vector<std::string> summary(lines.end() - 6, lines.end());
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "Mask 1: \\x09: 50 bytes", "Mask 2: \\x1b: 0 bytes", "Mask 3: : 0 bytes",
                           "Mask 4: : 0 bytes", "Mask 5: : 0 bytes", "Total Files: 5"}));
}

// Standard error is one line per message too: a directory that cannot be read, the directory
// asked for, and a word on the command line.
TEST(ProgramOutput, ControlBytesOnStandardErrorAreWrittenAsHex) {
    ScratchDir tree;
    ASSERT_TRUE(tree.Ok());
    const RunResult missing = RunProgram({tree.Path("gone\r\x1b[K")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tarnwick-report: cannot read " + tree.Path("gone\\x0d\\x1b[K") +
                               ": No such file or directory\n");

    const RunResult badSort = RunProgram({"--sort=\x1b[2J", tree.Path()});
    EXPECT_EQ(badSort.status, 2);
    EXPECT_EQ(Lines(badSort.err).at(0), "tarnwick-report: unknown sort order '\\x1b[2J'");
    for (const std::string& line : Lines(badSort.err)) {
        EXPECT_FALSE(HasControlByte(line)) << line;
    }

    // Root reads every directory: the child gives root up to meet the locked one.
    chmod(tree.Path().c_str(), 0755);
    ASSERT_EQ(mkdir(tree.Path("lock\x1b[31m\n").c_str(), 0), 0);
    const RunResult locked = RunProgram({tree.Path()}, true);
    if (locked.status == kCannotDrop) {
        GTEST_SKIP() << "cannot give up root";
    }
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "tarnwick-report: cannot read " + tree.Path("lock\\x1b[31m\\x0a/") +
                              ": Permission denied\n");
    EXPECT_NE(locked.out.find(tree.Path("lock\\x1b[31m\\x0a/")), std::string::npos)
        << "its zero line is kept";
}

// On a terminal the progress line shows the directory being walked: its control bytes are
// written as \xHH as well; the program's own line erasing is all that reaches the terminal.
TEST(ProgramOutput, ProgressOnATerminalWritesControlBytesAsHex) {
    ScratchDir base;
    ASSERT_TRUE(base.Ok());
    const std::string root = base.Path("r\x1b[2J\x07");
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    WriteFile(root + "/f", 3);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ExecProgram({root});
    }
    std::string seen;
    char buf[4096];
    ssize_t n;
    // The pty answers EIO once the child has closed its side.
    while ((n = read(master, buf, sizeof buf)) > 0) {
        seen.append(buf, static_cast<std::size_t>(n));
    }
    close(master);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << seen;
    EXPECT_NE(seen.find("File Count : 0  " + base.Path("r\\x1b[2J\\x07/")), std::string::npos)
        << seen;
    // What is left once the program's own "erase to the end of the line" is taken out: no byte
    // that a terminal acts on but the line ends.
    std::string rest;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen.compare(i, 3, "\x1b[K") == 0) {
            i += 2;
            continue;
        }
        rest += seen[i];
    }
    for (unsigned char c : rest) {
        EXPECT_TRUE(c >= 0x20 ? c != 0x7F : (c == '\r' || c == '\n')) << static_cast<int>(c);
    }
}

TEST(ProgramOutput, MaskLongerThanEightCharactersIsRefused) {
    ScratchDir tree;
    ASSERT_TRUE(tree.Ok());
    WriteFile(tree.Path("BACKUP2024.TAR"), 7);
    struct Case {
        std::string mask;
        bool bTaken;
    } cases[] = {
        {"BACKUP20", true},
        {"BACKUP2024", false},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", true},  // 8 x é
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},
        {"ABCDEFGHI", false},
    };
    for (const Case& c : cases) {
        const RunResult r = RunProgram({"--summary", "--mask=" + c.mask, tree.Path()});
        if (c.bTaken) {
            EXPECT_EQ(r.status, 0) << c.mask << r.err;
            EXPECT_EQ(r.err, "") << c.mask;
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.mask;
        EXPECT_EQ(r.out, "") << c.mask;
        EXPECT_EQ(Lines(r.err).at(0),
                  "tarnwick-report: mask '" + c.mask + "' is longer than 8 characters");
        EXPECT_EQ(Lines(r.err).at(1), "Try 'tarnwick-report --help' for more information.");
    }
}

// The largest size a file can have, 2^63 - 1 bytes, as a sparse file.
constexpr off_t kHuge = static_cast<off_t>(~0ull >> 1);
const std::string kHugeText = "9,223,372,036,854,775,807";

bool MakeHugeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool bOk = ftruncate(fd, kHuge) == 0;
    close(fd);
    return bOk;
}

// Three such files in the root and one in root/sub: the root's own, sub-tree and mask totals
// all pass 2^64.
bool MakeHugeTree(const std::string& root) {
    return MakeHugeFile(root + "a.img") && MakeHugeFile(root + "b.img") &&
           MakeHugeFile(root + "c.img") && mkdir((root + "sub").c_str(), 0755) == 0 &&
           MakeHugeFile(root + "sub/d.img");
}

// The report of the tree of MakeHugeTree at root, in the order given; prepare runs in the child.
RunResult RunHugeReport(const char* sort, const std::string& root,
                        const std::function<bool()>& prepare) {
    return RunProgram({sort, "--mask=IMG", "--mask=SUB", "--summary", root}, false, prepare);
}

TEST(ProgramOutput, ByteTotalsPast64BitsArePrintedWhole) {
    // Find a file system that takes files of 2^63 - 1 bytes (tmpfs, btrfs, XFS do; ext4 stops at
    // 16 TiB); failing that, a tmpfs of our own in a private mount namespace.
    std::vector<std::string> bases = {"/dev/shm"};
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        bases.emplace_back(tmp);
    }
    bases.emplace_back("/tmp");
    std::unique_ptr<ScratchDir> pTree;
    std::function<bool()> prepare;
    for (const std::string& base : bases) {
        auto p = std::make_unique<ScratchDir>(base);
        if (p->Ok() && MakeHugeFile(p->Path("probe"))) {
            unlink(p->Path("probe").c_str());
            if (MakeHugeTree(p->Path())) {
                pTree = std::move(p);
                break;
            }
        }
    }
    if (pTree == nullptr) {
        pTree = std::make_unique<ScratchDir>();
        ASSERT_TRUE(pTree->Ok());
        const std::string root = pTree->Path();
        prepare = [root] {
            return unshare(CLONE_NEWNS) == 0 &&
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tarnwick", root.c_str(), "tmpfs", 0, "size=1m") == 0 &&
                   MakeHugeTree(root);
        };
    }
    const std::string root = pTree->Path();
    const std::string sub = root + "sub/";
    const std::string own = "27,670,116,110,564,327,421";    // 3 x (2^63 - 1)
    const std::string whole = "36,893,488,147,419,103,228";  // 4 x (2^63 - 1)

    const RunResult alpha = RunHugeReport("--sort=alpha", root, prepare);
    if (alpha.status == kCannotPrepare) {
        GTEST_SKIP() << "no file system here takes files of 2^63 - 1 bytes";
    }
    ASSERT_EQ(alpha.status, 0) << alpha.err;
    EXPECT_EQ(Lines(alpha.out), (std::vector<std::string>{
                                    NameFirstLine(root, own, 3, false),
                                    NameFirstLine(root, whole, 4, true),
                                    NameFirstLine(sub, kHugeText, 1, false),
                                    "",
                                    "Mask 1: IMG: " + whole + " bytes",
                                    "Mask 2: SUB: 0 bytes",
                                    "Mask 3: : 0 bytes",
                                    "Mask 4: : 0 bytes",
                                    "Mask 5: : 0 bytes",
                                    "Total Files: 4",
                                }));

    // Size order by the whole value: the root's own 3 x (2^63 - 1) is no small figure.
    const RunResult size = RunHugeReport("--sort=size", root, prepare);
    ASSERT_EQ(size.status, 0) << size.err;
    const std::vector<std::string> lines = Lines(size.out);
    ASSERT_GE(lines.size(), 3u) << size.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{
                  FigureFirstLine(sub, kHugeText, 1, ""),
                  FigureFirstLine(root, own, 3, "  "),
                  FigureFirstLine(root, whole, 3, "**"),
              }));
}

}  // namespace
