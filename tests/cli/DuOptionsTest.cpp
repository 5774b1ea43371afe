// SPDX-License-Identifier: MIT
// tarnwick-report's options as du's users type them, on a tree of sparse files and hard links,
// against figures worked out here from lstat, from numfmt and from the plain report.
#include <fcntl.h>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/ReportCommand.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/OutputText.h"
#include "tests/support/TempTree.h"

namespace {

namespace stdfs = std::filesystem;

// The built program, started in folder dir.
RunResult RunProgramIn(const std::string& dir, const std::vector<std::string>& args) {
    // Temporary files take the output rather than pipes: the parent reads nothing until the child
    // has ended, and a child that fills a pipe nobody reads would wait forever.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const pid_t pid = fork();
    if (pid == 0) {
        // These pointers refer to exe and to the strings in args, both alive in the child's copy
        // of memory until execv replaces it. The const_cast is there because execv takes char*
        // const[]; it does not write to the strings.
        std::vector<char*> argv;
        std::string exe = TARNWICK_REPORT_EXE;
        argv.push_back(exe.data());
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        // The folder changes before execv, so TARNWICK_REPORT_EXE must be an absolute path; a
        // relative one would be looked up from dir. Changing it in the child leaves the test
        // process where it was.
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit, unlike exit, does not run the test program's exit
        // handlers or flush its copied stdio buffers a second time. 126 and 127 differ from the 0
        // and 2 the tests expect, so a failed start shows up as a wrong status.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // A program ended by a signal has no exit status; -1 equals no status a test expects.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

// The tree: a sparse 2 TiB image, a file sparse in part, a file with two names in one
// directory, files that --exclude may leave out, and two empty directories, one four deep.
class DuTree : public CTempTree {
public:
    // Eight directories with the root, and eight file names for seven files. Apparent sizes: a
    // holds 1536 + 700 = 2236 bytes itself and 1150812 with a/b (100000) and a/b/c (1048576) below
    // it; skip holds 3 and 5003. The tests rely on these counts and on the two empty directories
    // both having the figure 0, so a new entry here changes expected values further down.
    DuTree() {
        for (const char* dir : {"a/b/c/none", "skip/deep", "empty"}) {
            Dir(dir);
        }
        DataFile("a/f1", 1536);
        DataFile("a/notes.tmp", 700);
        DataFile("a/b/r", 100000);
        HardLink("a/b/r", "a/b/r.link");
        DataFile("skip/x", 3);
        DataFile("skip/deep/y", 5000);
        // The shift is done in off_t because 2 << 40 in int would overflow. The result,
        // 2199023255552, also needs more than 32 bits in whatever counts it.
        Sparse("big.img", 0, off_t{2} << 40);
        Sparse("a/b/c/half", 8192, 1 << 20);
    }

private:
    // nData bytes written, then holes up to size.
    void Sparse(const std::string& rel, std::size_t nData, off_t size) const {
        // The file is made by hand because ftruncate past the written data leaves a hole: st_size
        // grows to the full size while st_blocks covers little more than the data. That gap is
        // what tells apparent figures from those on disk.
        const int fd = open(At(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string data(nData, 'd');
        EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        EXPECT_EQ(ftruncate(fd, size), 0) << "the fixture needs sparse files";
        close(fd);
    }
};

// What du would count, from lstat alone: per directory (by path as the report names it) the
// own and sub-tree bytes, apparent or on disk, each file of several names once, leaving out
// names that a pattern matches.
struct Expected {
    // Keys are full paths ending in "/", as the report writes them. Each directory walked has an
    // entry in both maps, an empty one with 0, so a missing key means a path that should not be
    // reported.
    std::map<std::string, unsigned long long> own, sub;
    // Files counted over the whole tree, not per directory; a file with two names adds one.
    long long files = 0;
};

Expected Count(const std::string& root, bool bOnDisk, const std::vector<std::string>& excludes) {
    Expected e;
    // Device and inode together identify a file, since inode numbers are unique only within one
    // file system.
    std::set<std::pair<dev_t, ino_t>> seen;
    // Patterns are tried on the bare name only, so one with a "/" never matches here; the test for
    // such patterns uses a table of fixed results instead.
    auto excluded = [&](const std::string& name) {
        return std::any_of(excludes.begin(), excludes.end(), [&](const std::string& p) {
            return fnmatch(p.c_str(), name.c_str(), 0) == 0;
        });
    };
    // Names in order, so that the first of two names is met the same way each run: both lie
    // in one directory, so which one is first does not change a figure.
    auto walk = [&](auto& self, const std::string& dir) -> unsigned long long {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        unsigned long long own = 0, sub = 0;
        for (const std::string& name : names) {
            // Skipping comes before lstat and recursion, so an excluded directory takes all below
            // it out of the count, and an excluded name does not mark its file as seen.
            if (excluded(name)) {
                continue;
            }
            struct stat sb;
            // lstat rather than stat, so a symbolic link would count as itself and not as its
            // target.
            EXPECT_EQ(lstat((dir + name).c_str(), &sb), 0);
            // A directory passes up what lies below it, but its own st_size or st_blocks is added
            // nowhere. Only entries that are not directories reach the seen set, where a second
            // name fails to insert and adds neither bytes nor a file.
            if (S_ISDIR(sb.st_mode)) {
                sub += self(self, dir + name + "/");
            } else if (seen.emplace(sb.st_dev, sb.st_ino).second) {
                // st_blocks counts units of 512 bytes, whatever block size the file system uses.
                own += bOnDisk ? static_cast<unsigned long long>(sb.st_blocks) * 512
                               : static_cast<unsigned long long>(sb.st_size);
                ++e.files;
            }
        }
        e.own[dir] = own;
        e.sub[dir] = own + sub;
        return own + sub;
    };
    walk(walk, root);
    return e;
}

// One report line's fields, in either layout.
struct Line {
    // Full path as printed, with the closing "/" but without the "**" mark.
    std::string path;
    std::string figure;  // as written, blanks taken off
    // The number between the square brackets.
    long long files = 0;
    // True if the line ends in "**": its figure then covers the directory and everything below,
    // otherwise only the directory's own files.
    bool bSubTree = false;
};

std::string Trim(const std::string& s) {
    // A string with nothing but blanks gives npos here and comes back empty; the length is worked
    // out only when some other character was found.
    const std::size_t b = s.find_first_not_of(' ');
    const std::size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Handles both layouts, "(figure) [files]" before the path or after it, told apart by whether "("
// is the first character. With the path in front, the first "(" ends it, so paths in the fixture
// must not contain one.
Line Parse(const std::string& text) {
    Line l;
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')', open);
    const std::size_t lb = text.find('[', close);
    const std::size_t rb = text.find(']', lb);
    l.figure = Trim(text.substr(open + 1, close - open - 1));
    l.files = std::stoll(Trim(text.substr(lb + 1, rb - lb - 1)));
    l.bSubTree = text.size() >= 2 && text.compare(text.size() - 2, 2, "**") == 0;
    // With the figure in front, the path starts three characters after the position of "]", past
    // the bracket and two separators. It then runs to the end of the text and still carries any
    // "**", which is cut off next; with the path in front, the mark lies behind the bracket and
    // never gets into it.
    std::string path = open == 0 ? text.substr(rb + 3) : text.substr(0, open);
    if (l.bSubTree && open == 0) {
        path.resize(path.size() - 2);
    }
    l.path = Trim(path);
    return l;
}

std::vector<Line> ParseAll(const std::string& out) {
    std::vector<Line> lines;
    for (const std::string& text : Lines(out)) {
        // Without --summary there is no blank line, and the loop reads to the end.
        if (text.empty()) {
            break;  // the summary follows
        }
        lines.push_back(Parse(text));
    }
    return lines;
}

// Turns "2,199,023,255,552" into 2199023255552. Meant for exact figures only: stoull stops at the
// first character that is not a digit, so "98K" would quietly become 98, and an empty figure
// throws.
unsigned long long Whole(const std::string& figure) {
    std::string digits;
    for (char c : figure) {
        if (c != ',') {
            digits += c;
        }
    }
    return std::stoull(digits);
}

// Levels below the root of a report's line path.
int DepthBelow(const std::string& root, const std::string& path) {
    // The root ends in "/", so the count starts behind that slash: the root itself gives 0 and
    // root + "a/b/" gives 2. path must begin with root, or the start could lie past its end.
    return static_cast<int>(
        std::count(path.begin() + static_cast<long>(root.size()), path.end(), '/'));
}

bool HaveNumfmt() {
    return std::system("command -v numfmt >/dev/null 2>&1") == 0;
}

// numfmt --to=iec --round=up of each value, in order.
std::vector<std::string> Numfmt(const std::vector<unsigned long long>& values) {
    // One call serves all values, and numfmt answers with one line for each. The command holds
    // only digits after the options, so it needs no quoting. Rounding up makes 100000 (97.66 KiB)
    // "98K" and 2236 "2.2K".
    std::string command = "numfmt --to=iec --round=up";
    for (unsigned long long v : values) {
        command += " " + std::to_string(v);
    }
    std::vector<std::string> answers;
    // If the command cannot start or numfmt stops early, the list is short; callers have to
    // compare its length with that of values before indexing.
    std::FILE* p = popen(command.c_str(), "r");
    char buf[256];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) {
        answers.push_back(Trim(std::string(buf, std::strcspn(buf, "\n"))));
    }
    if (p != nullptr) {
        pclose(p);
    }
    return answers;
}

TEST(DuOptions, FiguresAreApparentOrOnDiskAsDuCountsThem) {
    DuTree tree;
    // A saved scan holds both sizes: its report counts either, as the walk does.
    const std::string saved = tree.Root().substr(0, tree.Root().size() - 1) + ".json";
    ASSERT_EQ(RunInProcess({"--export=" + saved, tree.Root()}).status, 0);
    struct Case {
        std::vector<std::string> options;
        bool bOnDisk;
        bool bImport;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"--on-disk"}, true, false},
        {{"--on-disk", "--sort=size"}, true, false},
        {{"--on-d", "--sort", "flat"}, true, false},
        {{}, false, true},
        {{"--on-disk"}, true, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--summary", "--mask=IMG", "--mask=R"});
        args.push_back(c.bImport ? "--import=" + saved : tree.Root());
        SCOPED_TRACE(args.front() + " " + args.back());
        const RunResult r = RunInProcess(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Expected e = Count(tree.Root(), c.bOnDisk, {});
        // The four directories with two lines are those with files somewhere below a
        // sub-directory. a/b/c has only the empty none under it, so its own and sub-tree figures
        // are equal and it has one line: 8 + 4 = 12.
        const std::vector<Line> lines = ParseAll(r.out);
        // Two lines for the root, a, a/b and skip, one for each of the other four.
        ASSERT_EQ(lines.size(), 12u) << r.out;
        for (const Line& l : lines) {
            const auto& want = l.bSubTree ? e.sub : e.own;
            // Checked before at(), so that an unexpected path is reported by name and does not end
            // the test with an exception.
            ASSERT_EQ(want.count(l.path), 1u) << l.path;
            EXPECT_EQ(Whole(l.figure), want.at(l.path)) << l.path << (l.bSubTree ? " **" : "");
        }
        // The masks count the same size: the image is 2 TiB apparent and nearly nothing on disk;
        // the file of two names counts once.
        struct stat img, rfile;
        ASSERT_EQ(stat(tree.At("big.img").c_str(), &img), 0);
        ASSERT_EQ(stat(tree.At("a/b/r").c_str(), &rfile), 0);
        auto size = [&](const struct stat& sb) {
            return c.bOnDisk ? static_cast<unsigned long long>(sb.st_blocks) * 512
                             : static_cast<unsigned long long>(sb.st_size);
        };
        const std::vector<std::string> out = Lines(r.out);
        auto maskLine = [](int k, const std::string& text, unsigned long long v) {
            std::string figure = std::to_string(v);
            // Commas go in from the right, so the positions still to come stay valid: 13 digits
            // take them at 10, 7, 4 and 1. With 100000 the loop stops at 0, which avoids a leading
            // comma.
            for (int at = static_cast<int>(figure.size()) - 3; at > 0; at -= 3) {
                figure.insert(static_cast<std::size_t>(at), ",");
            }
            return "Mask " + std::to_string(k) + ": " + text + ": " + figure + " bytes";
        };
        EXPECT_NE(std::find(out.begin(), out.end(), maskLine(1, "IMG", size(img))), out.end())
            << r.out;
        EXPECT_NE(std::find(out.begin(), out.end(), maskLine(2, "R", size(rfile))), out.end())
            << r.out;
        // The seven files of the fixture in each case, since neither the size counted nor the
        // masks change how many there are.
        EXPECT_EQ(out.back(), "Total Files: " + std::to_string(e.files));
    }
    std::remove(saved.c_str());
}

TEST(DuOptions, HumanReadableFiguresAreNumfmtsOfTheExactOnesInTheSameColumn) {
    if (!HaveNumfmt()) {
        GTEST_SKIP() << "numfmt (coreutils) is not installed";
    }
    DuTree tree;
    const std::vector<std::vector<std::string>> optionSets = {
        {}, {"--sort=size"}, {"--on-disk"}, {"--sort=size", "--on-disk", "-r"}};
    for (const std::vector<std::string>& options : optionSets) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--summary", "--mask=IMG", tree.Root()});
        const RunResult exact = RunInProcess(args);
        // In front, so all other arguments stay as they were and args[1] is the first option of
        // the set, if it has one; an empty set leaves exactly four arguments.
        args.insert(args.begin(), "-h");
        const RunResult units = RunInProcess(args);
        SCOPED_TRACE(args.size() > 4 ? args[1] : "");
        ASSERT_EQ(exact.status, 0) << exact.err;
        ASSERT_EQ(units.status, 0) << units.err;
        const std::vector<std::string> a = Lines(exact.out);
        const std::vector<std::string> b = Lines(units.out);
        ASSERT_EQ(a.size(), b.size());
        std::vector<unsigned long long> figures;
        std::size_t nLines = 0;
        // Stops at the blank line before the summary. The mask's line comes directly after it,
        // hence nLines + 1 below.
        for (; nLines < a.size() && !a[nLines].empty(); ++nLines) {
            figures.push_back(Whole(Parse(a[nLines]).figure));
        }
        // From "Mask 1: IMG: 2,199,023,255,552 bytes" this takes what follows the last ": ", and
        // the next line cuts off " bytes". In units the word is missing, as the comparison at the
        // end expects.
        const std::string maskFigure = a[nLines + 1].substr(a[nLines + 1].rfind(": ") + 2);
        figures.push_back(Whole(maskFigure.substr(0, maskFigure.find(' '))));
        const std::vector<std::string> theirs = Numfmt(figures);
        ASSERT_EQ(theirs.size(), figures.size());
        for (std::size_t i = 0; i < nLines; ++i) {
            // The exact line with its figure field written in units, right-aligned in its 12.
            std::string want = a[i];
            const std::size_t open = want.find('(');
            const std::size_t close = want.find(')', open);
            // The field is found by its parentheses, so an exact figure wider than 12, such as the
            // image's 17 characters, is replaced whole. "98K" gets nine blanks in front.
            want.replace(open + 1, close - open - 1,
                         std::string(12 - theirs[i].size(), ' ') + theirs[i]);
            // Lines are compared by position and in full: -h must order by the exact bytes rather
            // than by the rounded text, and leave path and file count untouched.
            EXPECT_EQ(b[i], want);
        }
        EXPECT_EQ(b[nLines + 1], "Mask 1: IMG: " + theirs.back());
        EXPECT_EQ(b.back(), a.back()) << "a count stays a count";
    }
}

TEST(DuOptions, ReverseTurnsTheOrderAroundAndKeepsTiesAsTheyWere) {
    DuTree tree;
    for (const char* sort : {"--sort=size", "--sort=alpha"}) {
        SCOPED_TRACE(sort);
        const RunResult forward = RunInProcess({sort, tree.Root()});
        const RunResult reverse = RunInProcess({sort, "--reverse", tree.Root()});
        ASSERT_EQ(forward.status, 0) << forward.err;
        ASSERT_EQ(reverse.status, 0) << reverse.err;
        std::vector<std::string> f = Lines(forward.out);
        const std::vector<std::string> r = Lines(reverse.out);
        if (std::string(sort) == "--sort=alpha") {
            // Each line has its own place by path, so the result is the plain mirror image, with
            // the two lines of one directory swapped too.
            std::reverse(f.begin(), f.end());
            EXPECT_EQ(r, f) << "by path: Z to A";
            continue;
        }
        // Largest first; each run of one figure in the order the smallest-first list has it.
        std::vector<std::string> want;
        // Takes runs of equal figures from the back and appends each one unturned. Forward 0
        // (first), 0 (second), 3, 2236 becomes 2236, 3, 0 (first), 0 (second); a plain reversal
        // would swap the two zeros.
        for (std::size_t end = f.size(); end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && Parse(f[begin - 1]).figure == Parse(f[end - 1]).figure) {
                --begin;
            }
            want.insert(want.end(), f.begin() + static_cast<long>(begin),
                        f.begin() + static_cast<long>(end));
            end = begin;
        }
        EXPECT_EQ(r, want);
        EXPECT_EQ(Parse(r.front()).path, tree.Root()) << "the root's sub-tree is the largest";
        EXPECT_GE(std::count_if(r.begin(), r.end(),
                                [](const std::string& l) { return Parse(l).figure == "0"; }),
                  2)
            << "the fixture has ties to keep";
    }
}

TEST(DuOptions, MaxDepthShowsTheShallowDirectoriesWithTheWholeTreesFigures) {
    DuTree tree;
    for (const char* sort : {"--sort=alpha", "--sort=size"}) {
        const RunResult all = RunInProcess({sort, tree.Root()});
        ASSERT_EQ(all.status, 0) << all.err;
        // a/b/c/none lies at depth 4, so the last value leaves nothing out, while 0 leaves only
        // the root.
        for (int depth : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::string(sort) + " depth " + std::to_string(depth));
            std::string want;
            for (const std::string& text : Lines(all.out)) {
                // Lines are picked from the full report and kept as text, so a limited report must
                // still show sums that include the hidden directories.
                if (DepthBelow(tree.Root(), Parse(text).path) <= depth) {
                    want += text + "\n";
                }
            }
            EXPECT_EQ(RunInProcess({sort, "-d", std::to_string(depth), tree.Root()}).out, want);
            EXPECT_EQ(RunInProcess({sort, "--max-depth=" + std::to_string(depth), tree.Root()}).out,
                      want);
        }
        const std::vector<Line> rootOnly = ParseAll(RunInProcess({sort, "-d0", tree.Root()}).out);
        // The root's own figure and its sub-tree figure, which is why one directory gives two
        // lines.
        ASSERT_EQ(rootOnly.size(), 2u);
        EXPECT_EQ(rootOnly[0].path, tree.Root());
        EXPECT_EQ(rootOnly[1].path, tree.Root());
    }
}

TEST(DuOptions, ExcludedNamesAreNeitherWalkedNorCountedNorSavedButAsExcluded) {
    DuTree tree;
    // Unreadable: walked, it would be a read failure.
    stdfs::create_directories(tree.At("skip/locked"));
    // Added after the fixture is built, and below skip, so only a walk that enters the excluded
    // directory can run into it.
    chmod(tree.At("skip/locked").c_str(), 0);
    const std::vector<std::string> patterns = {"*.tmp", "sk?p"};
    const RunResult r = RunInProcess(
        {"--exclude", patterns[0], "--exclude=" + patterns[1], "--summary", tree.Root()});
    // Restored before the first ASSERT, which would leave the test at once and keep a directory
    // without permissions in the tree.
    chmod(tree.At("skip/locked").c_str(), 0755);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Expected e = Count(tree.Root(), false, patterns);
    const std::vector<Line> lines = ParseAll(r.out);
    for (const Line& l : lines) {
        EXPECT_EQ(l.path.find("skip"), std::string::npos) << l.path;
        const auto& want = l.bSubTree ? e.sub : e.own;
        ASSERT_EQ(want.count(l.path), 1u) << l.path;
        EXPECT_EQ(Whole(l.figure), want.at(l.path)) << l.path;
    }
    // Four files remain: f1, r, half and big.img. notes.tmp goes by its own name, x and y with
    // skip.
    EXPECT_EQ(Lines(r.out).back(), "Total Files: " + std::to_string(e.files));

    // Saved, each excluded entry is there by its name alone, as ncdu writes it, and nothing
    // below it; the saved scan's report is the walk's.
    const std::string saved = tree.At("scan.json");
    // The scan is written inside the tree this time, so it needs an --exclude of its own to keep
    // the file being written out of the figures compared below.
    ASSERT_EQ(RunInProcess({"--exclude=*.tmp", "--exclude=sk?p", "--exclude=scan.json",
                            "--export=" + saved, tree.Root()})
                  .status,
              0);
    std::ifstream in(saved);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("{\"name\":\"skip\",\"excluded\":\"pattern\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"name\":\"notes.tmp\",\"excluded\":\"pattern\"}"), std::string::npos)
        << json;
    // skip/deep is a real directory, so its name would appear here if the excluded skip had been
    // read.
    EXPECT_EQ(json.find("deep"), std::string::npos) << json;
    const RunResult imported = RunInProcess({"--summary", "--import=" + saved});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(Lines(imported.out).back(), Lines(r.out).back());
    EXPECT_EQ(ParseAll(imported.out).size(), lines.size());
}

// A pattern with "/" is matched as du and ncdu match it: against the entry's path, or a tail
// of the path that begins after a "/"; a name alone never holds a "/".
TEST(DuOptions, APatternWithASlashMatchesTheEntrysPathOrATailOfIt) {
    DuTree tree;
    // Root ends in "/", so parent_path only drops the empty last part, and filename then gives the
    // root's own name: "/tmp/t1/" gives "t1".
    const std::string base = stdfs::path(tree.Root()).parent_path().filename().string();
    struct Case {
        std::string pattern;
        std::set<std::string> gone;  // the directories left out, below the root
        long long files;
    };
    const std::set<std::string> none;
    // The counts start from the fixture's seven files. Excluding a/b loses r and half, so 5; the
    // root's name with "/a" also loses f1 and notes.tmp, so 3. b/c/none is an empty directory and
    // costs no file, while skip/deep/y costs one file but its directory is still listed.
    const std::vector<Case> cases = {
        {"a/b", {"a/b/", "a/b/c/", "a/b/c/none/"}, 5},
        {"*/c", {"a/b/c/", "a/b/c/none/"}, 6},
        {"b/c/none", {"a/b/c/none/"}, 7},
        {"skip/deep/y", none, 6},                                   // a file
        {base + "/a", {"a/", "a/b/", "a/b/c/", "a/b/c/none/"}, 3},  // the root's own name
        {"kip/deep", none, 7},                                      // not a tail after a "/"
        {"a/b/", none, 7},                                          // paths end in no "/"
    };
    // Directories by path below the root, with "" for the root itself.
    const std::set<std::string> all = {"",      "a/",         "a/b/",  "a/b/c/", "a/b/c/none/",
                                       "skip/", "skip/deep/", "empty/"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const RunResult r = RunInProcess({"--summary", "--exclude=" + c.pattern, tree.Root()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::set<std::string> want;
        // set_difference needs both ranges sorted, which std::set provides.
        std::set_difference(all.begin(), all.end(), c.gone.begin(), c.gone.end(),
                            std::inserter(want, want.end()));
        std::set<std::string> got;
        for (const Line& l : ParseAll(r.out)) {
            // A directory's own line and its sub-tree line fall together in the set, so only its
            // presence is compared.
            got.insert(l.path.substr(tree.Root().size()));
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(Lines(r.out).back(), "Total Files: " + std::to_string(c.files));
    }
}

// Each of these spellings asks for what the first of its row asks, in the tree as the
// current folder.
TEST(DuOptions, EverySpellingOfOneRequestGivesOneReport) {
    DuTree tree;
    // Each row is a group of equal requests, and each inner list is one command line. An empty
    // list is a call without arguments, and "-hrd1" is -h, -r and -d with the value 1.
    const std::vector<std::vector<std::vector<std::string>>> rows = {
        {{"."}, {}, {"-x"}, {"--one-file-system"}, {"--one", "."}},
        {{"--sort=size", "--summary", "."},
         {"--sort", "size", "--sum"},
         {"--so=size", "--summ"},
         {".", "--summary", "--sort", "size"}},
        {{"-h", "-r", "-d", "1", "--sort=size"},
         {"-hrd1", "--sort=size"},
         {"--human", "--rev", "--max-depth", "1", "--sort", "size", "."}},
    };
    for (const auto& row : rows) {
        // Run as a child process because the current folder belongs to the whole process, and "."
        // or no argument must mean the tree.
        const RunResult first = RunProgramIn(tree.Root(), row.front());
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_FALSE(first.out.empty());
        const std::vector<std::string> out = Lines(first.out);
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
            return Parse(l).path == "./";
        })) << "the current folder is reported, by the name the user gave or implied";
        // Includes the first spelling again, so its report must also come out the same twice.
        for (const auto& args : row) {
            const RunResult r = RunProgramIn(tree.Root(), args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, first.out) << (args.empty() ? "(no argument)" : args.front());
        }
    }
}

TEST(DuOptions, AWrongCommandLineIsOneLineAndWhereHelpIs) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // "--s" is ambiguous because --sort and --summary both begin with it, whereas the previous
    // test's "--so" and "--summ" each fit one option. "-r" is valid by itself and fails only
    // together with the flat order.
    const Case cases[] = {
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"--s=size"}, "option '--s=size' is ambiguous; possibilities: '--sort' '--summary'"},
        {{"--sort"}, "option '--sort' requires an argument"},
        {{"-d"}, "option requires an argument -- 'd'"},
        {{"--summary=yes"}, "option '--summary' doesn't allow an argument"},
        {{"-q"}, "invalid option -- 'q'"},
        {{"--sort=tree"}, "unknown sort order 'tree'"},
        {{"--max-depth=-1"}, "invalid maximum depth '-1'"},
        {{"-r", "--sort=flat"}, "--reverse turns the order of path or size around, not the walk's"},
        {{"a", "b"}, "only one DIRECTORY"},
    };
    for (const Case& c : cases) {
        // The errors must come before any walk: started in "/", a program that went on to report
        // would write to standard output, which has to stay empty.
        const RunResult r = RunProgramIn("/", c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "");
        // All of standard error is compared, so an extra warning or a missing hint fails as well
        // as a wrong message.
        EXPECT_EQ(r.err, "tarnwick-report: " + c.error +
                             "\nTry 'tarnwick-report --help' for more information.\n");
    }
}

}  // namespace
