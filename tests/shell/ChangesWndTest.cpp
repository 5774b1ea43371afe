// SPDX-License-Identifier: MIT
// The Changes window: File > Compare with Saved Scan... compares the active report (a walk or
// a saved scan) with the saved scan chosen, and shows the comparison's own lines in its order,
// growth in red, the totals in the message bar; a double-click opens the newer side's report of
// the line's folder, walked or read from the newer saved scan.
#include <fcntl.h>
#include <unistd.h>

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <fstream>

#include "engine/report/ReportCompare.h"
#include "engine/report/ScanHost.h"
#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/Scanner.h"
#include "platform/ui/Menu.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/ChangesWnd.h"
#include "shell/Commands.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/PrintTo.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/ScanFixture.h"
#include "tests/ui/ModalDriver.h"

namespace {

// One side read by the engine alone: a folder walked, or a saved scan.
void ReadSide(const std::string& path, CReportList* pList) {
    ReportData report;
    report.m_pList = pList;
    CScanHost quiet;
    if (path.back() == '/') {
        ScanDirectory(path, report, quiet);
    } else {
        std::string error;
        ASSERT_EQ(ImportSavedScanFile(path, report, quiet, &error), SavedScanResult::Ok) << error;
    }
}

// The comparison's lines as the engine writes them for the two sides, ordered and sized as
// asked, in units or not.
std::vector<std::string> EngineChanges(const std::string& older, const std::string& newer,
                                       ChangeOrder order, bool bReverse, bool bUnits,
                                       bool bOnDisk) {
    CReportList then(SORT_FLAT), now(SORT_FLAT);
    ReadSide(older, &then);
    ReadSide(newer, &now);
    CReportCompare compare(
        then, now, bOnDisk ? CReportCompare::Sizes::OnDisk : CReportCompare::Sizes::Apparent);
    compare.Order(order, bReverse);
    const std::size_t nWidth = ChangeFigureWidth(compare.Changes(), bUnits);
    std::vector<std::string> lines;
    for (const DirChange& change : compare.Changes()) {
        lines.push_back(FormatChangeLine(change, nWidth, bUnits));
    }
    return lines;
}

class ChangesWndTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_tree.Dir("A");
        m_tree.Dir("A/deep");
        m_tree.File("A/deep/old.dat", 300);
        m_tree.Dir("B");
        m_tree.File("B/b.dat", 700);
        m_tree.File("top.txt", 10);
        m_then = m_scans.Root() + "then.json";
        SaveScan(m_tree.Root(), m_then);
        // Grown deep down, a folder removed, one added.
        m_tree.File("A/deep/big.dat", 5000);
        unlink((m_tree.Root() + "B/b.dat").c_str());
        rmdir((m_tree.Root() + "B").c_str());
        m_tree.Dir("C");
        m_tree.File("C/c.dat", 20);
        m_now = m_scans.Root() + "now.json";
        SaveScan(m_tree.Root(), m_now);
        StartProgram({{'D', m_tree.Root()}});
    }

    static std::vector<std::string> LinesOf(CChangesWnd* pWnd) {
        std::vector<std::string> lines;
        for (int i = 0; i < pWnd->List()->GetCount(); ++i) {
            lines.emplace_back(pWnd->List()->GetTextView(i));
        }
        return lines;
    }
    using ProgramTest::LinesOf;

    static CChangesWnd* ActiveChanges() {
        return dynamic_cast<CChangesWnd*>(TheMainFrame->MDIGetActive());
    }

    // Whether any pixel of item nItem's text, left of its name, is the red of a growth.
    static bool ItemHasRed(CChangesWnd* pWnd, int nItem) {
        RECT rc;
        pWnd->List()->GetItemRect(nItem, &rc);
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = 24; x < 24 + 8 * 20; ++x) {
                if (PixelAt(pWnd->List()->m_hWnd, x, y) == RGB(255, 0, 0)) {
                    return true;
                }
            }
        }
        return false;
    }

    CTempTree m_tree, m_scans;
    std::string m_then, m_now;
};

TEST_F(ChangesWndTest, CompareWithSavedScanShowsTheComparisonsLinesAndOpensTheNewerSide) {
    struct Case {
        bool bNewerSaved;  // the active report read from a saved scan, else walked
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.bNewerSaved ? "saved scan" : "walk");
        const std::string newer = c.bNewerSaved ? m_now : m_tree.Root();
        RunPathReport(newer);
        ASSERT_FALSE(ReportWindows().empty());
        auto choose = ChooseInNextFileDialog(m_then);
        TheMainFrame->SendMessage(WM_COMMAND, IDM_COMPARE_SCAN, 0);
        EXPECT_TRUE(choose->Ran());
        CChangesWnd* pWnd = ActiveChanges();
        ASSERT_NE(pWnd, nullptr);
        ASSERT_NE(pWnd->List(), nullptr);

        // What the engine gives for the same two sides, in the command line's order.
        const std::vector<std::string> want =
            EngineChanges(m_then, newer, ChangeOrder::Change, false, false, false);
        const std::vector<std::string> shown = LinesOf(pWnd);
        EXPECT_EQ(shown, want);
        // The tree changed in each way: grown, gone and new.
        ASSERT_GE(want.size(), 4u);
        EXPECT_TRUE(want.front().ends_with("  " + m_tree.Root() + "A/")) << want.front();
        EXPECT_NE(want.back().find("B/ (gone)"), std::string::npos) << want.back();
        bool bNew = false;
        for (const std::string& line : want) {
            bNew |= line.find("C/ (new)") != std::string::npos;
        }
        EXPECT_TRUE(bNew);

        EXPECT_STREQ(TheMessageBar->m_szLeft, "Then: 1,010 bytes in 3 files");
        EXPECT_STREQ(TheMessageBar->m_szRight,
                     "Now: 5,330 bytes in 4 files. Change: +4,320 bytes, +1 files");
        pWnd->List()->Invalidate();
        pWnd->List()->UpdateWindow();
        EXPECT_TRUE(ItemHasRed(pWnd, 0));
        EXPECT_FALSE(ItemHasRed(pWnd, pWnd->List()->GetCount() - 1));

        // The grown folder deep down opens from the newer side.
        int nDeep = -1;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].find("A/deep/") != std::string::npos) {
                nDeep = static_cast<int>(i);
            }
        }
        ASSERT_GE(nDeep, 0);
        const std::size_t nBefore = ReportWindows().size();
        ModalWatcher boxes;
        pWnd->List()->SetCurSel(nDeep);
        pWnd->List()->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        DeliverPosted();
        ASSERT_EQ(ReportWindows().size(), nBefore + 1)
            << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].strText);
        const std::string deep = m_tree.Root() + "A/deep/";
        EXPECT_EQ(std::string(ReportWindows().back()->GetWindowText().Str()),
                  c.bNewerSaved ? "Saved Scan : " + m_now + " : " + deep : "Report for : " + deep);
        EXPECT_EQ(LinesOf(ReportWindows().back()), EngineLines(deep, ReportOptions.nSortMode));

        // A gone folder has no newer report: it is told, and nothing opens.
        pWnd->List()->SetCurSel(pWnd->List()->GetCount() - 1);
        pWnd->List()->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        DeliverPosted();
        EXPECT_EQ(ReportWindows().size(), nBefore + 1);
        EXPECT_EQ(std::string(TheMessageBar->m_szLeft).substr(0, 5), "Gone:");
    }
}

// The View menu's choices apply to the Changes window in place, one after another, and its
// items show them: by path or by change, Largest First off turns the order around, units, and
// the bytes on disk.
TEST_F(ChangesWndTest, TheViewMenuOrdersWritesAndSizesTheChanges) {
    RunPathReport(m_tree.Root());
    ASSERT_EQ(ReportWindows().size(), 1u);
    RunCompareWithSavedScan(ReportWindows()[0], m_then);
    CChangesWnd* pWnd = ActiveChanges();
    ASSERT_NE(pWnd, nullptr);
    struct Case {
        UINT nCommand;
        ChangeOrder order;
        bool bReverse, bUnits, bOnDisk;
    };
    const Case cases[] = {
        {IDM_VIEW_BY_PATH, ChangeOrder::Alpha, false, false, false},
        {IDM_VIEW_LARGEST_FIRST, ChangeOrder::Alpha, true, false, false},
        {IDM_VIEW_BY_SIZE, ChangeOrder::Change, true, false, false},
        {IDM_VIEW_UNITS, ChangeOrder::Change, true, true, false},
        {IDM_VIEW_LARGEST_FIRST, ChangeOrder::Change, false, true, false},
        {IDM_VIEW_ON_DISK, ChangeOrder::Change, false, true, true},
        {IDM_VIEW_BYTES, ChangeOrder::Change, false, false, true},
        {IDM_VIEW_APPARENT, ChangeOrder::Change, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCommand);
        TheMainFrame->SendMessage(WM_COMMAND, c.nCommand, 0);
        EXPECT_EQ(LinesOf(pWnd),
                  EngineChanges(m_then, m_tree.Root(), c.order, c.bReverse, c.bUnits, c.bOnDisk));
        // The View menu as it opens: the frame sets its items first.
        auto* bar = TheMainFrame->m_pImpl->outer->findChild<QMenuBar*>();
        emit bar->actions()[2]->menu()->aboutToShow();
        auto checked = [](UINT nID) {
            return (GetMenuState(TheMainFrame->m_hWnd, nID) & MF_CHECKED) != 0;
        };
        EXPECT_EQ(checked(IDM_VIEW_BY_PATH), c.order == ChangeOrder::Alpha);
        EXPECT_EQ(checked(IDM_VIEW_BY_SIZE), c.order == ChangeOrder::Change);
        EXPECT_EQ(checked(IDM_VIEW_LARGEST_FIRST), !c.bReverse);
        EXPECT_EQ(checked(IDM_VIEW_UNITS), c.bUnits);
        EXPECT_EQ(checked(IDM_VIEW_ON_DISK), c.bOnDisk);
        EXPECT_TRUE(GetMenuState(TheMainFrame->m_hWnd, IDM_VIEW_AS_WALKED) & MF_GRAYED);
    }
}

// tarnwick --compare=OLD NEW: the Changes window at start-up, of a folder walked or of a second
// saved scan, with no report window beside it.
TEST_F(ChangesWndTest, TheCommandLinesComparisonOpensAtStartUp) {
    for (const std::string& newer : {m_tree.Root(), m_now}) {
        SCOPED_TRACE(newer);
        const std::string compare = "--compare=" + m_then;
        const char* argv[] = {"tarnwick", compare.c_str(), newer.c_str()};
        ProgramRequest request;
        std::string error;
        ASSERT_TRUE(ParseProgramArgs(3, argv, &request, &error)) << error;
        SetStartupRequest(request);
        OpenStartupReports();
        CChangesWnd* pWnd = ActiveChanges();
        ASSERT_NE(pWnd, nullptr);
        EXPECT_EQ(LinesOf(pWnd),
                  EngineChanges(m_then, newer, ChangeOrder::Change, false, false, false));
        EXPECT_TRUE(ReportWindows().empty());
        pWnd->DestroyWindow();
    }
}

TEST_F(ChangesWndTest, AFileThatIsNotASavedScanIsToldAndOpensNoWindow) {
    RunPathReport(m_tree.Root());
    const std::string bad = m_scans.Root() + "bad.json";
    { std::ofstream(bad) << "[1,2,{},[{\"name\":"; }
    ASSERT_EQ(ReportWindows().size(), 1u);
    ModalWatcher boxes;
    RunCompareWithSavedScan(ReportWindows()[0], bad);
    DeliverPosted();
    EXPECT_EQ(ActiveChanges(), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].strText.find(bad + " is not a saved scan that can be read"),
              std::string::npos)
        << boxes.Boxes()[0].strText;
}

}  // namespace
