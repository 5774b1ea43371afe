// SPDX-License-Identifier: MIT
// The Map window: the picture it shows is the engine's picture of its report at the window's
// client size, made off the window's thread and waited for by its arrival; it follows a resize
// and a report that grows while it is open; the pointer over a tile tells its path and figure,
// a click selects the tile's folder's line in the report, and the selected line's folder is
// outlined.
#include <cmath>

#include "engine/map/Treemap.h"
#include "engine/map/TreemapPicture.h"
#include "engine/report/LargestFiles.h"
#include "engine/report/ReportOptions.h"
#include "shell/Commands.h"
#include "shell/MainFrame.h"
#include "shell/MapWnd.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

class MapWndTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_tree.File("a.txt", 300000);
        m_tree.Dir("A");
        m_tree.File("A/x.dat", 200000);
        m_tree.Dir("A/A1");
        m_tree.File("A/A1/y.dat", 700000);
        m_tree.File("A/A1/z.dat", 500000);
        m_tree.Dir("B");
        for (const char* f : {"B/1", "B/2", "B/3"}) {
            m_tree.File(f, 150000);
        }
        m_tree.Dir("Z");
        m_tree.Dir("Z/deep");
        m_tree.File("Z/deep/big.img", 3000000);
        StartProgram({{'D', m_tree.Root()}});
    }
    void TearDown() override {
        s_onPump = nullptr;
        ReportOptions = CReportOptions{};
        ProgramTest::TearDown();
    }

    /// The engine's own picture of the report's tree at the map's client size, and its tiles.
    struct Expected {
        CTreemapTree tree;
        std::vector<LargestFile> largest;
        std::vector<TreemapTile> tiles;
        TreemapPicture picture;
    };
    /// From the tile of folder rootDir when one is named, else of the whole tree.
    static void ExpectedOf(CReportWnd* pReport, CMapWnd* pMap, Expected* pOut,
                           const std::string& rootDir = "") {
        RECT rc;
        pMap->GetClientRect(&rc);
        const CReportList& list = *pReport->m_report.m_pList;
        pOut->largest = pReport->m_report.m_largest.Sorted(list.Paths());
        pOut->tree.BuildFromReport(list, pOut->largest);
        CTreemapTree::NodeId root = 0;
        for (CTreemapTree::NodeId i = 0; !rootDir.empty() && i < pOut->tree.Nodes().size(); ++i) {
            const CTreemapTree::Node& node = pOut->tree.Nodes()[i];
            std::string named;
            if (!node.IsFile()) {
                list.Paths().AppendPath(node.Ref(), &named);
            }
            if (named == rootDir) {
                root = i;
                break;
            }
        }
        EXPECT_TRUE(rootDir.empty() || root != 0) << rootDir;
        pOut->tiles = LayoutTreemap(pOut->tree, rc.right, rc.bottom, root);
        DrawTreemap(pOut->tiles, rc.right, rc.bottom, &pOut->picture);
    }
    /// Waits until the map shows the engine's picture of its report, and its window the pixels.
    static void ExpectShowsEnginePicture(CReportWnd* pReport, CMapWnd* pMap,
                                         const std::string& rootDir = "") {
        Expected want;
        ExpectedOf(pReport, pMap, &want, rootDir);
        ASSERT_FALSE(want.picture.pixels.empty());
        EXPECT_TRUE(DeliverUntil([&] {
            return pMap->m_shown.nRequest == pMap->m_nAsked &&
                   pMap->m_shown.picture.pixels == want.picture.pixels;
        }));
        EXPECT_EQ(pMap->m_shown.picture.width, want.picture.width);
        EXPECT_EQ(pMap->m_shown.picture.height, want.picture.height);
        // The window shows them: a grid of points read from its own pixels.
        auto at = [&](int x, int y) {
            const std::uint32_t p = want.picture.pixels[y * want.picture.width + x];
            return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
        };
        EXPECT_TRUE(DeliverUntil([&] {
            for (int y = 0; y < want.picture.height; y += 7) {
                for (int x = 0; x < want.picture.width; x += 7) {
                    if (PixelAt(pMap->m_hWnd, x, y) != at(x, y)) {
                        return false;
                    }
                }
            }
            return true;
        }));
    }
    /// The centre of the leaf tile of node kind for directory path (a file's: its name).
    static CPoint CentreOf(const Expected& want, const CDirPaths& paths, CTreemapTree::Kind kind,
                           const std::string& path) {
        for (const TreemapTile& t : want.tiles) {
            const CTreemapTree::Node& node = want.tree.Nodes()[t.node];
            if (!t.bLeaf || t.kind != kind) {
                continue;
            }
            std::string named;
            if (kind == CTreemapTree::Kind::File) {
                named = CLargestFiles::PathOf(paths, want.largest[node.Ref()]);
            } else {
                paths.AppendPath(node.Ref(), &named);
            }
            if (named == path) {
                return CPoint(static_cast<int>(std::lround((t.x0 + t.x1) / 2)),
                              static_cast<int>(std::lround((t.y0 + t.y1) / 2)));
            }
        }
        ADD_FAILURE() << "no tile of " << path;
        return CPoint(-1, -1);
    }
    /// Waits until the map outlines directory path's tile: white on its edge, black inside it.
    static void ExpectOutlined(CMapWnd* pMap, const Expected& want, const CDirPaths& paths,
                               const std::string& path) {
        for (const TreemapTile& t : want.tiles) {
            const CTreemapTree::Node& node = want.tree.Nodes()[t.node];
            std::string named;
            if (t.kind == CTreemapTree::Kind::Directory) {
                paths.AppendPath(node.Ref(), &named);
            }
            if (named != path) {
                continue;
            }
            const int x = static_cast<int>(std::lround(t.x0));
            const int y = static_cast<int>(std::lround((t.y0 + t.y1) / 2));
            EXPECT_TRUE(DeliverUntil([&] {
                return PixelAt(pMap->m_hWnd, x, y) == RGB(255, 255, 255) &&
                       PixelAt(pMap->m_hWnd, x + 1, y) == RGB(0, 0, 0);
            })) << path;
            return;
        }
        ADD_FAILURE() << "no tile of " << path;
    }
    CTempTree m_tree;
};

TEST_F(MapWndTest, ShowsTheEnginesPictureOfItsReportAtItsSizeAndAfterAResize) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    TheMainFrame->SendMessage(WM_COMMAND, IDM_VIEW_MAP, 0);
    auto* pMap = dynamic_cast<CMapWnd*>(TheMainFrame->MDIGetActive());
    ASSERT_NE(pMap, nullptr);
    ExpectShowsEnginePicture(pReport, pMap);
    // A second map of the same report lives beside the first.
    pReport->MDIActivate();
    TheMainFrame->SendMessage(WM_COMMAND, IDM_VIEW_MAP, 0);
    auto* pSecond = dynamic_cast<CMapWnd*>(TheMainFrame->MDIGetActive());
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pSecond, pMap);
    pSecond->MoveWindow(0, 0, 331, 207, TRUE);
    ExpectShowsEnginePicture(pReport, pSecond);
    ExpectShowsEnginePicture(pReport, pMap);
}

TEST_F(MapWndTest, APointedTileTellsItsPathAndFigureAndAClickSelectsItsFoldersLine) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    CMapWnd* pMap = OpenMapWindow(pReport);
    ASSERT_NE(pMap, nullptr);
    ExpectShowsEnginePicture(pReport, pMap);
    Expected want;
    ExpectedOf(pReport, pMap, &want);
    const CDirPaths& paths = pReport->m_report.m_pList->Paths();
    struct Case {
        CTreemapTree::Kind kind;
        const char* tile;
        const char* line;
        const char* figure;
    };
    const Case cases[] = {
        {CTreemapTree::Kind::File, "D:\\Z\\deep\\big.img", "D:\\Z\\deep\\", "3,000,000"},
        {CTreemapTree::Kind::File, "D:\\A\\A1\\y.dat", "D:\\A\\A1\\", "700,000"},
        {CTreemapTree::Kind::File, "D:\\a.txt", "D:\\", "300,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const CPoint pt = CentreOf(want, paths, c.kind, c.tile);
        pMap->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        EXPECT_STREQ(TheMessageBar->m_szLeft, c.tile);
        EXPECT_STREQ(TheMessageBar->m_szMiddle, c.figure);
        pMap->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        pMap->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        const int nSel = pReport->ReportList()->GetCurSel();
        ASSERT_NE(nSel, LB_ERR);
        std::string path;
        const ReportLine line = pReport->ReportList()->Line(nSel, &path);
        EXPECT_EQ(path, c.line);
        EXPECT_NE(line.kind, LineKind::SubTree);
        ExpectOutlined(pMap, want, paths, c.line);
    }
    // A line chosen in the report is outlined in its map.
    CReportListBox* pList = pReport->ReportList();
    for (int i = 0; i < pList->GetCount(); ++i) {
        std::string path;
        pList->Line(i, &path);
        if (path == "D:\\B\\") {
            RECT rc;
            pList->GetItemRect(i, &rc);
            pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 40, rc.top + 3));
            pList->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 40, rc.top + 3));
            break;
        }
    }
    DeliverPosted();
    ExpectOutlined(pMap, want, paths, "D:\\B\\");
}

TEST_F(MapWndTest, AMapOpenedDuringTheScanEndsWithTheFinishedReportsPicture) {
    CMapWnd* pMap = nullptr;
    s_onPump = [&](int) {
        if (pMap == nullptr && !ReportWindows().empty()) {
            pMap = OpenMapWindow(ReportWindows().back());
        }
    };
    RunJob('d');
    ASSERT_NE(pMap, nullptr);
    ExpectShowsEnginePicture(ReportWindows().back(), pMap);
}

TEST_F(MapWndTest, ADoubleClickShowsAFoldersSubTreeAndBackspaceGoesBackUp) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    CMapWnd* pMap = OpenMapWindow(pReport);
    ASSERT_NE(pMap, nullptr);
    ExpectShowsEnginePicture(pReport, pMap);
    Expected whole;
    ExpectedOf(pReport, pMap, &whole);
    const CPoint pt = CentreOf(whole, pReport->m_report.m_pList->Paths(), CTreemapTree::Kind::File,
                               "D:\\A\\A1\\y.dat");
    pMap->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    pMap->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    pMap->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    pMap->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // The click selected the folder's line: without a selection no outline is drawn over the
    // pictures compared.
    pReport->ReportList()->SetCurSel(-1);
    ExpectShowsEnginePicture(pReport, pMap, "D:\\A\\A1\\");
    // Each Backspace one folder up, and at the whole tree it stays there.
    for (const char* root : {"D:\\A\\", "", ""}) {
        SCOPED_TRACE(root);
        pMap->SendMessage(WM_KEYDOWN, 0x08, 0);
        ExpectShowsEnginePicture(pReport, pMap, root);
    }
}

}  // namespace
