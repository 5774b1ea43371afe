// SPDX-License-Identifier: MIT
// The Largest Files window: the active report's kept files, largest first as CLargestFiles
// gives them, their figures as the report writes its own; a double-click (or Enter) on a file
// selects its folder's line in the report, scrolled into view, and activates the report.
#include "engine/report/LargestFiles.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportList.h"
#include "engine/report/ReportOptions.h"
#include "engine/report/ScanHost.h"
#include "engine/walk/Scanner.h"
#include "shell/Commands.h"
#include "shell/LargestWnd.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

class LargestWndTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Enough folders that the deep one's line lies below the report's first screen; files
        // of one size in two folders, so that ties show their order.
        for (int i = 0; i < 60; ++i) {
            const std::string dir = "F" + std::to_string(100 + i);
            m_tree.Dir(dir);
            m_tree.File(dir + "/f", 10 + i);
        }
        m_tree.File("a.txt", 5000);
        m_tree.Dir("B");
        m_tree.File("B/tie", 5000);
        m_tree.Dir("Z");
        m_tree.Dir("Z/deep");
        m_tree.File("Z/deep/big.img", 3ull << 40);
        m_tree.File("Z/deep/small", 1);
        StartProgram({{'D', m_tree.Root()}});
    }
    void TearDown() override {
        ReportOptions = CReportOptions{};
        ProgramTest::TearDown();
    }
    static CLargestWnd* ActiveLargest() {
        return dynamic_cast<CLargestWnd*>(TheMainFrame->MDIGetActive());
    }
    CTempTree m_tree;
};

TEST_F(LargestWndTest, ListsTheKeptFilesAsTheEngineKeepsThemAndFollowsTheFigures) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    TheMainFrame->SendMessage(WM_COMMAND, IDM_VIEW_LARGEST_FILES, 0);
    CLargestWnd* pLargest = ActiveLargest();
    ASSERT_NE(pLargest, nullptr);

    ReportData report;
    CReportList list(SORT_ALPHA);
    report.m_pList = &list;
    CScanHost quiet;
    ScanDirectory("D:\\", report, quiet);
    const std::vector<LargestFile> expected = report.m_largest.Sorted(list.Paths());
    ASSERT_EQ(expected.size(), 64u);
    ASSERT_NE(pLargest->m_pList, nullptr);
    ASSERT_EQ(pLargest->m_pList->GetCount(), 64);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string path = CLargestFiles::PathOf(list.Paths(), expected[i]);
        EXPECT_EQ(pLargest->m_pList->GetTextView(static_cast<int>(i)), path) << i;
        EXPECT_EQ(pLargest->m_files[i].size, expected[i].size) << path;
    }
    EXPECT_EQ(pLargest->m_files[0].path, "D:\\Z\\deep\\big.img");
    EXPECT_EQ(pLargest->m_files[1].path, "D:\\a.txt");
    EXPECT_EQ(pLargest->m_files[2].path, "D:\\B\\tie");
    // The 3 TiB figure is the widest, written whole.
    EXPECT_EQ(pLargest->m_nFigureChars, static_cast<int>(std::string("3,298,534,883,328").size()));

    EXPECT_FALSE(pLargest->UnitsShown());
    pReport->MDIActivate();
    TheMainFrame->SendMessage(WM_COMMAND, IDM_VIEW_UNITS, 0);
    EXPECT_TRUE(pLargest->UnitsShown());
}

TEST_F(LargestWndTest, ADoubleClickOrEnterSelectsTheFilesFolderLineInItsReport) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    CLargestWnd* pLargest = OpenLargestWindow(pReport);
    ASSERT_NE(pLargest, nullptr);
    CListBox* pList = pLargest->m_pList;
    CReportListBox* pLines = pReport->ReportList();
    pLines->SetCurSel(0);
    ASSERT_EQ(pLines->GetTopIndex(), 0);

    struct Case {
        int nItem;
        const char* dir;
        bool bByKey;
    };
    for (const Case c :
         {Case{0, "D:\\Z\\deep\\", false}, Case{2, "D:\\B\\", true}, Case{1, "D:\\", false}}) {
        SCOPED_TRACE(c.dir);
        pLargest->MDIActivate();
        RECT rc;
        ASSERT_NE(pList->GetItemRect(c.nItem, &rc), LB_ERR);
        const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + 3);
        pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        pList->SendMessage(WM_LBUTTONUP, 0, at);
        if (c.bByKey) {
            pList->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        } else {
            pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            pList->SendMessage(WM_LBUTTONUP, 0, at);
        }
        // The report is activated once the click is done.
        EXPECT_TRUE(DeliverUntil([&] { return TheMainFrame->MDIGetActive() == pReport; }));
        const int nSel = pLines->GetCurSel();
        ASSERT_NE(nSel, LB_ERR);
        std::string path;
        const ReportLine line = pLines->Line(nSel, &path);
        EXPECT_EQ(path, c.dir);
        EXPECT_NE(line.kind, LineKind::SubTree);
        // In view: the selected line's rectangle lies in the list's client area.
        RECT item, client;
        pLines->GetItemRect(nSel, &item);
        pLines->GetClientRect(&client);
        EXPECT_GE(item.top, client.top);
        EXPECT_LE(item.bottom, client.bottom);
    }
}

}  // namespace
