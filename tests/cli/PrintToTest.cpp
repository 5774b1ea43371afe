// SPDX-License-Identifier: MIT
// tarnwick --print-to: the printout of a folder and of its saved scan, made with no display,
// read back from the PDF with pdftotext; what cannot be printed is an error with status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScanFixture.h"

#ifndef TARNWICK_PATH
#error "the paths of the built programs come from CMake"
#endif

namespace {

// Runs a shell command with no display; its exit status, its output in *pOut.
int Shell(const std::string& command, std::string* pOut = nullptr) {
    // Only the first word after env runs without the display variables, and it must be a program
    // rather than a shell builtin. Pipes and redirections in the command belong to the shell that
    // popen starts.
    const std::string full = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + command;
    FILE* p = popen(full.c_str(), "r");
    if (p == nullptr) {
        return -1;
    }
    std::string out;
    char buf[4096];
    std::size_t n;
    // Output is drained to its end before pclose waits, so a child that fills the pipe cannot
    // block for ever.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    const int status = pclose(p);
    if (pOut) {
        *pOut = out;
    }
    // -1 also stands for a failed popen, so neither case can pass for the 0 or 2 that the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep spaces and shell characters literal; s itself must hold no single quote,
// since none is escaped.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// The printed pages as text, less the header lines (their date is the day's).
std::string PdfText(const std::string& pdf) {
    std::string text;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string cannot do.
    EXPECT_EQ(Shell("pdftotext -layout " + Quote(pdf) + " -", &text), 0) << pdf;
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Tarnwick Printout") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

TEST(PrintTo, AFolderAndItsSavedScanPrintTheSameWithoutADisplay) {
    if (Shell("sh -c 'command -v pdftotext' >/dev/null") != 0) {
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh installs poppler-utils)";
    }
    CTempTree dir;
    dir.Dir("tree");
    dir.Dir("tree/photos");
    dir.File("tree/photos/a.jpg", 123456);
    dir.File("tree/notes.txt", 789);
    const std::string tree = dir.At("tree");
    ASSERT_EQ(Shell(std::string(TARNWICK_REPORT_PATH) + " --export=" + Quote(dir.At("s.json")) +
                    " " + Quote(tree) + " >/dev/null"),
              0);
    const std::string options = " --sort=size --mask=jpg ";
    std::string err;
    ASSERT_EQ(Shell(std::string(TARNWICK_PATH) + options +
                        "--print-to=" + Quote(dir.At("folder.pdf")) + " " + Quote(tree) + " 2>&1",
                    &err),
              0)
        << err;
    ASSERT_EQ(Shell(std::string(TARNWICK_PATH) + options + "--print-to=" +
                        Quote(dir.At("saved.pdf")) + " " + Quote(dir.At("s.json")) + " 2>&1",
                    &err),
              0)
        << err;
    const std::string folder = PdfText(dir.At("folder.pdf"));
    EXPECT_EQ(PdfText(dir.At("saved.pdf")), folder);
    // Size order: the photos' 123,456 bytes after the root's own 789, the sub-tree last.
    const std::size_t own = folder.find("789");
    const std::size_t photos = folder.find("123,456");
    const std::size_t all = folder.find("124,245");
    ASSERT_NE(own, std::string::npos) << folder;
    ASSERT_NE(photos, std::string::npos) << folder;
    ASSERT_NE(all, std::string::npos) << folder;
    EXPECT_LT(own, photos);
    EXPECT_LT(photos, all);
    EXPECT_NE(folder.find(tree + "/photos/"), std::string::npos) << "folders named natively";
}

// --exclude leaves the entries out of the walk as if they were not there: the printout equals
// that of the same tree once they are gone.
TEST(PrintTo, ExcludedEntriesArePrintedAsIfTheyWereGone) {
    if (Shell("sh -c 'command -v pdftotext' >/dev/null") != 0) {
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh installs poppler-utils)";
    }
    CTempTree dir;
    dir.Dir("tree");
    dir.Dir("tree/keep");
    dir.Dir("tree/keep/cache");
    dir.Dir("tree/cache");
    dir.File("tree/keep/a", 100);
    dir.File("tree/keep/cache/b", 5000);
    dir.File("tree/cache/c", 300);
    dir.File("tree/x.tmp", 7);
    dir.File("tree/y", 11);
    const std::string tree = dir.At("tree");
    std::string err;
    ASSERT_EQ(Shell(std::string(TARNWICK_PATH) + " --exclude=cache '--exclude=*.tmp' --print-to=" +
                        Quote(dir.At("ex.pdf")) + " " + Quote(tree) + " 2>&1",
                    &err),
              0)
        << err;
    ASSERT_EQ(Shell("rm -r " + Quote(tree + "/keep/cache") + " " + Quote(tree + "/cache") + " " +
                    Quote(tree + "/x.tmp")),
              0);
    ASSERT_EQ(Shell(std::string(TARNWICK_PATH) + " --print-to=" + Quote(dir.At("gone.pdf")) + " " +
                        Quote(tree) + " 2>&1",
                    &err),
              0)
        << err;
    const std::string gone = PdfText(dir.At("gone.pdf"));
    EXPECT_EQ(PdfText(dir.At("ex.pdf")), gone);
    EXPECT_NE(gone.find("111"), std::string::npos) << gone;  // 100 + 11: the whole tree left
    EXPECT_EQ(Shell(std::string(TARNWICK_PATH) + " --exclude= --print-to=" +
                    Quote(dir.At("no.pdf")) + " " + Quote(tree) + " 2>/dev/null"),
              2);
}

TEST(PrintTo, WhatCannotBePrintedIsAnErrorWithStatusTwo) {
    CTempTree dir;
    dir.Dir("tree");
    std::ofstream(dir.At("cut.json")) << R"([1,2,{},[{"name":"/r"},{"name":"a")";
    // A link to a printout not made yet: it stays a link to nothing when nothing is printed.
    dir.Link(dir.At("gone.pdf"), "dangling.pdf");
    const std::string program = TARNWICK_PATH;
    struct Case {
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"--print-to=" + Quote(dir.At("a.pdf")) + " " + Quote(dir.At("cut.json")),
         "is not a saved scan that can be read: at byte 34: the data ends early"},
        {"--print-to=" + Quote(dir.At("a.pdf")) + " " + Quote(dir.At("none")),
         "No such file or directory"},
        {"--print-to=" + Quote(dir.At("a.pdf")) + " " + Quote(dir.At("tree")) + " " +
             Quote(dir.At("tree")),
         "--print-to prints one report"},
        {"--print-to=" + Quote(dir.At("no/such/folder/a.pdf")) + " " + Quote(dir.At("tree")),
         "tarnwick: cannot write " + dir.At("no/such/folder/a.pdf") +
             ": No such file or directory\n"},
        {"--sort=tree --print-to=x.pdf " + Quote(dir.At("tree")), "unknown sort order"},
        {"--print-to=" + Quote(dir.At("dangling.pdf")) + " " + Quote(dir.At("cut.json")),
         "is not a saved scan that can be read"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(Shell(program + " " + c.args + " 2>&1 >/dev/null", &err), 2) << c.args;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.args << "\n" << err;
        EXPECT_EQ(err.find("QPainter"), std::string::npos) << "only our own words: " << err;
        struct stat sb;
        EXPECT_NE(stat(dir.At("a.pdf").c_str(), &sb), 0) << "no printout: " << c.args;
        EXPECT_NE(stat(dir.At("gone.pdf").c_str(), &sb), 0) << "no printout: " << c.args;
        EXPECT_TRUE(lstat(dir.At("dangling.pdf").c_str(), &sb) == 0 && S_ISLNK(sb.st_mode))
            << c.args;
    }
}

// What the program tells on standard error about a name holds none of its control bytes: each
// is written as \xHH, as tarnwick-report writes it, so no name drives the terminal; what could
// not be read is printed after the lines, written so as well.
TEST(PrintTo, ControlBytesOfNamesOnStandardErrorAreWrittenAsHex) {
    CTempTree dir;
    std::ofstream(dir.At("unread.json"))
        << R"([1,2,{},[{"name":"/r"},[{"name":"a\u001b[31mb\u0007","read_error":true}]]])";
    std::ofstream(dir.At("bad\x1b]0;x\x07.json")) << "[1,2,{},";
    struct Case {
        std::string input;
        std::string told;
        std::string printed;  // what the printout ends with, where there is one
    };
    const Case cases[] = {
        {dir.At("unread.json"), "tarnwick: cannot read /r/a\\x1b[31mb\\x07/",
         "1 folder could not be read:\n  /r/a\\x1b[31mb\\x07/: unreadable when the scan was "
         "saved\n"},
        {dir.At("bad\x1b]0;x\x07.json"),
         "tarnwick: " + dir.At("bad\\x1b]0;x\\x07.json") + " is not a saved scan that can be read",
         ""},
    };
    for (const Case& c : cases) {
        std::string err;
        Shell(std::string(TARNWICK_PATH) + " --print-to=" + Quote(dir.At("out.pdf")) + " " +
                  Quote(c.input) + " 2>&1 >/dev/null",
              &err);
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        EXPECT_EQ(err.find_first_of("\x1b\x07"), std::string::npos) << err;
        if (!c.printed.empty()) {
            // On paper too, after the lines.
            std::string text = PdfText(dir.At("out.pdf"));
            text.erase(text.find_last_not_of("\n\f") + 1);
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.printed.size() - 1)),
                      c.printed.substr(0, c.printed.size() - 1))
                << text;
        }
    }
}

// Each line as its words, brackets left out: the printout puts the figures at a report's
// columns, the command line in blank-filled fields, and only the count's brackets differ.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string words;
        std::istringstream split(line);
        for (std::string word; split >> word;) {
            std::erase(word, '[');
            std::erase(word, ']');
            if (!word.empty()) {
                words += (words.empty() ? "" : " ") + word;
            }
        }
        if (!words.empty()) {
            lines.push_back(words);
        }
    }
    return lines;
}

// tarnwick --compare=OLD NEW --print-to prints the comparison tarnwick-report --compare writes:
// the same lines in the same order, then the totals, whether NEW is walked or a saved scan.
TEST(PrintTo, AComparisonPrintsTheLinesAndTotalsOfTheCommandLine) {
    if (Shell("sh -c 'command -v pdftotext' >/dev/null") != 0) {
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh installs poppler-utils)";
    }
    CTempTree dir;
    dir.Dir("tree");
    dir.Dir("tree/a");
    dir.Dir("tree/a/deep");
    dir.File("tree/a/deep/old.dat", 300);
    dir.Dir("tree/gone");
    dir.File("tree/gone/g.dat", 4000);
    const std::string tree = dir.At("tree");
    const std::string report = TARNWICK_REPORT_PATH;
    ASSERT_EQ(Shell(report + " --export=" + Quote(dir.At("then.json")) + " " + Quote(tree) +
                    " >/dev/null"),
              0);
    dir.File("tree/a/deep/big.dat", 1234567);
    ASSERT_EQ(Shell("rm -r " + Quote(dir.At("tree/gone"))), 0);
    dir.Dir("tree/new");
    ASSERT_EQ(Shell(report + " --export=" + Quote(dir.At("now.json")) + " " + Quote(tree) +
                    " >/dev/null"),
              0);
    for (const std::string& newer : {tree, dir.At("now.json")}) {
        SCOPED_TRACE(newer);
        const std::string args = "--compare=" + Quote(dir.At("then.json")) + " " + Quote(newer);
        std::string want, err;
        ASSERT_EQ(Shell(report + " " + args, &want), 0);
        ASSERT_EQ(Shell(std::string(TARNWICK_PATH) + " --print-to=" + Quote(dir.At("c.pdf")) + " " +
                            args + " 2>&1",
                        &err),
                  0)
            << err;
        const std::vector<std::string> printed = Words(PdfText(dir.At("c.pdf")));
        EXPECT_EQ(printed, Words(want));
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.front(), "+1,234,567 +1 " + tree + "/a/");
        EXPECT_EQ(printed.back(), "Change: +1,230,567 bytes, +0 files");
    }
    // One NEW, and a saved scan OLD that can be read.
    std::string err;
    EXPECT_EQ(Shell(std::string(TARNWICK_PATH) + " --print-to=" + Quote(dir.At("x.pdf")) +
                        " --compare=" + Quote(dir.At("then.json")) + " " + Quote(tree) + " " +
                        Quote(tree) + " 2>&1",
                    &err),
              2);
    EXPECT_NE(err.find("--compare=OLD compares with one NEW"), std::string::npos) << err;
    std::ofstream(dir.At("cut.json")) << R"([1,2,{},[{"name":"/r"},{"name":"a")";
    EXPECT_EQ(Shell(std::string(TARNWICK_PATH) + " --print-to=" + Quote(dir.At("x.pdf")) +
                        " --compare=" + Quote(dir.At("cut.json")) + " " + Quote(tree) + " 2>&1",
                    &err),
              2);
    EXPECT_NE(err.find("cut.json is not a saved scan that can be read"), std::string::npos) << err;
    struct stat sb;
    EXPECT_NE(stat(dir.At("x.pdf").c_str(), &sb), 0) << "no printout";
}

}  // namespace
