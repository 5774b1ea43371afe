// SPDX-License-Identifier: MIT
// Saving a scan and reading one back into a report: every byte of a name and every value of a
// field survive the round trip, a write failure is told, and a walk saved and read back gives
// the walk's own report in every order. Reports from hand-made files show how hard links,
// other file systems and read errors count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanInput.h"
#include "engine/savedscan/SavedScanReader.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/Scanner.h"
#include "tests/support/ScanFixture.h"

namespace {

// For 'e' the entry is a default one and carries no meaning, so the comparison below skips it.
struct Event {
    char kind;  // 'd' directory, 'f' file, 'e' end
    SavedEntry entry;
};

// Keeps whole entries rather than texts, so that SameEntry can apply different rules to the
// written and the read side.
class CEvents : public CSavedScanSink {
public:
    bool Header(const SavedScanHeader& h) override {
        header = h;
        return true;
    }
    bool Directory(const SavedEntry& e) override { return Add('d', e); }
    bool File(const SavedEntry& e) override { return Add('f', e); }
    bool EndDirectory() override { return Add('e', SavedEntry{}); }
    bool Add(char kind, const SavedEntry& e) {
        events.push_back({kind, e});
        return true;
    }
    SavedScanHeader header;
    std::vector<Event> events;
};

// The order of the arguments matters: a is the entry as written, b as read back. With more than
// one link, inode and count must return and b must carry the hard link mark, though a need not
// have it set. Otherwise b's link count must be 0, and the inode is not compared.
bool SameEntry(const SavedEntry& a, const SavedEntry& b) {
    return a.name == b.name && a.asize == b.asize && a.dsize == b.dsize && a.dev == b.dev &&
           a.bReadError == b.bReadError && a.bNotReg == b.bNotReg && a.excluded == b.excluded &&
           (a.nlink > 1 ? a.ino == b.ino && a.nlink == b.nlink && b.bHardLink : b.nlink == 0);
}

// A file that does not open comes back as Failed with the input's reason, so callers have one
// result to check for both steps.
SavedScanResult ReadBack(const std::string& path, CSavedScanSink& sink, std::string* pError) {
    CSavedScanInput in;
    if (!in.Open(path)) {
        *pError = in.Error();
        return SavedScanResult::Failed;
    }
    return ReadSavedScan(in, sink, pError);
}

TEST(SavedScanWriter, EveryByteOfANameAndEveryValueComesBack) {
    // 254 bytes: 1 to 255 without the slash. NUL and the slash are left out because the reader
    // refuses them in an entry's name.
    std::string allBytes;
    for (int c = 1; c < 256; ++c) {
        if (c != '/') {
            allBytes += static_cast<char>(c);
        }
    }
    SavedEntry root;
    // The root's name is a path, so it may hold a slash. The backslash and the quote in it need
    // escaping on the way out.
    root.name = "/r\\\"oot";
    root.asize = 4096;
    root.dsize = 8192;
    root.dev = 7;
    SavedEntry file;
    file.name = allBytes;
    // The two largest values, one apart: a field passed through a double, or asize and dsize
    // exchanged, would not come back equal.
    file.asize = UINT64_MAX;
    file.dsize = UINT64_MAX - 1;
    file.dev = 7;
    // A copy, so the link has the file's sizes as well; the fields below are what sets it apart.
    SavedEntry link = file;
    link.name = "\x7f\xff\xfe";
    link.ino = UINT64_MAX;
    link.nlink = 3;
    link.bNotReg = true;
    link.dev = 9;  // its directory's device: left out, and taken from the directory again
    SavedEntry sub;
    sub.name = "\n\t";
    sub.dev = 9;  // another device: written because it differs
    sub.bReadError = true;
    // Written inside the root after "sub" has been closed, so its device 11 is compared with the
    // root's 7.
    SavedEntry other;
    other.name = "m";
    other.dev = 11;
    other.excluded = "otherfs";

    CTempTree dir;
    const int fd = open(dir.At("w.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    CSavedScanWriter writer(fd);
    writer.Begin("tarnwick", "1.0", 1797000000);
    writer.Directory(root);
    writer.File(file);
    writer.Directory(sub);
    writer.File(link);
    writer.EndDirectory();
    // Needs no EndDirectory: this one call writes an opened and closed directory. Read back, it
    // gives the pair 'd' and 'e' seen in the expected list, and the EndDirectory after it closes
    // the root.
    writer.ExcludedDirectory(other);
    writer.EndDirectory();
    // Asked before the file is closed, since this is where a failed write is told.
    ASSERT_TRUE(writer.End()) << writer.Error();
    // Succeeds only if the writer has left the descriptor open: closing it is the caller's task.
    ASSERT_EQ(close(fd), 0);

    CEvents got;
    std::string error;
    ASSERT_EQ(ReadBack(dir.At("w.json"), got, &error), SavedScanResult::Ok) << error;
    EXPECT_EQ(got.header.progname, "tarnwick");
    EXPECT_EQ(got.header.nMajor, 1u);
    EXPECT_EQ(got.header.nMinor, 2u);
    const std::vector<std::pair<char, SavedEntry>> expected = {
        {'d', root}, {'f', file},  {'d', sub}, {'f', link},
        {'e', {}},   {'d', other}, {'e', {}},  {'e', {}},
    };
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(got.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got.events[i].kind, expected[i].first) << i;
        if (expected[i].first != 'e') {
            EXPECT_TRUE(SameEntry(expected[i].second, got.events[i].entry)) << i;
        }
    }
}

TEST(SavedScanWriter, WritesEachByteAsNcduReadsIt) {
    // ncdu refuses a whole file that holds a raw DEL; every byte that is no control byte, and
    // bytes that are not UTF-8, go as they are.
    struct Case {
        std::string name;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"a\x7f"
         "b",
         "a\\u007fb"},
        {"\x01\x1f", "\\u0001\\u001f"},
        {"\n\t\r\b\f", "\\n\\t\\r\\b\\f"},
        {"q\"\\", "q\\\"\\\\"},
        {"\xc3\xa9\xff\x80~", "\xc3\xa9\xff\x80~"},
    };
    CTempTree dir;
    for (const Case& c : cases) {
        const int fd = open(dir.At("w.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        CSavedScanWriter writer(fd);
        writer.Begin("tarnwick", "1.0", 0);
        SavedEntry e;
        // One entry serves as root and file with just the name changed, so sizes, device and flags
        // are at their defaults in both.
        e.name = "/r";
        writer.Directory(e);
        e.name = c.name;
        writer.File(e);
        writer.EndDirectory();
        ASSERT_TRUE(writer.End()) << writer.Error();
        close(fd);
        std::ifstream f(dir.At("w.json"), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(f), {});
        // The closing brace directly after the name is part of what is searched for, so this also
        // shows that fields at their default values are left out of the file.
        EXPECT_NE(text.find("{\"name\":\"" + c.written + "\"}"), std::string::npos) << text;
    }
}

TEST(SavedScanWriter, AFailedWriteIsToldAtTheEnd) {
    // A Linux device that opens normally and fails writes with ENOSPC, so the failure comes from
    // writing and not from opening.
    const int fd = open("/dev/full", O_WRONLY);
    if (fd < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    CSavedScanWriter writer(fd);
    writer.Begin("tarnwick", "1.0", 0);
    SavedEntry root;
    root.name = "/r";
    writer.Directory(root);
    writer.EndDirectory();
    // The calls before it report nothing to the caller, so a caller that skips End would take a
    // lost file for a good one.
    EXPECT_FALSE(writer.End());
    EXPECT_EQ(writer.Error(), "No space left on device");
    close(fd);
}

// The report of a saved scan, in the same shape as ScanTree gives the walk's.
ScanResult ImportTree(const std::string& path, SortMode nSortMode,
                      const std::vector<std::string>& masks, std::vector<std::string>* pErrors) {
    // Masks count from 1 and slot 0 stays empty. With {"EXE", "TWO"} slot 1 is EXE and slot 2 is
    // TWO; names beyond MASK_COUNT are dropped.
    std::string slots[MASK_COUNT + 1];
    for (std::size_t k = 0; k < masks.size() && k < MASK_COUNT; ++k) {
        slots[k + 1] = masks[k];
    }
    ReportData report(slots);
    CReportList list(nSortMode);
    // The report points at a list local to this function, so lines and figures are moved into the
    // result before returning.
    report.m_pList = &list;
    CScanHost quiet;
    CSavedScanReport builder(report, quiet, [&](const std::string& p) { pErrors->push_back(p); });
    std::string error;
    EXPECT_EQ(ReadBack(path, builder, &error), SavedScanResult::Ok) << error;
    ScanResult r;
    r.totals = builder.Totals();
    for (int i = 0; i < list.Store().GetCount(); ++i) {
        r.lines.emplace_back(list.Store().GetText(i));
    }
    for (int k = 1; k <= MASK_COUNT; ++k) {
        r.maskBytes[k] = report.m_dwMaskBytes[k];
    }
    r.nTotalFiles = report.m_lTotalFiles;
    return r;
}

// Two reports of one tree are compared, one from walking it and one from the saved file, so no
// expected lines are written out here. The tree holds what could differ between them: a hidden
// directory, a name with a newline and a byte that is not UTF-8, and one file with three names in
// three directories.
TEST(SavedScanExport, AWalkSavedAndReadBackGivesTheWalksReport) {
    CTempTree tree;
    tree.Dir("a");
    tree.Dir("a/deep");
    tree.Dir(".hidden");
    tree.Dir("odd\n\xff name");
    tree.File("one.exe", 60);
    tree.File("a/two.txt", 40);
    tree.File("a/deep/three.EXE", 50);
    tree.File(".hidden/four", 7);
    tree.File("odd\n\xff name/five.exe", 9);
    tree.HardLink("a/two.txt", "a/deep/two-again");
    tree.HardLink("a/two.txt", "odd\n\xff name/two-thrice");
    tree.Link("one.exe", "a/link");
    // Beside the tree and not inside it, or the walk would come across the very file it is
    // writing. The process id keeps simultaneous runs apart.
    const std::string saved = tree.At("../") + "saved-" + std::to_string(getpid()) + ".json";

    {
        SavedEntry root;
        ASSERT_TRUE(CSavedScanExport::RootEntry(tree.Root(), &root));
        // The saved root has no slash at its end, while the walk's root path has one.
        EXPECT_EQ(root.name + "/", tree.Root());
        const int fd = open(saved.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        CSavedScanWriter writer(fd);
        writer.Begin("tarnwick", "1.0", 0);
        CSavedScanExport listener(writer, root);
        ReportData report;
        CReportList list(SORT_ALPHA);
        report.m_pList = &list;
        CScanHost quiet;
        // The walk drives the writing: the listener is handed to it, and the test itself writes no
        // entry.
        ScanDirectory(tree.Root(), report, quiet, &listener);
        ASSERT_TRUE(writer.End()) << writer.Error();
        close(fd);
    }
    // One saved file serves the three orders, though it was written during an alphabetical walk:
    // the order belongs to the list it is read into.
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
        const ScanResult walked = ScanTree(tree.Root(), mode, {"EXE", "TWO"});
        std::vector<std::string> errors;
        const ScanResult read = ImportTree(saved, mode, {"EXE", "TWO"}, &errors);
        EXPECT_EQ(read.lines, walked.lines) << "mode " << static_cast<int>(mode);
        EXPECT_EQ(read.nTotalFiles, walked.nTotalFiles);
        // ByteTotal is wider than 64 bits; comparing inside EXPECT_TRUE does not require the test
        // library to print it.
        EXPECT_TRUE(read.totals.dwBytes == walked.totals.dwBytes);
        for (int k = 1; k <= MASK_COUNT; ++k) {
            EXPECT_TRUE(read.maskBytes[k] == walked.maskBytes[k]) << k;
        }
        EXPECT_TRUE(errors.empty());
    }
    // The file lies outside the temporary tree, so it is removed here by name.
    unlink(saved.c_str());
}

TEST(SavedScanReport, CountsLinksOnceLeavesOutOtherFileSystemsAndTellsReadErrors) {
    struct Case {
        const char* why;
        std::string body;  // the root's entries
        std::string progname;
        ByteTotal rootBytes;
        std::int64_t files;
        std::vector<std::string> errors;
    };
    // In the second case "b" takes device 2 from "s", so inode 3 there is a different file from
    // inode 3 on device 1: 5 + 5 = 10 bytes and two files. In the fourth, the 9 bytes under "m"
    // and the 4 of "p" drop out, leaving the single byte of "f". In the last, an unreadable
    // directory is told with a slash at its end and a file without one.
    const std::vector<Case> cases = {
        {"ncdu marks every name of a hard-linked file: the first counts",
         R"({"name":"a","asize":5,"ino":3,"hlnkc":true,"nlink":2},)"
         R"([{"name":"s"},{"name":"b","asize":5,"ino":3,"hlnkc":true,"nlink":2}])",
         "ncdu",
         5,
         1,
         {}},
        {"the same inode on another device is another file",
         R"({"name":"a","asize":5,"ino":3,"hlnkc":true,"nlink":2},)"
         R"([{"name":"s","dev":2},{"name":"b","asize":5,"ino":3,"hlnkc":true,"nlink":2}])",
         "ncdu",
         10,
         2,
         {}},
        {"gdu marks only the repeated sightings, and gives the first no inode",
         R"({"name":"a","asize":5},)"
         R"([{"name":"s"},{"name":"b","asize":5,"ino":3,"hlnkc":true}])",
         "gdu",
         5,
         1,
         {}},
        {"what was not scanned counts nothing, nor anything below it",
         R"([{"name":"m","excluded":"othfs"},{"name":"x","asize":9}],)"
         R"({"name":"p","asize":4,"excluded":"pattern"},{"name":"f","asize":1})",
         "ncdu",
         1,
         1,
         {}},
        {"read errors are told; an entry that could not be read counts nothing",
         R"([{"name":"locked","read_error":true}],{"name":"gone","read_error":true,"asize":8},)"
         R"({"name":"f","asize":1})",
         "ncdu",
         1,
         1,
         {"/r/locked/", "/r/gone"}},
    };
    CTempTree dir;
    for (const Case& c : cases) {
        // The body goes in after the root's own object, and the two brackets at the end close the
        // root and the document. The root's device 1 passes to entries that name none.
        std::ofstream(dir.At("c.json"), std::ios::trunc) << R"([1,2,{"progname":")" + c.progname +
                                                                R"("},[{"name":"/r","dev":1},)" +
                                                                c.body + "]]";
        std::vector<std::string> errors;
        const ScanResult r = ImportTree(dir.At("c.json"), SORT_ALPHA, {}, &errors);
        EXPECT_TRUE(r.totals.dwBytes == c.rootBytes) << c.why;
        EXPECT_EQ(r.nTotalFiles, c.files) << c.why;
        EXPECT_EQ(errors, c.errors) << c.why;
    }
}

}  // namespace
