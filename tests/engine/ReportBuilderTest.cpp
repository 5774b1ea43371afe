// SPDX-License-Identifier: MIT
// The report builder fed by events alone, no file system: a report whose one directory's
// sub-tree is replaced in place reads exactly as a fresh report of the changed tree, in every
// order: its lines and their order, its totals, masks and every directory's figures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/report/ReportBuilder.h"
#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanReport.h"
#include "tests/support/ScanFixture.h"

namespace {

// A tree as a walk meets it: a directory's files, then its sub-directories, in this order.
struct FileSpec {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t disk = 0;
    std::uint64_t ino = 0;  // not 0: a file of several names, counted once
};
struct Node {
    std::string name;
    std::vector<FileSpec> files;
    std::vector<Node> dirs;
    bool bUnreadable = false;
};

void Feed(CReportBuilder& b, const Node& n, const std::string& rootPath) {
    if (rootPath.empty()) {
        b.EnterDirectory(n.name);
    } else {
        b.EnterRoot(rootPath);
    }
    if (n.bUnreadable) {
        b.DirectoryFailed(EACCES, true);
    } else {
        for (const FileSpec& f : n.files) {
            const ReportData::FileId id{7, f.ino};
            b.File(f.name, f.size, f.disk, f.ino != 0 ? &id : nullptr);
        }
        for (const Node& d : n.dirs) {
            Feed(b, d, "");
        }
    }
    b.LeaveDirectory();
}

// The directory at path of tree (path relative to the root, "" for the root itself).
Node* Find(Node& tree, const std::string& path) {
    Node* p = &tree;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t end = path.find('/', at);
        const std::string name = path.substr(at, end - at);
        Node* next = nullptr;
        for (Node& d : p->dirs) {
            next = d.name == name ? &d : next;
        }
        if (next == nullptr) {
            return nullptr;
        }
        p = next;
        at = end == std::string::npos ? path.size() : end + 1;
    }
    return p;
}

const std::string kRoot = "/r/";

// Everything a reader of the report sees, to compare two reports whole.
struct Seen {
    std::vector<std::string> lines;
    ByteTotal masks[MASK_COUNT + 1] = {};
    std::int64_t nTotalFiles = 0;
    std::int64_t nFileCount = 0;
    std::string name;
    std::map<std::string, CReportList::Figures> figures;  // by path, directories with lines
};

struct Report {
    explicit Report(SortMode mode) : data(kMasks), list(mode) { data.m_pList = &list; }
    static const std::string kMasks[MASK_COUNT + 1];
    ReportData data;
    CReportList list;
    CScanHost quiet;
};
const std::string Report::kMasks[MASK_COUNT + 1] = {"", "TXT", "A", "", "", "BIG"};

Seen SeenOf(const Report& r) {
    Seen s;
    for (int i = 0; i < r.list.GetCount(); ++i) {
        std::string scratch;
        s.lines.emplace_back(r.list.LineText(i, &scratch));
    }
    for (int k = 1; k <= MASK_COUNT; ++k) {
        s.masks[k] = r.data.m_dwMaskBytes[k];
    }
    s.nTotalFiles = r.data.m_lTotalFiles;
    s.nFileCount = r.data.m_nFileCount;
    s.name = r.data.m_strName;
    for (CDirPaths::Id id = 1; id <= r.list.Paths().Size(); ++id) {
        CReportList::Figures f;
        if (r.list.FiguresOf(id, &f)) {
            std::string path;
            r.list.Paths().AppendPath(id, &path);
            s.figures[path] = f;
        }
    }
    return s;
}

std::string Describe(const CReportList::Figures& f) {
    auto n = [](ByteTotal v) { return std::string(FormatThousands(v)); };
    return "own " + n(f.ownBytes) + "/" + n(f.ownDisk) + " in " + std::to_string(f.ownFiles) +
           ", sub " + n(f.subBytes) + "/" + n(f.subDisk) + " in " + std::to_string(f.subFiles) +
           ", read " + std::to_string(static_cast<int>(f.state));
}

void ExpectSame(const Seen& got, const Seen& want) {
    EXPECT_EQ(got.lines, want.lines);
    for (int k = 1; k <= MASK_COUNT; ++k) {
        EXPECT_TRUE(got.masks[k] == want.masks[k]) << "mask " << k;
    }
    EXPECT_EQ(got.nTotalFiles, want.nTotalFiles);
    EXPECT_EQ(got.nFileCount, want.nFileCount);
    EXPECT_EQ(got.name, want.name);
    std::map<std::string, std::string> g, w;
    for (const auto& [path, f] : got.figures) {
        g[path] = Describe(f);
    }
    for (const auto& [path, f] : want.figures) {
        w[path] = Describe(f);
    }
    EXPECT_EQ(g, w);
}

constexpr std::uint64_t kHuge = 0x7fffffffffffffffull;  // the largest size a file has

// The tree every case changes: nested directories of uneven sizes, an empty one, one whose
// bytes are all below it, a file of three names in three places and one of two names in one
// sub-tree, names the list's collation takes as equal ("b" and "B", of the same figures), and files
// whose sums pass 64 bits.
Node BaseTree() {
    return Node{
        "",
        {{"top.txt", 10, 4096}, {"link1", 7, 4096, 42}},
        {
            Node{"a",
                 {{"a1.dat", 300, 4096}, {"h1", 20, 4096, 43}},
                 {Node{"deep",
                       {{"d.txt", 5, 4096}, {"link2", 7, 4096, 42}, {"h2", 20, 4096, 43}},
                       {}},
                  Node{"empty", {}, {}}}},
            Node{"b", {{"same", 50, 4096}}, {}},
            Node{"B", {{"same", 50, 4096}}, {}},
            Node{"c",
                 {},
                 {Node{"c1", {{"x.txt", 1, 512}}, {}},
                  Node{"c2",
                       {{"big1", kHuge, kHuge}, {"big2", kHuge, kHuge}, {"big3", kHuge, kHuge}},
                       {}}}},
            Node{"z", {{"link3", 7, 4096, 42}, {"z.a", 2, 4096}}, {}},
        }};
}

struct ReplaceCase {
    const char* pszWhat;
    const char* pszPath;  // the directory replaced, below the root
    Node fresh;           // its fresh sub-tree (its name is the old one's)
    // Replacements made after it, each checked in turn.
    std::vector<std::pair<const char*, Node>> then = {};
};

std::vector<ReplaceCase> Cases() {
    return {
        {"a directory grows: new sub-directories, a bigger sum than its siblings'", "a/deep",
         Node{"",
              {{"d.txt", 5, 4096}, {"more.TXT", 100000, 102400}},
              {Node{"n1", {{"n.a", 3, 4096}}, {Node{"n2", {{"n2", 4, 4096}}, {}}}},
               Node{"unread", {}, {}, true}}}},
        {"a directory's files all go: its parent is left with one line", "c/c1", Node{}},
        {"an empty directory gets files: its parent gets a sub-tree line", "a/empty",
         Node{"", {{"new.txt", 9, 4096}}, {}}},
        {"the first of two directories the collation takes as equal, as it was", "b",
         Node{"", {{"same", 50, 4096}}, {}}},
        {"one of two directories the collation takes as equal, now larger", "b",
         Node{"", {{"same", 50, 4096}, {"more", 1, 4096}}, {}}},
        {"linked files: counted again where first met, not where a name before counts them", "a",
         Node{"",
              {{"a1.dat", 300, 4096}, {"h1", 20, 4096, 43}},
              {Node{"deep", {{"link2", 7, 4096, 42}}, {}}}}},
        {"sums past 64 bits shrink and grow", "c",
         Node{"", {{"big3", kHuge, kHuge}}, {Node{"c2", {{"big1", kHuge, kHuge}}, {}}}}},
        {"again inside a sub-tree replaced before, around it, and beside it",
         "a/deep",
         Node{"", {}, {Node{"n1", {{"n.a", 3, 4096}}, {}}, Node{"n3", {{"n3", 5, 4096}}, {}}}},
         {{"a/deep/n1", Node{"", {{"n.a", 30, 4096}}, {Node{"m", {{"m.txt", 1, 4096}}, {}}}}},
          {"a/deep/n3", Node{}},
          {"a", Node{"", {{"h1", 20, 4096, 43}}, {Node{"deep", {}, {Node{"n1", {}, {}}}}}}},
          {"B", Node{"", {{"same", 60, 4096}}, {}}}}},
        {"the whole tree", "",
         Node{"", {{"top.txt", 11, 4096}}, {Node{"only", {{"o.txt", 1, 4096}}, {}}}}},
    };
}

TEST(ReportBuilder, AReplacedSubTreeReadsAsAFreshReportOfTheChangedTree) {
    for (const ReplaceCase& c : Cases()) {
        for (const SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
            SCOPED_TRACE(std::string(c.pszWhat) + ", mode " +
                         std::to_string(static_cast<int>(mode)));
            Node tree = BaseTree();
            Report changed(mode);
            {
                CReportBuilder b(changed.data, changed.quiet, '/');
                Feed(b, tree, kRoot);
            }
            std::vector<std::pair<const char*, Node>> steps{{c.pszPath, c.fresh}};
            steps.insert(steps.end(), c.then.begin(), c.then.end());
            for (const auto& [pszPath, freshNode] : steps) {
                SCOPED_TRACE(std::string("replacing ") + pszPath);
                const std::string path = kRoot + pszPath + (*pszPath != '\0' ? "/" : "");
                // The directory of that path now: the latest of its ids.
                CReportList::DirId nDir = CDirPaths::kNone;
                for (CDirPaths::Id id = 1; id <= changed.list.Paths().Size(); ++id) {
                    std::string p;
                    changed.list.Paths().AppendPath(id, &p);
                    nDir = p == path ? id : nDir;
                }
                ASSERT_NE(nDir, CDirPaths::kNone) << path;
                {
                    CReportBuilder b(changed.data, changed.quiet, '/', nDir);
                    Feed(b, freshNode, path);
                    b.Commit();
                }
                Node* pOld = Find(tree, pszPath);
                ASSERT_NE(pOld, nullptr);
                const std::string name = pOld->name;
                *pOld = freshNode;
                pOld->name = name;
                Report fresh(mode);
                {
                    CReportBuilder b(fresh.data, fresh.quiet, '/');
                    Feed(b, tree, kRoot);
                }
                ExpectSame(SeenOf(changed), SeenOf(fresh));
            }
        }
    }
}

TEST(ReportBuilder, AListThatKeepsNoFiguresIsLeftAsItWasByAReplacement) {
    Report r(SORT_ALPHA);
    r.list.KeepNoFigures();
    {
        CReportBuilder b(r.data, r.quiet, '/');
        Feed(b, BaseTree(), kRoot);
    }
    const Seen before = SeenOf(r);
    EXPECT_TRUE(before.figures.empty());
    {
        CReportBuilder b(r.data, r.quiet, '/', 1);
        Feed(b, Node{"", {{"other", 1, 1}}, {}}, kRoot);
        b.Commit();
    }
    ExpectSame(SeenOf(r), before);
}

// A saved scan is one more source: its disk sizes and read errors become the same figures.
TEST(ReportBuilder, AnImportKeepsTheSavedDiskSizesAndReadStates) {
    CTempTree s;
    std::ofstream(s.At("scan.json"))
        << R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":0},)"
        << R"([{"name":"/r","asize":4096,"dsize":4096,"dev":1,"ino":1},)"
        << R"({"name":"a","asize":10,"dsize":4096},{"name":"bad","read_error":true},)"
        << R"([{"name":"s","asize":4096,"dsize":4096,"read_error":true},)"
        << R"({"name":"b","asize":700,"dsize":1024},{"name":"c","asize":1,"dsize":512}],)"
        << R"([{"name":"t","asize":4096,"dsize":4096},{"name":"e","asize":2,"dsize":8192}]]])";
    Report r(SORT_SIZE);
    std::string error;
    ASSERT_EQ(ImportSavedScanFile(s.At("scan.json"), r.data, r.quiet, &error), SavedScanResult::Ok)
        << error;
    std::map<std::string, std::string> got;
    for (const auto& [path, f] : SeenOf(r).figures) {
        got[path] = Describe(f);
    }
    const std::map<std::string, std::string> want = {
        {"/r/", "own 10/4,096 in 1, sub 713/13,824 in 4, read 1"},
        {"/r/s/", "own 701/1,536 in 2, sub 701/1,536 in 2, read 1"},
        {"/r/t/", "own 2/8,192 in 1, sub 2/8,192 in 1, read 0"},
    };
    EXPECT_EQ(got, want);
}

}  // namespace
