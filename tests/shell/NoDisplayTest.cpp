// SPDX-License-Identifier: MIT
// Without a display the program says so and ends with an error code: no crash, no core dump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

// Starts the real executable as a child process with a chosen environment, gathers its standard
// error through a pipe and turns its wait status into an Outcome. The test does this once for each
// set of extra variables, then checks the exit code and looks for a word in the error text, which
// is lowered first so that capitals do not matter.
extern char** environ;

namespace {

struct Outcome {
    bool bExited = false;
    int nCode = -1;
    int nSignal = 0;
    std::string strErr;
};

// Runs the program with the display variables taken away and extra ones added.
Outcome RunWithout(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v(*e);
        // The "=" is part of each prefix, so a longer name such as QT_QPA_PLATFORM_PLUGIN_PATH is
        // kept.
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            v.rfind("QT_QPA_PLATFORM=", 0) == 0) {
            continue;
        }
        env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    // These pointers reach into the strings of env, which must not change or go away before
    // execve.
    std::vector<char*> envp;
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        char exe[] = TARNWICK_EXE;
        char* argv[] = {exe, nullptr};
        execve(exe, argv, envp.data());
        // Reached only when execve fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
    // While the parent holds this write end open, the read loop below would never see the end.
    close(fds[1]);
    Outcome out;
    char buf[512];
    ssize_t n;
    // Reads to the end before waitpid: a child blocked on a full pipe would never exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        out.strErr.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    out.bExited = WIFEXITED(status);
    out.nCode = out.bExited ? WEXITSTATUS(status) : -1;
    out.nSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::transform(out.strErr.begin(), out.strErr.end(), out.strErr.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

TEST(NoDisplay, TheProgramSaysSoAndExitsWithAnErrorCode) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                       // nothing named
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=:217"},  // a display that is not there
    };
    for (const auto& extra : cases) {
        const Outcome o = RunWithout(extra);
        EXPECT_TRUE(o.bExited) << "signal " << o.nSignal;
        EXPECT_NE(o.nCode, 0);
        EXPECT_NE(o.nCode, 127) << "the program did not start";
        EXPECT_NE(o.strErr.find("display"), std::string::npos) << o.strErr;
    }
}

}  // namespace
