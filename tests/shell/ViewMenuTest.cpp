// SPDX-License-Identifier: MIT
// The View menu: each command shows the active report another way at once, its lines sorted
// again in place with no new walk, also while its scan runs; the check marks follow the active
// report, and with no report active the items are greyed.
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "engine/report/ReportLine.h"
#include "engine/report/ReportOptions.h"
#include "platform/ui/Menu.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

constexpr UINT kViewIds[] = {IDM_VIEW_BY_PATH,       IDM_VIEW_BY_SIZE, IDM_VIEW_AS_WALKED,
                             IDM_VIEW_LARGEST_FIRST, IDM_VIEW_BYTES,   IDM_VIEW_UNITS,
                             IDM_VIEW_APPARENT,      IDM_VIEW_ON_DISK};

class ViewMenuTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Figures that tie (A and C), so that largest first shows how ties go.
        m_tree.File("a.txt", 100);
        m_tree.File("b.bin", 2000);
        m_tree.Dir("A");
        m_tree.File("A/x.dat", 40);
        m_tree.Dir("A/A1");
        m_tree.File("A/A1/y.dat", 7000);
        m_tree.Dir("B");
        m_tree.Dir("C");
        for (const char* f : {"C/1", "C/2", "C/3", "C/4"}) {
            m_tree.File(f, 10);
        }
        StartProgram({{'D', m_tree.Root()}});
    }
    /// A file of bytes written out, which takes blocks on disk (the others are sparse).
    void WrittenFile(const std::string& rel, std::size_t n) {
        std::ofstream(m_tree.Root() + rel, std::ios::binary) << std::string(n, 'w');
        struct stat st {};
        ASSERT_EQ(stat((m_tree.Root() + rel).c_str(), &st), 0);
        m_onDisk += static_cast<std::uint64_t>(st.st_blocks) * 512;
    }
    /// The figure of the whole drive's line (the root's sub-tree or single line).
    static ByteTotal DriveTotal(CReportWnd* p) {
        std::string path;
        for (int i = 0; i < p->ReportList()->GetCount(); ++i) {
            const ReportLine line = p->ReportList()->Line(i, &path);
            if (path == "D:\\" && line.kind != LineKind::Own) {
                return line.bytes;
            }
        }
        return ~ByteTotal{0};
    }
    std::uint64_t m_onDisk = 0;
    void TearDown() override {
        s_onPump = nullptr;
        ReportOptions = CReportOptions{};
        ProgramTest::TearDown();
    }
    static void Command(UINT nID) { TheMainFrame->SendMessage(WM_COMMAND, nID, 0); }
    /// The View menu as it opens: the frame sets its items first. Checked and greyed ids.
    static std::vector<UINT> OpenViewMenu(UINT nFlag) {
        auto* bar = TheMainFrame->m_pImpl->outer->findChild<QMenuBar*>();
        emit bar->actions()[2]->menu()->aboutToShow();
        std::vector<UINT> ids;
        for (const UINT nID : kViewIds) {
            if (GetMenuState(TheMainFrame->m_hWnd, nID) & nFlag) {
                ids.push_back(nID);
            }
        }
        return ids;
    }
    /// The lines by size, largest first: the size order's lines of equal figure kept in order.
    static std::vector<std::string> LargestFirst(std::vector<std::string> lines) {
        auto figure = [](const std::string& line) {
            std::string digits;
            for (char c : line.substr(0, line.find(')'))) {
                if (c >= '0' && c <= '9') {
                    digits += c;
                }
            }
            return std::stoull(digits);
        };
        std::stable_sort(lines.begin(), lines.end(),
                         [&](const auto& a, const auto& b) { return figure(a) > figure(b); });
        return lines;
    }
    CTempTree m_tree;
};

TEST_F(ViewMenuTest, EachCommandReSortsTheActiveReportInPlace) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* p = ReportWindows()[0];
    ASSERT_EQ(LinesOf(p), EngineLines("D:\\", SORT_ALPHA));
    EXPECT_EQ(OpenViewMenu(MF_CHECKED),
              (std::vector<UINT>{IDM_VIEW_BY_PATH, IDM_VIEW_BYTES, IDM_VIEW_APPARENT}));
    const std::vector<std::string> bySize = EngineLines("D:\\", SORT_SIZE);
    ASSERT_NE(bySize, LargestFirst(bySize));
    struct Step {
        UINT nID;
        std::vector<std::string> lines;
        std::vector<UINT> checked;
    };
    const Step steps[] = {
        {IDM_VIEW_BY_SIZE, bySize, {IDM_VIEW_BY_SIZE, IDM_VIEW_BYTES, IDM_VIEW_APPARENT}},
        {IDM_VIEW_LARGEST_FIRST,
         LargestFirst(bySize),
         {IDM_VIEW_BY_SIZE, IDM_VIEW_LARGEST_FIRST, IDM_VIEW_BYTES, IDM_VIEW_APPARENT}},
        {IDM_VIEW_UNITS,
         LargestFirst(bySize),
         {IDM_VIEW_BY_SIZE, IDM_VIEW_LARGEST_FIRST, IDM_VIEW_UNITS, IDM_VIEW_APPARENT}},
        {IDM_VIEW_AS_WALKED,
         EngineLines("D:\\", SORT_FLAT),
         {IDM_VIEW_AS_WALKED, IDM_VIEW_LARGEST_FIRST, IDM_VIEW_UNITS, IDM_VIEW_APPARENT}},
        {IDM_VIEW_LARGEST_FIRST,
         EngineLines("D:\\", SORT_FLAT),
         {IDM_VIEW_AS_WALKED, IDM_VIEW_UNITS, IDM_VIEW_APPARENT}},
        {IDM_VIEW_BY_PATH,
         EngineLines("D:\\", SORT_ALPHA),
         {IDM_VIEW_BY_PATH, IDM_VIEW_UNITS, IDM_VIEW_APPARENT}},
        {IDM_VIEW_BYTES,
         EngineLines("D:\\", SORT_ALPHA),
         {IDM_VIEW_BY_PATH, IDM_VIEW_BYTES, IDM_VIEW_APPARENT}},
    };
    s_left.clear();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.nID);
        Command(step.nID);
        EXPECT_EQ(LinesOf(p), step.lines);
        EXPECT_EQ(OpenViewMenu(MF_CHECKED), step.checked);
    }
    // No new walk, no new window.
    EXPECT_TRUE(s_left.empty());
    EXPECT_EQ(ReportWindows().size(), 1u);
    EXPECT_TRUE(OpenViewMenu(MF_GRAYED).empty());
}

TEST_F(ViewMenuTest, ACommandDuringTheScanOrdersTheLinesStillToCome) {
    int nLinesThen = -1;
    s_onPump = [&](int nPump) {
        if (nPump == 3 && ReportWindows().size() == 1) {
            nLinesThen = static_cast<int>(LinesOf(ReportWindows()[0]).size());
            Command(IDM_VIEW_BY_SIZE);
        }
    };
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    // Some lines were there, not all of them.
    EXPECT_GT(nLinesThen, 0);
    EXPECT_LT(nLinesThen, static_cast<int>(LinesOf(ReportWindows()[0]).size()) - 1);
    EXPECT_EQ(LinesOf(ReportWindows()[0]), EngineLines("D:\\", SORT_SIZE));
}

// Size on disk: each file's allocated blocks, the report turned in place, while its scan runs
// too, holding what a report counted on disk from the start holds; and turned back, the
// apparent sizes again. The File Report's mask totals follow.
TEST_F(ViewMenuTest, SizeOnDiskCountsEachFilesBlocks) {
    WrittenFile("data.txt", 5000);
    WrittenFile("A/more.txt", 9000);
    ReportOptions.szMask[2] = "TXT";  // mask 1 would open the File Report at the end
    ReportOptions.bOnDisk = true;
    RunJob('d');
    ReportOptions.bOnDisk = false;
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pOnDisk = ReportWindows()[0];
    const std::vector<std::string> onDisk = LinesOf(pOnDisk);
    EXPECT_EQ(DriveTotal(pOnDisk), m_onDisk);
    EXPECT_EQ(pOnDisk->m_report.m_dwMaskBytes[2], m_onDisk);
    EXPECT_EQ(OpenViewMenu(MF_CHECKED),
              (std::vector<UINT>{IDM_VIEW_BY_PATH, IDM_VIEW_BYTES, IDM_VIEW_ON_DISK}));
    Command(IDM_VIEW_APPARENT);
    EXPECT_EQ(LinesOf(pOnDisk), EngineLines("D:\\", SORT_ALPHA));
    EXPECT_EQ(pOnDisk->m_report.m_dwMaskBytes[2], 14100u);  // a.txt too
    pOnDisk->DestroyWindow();

    for (const int nTurnAt : {0, 3}) {
        SCOPED_TRACE(nTurnAt);
        // This job's pumps, counted from its first.
        int nPumps = 0;
        s_onPump = [&](int) {
            if (nPumps++ == nTurnAt && nTurnAt > 0) {
                Command(IDM_VIEW_ON_DISK);
            }
        };
        RunJob('d');
        s_onPump = nullptr;
        ASSERT_EQ(ReportWindows().size(), 1u);
        CReportWnd* p = ReportWindows()[0];
        if (nTurnAt == 0) {
            EXPECT_EQ(LinesOf(p), EngineLines("D:\\", SORT_ALPHA));
            Command(IDM_VIEW_ON_DISK);
        }
        EXPECT_EQ(LinesOf(p), onDisk);
        EXPECT_EQ(p->m_report.m_dwMaskBytes[2], m_onDisk);
        Command(IDM_VIEW_BY_SIZE);
        Command(IDM_VIEW_APPARENT);
        EXPECT_EQ(LinesOf(p), EngineLines("D:\\", SORT_SIZE));
        p->DestroyWindow();
    }
}

TEST_F(ViewMenuTest, WithNoReportActiveTheItemsAreGreyed) {
    // The Drives window is the active child.
    EXPECT_EQ(OpenViewMenu(MF_GRAYED), std::vector<UINT>(std::begin(kViewIds), std::end(kViewIds)));
    EXPECT_TRUE(OpenViewMenu(MF_CHECKED).empty());
    Command(IDM_VIEW_BY_SIZE);  // nothing to act on: no box, no change
    EXPECT_EQ(ReportOptions.nSortMode, SORT_ALPHA);
}

TEST_F(ViewMenuTest, PreferencesChoicesAreWhatTheNextReportStartsWith) {
    ReportOptions.nSortMode = SORT_SIZE;
    ReportOptions.bLargestFirst = true;
    ReportOptions.bUnits = true;
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    EXPECT_EQ(LinesOf(ReportWindows()[0]), LargestFirst(EngineLines("D:\\", SORT_SIZE)));
    EXPECT_EQ(OpenViewMenu(MF_CHECKED), (std::vector<UINT>{IDM_VIEW_BY_SIZE, IDM_VIEW_LARGEST_FIRST,
                                                           IDM_VIEW_UNITS, IDM_VIEW_APPARENT}));
}

}  // namespace
