// SPDX-License-Identifier: MIT
#include "tests/fs/ChildRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs part of a test in a forked child and sends its text back through a pipe, with helpers that
// change the child's mounts or open-file limit without touching the parent. The parent closes its
// write end first, since read would otherwise never see the end, and drains the pipe before
// waitpid, since a child with more text than the pipe holds would block. A child killed by signal
// 9 yields 137.
ChildResult RunInChild(const std::function<std::string(int* code)>& body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int code = 0;
        std::string out = body(&code);
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // Unlike exit, _exit runs no static destructors or atexit handlers, which belong to the
        // parent's test program.
        _exit(code);
    }
    close(fds[1]);
    ChildResult r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        r.strOut.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    r.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

namespace {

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

bool EnterPrivateMounts() {
    if (geteuid() != 0) {
        // Read before unshare: in the new user namespace the ids stay unmapped until the maps
        // below are written.
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        // Without root, the kernel accepts a gid_map only after setgroups is denied.
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")) {
            return false;
        }
        if (!WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
            return false;
        }
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // A new namespace can still share mount events with the old one; private propagation, set
    // recursively, cuts that.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool LimitOpenFiles(unsigned n) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) {
        return false;
    }
    lim.rlim_cur = n;
    return setrlimit(RLIMIT_NOFILE, &lim) == 0;
}
