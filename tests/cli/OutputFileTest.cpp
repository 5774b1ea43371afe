// SPDX-License-Identifier: MIT
// The output files of both programs (tarnwick-report --export, tarnwick --print-to), run as a
// user runs them: standard output by any of its names, what is no file refused untouched, a
// full disk and every interrupt (a kill included) leaving the old file as it was and nothing
// else, and Ctrl-C ending a report at once while it writes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempTree.h"

extern char** environ;

namespace {

const std::string kReport = TARNWICK_REPORT_EXE;
const std::string kWindow = TARNWICK_EXE;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFd(int fd) {
    std::string s;
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.emplace_back(e->d_name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Kind, inode, size and bytes of what path names: what "nothing touched" compares.
std::string Snapshot(const std::string& path) {
    struct stat sb;
    if (lstat(path.c_str(), &sb) != 0) {
        return "absent";
    }
    return std::to_string(sb.st_mode) + " " + std::to_string(sb.st_ino) + " " +
           std::to_string(sb.st_size) + (S_ISREG(sb.st_mode) ? " " + Read(path) : "");
}

// A PDF as a printout is when whole: its trailer's end.
bool IsWholePdf(const std::string& pdf) {
    return pdf.rfind("%PDF-", 0) == 0 && pdf.size() > 6 &&
           pdf.find("%%EOF", pdf.size() - 8) != std::string::npos;
}

// How a program's standard streams are set up.
struct Streams {
    bool bStdoutPipe = true;  ///< else a file
    /// Standard error is a pipe already full, so that the program's first message (a folder it
    /// cannot read) holds it there until the test reads; as root, the program then has no
    /// power to read what its permissions forbid.
    bool bStderrHeld = false;
    std::string cwd = "/";
};

// One of the programs, started with no display.
class CProgram {
public:
    CProgram(const std::string& program, const std::vector<std::string>& args,
             const Streams& streams = {}) {
        std::vector<std::string> store{program};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v(*e);
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0) {
                env.push_back(v);
            }
        }
        std::vector<char*> argv, envp;
        for (std::string& s : store) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        for (std::string& s : env) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        int out[2] = {-1, -1};
        if (streams.bStdoutPipe) {
            EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        } else {
            m_outFile = std::tmpfile();
        }
        int err[2] = {-1, -1};
        if (streams.bStderrHeld) {
            EXPECT_EQ(pipe2(err, O_CLOEXEC | O_NONBLOCK), 0);
            const std::string fill(4096, '.');
            while (write(err[1], fill.data(), fill.size()) > 0) {
            }
            // Full now; the program's writes are to wait, not to fail.
            fcntl(err[1], F_SETFL, 0);
            fcntl(err[0], F_SETFL, 0);
        } else {
            m_errFile = std::tmpfile();
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(streams.bStdoutPipe ? out[1] : fileno(m_outFile), 1);
            dup2(streams.bStderrHeld ? err[1] : fileno(m_errFile), 2);
            if (chdir(streams.cwd.c_str()) != 0) {
                _exit(126);
            }
            if (streams.bStderrHeld && geteuid() == 0 &&
                (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
                 prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)) {
                _exit(77);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (streams.bStdoutPipe) {
            close(out[1]);
            m_nOut = out[0];
        }
        if (streams.bStderrHeld) {
            close(err[1]);
            m_nErr = err[0];
        }
    }
    ~CProgram() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Finish();
        }
    }

    /// Waits for the first bytes on the standard output pipe; false when it closed first.
    bool WaitForOutput() {
        char c;
        const ssize_t n = read(m_nOut, &c, 1);
        if (n == 1) {
            m_strOut += c;
        }
        return n == 1;
    }

    /// Waits until the program holds a file open in folder (the output it makes there); false
    /// when it ended first.
    bool WaitForFileOpenIn(const std::string& folder) {
        const std::string fdDir = "/proc/" + std::to_string(m_pid) + "/fd";
        for (;;) {
            for (const std::string& fd : Names(fdDir)) {
                char target[4096];
                const ssize_t n = readlink((fdDir + "/" + fd).c_str(), target, sizeof target - 1);
                if (n > 0 &&
                    std::string(target, static_cast<std::size_t>(n)).rfind(folder + "/", 0) == 0) {
                    return true;
                }
            }
            if (waitpid(m_pid, &m_nWait, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            sched_yield();
        }
    }

    void Signal(int nSignal) { kill(m_pid, nSignal); }

    /// Reads standard output and a held standard error to their ends and waits for the
    /// program. The exit status, or -1 when a signal ended it.
    int Finish() {
        while (m_nOut >= 0 || m_nErr >= 0) {
            pollfd fds[2] = {{m_nOut, POLLIN, 0}, {m_nErr, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                int& fd = i == 0 ? m_nOut : m_nErr;
                if (fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                    char buf[65536];
                    const ssize_t n = read(fd, buf, sizeof buf);
                    if (n > 0) {
                        (i == 0 ? m_strOut : m_strErr).append(buf, static_cast<std::size_t>(n));
                    } else {
                        close(fd);
                        fd = -1;
                    }
                }
            }
        }
        if (m_pid > 0) {
            waitpid(m_pid, &m_nWait, 0);
            m_pid = -1;
        }
        for (auto [ppFile, pText] : {std::pair{&m_outFile, &m_strOut}, {&m_errFile, &m_strErr}}) {
            if (*ppFile != nullptr) {
                std::rewind(*ppFile);
                *pText += ReadFd(fileno(*ppFile));
                std::fclose(*ppFile);
                *ppFile = nullptr;
            }
        }
        return WIFEXITED(m_nWait) ? WEXITSTATUS(m_nWait) : -1;
    }

    const std::string& Out() const { return m_strOut; }
    const std::string& Err() const { return m_strErr; }

private:
    pid_t m_pid = -1;
    int m_nWait = 0;
    int m_nOut = -1;
    int m_nErr = -1;
    std::FILE* m_outFile = nullptr;
    std::FILE* m_errFile = nullptr;
    std::string m_strOut;
    std::string m_strErr;
};

// A tree whose report (over 900 KB), saved scan (over 200 KB) and printout (over 200 KB) are
// far larger than a pipe holds.
void MakeWideTree(const CTempTree& tmp, const std::string& rel) {
    tmp.Dir(rel);
    for (int i = 0; i < 5000; ++i) {
        tmp.Dir(rel + "/d" + std::to_string(i));
    }
}

TEST(OutputFile, StandardOutputByAnyOfItsNamesIsStandardOutput) {
    CTempTree tmp;
    tmp.Dir("tree");
    tmp.Dir("tree/sub");
    tmp.File("tree/sub/f", 1234);
    const std::string tree = tmp.At("tree");
    CProgram walk(kReport, {tree});
    ASSERT_EQ(walk.Finish(), 0) << walk.Err();
    for (bool bPipe : {true, false}) {
        for (const char* name : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
            SCOPED_TRACE(std::string(name) + (bPipe ? " on a pipe" : " on a file"));
            // The saved scan alone, which reads back as the walk's report.
            const Streams streams{bPipe, false, tmp.Path()};
            CProgram save(kReport, {std::string("--export=") + name, tree}, streams);
            ASSERT_EQ(save.Finish(), 0) << save.Err();
            Write(tmp.At("saved.json"), save.Out());
            CProgram import(kReport, {"--import=" + tmp.At("saved.json")});
            EXPECT_EQ(import.Finish(), 0) << import.Err() << save.Out();
            EXPECT_EQ(import.Out(), walk.Out());
            // The printout, whole.
            CProgram print(kWindow, {std::string("--print-to=") + name, tree}, streams);
            EXPECT_EQ(print.Finish(), 0) << print.Err();
            EXPECT_TRUE(IsWholePdf(print.Out())) << print.Out().size() << " bytes";
            EXPECT_EQ(Names(tmp.Path()), (std::vector<std::string>{"saved.json", "tree"}));
        }
    }
}

TEST(OutputFile, WhatIsNoFileToReplaceIsRefusedBeforeTheScanAndLeftAsItWas) {
    CTempTree tmp;
    tmp.Dir("tree");
    tmp.Dir("tree/sub");
    tmp.Dir("folder");
    CProgram save(kReport, {"--export=" + tmp.At("scan.json"), tmp.At("tree")});
    ASSERT_EQ(save.Finish(), 0) << save.Err();
    tmp.Link(tmp.At("scan.json"), "to-scan");
    tmp.Link(tmp.At("tree"), "to-tree");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = tmp.At("sock");
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A device of the test's own (as root): one of the system's would be lost to a program
    // that replaces it.
    std::string device = "/dev/null";
    if (geteuid() == 0 && mknod(tmp.At("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        device = tmp.At("full");
    }
    struct Case {
        std::string program;
        std::string option;
        std::string output;
        std::string input;
        std::string why;
    };
    const std::string tree = tmp.At("tree");
    const std::string scan = tmp.At("scan.json");
    const Case cases[] = {
        {kReport, "--export=", tmp.At("folder"), tree, "Is a directory"},
        {kReport, "--export=", device, tree, "Is a device"},
        {kReport, "--export=", sockPath, tree, "Is a socket"},
        {kReport, "--export=", tmp.At("to-tree"), tree, "Is the input"},
        {kWindow, "--print-to=", tmp.At("folder"), tree, "Is a directory"},
        {kWindow, "--print-to=", device, tree, "Is a device"},
        {kWindow, "--print-to=", sockPath, scan, "Is a socket"},
        {kWindow, "--print-to=", scan, scan, "Is the input"},
        {kWindow, "--print-to=", tmp.At("to-scan"), scan, "Is the input"},
    };
    const std::vector<std::string> before = Names(tmp.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.option + c.output + " " + c.input);
        const std::string was = Snapshot(c.output);
        const std::string scanWas = Read(scan);
        CProgram run(c.program, {c.option + c.output, c.input});
        EXPECT_EQ(run.Finish(), 2);
        const std::string name = c.program == kReport ? "tarnwick-report" : "tarnwick";
        EXPECT_EQ(run.Err().rfind(name + ": cannot write " + c.output + ": " + c.why, 0), 0u)
            << run.Err();
        EXPECT_EQ(std::count(run.Err().begin(), run.Err().end(), '\n'), 1) << run.Err();
        EXPECT_EQ(run.Out(), "");
        EXPECT_EQ(Snapshot(c.output), was);
        EXPECT_EQ(Read(scan), scanWas);
        EXPECT_EQ(Names(tmp.Path()), before);
        EXPECT_EQ(Names(tmp.At("folder")), std::vector<std::string>{});
    }
    close(sock);
}

// Signalled while it makes its file: a program leaves the old file as it was and nothing else
// in its folder; Ctrl-C ends it with 130. It is held in the middle of its scan, its file open,
// by the message about a folder it cannot read, on a standard error that is full.
TEST(OutputFile, AnInterruptOrAKillWhileTheFileIsMadeLeavesTheOldOne) {
    CTempTree tmp;
    tmp.Dir("tree");
    tmp.Dir("tree/locked");
    tmp.File("tree/f", 10);
    ASSERT_EQ(chmod(tmp.At("tree/locked").c_str(), 0), 0);
    tmp.Dir("out");
    struct Case {
        std::string program;
        std::string option;
        int nSignal;
    };
    const Case cases[] = {
        {kReport, "--export=", SIGINT},
        {kReport, "--export=", SIGKILL},
        {kWindow, "--print-to=", SIGINT},
        {kWindow, "--print-to=", SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.option + " " + strsignal(c.nSignal));
        Write(tmp.At("out/old"), "old");
        CProgram run(c.program, {c.option + tmp.At("out/old"), tmp.At("tree")},
                     Streams{false, true, "/"});
        if (!run.WaitForFileOpenIn(tmp.At("out"))) {
            const int nStatus = run.Finish();
            if (nStatus == 77) {
                GTEST_SKIP() << "cannot give up root's power to read everything";
            }
            FAIL() << "it ended (" << nStatus << ") before it was signalled: " << run.Err();
        }
        run.Signal(c.nSignal);
        const int nStatus = run.Finish();
        if (c.nSignal == SIGINT) {
            EXPECT_EQ(nStatus, 130);
            EXPECT_NE(run.Err().find("interrupted\n"), std::string::npos);
        }
        EXPECT_EQ(Names(tmp.At("out")), std::vector<std::string>{"old"});
        EXPECT_EQ(Read(tmp.At("out/old")), "old");
    }
    chmod(tmp.At("tree/locked").c_str(), 0755);
}

// Ctrl-C once the report is being written (its first bytes have come, and the rest cannot
// all fit in the pipe): the program ends with 130 and says so, whatever is left to write.
TEST(OutputFile, CtrlCWhileTheReportIsWrittenEndsItWithStatus130) {
    CTempTree tmp;
    MakeWideTree(tmp, "tree");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{tmp.At("tree")},
          std::vector<std::string>{"--sort=size", "--summary", tmp.At("tree")},
          std::vector<std::string>{"--export=-", tmp.At("tree")}}) {
        SCOPED_TRACE(args.front());
        CProgram run(kReport, args);
        ASSERT_TRUE(run.WaitForOutput()) << "no output";
        run.Signal(SIGINT);
        EXPECT_EQ(run.Finish(), 130) << run.Err();
        EXPECT_EQ(run.Err(), "tarnwick-report: interrupted\n");
    }
}

// On a full disk (a tmpfs of 64 KiB in a mount namespace of the test's own) each program says
// so, exits non-zero, and the old file is as it was, alone.
TEST(OutputFile, AFullDiskLeavesTheOldFileAndSaysSo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system takes root";
    }
    CTempTree tmp;
    MakeWideTree(tmp, "tree");
    tmp.Dir("disk");
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", tmp.At("disk").c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs of our own here: " << std::strerror(errno);
    }
    for (const std::string option : {"--export=", "--print-to="}) {
        SCOPED_TRACE(option);
        Write(tmp.At("disk/old"), "old");
        CProgram run(option == "--export=" ? kReport : kWindow,
                     {option + tmp.At("disk/old"), tmp.At("tree")});
        EXPECT_EQ(run.Finish(), 2) << run.Err();
        EXPECT_NE(
            run.Err().find("cannot write " + tmp.At("disk/old") + ": No space left on device\n"),
            std::string::npos)
            << run.Err();
        EXPECT_EQ(Names(tmp.At("disk")), std::vector<std::string>{"old"});
        EXPECT_EQ(Read(tmp.At("disk/old")), "old");
    }
    umount2(tmp.At("disk").c_str(), MNT_DETACH);
}

}  // namespace
