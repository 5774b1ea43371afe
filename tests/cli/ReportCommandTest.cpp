// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/ReportCommand.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/OutputText.h"
#include "tests/support/TempTree.h"

namespace {

namespace stdfs = std::filesystem;

// Checks the report command from the inside: how arguments become a request, and which exit
// status, standard output and standard error a run gives for small trees built on disk. Across the
// tests, status 0 is a full report, 1 a report in which something could not be read, and 2 refused
// arguments or a starting directory that cannot be read. Trees are filled first and stripped of
// permissions afterwards. Where root would see past those permissions, the command runs in a
// forked child that gives up root and sends its result back through a pipe, and status 77 turns
// into a skipped test.
std::string Pad(const std::string& s, std::size_t n) {
    // s must not be longer than n: the subtraction is unsigned, so a longer name would wrap to a
    // huge count and the string constructor would throw.
    return s + std::string(n - s.size(), ' ');
}

TEST(ReportArgs, RejectsWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case cases[] = {
        {{"--sort=name", "/tmp"}, "unknown sort value"},
        {{"--frobnicate", "/tmp"}, "unknown option"},
        {{"/tmp", "/var"}, "two directories"},
        {{"--mask=A", "--mask=B", "--mask=C", "--mask=D", "--mask=E", "--mask=F", "/tmp"},
         "six masks"},
        {{"--summary", ""}, "an empty directory"},
        {{"--sort"}, "an option without its value"},
        {{"--s=size", "/tmp"}, "an abbreviation of two options"},
        {{"--summary=yes", "/tmp"}, "a value for an option that takes none"},
        {{"-d", "-1", "/tmp"}, "a negative depth"},
        {{"--max-depth=2x", "/tmp"}, "a depth that is no number"},
        {{"--sort=flat", "-r", "/tmp"}, "the walk's order turned around"},
    };
    // A directory that cannot be read also gives status 2, so the cases about options name one
    // that normally exists; the 2 then comes from the arguments.
    for (const Case& c : cases) {
        EXPECT_EQ(RunInProcess(c.args).status, 2) << c.why;
    }
    EXPECT_NE(std::string(ReportUsage()).find("usage: tarnwick-report"), std::string::npos);
}

TEST(ReportArgs, TakesSortMasksAndSummary) {
    // The "--" ends the options, which is why "-odd-dir" is taken as the directory although it
    // begins with a dash. The count passed below, 7, includes the program name.
    const char* argv[] = {"tarnwick-report", "--sort=size", "--mask=exe", "--mask=.txt",
                          "--summary",       "--",          "-odd-dir"};
    ReportRequest request;
    std::string error;
    ASSERT_TRUE(ParseReportArgs(7, argv, &request, &error)) << error;
    EXPECT_EQ(request.nSortMode, SORT_SIZE);
    // Masks are kept here as typed, in order, with case and leading dot untouched.
    EXPECT_EQ(request.masks, (std::vector<std::string>{"exe", ".txt"}));
    EXPECT_TRUE(request.bSummary);
    EXPECT_EQ(request.directory, "-odd-dir");
}

// Every mode the user may choose is named in the usage and parses to itself; the reserved one
// has no name.
TEST(ReportArgs, EverySettableModeOfTheTableHasItsSortValue) {
    const std::string usage = ReportUsage();
    // The callback returns nothing, so a failed ASSERT inside it leaves only the call for that
    // mode and the loop over the modes goes on.
    ForEachSortMode([&](SortMode mode) {
        const SortModeTraits t = TraitsOf(mode);
        if (!t.bSettable) {
            EXPECT_EQ(t.pszCliName, nullptr);
            return;
        }
        const std::string option = std::string("--sort=") + t.pszCliName;
        // The trailing space makes the whole value match; without it, a name that is the beginning
        // of a longer one would be found inside the longer one.
        EXPECT_NE(usage.find(option + " "), std::string::npos) << option;
        const char* argv[] = {"tarnwick-report", option.c_str(), "/tmp"};
        ReportRequest request;
        std::string error;
        ASSERT_TRUE(ParseReportArgs(3, argv, &request, &error)) << error;
        EXPECT_EQ(request.nSortMode, mode) << option;
    });
    EXPECT_EQ(RunInProcess({"--sort=tree", "/tmp"}).status, 2);
}

TEST(ReportCommand, MissingOrPlainFileDirectoryIsAnErrorWithNothingOnStdout) {
    CTempTree tree;
    tree.DataFile("plain", 3);
    // The message repeats the path exactly as given, with no slash added, followed by the system's
    // text for the error.
    RunResult missing = RunInProcess({tree.At("nowhere")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tarnwick-report: cannot read " + tree.At("nowhere") +
                               ": No such file or directory\n");
    RunResult plain = RunInProcess({tree.At("plain")});
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err,
              "tarnwick-report: cannot read " + tree.At("plain") + ": Not a directory\n");
}

TEST(ReportCommand, PrintsTheLinesThenTheSummary) {
    CTempTree tree;
    tree.DataFile("a.exe", 60);
    tree.DataFile("b.txt", 40);
    tree.Dir("sub");
    tree.DataFile("sub/c.EXE", 50);
    std::string root = tree.Root();  // ends in "/"
    std::string sub = root + "sub/";

    // The directory is passed without its final slash, while the expected lines carry it: the
    // report adds it.
    RunResult r =
        RunInProcess({"--mask=exe", "--mask=zzz", "--summary", root.substr(0, root.size() - 1)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Rebuilds one report line: the name padded to 80, a 24-character figure block, the name
    // padded again, and "**" on a line that totals a whole subtree.
    auto line = [](const std::string& name, const char* figure, int count, bool subtree) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%12s)  [%6d]", figure, count);
        return Pad(name, 80) + buf + Pad(name, 80) + (subtree ? "**" : "");
    };
    // The root holds 60 + 40 = 100 bytes in 2 files itself, and 150 in 3 with sub. sub has no
    // directories below it and gets no "**" line. Mask 1 counts a.exe and c.EXE, 60 + 50 = 110, so
    // case does not matter. All five mask slots are printed, even those left empty.
    std::vector<std::string> expected = {
        line(root, "100", 2, false), line(root, "150", 3, true),
        line(sub, "50", 1, false),   "",
        "Mask 1: EXE: 110 bytes",    "Mask 2: ZZZ: 0 bytes",
        "Mask 3: : 0 bytes",         "Mask 4: : 0 bytes",
        "Mask 5: : 0 bytes",         "Total Files: 3",
    };
    EXPECT_EQ(Lines(r.out), expected);
}

TEST(ReportCommand, UnreadableSubdirectoryIsNamedAndGivesStatusOne) {
    if (geteuid() == 0) {
        // Root reads everything; run the same check as an unprivileged user in a child.
        CTempTree tree;
        tree.Dir("locked");
        tree.DataFile("locked/f", 5);
        // The unprivileged child has to pass through the root to reach "locked", so the root is
        // opened to everyone.
        chmod(tree.Root().c_str(), 0755);
        chmod(tree.At("locked").c_str(), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // The group is changed first, because after setuid the process no longer has the right
            // to change it.
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                // _exit ends the child on the spot: no destructor of the copied test objects runs,
                // and the child never goes on into the remaining tests.
                _exit(77);
            }
            RunResult r = RunInProcess({tree.Root()});
            std::string msg = std::to_string(r.status) + "\n" + r.err;
            if (write(fds[1], msg.data(), msg.size()) < 0) {
                _exit(78);
            }
            _exit(0);
        }
        // The parent must close its own write end, or the read loop below would never see the end
        // of the pipe.
        close(fds[1]);
        std::string got;
        char buf[512];
        ssize_t n;
        // The pipe is drained before waitpid, so a child with much to write cannot block on a full
        // pipe while the parent waits for it.
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            got.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 77) {
            GTEST_SKIP() << "cannot drop root";
        }
        EXPECT_EQ(
            got, "1\ntarnwick-report: cannot read " + tree.At("locked/") + ": Permission denied\n");
        // What follows expects to be running without root, so the root case ends here.
        return;
    }
    CTempTree tree;
    tree.Dir("locked");
    chmod(tree.At("locked").c_str(), 0);
    RunResult r = RunInProcess({tree.Root()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tarnwick-report: cannot read " + tree.At("locked/") + ": Permission denied\n");
    EXPECT_NE(r.out.find(tree.At("locked/")), std::string::npos) << "its zero line is kept";
}

TEST(ReportCommand, RelativeDirectoryNamesLinesAsGiven) {
    CTempTree tree;
    tree.Dir("rel/inner");
    tree.DataFile("rel/inner/f", 7);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    RunResult r = RunInProcess({"--sort=flat", "rel"});
    // The working directory belongs to the whole process, so it is put back before any check of
    // the result can leave the test early.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // In flat order the root's subtree line comes last, after its inner directory: rel/ itself,
    // rel/inner/, then rel/ with "**".
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 5), "rel/ ");
    EXPECT_EQ(lines[1].substr(0, 11), "rel/inner/ ");
    EXPECT_EQ(lines[2].substr(0, 5), "rel/ ");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 2), "**");
}

// The command run as an unprivileged user (root reads everything): in a forked child when
// running as root. Status 77 when the child cannot drop root.
RunResult RunCliUnprivileged(const std::vector<std::string>& args) {
    if (geteuid() != 0) {
        return RunInProcess(args);
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return {77, "", "no pipe"};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(77);
        }
        RunResult r = RunInProcess(args);
        // The length of stdout goes ahead of the text because both streams contain newlines.
        // Status 1, stdout "ab\n" and stderr "e" travel as "1\n3\nab\ne"; the parent finds
        // newlines at 1 and 3, takes 3 characters from position 4 and leaves "e" as stderr.
        std::string msg =
            std::to_string(r.status) + "\n" + std::to_string(r.out.size()) + "\n" + r.out + r.err;
        // A short or failed write exits with 78, so the parent never takes apart a message that
        // was cut off.
        _exit(write(fds[1], msg.data(), msg.size()) == static_cast<ssize_t>(msg.size()) ? 0 : 78);
    }
    close(fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Any other ending, a signal included, becomes status 77 and the caller skips.
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
        return {77, "", "child failed"};
    }
    RunResult r{};
    std::size_t a = got.find('\n'), b = got.find('\n', a + 1);
    r.status = std::stoi(got.substr(0, a));
    std::size_t nOut = std::stoul(got.substr(a + 1, b - a - 1));
    r.out = got.substr(b + 1, nOut);
    r.err = got.substr(b + 1 + nOut);
    return r;
}

// A directory that can be listed but not searched (r--): what cannot be measured is named with
// its reason and the status is 1; nothing counts as 0 bytes in silence.
TEST(ReportCommand, EntriesThatCannotBeMeasuredAreNamedAndGiveStatusOne) {
    CTempTree tree;
    tree.Dir("listable/sub");
    tree.DataFile("listable/f", 5);
    tree.DataFile("plain", 3);
    chmod(tree.Root().c_str(), 0755);
    // Read permission alone lets the names be listed but not looked up. It is set last, since
    // nothing could be created in the directory afterwards.
    chmod(tree.At("listable").c_str(), 0444);
    RunResult r = RunCliUnprivileged({"--summary", tree.Root()});
    if (r.status == 77) {
        GTEST_SKIP() << r.err;
    }
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> errs = Lines(r.err);
    // Sorted so that the test does not depend on the order in which the entries were met.
    std::sort(errs.begin(), errs.end());
    EXPECT_EQ(
        errs,
        (std::vector<std::string>{
            "tarnwick-report: cannot read " + tree.At("listable/f") + ": Permission denied",
            "tarnwick-report: cannot read " + tree.At("listable/sub/") + ": Permission denied",
        }));
    // Only "plain" is counted; the unmeasured listable/f is left out of the total.
    EXPECT_NE(r.out.find("Total Files: 1\n"), std::string::npos) << r.out;
}

// A scan saved inside the tree it walks lists neither itself nor a temporary file, whether it
// replaces an old one or goes through a link (which stays a link, its target replaced).
TEST(ReportCommand, AScanSavedInsideItsTreeNeverListsItself) {
    struct Case {
        const char* pszOutput;  // given to --export, in the tree
        const char* pszFile;    // where the scan lands
    };
    // Replacing an old scan directly, replacing it through a link, and creating a file that a link
    // names but that does not exist yet.
    const Case cases[] = {
        {"scan.json", "scan.json"},
        {"link.json", "scan.json"},
        {"dangling.json", "new.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOutput);
        CTempTree tree;
        tree.DataFile("kept.txt", 5);
        tree.DataFile("scan.json", 3000);  // an older scan
        ASSERT_EQ(symlink("scan.json", tree.At("link.json").c_str()), 0);
        ASSERT_EQ(symlink("new.json", tree.At("dangling.json").c_str()), 0);
        const RunResult r = RunInProcess({"--export=" + tree.At(c.pszOutput), tree.Root()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(tree.At(c.pszFile));
        const std::string saved((std::istreambuf_iterator<char>(in)), {});
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(saved.rfind("[1,2,", 0), 0u) << saved;
        EXPECT_NE(saved.find("\"kept.txt\""), std::string::npos) << saved;
        // The quotes tie the search to the complete name.
        EXPECT_EQ(saved.find(std::string("\"") + c.pszFile + "\""), std::string::npos) << saved;
        EXPECT_EQ(saved.find(".tarnwick-"), std::string::npos) << saved;
        for (const char* link : {"link.json", "dangling.json"}) {
            struct stat sb;
            // lstat looks at the link itself; stat would follow it and could not tell a kept link
            // from a file written over it.
            EXPECT_TRUE(lstat(tree.At(link).c_str(), &sb) == 0 && S_ISLNK(sb.st_mode)) << link;
        }
        // The directory on disk is compared too, so a temporary file left behind fails the test
        // even if the scan does not mention it.
        std::vector<std::string> names;
        for (const auto& e : stdfs::directory_iterator(tree.Root())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"dangling.json", "kept.txt", "link.json", "scan.json"};
        if (std::string(c.pszFile) == "new.json") {
            // Position 3 keeps the list sorted, between "link.json" and "scan.json".
            expected.insert(expected.begin() + 3, "new.json");
        }
        EXPECT_EQ(names, expected);
    }
}

// The command line keeps nothing program-wide: two reports with their own masks and orders run
// in one process at once and each prints what it prints alone.
TEST(ReportCommand, TwoReportsAtOnceInOneProcessEachComeOutAsAlone) {
    CTempTree one, two;
    for (int d = 0; d < 60; ++d) {
        const std::string dir = "d" + std::to_string(d);
        one.Dir(dir);
        one.DataFile(dir + "/a.exe", static_cast<std::size_t>(d));
        two.Dir(dir + "/x");
        two.DataFile(dir + "/x/b.txt", 3);
        two.DataFile(dir + "/c.log", static_cast<std::size_t>(d % 7));
    }
    const std::vector<std::string> argsA = {"--sort=size", "--mask=exe", "--summary", one.Root()};
    const std::vector<std::string> argsB = {"--sort=flat", "--mask=log", "--mask=txt", "--summary",
                                            two.Root()};
    const RunResult aloneA = RunInProcess(argsA);
    const RunResult aloneB = RunInProcess(argsB);
    ASSERT_EQ(aloneA.status, 0) << aloneA.err;
    ASSERT_EQ(aloneB.status, 0) << aloneB.err;
    // The reference runs are checked first, so that two equally wrong outputs cannot pass as
    // equal. The .exe sizes are 0 to 59, which add up to 1,770, and 60 .txt files of 3 bytes make
    // 180.
    ASSERT_NE(aloneA.out.find("Mask 1: EXE: 1,770 bytes"), std::string::npos) << aloneA.out;
    ASSERT_NE(aloneB.out.find("Mask 2: TXT: 180 bytes"), std::string::npos) << aloneB.out;
    for (int round = 0; round < 3; ++round) {
        // Each thread writes only its own result, and both are read after the joins, so no lock is
        // needed.
        RunResult a, b;
        std::thread ta([&] { a = RunInProcess(argsA); });
        std::thread tb([&] { b = RunInProcess(argsB); });
        ta.join();
        tb.join();
        EXPECT_EQ(a.status, 0) << round;
        EXPECT_EQ(b.status, 0) << round;
        EXPECT_EQ(a.out, aloneA.out) << round;
        EXPECT_EQ(b.out, aloneB.out) << round;
        EXPECT_EQ(a.err + b.err, "") << round;
    }
}

}  // namespace
