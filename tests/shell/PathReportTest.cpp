// SPDX-License-Identifier: MIT
// Reports of any folder and of saved scans: a double-click or Enter on a line opens a report of
// that line's directory, named as the first report names it, from the saved scan for a saved
// scan's report; a native folder and its saved scan give the engine's lines for that folder; a
// file that is not a saved scan is told and leaves no window.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>

#include "engine/report/ReadFailure.h"
#include "engine/report/ScanHost.h"
#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/Scanner.h"
#include "shell/Commands.h"
#include "shell/DriveListBox.h"
#include "shell/DriveSpace.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/ScanFixture.h"
#include "tests/ui/ModalDriver.h"

namespace {

class PathReportTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_tree.File("a.txt", 100);
        m_tree.Dir("A");
        m_tree.File("A/x.dat", 50);
        m_tree.Dir("A/A1");
        m_tree.File("A/A1/y.dat", 7000);
        m_tree.Dir("B b");
        m_tree.File("B b/z", 3);
        StartProgram({{'D', m_tree.Root()}});
    }
    // The item of the report's line that names path, or -1.
    static int LineNaming(CReportWnd* pReport, const std::string& path) {
        const std::vector<std::string> lines = LinesOf(pReport);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(path + " ") != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    CTempTree m_tree;
};

TEST_F(PathReportTest, ADoubleClickOrEnterOnALineReportsItsDirectory) {
    // The two orders can put a folder on different lines, so its line is looked up by name in each
    // round.
    for (SortMode nMode : {SORT_ALPHA, SORT_SIZE}) {
        ReportOptions.nSortMode = nMode;
        RunJob('d');
        ASSERT_FALSE(ReportWindows().empty());
        CReportWnd* pDrive = ReportWindows().back();
        CReportListBox* pList = pDrive->ReportList();
        const int nItem = LineNaming(pDrive, "D:\\A\\");
        ASSERT_GE(nItem, 0);
        RECT rc;
        pList->GetItemRect(nItem, &rc);
        const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + 3);
        // A double-click reaches a window as these four messages: down, up, double-click, up.
        pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        pList->SendMessage(WM_LBUTTONUP, 0, at);
        pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        pList->SendMessage(WM_LBUTTONUP, 0, at);
        DeliverPosted();
        CReportWnd* pFolder = ReportWindows().back();
        // If no report had opened, the last window would still be the drive's own, and the checks
        // below would test the wrong one.
        ASSERT_NE(pFolder, pDrive);
        EXPECT_EQ(pFolder->GetWindowText(), "Report for : D:\\A\\");
        EXPECT_EQ(LinesOf(pFolder), EngineLines("D:\\A\\", nMode));
        EXPECT_STREQ(TheMessageBar->m_szLeft, "Finished.");

        // Enter on the selected line of the new report: its own first line's directory.
        const std::size_t nBefore = ReportWindows().size();
        CReportListBox* pFolderList = pFolder->ReportList();
        const int nSub = LineNaming(pFolder, "D:\\A\\A1\\");
        ASSERT_GE(nSub, 0);
        pFolderList->SetCurSel(nSub);
        pFolderList->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        DeliverPosted();
        // One Enter opens one window, no more.
        ASSERT_EQ(ReportWindows().size(), nBefore + 1);
        EXPECT_EQ(ReportWindows().back()->GetWindowText(), "Report for : D:\\A\\A1\\");
        EXPECT_EQ(LinesOf(ReportWindows().back()), EngineLines("D:\\A\\A1\\", nMode));
    }
}

TEST_F(PathReportTest, AFolderAndItsSavedScanGiveTheFoldersReport) {
    const std::string native = m_tree.Root();  // ends in "/"
    const std::string saved = native.substr(0, native.size() - 1) + ".json";
    ASSERT_NO_FATAL_FAILURE(SaveScan(native, saved));
    ReportOptions.nSortMode = SORT_FLAT;
    RunPathReport(native.substr(0, native.size() - 1));
    ASSERT_EQ(ReportWindows().size(), 1u);
    EXPECT_EQ(std::string(ReportWindows()[0]->GetWindowText().Str()),
              "Report for : " + native.substr(0, native.size() - 1));
    EXPECT_EQ(LinesOf(ReportWindows()[0]), EngineLines(native, SORT_FLAT));

    RunPathReport(saved);
    ASSERT_EQ(ReportWindows().size(), 2u);
    EXPECT_EQ(std::string(ReportWindows()[1]->GetWindowText().Str()), "Saved Scan : " + saved);
    EXPECT_EQ(LinesOf(ReportWindows()[1]), EngineLines(native, SORT_FLAT));
    EXPECT_STREQ(TheMessageBar->m_szLeft, "Finished.");

    // A scan read only in part gives no report: the reason in a box, and no window stays.
    std::ofstream(saved, std::ios::trunc) << R"([1,2,{},[{"name":"/r"},{"name":"a")";
    ModalWatcher boxes;
    RunPathReport(saved);
    DeliverPosted();
    EXPECT_EQ(ReportWindows().size(), 2u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].strText.find("is not a saved scan that can be read: at byte 34"),
              std::string::npos)
        << boxes.Boxes()[0].strText;
    unlink(saved.c_str());
}

// A line of a saved scan's report opens the report of its folder from the same saved scan, not
// from today's disk: the scan's root need not exist here. The folder is the one the line shows,
// also where a sibling has the same name and an excluded directory comes before it; a line of
// that report opens its own folder in turn; a file that has changed meanwhile is told.
TEST_F(PathReportTest, ALineOfASavedScanOpensItsFolderFromTheScan) {
    const std::string file = m_tree.Root() + "elsewhere.json";
    ModalWatcher boxes;  // none but the last; a walk of today's disk would say "Cannot read"
    const std::string dup2 = R"({"name":"b","asize":20},[{"name":"sub"},{"name":"c","asize":300}],)"
                             R"([{"name":"bad","read_error":true}])";
    const auto write = [](const std::string& path, const std::string& root,
                          const std::string& entries) {
        std::ofstream(path, std::ios::trunc)
            << R"([1,2,{"progname":"t"},[{"name":")" << root << R"("},)" << entries << "]]";
    };
    write(file, "/elsewhere/home",
          R"({"name":"top","asize":1},)"
          R"([{"name":"skip","excluded":"pattern"},[{"name":"in"},{"name":"i","asize":5}]],)"
          R"([{"name":"dup"},{"name":"a","asize":10}],)"
          R"([{"name":"dup"},)" +
              dup2 + R"(],[{"name":".config"},{"name":"s","asize":4000}])");
    // The reports the folders' own saved scans give, to compare with.
    const auto reportOf = [&](const std::string& root, const std::string& entries) {
        const std::string own = m_tree.Root() + "own.json";
        write(own, root, entries);
        RunPathReport(own);
        CReportWnd* pOwn = ReportWindows().back();
        std::pair<std::vector<std::string>, std::vector<std::string>> out{LinesOf(pOwn), {}};
        for (const ReadFailure& f : pOwn->m_unread) {
            out.second.push_back(f.path + " " + f.reason);
        }
        pOwn->DestroyWindow();
        return out;
    };
    const auto wantDup = reportOf("/elsewhere/home/dup", dup2);
    const auto wantSub = reportOf("/elsewhere/home/dup/sub", R"({"name":"c","asize":300})");
    ASSERT_EQ(wantDup.second.size(), 1u);

    // Enter on the line of the folder's sub-tree figure (bytes), as a double-click would.
    const auto open = [](CReportWnd* pReport, const std::string& path, ByteTotal bytes) {
        CReportListBox* pList = pReport->ReportList();
        for (int i = 0; i < pList->GetCount(); ++i) {
            std::string linePath;
            if (pList->Line(i, &linePath).bytes == bytes && linePath == path) {
                const std::size_t nBefore = ReportWindows().size();
                pList->SetCurSel(i);
                pList->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
                DeliverPosted();
                return ReportWindows().size() > nBefore ? ReportWindows().back() : nullptr;
            }
        }
        ADD_FAILURE() << "no line of " << path << " with " << static_cast<std::uint64_t>(bytes);
        return static_cast<CReportWnd*>(nullptr);
    };
    RunPathReport(file);
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pWhole = ReportWindows()[0];
    CReportWnd* pDup = open(pWhole, "/elsewhere/home/dup/", 320);
    ASSERT_NE(pDup, nullptr);
    EXPECT_EQ(std::string(pDup->GetWindowText().Str()),
              "Saved Scan : " + file + " : /elsewhere/home/dup/");
    EXPECT_EQ(LinesOf(pDup), wantDup.first);
    std::vector<std::string> unread;
    for (const ReadFailure& f : pDup->m_unread) {
        unread.push_back(f.path + " " + f.reason);
    }
    EXPECT_EQ(unread, wantDup.second);
    EXPECT_STREQ(TheMessageBar->m_szLeft, "Finished. 1 folder could not be read.");

    CReportWnd* pSub = open(pDup, "/elsewhere/home/dup/sub/", 300);
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(std::string(pSub->GetWindowText().Str()),
              "Saved Scan : " + file + " : /elsewhere/home/dup/sub/");
    EXPECT_EQ(LinesOf(pSub), wantSub.first);

    // The file changed since its report was read: the folder is no longer where it was.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].strText;
    write(file, "/elsewhere/home", R"([{"name":"dup"},{"name":"a","asize":10}])");
    const std::size_t nBefore = ReportWindows().size();
    EXPECT_EQ(open(pWhole, "/elsewhere/home/dup/", 320), nullptr);
    EXPECT_EQ(ReportWindows().size(), nBefore);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].strText,
              file + " no longer holds /elsewhere/home/dup/ where its report found it.");
}

TEST_F(PathReportTest, TheFileMenuOpensASavedScanOrReportsAFolder) {
    std::string folder = m_tree.Root() + "A";
    auto chooseFolder = ChooseInNextFileDialog(folder);
    TheMainFrame->SendMessage(WM_COMMAND, IDM_REPORT_ON_FOLDER, 0);
    EXPECT_TRUE(chooseFolder->Ran());
    ASSERT_EQ(ReportWindows().size(), 1u);
    EXPECT_EQ(std::string(ReportWindows()[0]->GetWindowText().Str()), "Report for : " + folder);
    EXPECT_EQ(LinesOf(ReportWindows()[0]), EngineLines(folder + "/", ReportOptions.nSortMode));

    const std::string saved = m_tree.Root() + "s.json";
    std::ofstream(saved) << R"([1,2,{},[{"name":"/saved"},{"name":"f","asize":5}]])";
    auto chooseSaved = ChooseInNextFileDialog(saved);
    TheMainFrame->SendMessage(WM_COMMAND, IDM_OPEN_SAVED_SCAN, 0);
    EXPECT_TRUE(chooseSaved->Ran());
    ASSERT_EQ(ReportWindows().size(), 2u);
    EXPECT_EQ(std::string(ReportWindows()[1]->GetWindowText().Str()), "Saved Scan : " + saved);
    ASSERT_EQ(LinesOf(ReportWindows()[1]).size(), 1u);
    EXPECT_EQ(LinesOf(ReportWindows()[1])[0].substr(0, 8), "/saved/ ");
}

TEST_F(PathReportTest, ASelectedDriveShowsItsMountPointAndSpace) {
    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    ASSERT_GE(pList->GetCount(), 1);
    RECT rc;
    pList->GetItemRect(0, &rc);
    const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + 10);
    pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    pList->SendMessage(WM_LBUTTONUP, 0, at);
    DeliverPosted();
    // The tree's file system: its total is fixed, its free space may move meanwhile.
    std::string mount = m_tree.Root();
    // The bar shows the mount point without the slash that ends Root().
    mount.pop_back();
    struct statvfs sv;
    ASSERT_EQ(statvfs(mount.c_str(), &sv), 0);
    // The block count is widened to 64 bits before it is multiplied by the block size, so a large
    // disk does not overflow.
    const std::string total = DriveSpaceText("", true, 0, std::uint64_t{sv.f_blocks} * sv.f_frsize);
    const std::string right = TheMessageBar->m_szRight;
    EXPECT_EQ(right.rfind(mount + " ", 0), 0u) << right;
    // The first 8 characters of the made-up text hold its free space, which need not match. Only
    // what follows, with the total, is compared with the end of the bar's text.
    EXPECT_EQ(right.substr(right.size() - (total.size() - 8)), total.substr(8)) << right;

    struct Case {
        std::uint64_t free, total;
        const char* text;
    };
    // The units step by 1024, so 1536 bytes are 1.5K, while anything below 1024 is given in whole
    // bytes. The largest 64-bit number is one less than 16 times 2 to the 60th and rounds to
    // 16.0E.
    const Case cases[] = {
        {0, 512, "/m 0B free of 512B"},
        {1536, 1u << 20, "/m 1.5K free of 1.0M"},
        {5ull << 30, 250ull << 30, "/m 5.0G free of 250.0G"},
        {UINT64_MAX, UINT64_MAX, "/m 16.0E free of 16.0E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriveSpaceText("/m", true, c.free, c.total), c.text);
    }
    // When the space is not known, the mount point stands alone and the two numbers are not shown.
    EXPECT_EQ(DriveSpaceText("/m", false, 0, 0), "/m");
}

}  // namespace
