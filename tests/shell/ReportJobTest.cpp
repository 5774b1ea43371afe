// SPDX-License-Identifier: MIT
// The report job, from the double-click on a drive to "Finished.": the report's window and
// lines, the message bar, the hidden drive list; and the job's faults: no selection, no report
// window, the report window, the Drives window or the whole program gone during the scan.
#include <algorithm>

#include "engine/report/ReportOptions.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/Probes.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/DriveListBox.h"
#include "shell/DriveSpace.h"
#include "shell/DriveWnd.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

class ReportJobTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A root with files, a sub-tree two deep, an empty directory and one of small files.
        m_tree.File("a.txt", 100);
        m_tree.File("b.bin", 2000);
        m_tree.Dir("A");
        m_tree.File("A/x.dat", 50);
        m_tree.Dir("A/A1");
        m_tree.File("A/A1/y.dat", 7000);
        m_tree.Dir("B");
        m_tree.Dir("C");
        for (const char* f : {"C/1", "C/2", "C/3", "C/4"}) {
            m_tree.File(f, 10);
        }
        StartProgram({{'C', m_other.Root()}, {'D', m_tree.Root()}});
    }
    /// Runs the job on D: with the pump hook given; returns the report windows made.
    std::vector<CReportWnd*> JobWithHook(std::function<void(int)> onPump) {
        s_onPump = std::move(onPump);
        const std::size_t nBefore = ReportWindows().size();
        RunJob('d');
        s_onPump = nullptr;
        std::vector<CReportWnd*> all = ReportWindows();
        return std::vector<CReportWnd*>(
            all.begin() + static_cast<std::ptrdiff_t>(std::min(nBefore, all.size())), all.end());
    }
    CTempTree m_tree, m_other;
};

TEST_F(ReportJobTest, ADoubleClickReportsTheDriveLineForLineInEverySortMode) {
    std::vector<CReportWnd*> reports;
    for (SortMode nMode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
        ReportOptions.nSortMode = nMode;
        s_left.clear();
        s_middle.clear();
        std::vector<bool> listShown;
        CDriveListBox* pList = DriveList();
        const std::vector<CReportWnd*> made =
            JobWithHook([&](int) { listShown.push_back(pList->IsWindowVisible() != FALSE); });
        ASSERT_EQ(made.size(), 1u) << static_cast<int>(nMode);
        CReportWnd* p = made[0];
        reports.push_back(p);
        EXPECT_EQ(p->GetWindowText(), "Report for : D:\\");
        EXPECT_EQ(LinesOf(p), EngineLines("D:\\", nMode)) << static_cast<int>(nMode);
        EXPECT_EQ(p->m_report.m_lTotalFiles, 8);
        EXPECT_EQ(p->m_report.m_nFileCount, 8);

        // The root is entered with no file met (and how far the drive's walk is after it);
        // each directory shows itself on the left.
        ASSERT_FALSE(s_middle.empty());
        EXPECT_EQ(s_middle.front().substr(0, s_middle.front().find("  ")), "File Count : 0");
        ASSERT_FALSE(s_left.empty());
        EXPECT_EQ(s_left.front(), "D:\\");
        EXPECT_STREQ(TheMessageBar->m_szLeft, "Finished.");
        // The count of the whole drive, not the one the last directory was entered with.
        EXPECT_NE(s_middle.back().substr(0, s_middle.back().find("  ")), "File Count : 8");
        EXPECT_STREQ(TheMessageBar->m_szMiddle, "File Count : 8");
        // Hidden for the whole scan, shown again after.
        ASSERT_FALSE(listShown.empty());
        EXPECT_EQ(std::count(listShown.begin(), listShown.end(), true), 0);
        EXPECT_TRUE(pList->IsWindowVisible());
        EXPECT_EQ(pList->GetTextView(pList->GetCurSel()), "[-d-]");
    }
    // Each report keeps the mode it was made in, and its lines.
    const SortMode modes[] = {SORT_ALPHA, SORT_SIZE, SORT_FLAT};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i]->ReportList()->m_nSortMode, modes[i]);
        EXPECT_EQ(LinesOf(reports[i]), EngineLines("D:\\", modes[i]));
    }
}

TEST_F(ReportJobTest, ADriveItemGivesItsRootPath) {
    EXPECT_EQ(RootPathOfDriveItem("[-c-]"), "C:\\");
    EXPECT_EQ(RootPathOfDriveItem("[-a-]"), "A:\\");
    EXPECT_EQ(RootPathOfDriveItem("[-C-]"), "");
    EXPECT_EQ(RootPathOfDriveItem("[-"), "");
    EXPECT_EQ(RootPathOfDriveItem(""), "");
}

TEST_F(ReportJobTest, WithoutASelectedDriveNothingIsScanned) {
    CDriveWnd* pDrives = DrivesWindow();
    CDriveListBox* pList = DriveList();
    ASSERT_EQ(pList->GetCurSel(), LB_ERR);
    pDrives->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIST, LBN_DBLCLK),
                         reinterpret_cast<LPARAM>(pList->m_hWnd));
    EXPECT_TRUE(ReportWindows().empty());
    EXPECT_EQ(s_nPumps, 0);
    EXPECT_STREQ(TheMessageBar->m_szLeft, kStartupBanner);
    EXPECT_TRUE(pList->IsWindowVisible());
}

TEST_F(ReportJobTest, AReportWindowThatCannotBeMadeEndsTheJobWithTheListShown) {
    CDriveListBox* pList = DriveList();
    pList->SetCurSel(1);
    const int nBeeps = MessageBeepCount();
    // Without the frame a report window has nowhere to go.
    CMainFrame* pFrame = TheMainFrame;
    TheMainFrame = nullptr;
    DrivesWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIST, LBN_DBLCLK),
                                reinterpret_cast<LPARAM>(pList->m_hWnd));
    TheMainFrame = pFrame;
    EXPECT_EQ(MessageBeepCount(), nBeeps + 1);
    EXPECT_TRUE(ReportWindows().empty());
    EXPECT_EQ(s_nPumps, 0);
    EXPECT_STREQ(TheMessageBar->m_szLeft, kStartupBanner);
    EXPECT_TRUE(pList->IsWindowVisible());
}

TEST_F(ReportJobTest, ClosingTheReportWindowStopsItsScan) {
    int nClosedAt = 0;
    const std::vector<CReportWnd*> made = JobWithHook([&](int n) {
        if (n == 3) {
            std::vector<CReportWnd*> open = ReportWindows();
            ASSERT_EQ(open.size(), 1u);
            open[0]->SendMessage(WM_CLOSE);
            nClosedAt = n;
        }
    });
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(nClosedAt, 3);
    // The scan looked at nothing more once its report was gone.
    EXPECT_EQ(s_nPumps, 3);
    EXPECT_STREQ(TheMessageBar->m_szLeft, "Stopped.");
    EXPECT_STREQ(TheMessageBar->m_szMiddle, s_middle.back().c_str());
    EXPECT_TRUE(DriveList()->IsWindowVisible());
    // The next job starts afresh.
    const std::vector<CReportWnd*> again = JobWithHook(nullptr);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(LinesOf(again[0]), EngineLines("D:\\", SORT_ALPHA));
    EXPECT_EQ(again[0]->m_report.m_nFileCount, 8);
}

TEST_F(ReportJobTest, ClosingTheDrivesWindowDuringItsJobLeavesTheReportToFinish) {
    const HWND hDrives = DriveWindowHandle;
    const std::vector<CReportWnd*> made = JobWithHook([&](int n) {
        if (n == 2) {
            CWnd::FromHandle(hDrives)->SendMessage(WM_CLOSE);
        }
    });
    EXPECT_FALSE(IsWindow(hDrives));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(LinesOf(made[0]), EngineLines("D:\\", SORT_ALPHA));
    EXPECT_STREQ(TheMessageBar->m_szLeft, "Finished.");
    // A new Drives window can be had, and works.
    TheMainFrame->SendMessage(WM_COMMAND, IDM_SHOW_DRIVE_WINDOW);
    ASSERT_TRUE(IsWindow(DriveWindowHandle));
    EXPECT_EQ(JobWithHook(nullptr).size(), 1u);
}

TEST_F(ReportJobTest, QuittingDuringAScanEndsTheProgramTouchingNothingDestroyed) {
    const std::vector<CReportWnd*> made = JobWithHook([&](int n) {
        if (n == 4) {
            TheMainFrame->SendMessage(WM_COMMAND, IDM_EXIT);
        }
    });
    EXPECT_TRUE(IsQuitPosted());
    EXPECT_EQ(s_nPumps, 4);
    EXPECT_FALSE(IsWindow(FrameWindowHandle));
    EXPECT_FALSE(IsWindow(DriveWindowHandle));
    EXPECT_EQ(TheMessageBar, nullptr);
    EXPECT_TRUE(TopLevelWindows().empty());
    // The message loop ends at once with the quit's code.
    EXPECT_EQ(CWinApp::RunMessageLoop(), 0);
}

}  // namespace

namespace {

// The count with how far the walk is: rounded down, never past 100%, alone when the entries
// to meet are not known.
TEST(ProgressText, SaysHowFarTheWalkIsInPerCent) {
    struct Case {
        std::uint64_t nMet, nExpected;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "File Count : 7"},
        {12, 0, "File Count : 7"},
        {0, 200, "File Count : 7  0%"},
        {84, 200, "File Count : 7  42%"},
        {199, 200, "File Count : 7  99%"},
        {200, 200, "File Count : 7  100%"},
        {250, 200, "File Count : 7  100%"},
        {UINT64_MAX, UINT64_MAX - 1, "File Count : 7  100%"},
        {UINT64_MAX / 2, UINT64_MAX, "File Count : 7  49%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText("File Count : 7", c.nMet, c.nExpected), c.text)
            << c.nMet << " of " << c.nExpected;
    }
}

// A drive's walk says in the middle pane how far it is; its per cents only grow and never pass
// 100. A folder's report shows the count alone.
TEST_F(ReportJobTest, ADriveWalkShowsItsPerCentAndAFolderReportItsCountAlone) {
    s_middle.clear();
    JobWithHook(nullptr);
    int nLast = -1;
    ASSERT_FALSE(s_middle.empty());
    for (const std::string& text : s_middle) {
        ASSERT_EQ(text.back(), '%') << text;
        const std::size_t nAt = text.rfind(' ');
        const int nPercent = std::stoi(text.substr(nAt + 1));
        EXPECT_LE(nPercent, 100) << text;
        EXPECT_GE(nPercent, nLast) << text;
        nLast = nPercent;
        EXPECT_EQ(text.substr(0, 13), "File Count : ");
    }
    s_middle.clear();
    RunPathReport(m_tree.Root() + "A/");
    DeliverPosted();
    ASSERT_FALSE(s_middle.empty());
    for (const std::string& text : s_middle) {
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

}  // namespace
