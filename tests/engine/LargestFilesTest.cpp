// SPDX-License-Identifier: MIT
// The largest files a report keeps when one of its sub-trees is walked again in place: the old
// sub-tree's files go, the fresh one's come in, the others stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/report/ReportBuilder.h"
#include "engine/report/ReportList.h"

namespace {

struct Spec {
    std::string dir;  // "" for the root, else a directory right below it
    std::string name;
    std::uint64_t size;
    std::uint64_t ino = 0;  // not 0: a file of several names
};

// Feeds the root's files, then each directory's, into b (the root at root, or a directory's
// replacement when only is given).
void Feed(CReportBuilder& b, const std::string& root, const std::vector<Spec>& files,
          const std::vector<std::string>& dirs) {
    b.EnterRoot(root);
    auto feedDir = [&](const std::string& dir) {
        for (const Spec& f : files) {
            if (f.dir == dir) {
                const ReportData::FileId id{1, f.ino};
                b.File(f.name, f.size, f.size, f.ino != 0 ? &id : nullptr);
            }
        }
    };
    feedDir("");
    for (const std::string& d : dirs) {
        b.EnterDirectory(d);
        feedDir(d);
        b.LeaveDirectory();
    }
    b.LeaveDirectory();
}

std::vector<std::string> Kept(const ReportData& report, const CReportList& list) {
    std::vector<std::string> out;
    for (const LargestFile& f : report.m_largest.Sorted(list.Paths())) {
        out.push_back(std::to_string(f.size) + " " + CLargestFiles::PathOf(list.Paths(), f));
    }
    return out;
}

TEST(LargestFiles, AReplacedSubTreesFilesGoAndItsFreshOnesCome) {
    ReportData report;
    CReportList list(SORT_ALPHA);
    report.m_pList = &list;
    report.m_largest.SetCapacity(5);
    CScanHost host;
    {
        CReportBuilder b(report, host, '/');
        Feed(b, "/r/",
             {{"", "top", 50},
              {"A", "x", 100},
              {"A", "y", 90},
              {"A", "h1", 70, 7},
              {"B", "z", 80},
              {"B", "h2", 70, 7},
              {"B", "w", 1}},
             {"A", "B"});
    }
    EXPECT_EQ(Kept(report, list), (std::vector<std::string>{"100 /r/A/x", "90 /r/A/y", "80 /r/B/z",
                                                            "70 /r/A/h1", "50 /r/top"}));
    CReportList::DirId nA = CDirPaths::kNone;
    for (CDirPaths::Id id = 1; id <= list.Paths().Size(); ++id) {
        if (list.Paths().Name(id) == "A/") {
            nA = id;
        }
    }
    ASSERT_NE(nA, CDirPaths::kNone);
    {
        // y and the link's name are gone, x stays, v is new.
        CReportBuilder b(report, host, '/', nA);
        b.EnterRoot("/r/A/");
        b.File("x", 100, 100, nullptr);
        b.File("v", 60, 60, nullptr);
        b.LeaveDirectory();
        b.Commit();
    }
    EXPECT_EQ(Kept(report, list),
              (std::vector<std::string>{"100 /r/A/x", "80 /r/B/z", "60 /r/A/v", "50 /r/top"}));
    // What was let go for A's old files is not met again: w is not among them until a walk
    // meets it (CLargestFiles::DropDirectories).
}

}  // namespace
