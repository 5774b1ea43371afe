// SPDX-License-Identifier: MIT
#include "tests/support/ChildRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's end of its pipe, for SkipChild.
int g_childOut = -1;

// write may take only part of the text, so the rest is offered again from where it stopped.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One write only: the kernel wants an id map whole in a single call. The file must exist already.
bool WriteFile(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

}  // namespace

ChildResult RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Set in the child's copy of memory only; the parent's stays -1.
        g_childOut = fds[1];
        // A findings text cut short would read as a wrong result: say so by the exit code.
        _exit(WriteAll(fds[1], body()) ? 0 : 3);
    }
    // While the parent held a write end, the read loop below would never see the end of the pipe.
    close(fds[1]);
    ChildResult r;
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        close(fds[0]);
        return r;
    }
    char buf[65536];
    // Reads to the end before waiting: a child with more text than the pipe holds would block, and
    // waitpid with it.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        r.strOut.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by signal 9 gives 137.
    r.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

void SkipChild(const std::string& why) {
    WriteAll(g_childOut, why);
    _exit(kSkipChild);
}

bool EnterPrivateMounts() {
    if (geteuid() != 0) {
        // Read before unshare, after which the ids are unmapped.
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        // Without privilege, the kernel refuses gid_map until setgroups is denied.
        WriteFile("/proc/self/setgroups", "deny");
        // User 1000, say, gives "0 1000 1": root inside, for that one id.
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")) {
            return false;
        }
        if (!WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
            return false;
        }
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // The copied mounts may still be shared, and would pass new mounts back out.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool LimitOpenFiles(unsigned n) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) {
        return false;
    }
    // The hard limit stays as read; an n above it makes setrlimit fail.
    lim.rlim_cur = n;
    return setrlimit(RLIMIT_NOFILE, &lim) == 0;
}
