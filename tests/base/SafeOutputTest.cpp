// SPDX-License-Identifier: MIT
// Output files: what is no file to replace is refused untouched; a file is replaced only at
// Commit, keeps its mode and its links, and nothing else ever shows in its folder, neither while
// it is written nor after an interrupt (a kill included); standard output by any of its names.
#include "platform/base/SafeOutput.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/InterruptExit.h"
#include "tests/support/TempTree.h"

namespace {

// Drives CSafeOutput through Open, a write to Fd(), then Commit or Discard, and judges it from
// outside by what the file system shows. The tests work in a CTempTree, taking Names of the folder
// and a Snapshot of the target beforehand and comparing both afterwards, so a stray temporary or a
// touched file shows up as a difference. Refusals, replacement, pipes and terminals are tried in
// the test's own process. Interrupts are tried in a forked child, which reports over a pipe once
// its output is half written, so the signal finds a temporary in use.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // Only the two standard entries are skipped: a temporary whose name begins with a dot
            // must still be seen.
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.emplace_back(e->d_name);
            }
        }
        closedir(d);
    }
    // readdir promises no order, and callers compare whole vectors.
    std::sort(names.begin(), names.end());
    return names;
}

// A missing file reads as "", just like an empty one; Snapshot tells the two apart.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write(const std::string& path, const std::string& text) {
    // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before Write returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Makes a single write call; a short write counts as failure and is not retried.
bool WriteAll(int fd, const std::string& text) {
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Reads until end of file or an error. On a pipe the end comes only when every write end is
// closed, so a caller must close its own first or this blocks.
std::string ReadFd(int fd) {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

// What the test compares before and after: kind, inode, mode, size and the bytes of a file.
std::string Snapshot(const std::string& path) {
    struct stat sb;
    if (lstat(path.c_str(), &sb) != 0) {
        return "absent";
    }
    // lstat does not follow links, so a link is described by its own mode, inode and size. Only a
    // regular file is read, as opening a FIFO could block.
    return std::to_string(sb.st_mode) + " " + std::to_string(sb.st_ino) + " " +
           std::to_string(sb.st_size) + (S_ISREG(sb.st_mode) ? " " + Read(path) : "");
}

TEST(SafeOutput, WhatIsNoFileToReplaceIsRefusedAndLeftAsItWas) {
    CTempTree tmp;
    tmp.Dir("folder");
    Write(tmp.At("input.json"), "[1,2]");
    tmp.Link("input.json", "to-input");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = tmp.At("sock");
    // Strictly less, because the copy below takes size + 1 bytes to include the terminating null.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A link that another user planted in a folder everyone may write (as /tmp is).
    tmp.Dir("shared");
    // The leading 1 is the sticky bit; 0777 lets everyone write.
    ASSERT_EQ(chmod(tmp.At("shared").c_str(), 01777), 0);
    Write(tmp.At("victim"), "precious");
    tmp.Link(tmp.At("victim"), "shared/planted");
    const bool bRoot = geteuid() == 0;
    if (bRoot) {
        // lchown changes the owner of the link itself and not of the victim. It takes root to give
        // a file away, so without root the planted link belongs to the tester and its case is left
        // out.
        ASSERT_EQ(lchown(tmp.At("shared/planted").c_str(), 65534, 65534), 0);
    }
    // The input is known by identity, not by path, so it must be recognised through the link
    // to-input as well.
    FileIdentity input;
    ASSERT_TRUE(IdentityOf(tmp.At("input.json"), &input));

    struct Case {
        std::string path;
        std::string why;
    };
    std::vector<Case> cases = {
        {tmp.At("folder"), "Is a directory"},
        {"/dev/null", "Is a device"},
        {sockPath, "Is a socket"},
        {tmp.At("input.json"), "Is the input being read"},
        {tmp.At("to-input"), "Is the input being read"},
        {tmp.At("no/such/folder/out"), "No such file or directory"},
        {tmp.At("folder/"), "Is a directory"},
    };
    if (bRoot) {
        cases.push_back({tmp.At("shared/planted"), "a link that someone else made"});
    }
    // Taken after the socket, links and folders are made, so they count as already there.
    const std::vector<std::string> before = Names(tmp.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string was = Snapshot(c.path);
        CSafeOutput out;
        CSafeOutput::Options options;
        options.inputs.push_back(input);
        std::string why;
        EXPECT_FALSE(out.Open(c.path, options, &why));
        // A substring is enough; the message may say more than the reason.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(out.Kind(), CSafeOutput::Target::None);
        EXPECT_EQ(Snapshot(c.path), was);
    }
    EXPECT_EQ(Names(tmp.Path()), before);
    EXPECT_EQ(Names(tmp.At("folder")), std::vector<std::string>{});
    EXPECT_EQ(Read(tmp.At("input.json")), "[1,2]");
    // The planted link's Snapshot covers only the link, so the file behind it is checked here.
    EXPECT_EQ(Read(tmp.At("victim")), "precious");
    close(sock);
}

TEST(SafeOutput, AFileIsReplacedOnlyAtCommitKeepingItsModeAndItsLinks) {
    struct Case {
        const char* what;
        const char* pszOld;     // the old file's bytes, nullptr for a new name
        const char* pszLinkTo;  // "out" is a link to this, or nullptr
    };
    const Case cases[] = {
        {"a file", "old", nullptr},
        {"a new name", nullptr, nullptr},
        {"a link to a file", "old", "real"},
        {"a link to a new name", nullptr, "real"},
        {"a link to a link to a file", "old", "hop"},
    };
    for (bool bNamed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bNamed ? ", named temporary" : ""));
            CTempTree tmp;
            // The file that really gets the bytes: behind a link it is "real", otherwise "out"
            // itself.
            const std::string target = tmp.At(c.pszLinkTo != nullptr ? "real" : "out");
            if (c.pszLinkTo != nullptr) {
                tmp.Link(c.pszLinkTo, "out");
                // Makes the chain out -> hop -> real, the first link relative and the second
                // absolute, so both kinds must be resolved.
                if (std::string(c.pszLinkTo) == "hop") {
                    tmp.Link(tmp.At("real"), "hop");
                }
            }
            if (c.pszOld != nullptr) {
                Write(target, c.pszOld);
                // Set explicitly so that the umask has no say in the mode checked after Commit.
                ASSERT_EQ(chmod(target.c_str(), 0640), 0);
            }
            const std::vector<std::string> before = Names(tmp.Path());
            const std::string was = Snapshot(target);
            CSafeOutput::Options options;
            options.bNamedTemporary = bNamed;
            // Discard goes first: it must leave the tree as it was, so before and was still hold
            // for the pass that commits.
            for (bool bCommit : {false, true}) {
                CSafeOutput out;
                std::string why;
                ASSERT_TRUE(out.Open(tmp.At("out"), options, &why)) << why;
                EXPECT_EQ(out.Kind(), CSafeOutput::Target::File);
                ASSERT_TRUE(WriteAll(out.Fd(), "new"));
                EXPECT_EQ(Snapshot(target), was);
                // A named temporary may show while it is being written, so only the unnamed kind
                // is checked here; after Discard both kinds must be gone.
                if (!bNamed) {
                    EXPECT_EQ(Names(tmp.Path()), before) << "an unnamed file shows nowhere";
                }
                if (bCommit) {
                    ASSERT_TRUE(out.Commit(&why)) << why;
                } else {
                    out.Discard();
                    EXPECT_EQ(Names(tmp.Path()), before) << "nothing left";
                    EXPECT_EQ(Snapshot(target), was);
                }
            }
            EXPECT_EQ(Read(target), "new");
            struct stat sb;
            ASSERT_EQ(stat(target.c_str(), &sb), 0);
            if (c.pszOld != nullptr) {
                // The mask drops the file type bits and keeps the permission, set-id and sticky
                // bits.
                EXPECT_EQ(sb.st_mode & 07777, 0640u) << "the replaced file's mode";
            }
            if (c.pszLinkTo != nullptr) {
                ASSERT_EQ(lstat(tmp.At("out").c_str(), &sb), 0);
                EXPECT_TRUE(S_ISLNK(sb.st_mode)) << "the link stays a link";
            }
            std::vector<std::string> after = before;
            // Only a missing target adds a name. For a link to a new name, "out" was already
            // listed as a dangling link, so "real" is what appears.
            if (c.pszOld == nullptr && c.pszLinkTo == nullptr) {
                after.push_back("out");
            } else if (c.pszOld == nullptr) {
                after.push_back("real");
            }
            std::sort(after.begin(), after.end());
            EXPECT_EQ(Names(tmp.Path()), after);
        }
    }
}

// Standard output is written where it is, by "-" and by any name of it; a FIFO too. A
// whole-first output reaches them only at Commit, and never a terminal.
TEST(SafeOutput, StandardOutputAndPipesAreWrittenWhereTheyAre) {
    CTempTree tmp;
    ASSERT_EQ(mkfifo(tmp.At("fifo").c_str(), 0600), 0);
    for (bool bWholeFirst : {false, true}) {
        for (const std::string name : {"-", "/proc/self/fd/N", "fifo"}) {
            SCOPED_TRACE(name + (bWholeFirst ? ", whole first" : ""));
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            CSafeOutput::Options options;
            // The pipe's write end plays standard output, so the test's own is left alone and the
            // bytes can be read back.
            options.nStdoutFd = fds[1];
            options.bWholeFirst = bWholeFirst;
            std::string path = name == "fifo" ? tmp.At("fifo") : name;
            // N is a placeholder for the descriptor's number: if fds[1] is 6, the path becomes
            // /proc/self/fd/6.
            if (name == "/proc/self/fd/N") {
                path = "/proc/self/fd/" + std::to_string(fds[1]);
            }
            int reader = fds[0];
            if (name == "fifo") {
                close(fds[0]);
                // The reader must be there before Open, as a FIFO opened for writing waits or
                // fails without one. O_NONBLOCK lets this open return before a writer exists;
                // clearing the flag afterwards makes ReadFd wait for data instead of stopping with
                // an error.
                reader = open(tmp.At("fifo").c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(reader, 0);
                fcntl(reader, F_SETFL, 0);
            }
            CSafeOutput out;
            std::string why;
            ASSERT_TRUE(out.Open(path, options, &why)) << why;
            EXPECT_EQ(out.Kind(), name == "fifo" ? CSafeOutput::Target::Fifo
                                                 : CSafeOutput::Target::StandardOutput);
            ASSERT_TRUE(WriteAll(out.Fd(), "text"));
            // The caller's descriptor is handed out only for standard output written directly;
            // whole-first output and a FIFO use another one.
            EXPECT_EQ(out.Fd() == fds[1], !bWholeFirst && name != "fifo");
            ASSERT_TRUE(out.Commit(&why)) << why;
            close(fds[1]);
            // out is still alive here, so for the FIFO this read ends only if Commit has already
            // closed out's write end.
            EXPECT_EQ(ReadFd(reader), "text");
            close(reader);
        }
    }
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        GTEST_SKIP() << "no terminal to try";
    }
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    CSafeOutput::Options options;
    options.nStdoutFd = terminal;
    options.bWholeFirst = true;
    CSafeOutput out;
    std::string why;
    EXPECT_FALSE(out.Open("-", options, &why));
    EXPECT_EQ(why, "Is a terminal");
    close(terminal);
    close(master);
}

// The child writes its output, tells the test, and waits to be stopped.
TEST(SafeOutput, AnInterruptOrAKillLeavesTheOldFileAndNoTemporary) {
    struct Case {
        bool bNamed;
        int nSignal;
        int nExit;  // -1: killed by the signal
    };
    // An exit status is 128 plus the signal number: SIGINT is 2, giving 130, SIGTERM 15, giving
    // 143, and SIGHUP 1, giving 129. SIGKILL cannot be caught, so no code of the child runs to
    // clean up; an unnamed file vanishes with its last descriptor.
    const Case cases[] = {
        {false, SIGINT, 130}, {false, SIGKILL, -1}, {false, SIGTERM, 143},
        {true, SIGINT, 130},  {true, SIGHUP, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.nSignal)) + (c.bNamed ? ", named" : ""));
        CTempTree tmp;
        Write(tmp.At("out"), "old");
        int ready[2], err[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(err), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(err[1], 2);
            // Set up before Open and before the ready byte, so the signal finds it in place.
            ExitAtOnceOnInterrupt("interrupted\n");
            CSafeOutput out;
            CSafeOutput::Options options;
            options.bNamedTemporary = c.bNamed;
            std::string why;
            // The order matters: the ready byte goes last, so the parent sends its signal only
            // once "half" is in the output.
            if (!out.Open(tmp.At("out"), options, &why) || !WriteAll(out.Fd(), "half") ||
                !WriteAll(ready[1], "w")) {
                // _exit keeps the child from running the rest of the test; status 3 matches no
                // expected case.
                _exit(3);
            }
            for (;;) {
                pause();
            }
        }
        // While the parent held these write ends, a child that died early would leave the read
        // below waiting, and ReadFd on err would never see the end.
        close(ready[1]);
        close(err[1]);
        char c1 = 0;
        ASSERT_EQ(read(ready[0], &c1, 1), 1) << "the child did not begin";
        kill(pid, c.nSignal);
        int status = 0;
        // The folder is looked at only after the child is gone and its descriptors are closed.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (c.nExit < 0) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.nExit);
            EXPECT_EQ(ReadFd(err[0]), "interrupted\n");
        }
        EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"out"});
        EXPECT_EQ(Read(tmp.At("out")), "old");
        close(ready[0]);
        close(err[0]);
    }
}

}  // namespace
