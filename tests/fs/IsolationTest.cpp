// What the search must not reach or must report: a file system mounted inside the tree, and a
// directory the user may not read. Each runs in a forked child that may change what it is
// (a private mount namespace, another user); the child tells its findings through a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fs/DirSearch.h"
#include "tests/fs/SearchHelpers.h"
#include "tests/fs/TempTree.h"

namespace {

constexpr int kSkip = 77;

struct ChildResult {
    int nExit = -1;
    std::string strOut;
};

// Runs body in a forked child; what it returns is written to the parent, and its exit code is
// kSkip when the body could not set up what it needs.
template <typename Body>
ChildResult RunInChild(Body body) {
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
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(code);
    }
    close(fds[1]);
    ChildResult r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        r.strOut.append(buf, n);
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    r.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

bool WriteFile(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// A private mount namespace; without root, inside a user namespace of our own.
bool EnterPrivateMounts() {
    if (geteuid() != 0) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n"))
            return false;
        if (!WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return false;
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l.substr(0, l.find(" a=")) + "|";
    return s;
}

TEST(Isolation, MountedFileSystemIsNotDelivered) {
    CTempTree tree;
    tree.File("before", 1);
    tree.Dir("mnt");
    tree.File("mnt/under-the-mount", 2);
    tree.Dir("sub");
    tree.File("sub/after", 3);
    for (unsigned threads : {1u, 0u}) {
        ChildResult r = RunInChild([&](int* code) -> std::string {
            if (!EnterPrivateMounts() ||
                mount("tmpfs", tree.At("mnt").c_str(), "tmpfs", 0, "size=64k") != 0) {
                *code = kSkip;
                return "no private mount: " + std::to_string(errno);
            }
            close(open(tree.At("mnt/on-the-mount").c_str(), O_CREAT | O_WRONLY, 0644));
            fs::CSearchWalk walk(threads);
            return Joined(WalkLines(walk, walk.Root(tree.Path())));
        });
        if (r.nExit == kSkip)
            GTEST_SKIP() << r.strOut;
        ASSERT_EQ(r.nExit, 0) << r.strOut;
        // Order is the directory's own; compare as a set of lines.
        std::vector<std::string> seen;
        for (std::size_t p = 0, q; (q = r.strOut.find('|', p)) != std::string::npos; p = q + 1)
            seen.push_back(r.strOut.substr(p, q - p));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"0 before", "0 sub", "1 after"})) << threads;
    }
}

TEST(Isolation, UnreadableDirectoryFailsWithItsErrno) {
    CTempTree tree;
    tree.File("a", 1);
    tree.Dir("locked");
    tree.File("locked/secret", 5);
    tree.File("z", 2);
    ASSERT_EQ(chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.At("locked").c_str(), 0), 0);
    for (unsigned threads : {1u, 0u}) {
        ChildResult r = RunInChild([&](int* code) -> std::string {
            // Root reads everything: become nobody for the search.
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
                *code = kSkip;
                return "cannot drop to nobody";
            }
            fs::CSearchWalk walk(threads);
            int err = -1;
            std::vector<fs::FindData> top = ListAll(walk, walk.Root(tree.Path()), 0x37, &err);
            if (top.empty()) {
                *code = kSkip;  // the temporary folder's parents are closed to nobody
                return "fixture unreachable: " + std::to_string(err);
            }
            std::string out;
            for (const fs::FindData& e : top) {
                if (!(e.attrib & fs::A_SUBDIR))
                    continue;
                std::vector<fs::FindData> inner = ListAll(walk, e.sub, 0x37, &err);
                out += e.name + " " + std::to_string(inner.size()) + " " + std::to_string(err);
            }
            return out + " of " + std::to_string(top.size());
        });
        if (r.nExit == kSkip)
            GTEST_SKIP() << r.strOut;
        ASSERT_EQ(r.nExit, 0);
        EXPECT_EQ(r.strOut, "locked 0 " + std::to_string(EACCES) + " of 3") << threads;
    }
}

}  // namespace
