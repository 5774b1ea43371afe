// SPDX-License-Identifier: MIT
// The two programs' entry points, run as a user runs them: --help and --version answer on
// standard output with no display at all, and the window program started without
// XDG_RUNTIME_DIR finds a private runtime folder of its own instead of Qt's complaint.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/OutputText.h"
#include "tests/support/TempTree.h"

extern char** environ;

namespace {

struct Outcome {
    int nStatus = -1;  // the exit code, or -1 when the program did not exit
    std::string strOut;
    std::string strErr;
};

// Runs PROGRAM with ARGS in this environment less the display, the Qt platform and the runtime
// folder, plus EXTRA ("NAME=VALUE").
Outcome RunProgram(const char* pszProgram, const std::vector<std::string>& args,
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v(*e);
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            v.rfind("TMPDIR=", 0) != 0) {
            env.push_back(v);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<std::string> argStore{pszProgram};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& s : argStore) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome o;
    o.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.strOut = ReadAll(out);
    o.strErr = ReadAll(err);
    return o;
}

TEST(EntryPoint, HelpAndVersionAnswerOnStandardOutputWithNoDisplay) {
    struct Case {
        const char* pszProgram;
        std::vector<std::string> args;
        std::string strOutStart;  // what standard output begins with
    };
    const std::string version = TARNWICK_VERSION;
    const Case cases[] = {
        {TARNWICK_EXE, {"--help"}, "usage: tarnwick "},
        {TARNWICK_EXE, {"--version"}, "tarnwick " + version + "\n"},
        {TARNWICK_EXE, {"-maximized", "--version"}, "tarnwick " + version + "\n"},
        {TARNWICK_REPORT_EXE, {"--help"}, "usage: tarnwick-report "},
        {TARNWICK_REPORT_EXE, {"--version"}, "tarnwick-report " + version + "\n"},
        // Whatever else the line holds, even what alone would be an error.
        {TARNWICK_REPORT_EXE, {"--sort=nonsense", "--help", "/no/such/dir"}, "usage: "},
        {TARNWICK_REPORT_EXE, {"a", "b", "--version"}, "tarnwick-report " + version + "\n"},
        // Shortened, as any long option may be.
        {TARNWICK_REPORT_EXE, {"--hel"}, "usage: tarnwick-report "},
        {TARNWICK_REPORT_EXE, {"--vers"}, "tarnwick-report " + version + "\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(c.pszProgram, c.args);
        SCOPED_TRACE(std::string(c.pszProgram) + " " + c.args.back());
        EXPECT_EQ(o.nStatus, 0);
        EXPECT_EQ(o.strOut.rfind(c.strOutStart, 0), 0u) << o.strOut;
        EXPECT_EQ(o.strErr, "");
        if (c.args.back().starts_with("--hel")) {
            EXPECT_NE(o.strOut.find("--version"), std::string::npos) << o.strOut;
        }
    }
}

TEST(EntryPoint, AfterTheOptionsEndHelpIsADirectory) {
    const Outcome o = RunProgram(TARNWICK_REPORT_EXE, {"--", "--help"});
    EXPECT_EQ(o.nStatus, 2);
    EXPECT_EQ(o.strOut, "");
    EXPECT_NE(o.strErr.find("--help"), std::string::npos) << o.strErr;
}

TEST(EntryPoint, WithoutARuntimeFolderTheProgramMakesAPrivateOne) {
    const std::string uid = std::to_string(getuid());
    // Where the fixed folder name is free; taken by a folder others may enter; taken by a
    // link to a private folder (a link is never trusted: its target can change).
    CTempTree empty, open, linked;
    ASSERT_EQ(mkdir(open.At("tarnwick-runtime-" + uid).c_str(), 0755), 0);
    ASSERT_EQ(chmod(open.At("tarnwick-runtime-" + uid).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(linked.At("elsewhere").c_str(), 0700), 0);
    linked.Link(linked.At("elsewhere"), "tarnwick-runtime-" + uid);
    for (const CTempTree* tmp : {&empty, &open, &linked}) {
        SCOPED_TRACE(tmp->Path());
        // Twice: a second run finds the folder the first one made, and makes none of its own.
        for (int nRun = 1; nRun <= 2; ++nRun) {
            // The photograph, taken once the event loop runs, closes the program by itself.
            const std::string shot = tmp->At("shot" + std::to_string(nRun) + ".png");
            const Outcome o =
                RunProgram(TARNWICK_EXE, {},
                           {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + tmp->Path(),
                            "TARNWICK_SCREENSHOT=" + shot, "TARNWICK_SCREENSHOT_DELAY_MS=0"});
            EXPECT_EQ(o.nStatus, 0) << o.strErr;
            EXPECT_EQ(access(shot.c_str(), R_OK), 0) << "the program's window never showed";
            EXPECT_EQ(o.strErr.find("XDG_RUNTIME_DIR"), std::string::npos) << o.strErr;
            EXPECT_EQ(o.strErr.find("runtime directory"), std::string::npos) << o.strErr;
        }
        // The fixed name (ours, or the one laid in the way) and at most one folder beside it.
        std::vector<std::string> made;
        if (DIR* d = opendir(tmp->Path().c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.rfind("tarnwick-runtime-", 0) == 0 && name != "tarnwick-runtime-" + uid) {
                    made.push_back(name);
                }
            }
            closedir(d);
        }
        EXPECT_EQ(made.size(), tmp == &empty ? 0u : 1u) << testing::PrintToString(made);
    }
    struct stat st {};
    ASSERT_EQ(lstat(open.At("tarnwick-runtime-" + uid).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "a folder not ours to change was changed";
}

}  // namespace
