// SPDX-License-Identifier: MIT
// Report windows: the font and item height each takes at creation, the drawing of its lines at
// their columns in both layouts, figures and names of any size, sub-tree lines in red with the
// open folder, the selection, and the list at every size.
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstring>

#include "engine/report/ReportLine.h"
#include "engine/report/ReportOptions.h"
#include "engine/walk/Scanner.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class ReportWndTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram({{'D', m_tree.Root()}});
    }
    /// A report window of nSortMode holding the lines of a root with 100 bytes in 2 files of
    /// its own and 150 bytes in 3 files in all: its own line and its sub-tree line.
    CReportWnd* NewTwoLineReport(SortMode nSortMode) {
        ReportOptions.nSortMode = nSortMode;
        auto* p = new CReportWnd;
        EXPECT_TRUE(IsWindow(p->m_hWnd));
        EmitDirectoryLines(p->m_report, "D:\\", 100, 2, 150, 3);
        p->ReportList()->Invalidate();
        p->ReportList()->UpdateWindow();
        return p;
    }
    /// The columns in [x0, x1) of item nItem's row that hold a pixel of the colour.
    static std::vector<int> ColumnsWith(CReportListBox* pList, int nItem, COLORREF c, int x0,
                                        int x1) {
        RECT rc;
        pList->GetItemRect(nItem, &rc);
        std::vector<int> cols;
        for (int x = x0; x < x1; ++x) {
            for (int y = rc.top; y < rc.bottom; ++y) {
                if (PixelAt(pList->m_hWnd, x, y) == c) {
                    cols.push_back(x);
                    break;
                }
            }
        }
        return cols;
    }
    /// True when the item's 16 x 15 corner at (1, 0) is the bitmap, pixel for pixel.
    static bool ShowsBitmap(CReportListBox* pList, int nItem, HBITMAP hBitmap) {
        RECT rc;
        pList->GetItemRect(nItem, &rc);
        CDC bits;
        bits.CreateCompatibleDC(nullptr);
        bits.SelectObject(CBitmap::FromHandle(hBitmap));
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (PixelAt(pList->m_hWnd, rc.left + 1 + x, rc.top + y) != bits.GetPixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
    /// True when item nItem's row shows text at x (its left edge) in the ink colour, pixel for
    /// pixel as the report font draws it on an empty row; and, with bClearLeft, nothing of that
    /// ink just left of it, up to the folder picture (no figure is cut off at its left).
    static bool ShowsText(CReportWnd* p, int nItem, int x, const std::string& text, COLORREF ink,
                          bool bClearLeft = true) {
        CReportListBox* pList = p->ReportList();
        RECT rc;
        pList->GetItemRect(nItem, &rc);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&p->m_fontReport);
        const int n = static_cast<int>(text.size());
        const CSize size = dc.GetTextExtent(text.c_str(), n);
        CBitmap bits;
        bits.CreateBitmap(size.cx, size.cy);
        dc.SelectObject(&bits);
        dc.TextOut(0, 0, text.c_str(), n);
        const int w0 = dc.GetTextExtent("0", 1).cx;
        const int dxFrom = bClearLeft ? std::max(-w0, rc.left + 21 - x) : 0;
        for (int dy = 0; dy < size.cy; ++dy) {
            for (int dx = dxFrom; dx < size.cx; ++dx) {
                const bool bRef = dx >= 0 && dc.GetPixel(dx, dy) == kBlack;
                if (bRef != (PixelAt(pList->m_hWnd, x + dx, rc.top + 1 + dy) == ink)) {
                    return false;
                }
            }
        }
        return true;
    }
    /// The list's horizontal scroll bar.
    static QScrollBar* HorizontalBar(CReportListBox* pList) {
        for (QScrollBar* bar : pList->m_pImpl->outer->findChildren<QScrollBar*>()) {
            if (bar->orientation() == Qt::Horizontal) {
                return bar;
            }
        }
        return nullptr;
    }
    static int ItemOfKind(CReportListBox* pList, LineKind kind) {
        for (int i = 0; i < pList->GetCount(); ++i) {
            if (pList->Line(i).kind == kind) {
                return i;
            }
        }
        return -1;
    }
    CTempTree m_tree;
};

TEST_F(ReportWndTest, TakesTheOptionsOfItsMomentAndKeepsThem) {
    ReportOptions.szMask[1] = "TXT";
    auto* pFirst = new CReportWnd;
    ASSERT_TRUE(IsWindow(pFirst->m_hWnd));
    EXPECT_EQ(pFirst->WindowKind, WINDOWKIND_REPORT);
    EXPECT_TRUE(pFirst->m_bListCreated);
    EXPECT_TRUE(pFirst->GetStyle() & WS_MINIMIZEBOX);
    EXPECT_TRUE(pFirst->GetStyle() & WS_MAXIMIZEBOX);
    // Courier New of cell height 14: "Wj" is 14 high, every item 16.
    EXPECT_EQ(pFirst->m_nItemHeight, 16);
    CReportListBox* pList = pFirst->ReportList();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_pReportWnd, pFirst);
    EXPECT_EQ(pList->m_nItemHeight, 16);
    EXPECT_EQ(pList->m_nSortMode, SORT_ALPHA);
    EXPECT_EQ(pList->GetFont(), &ListFont);
    EXPECT_EQ(pFirst->m_report.m_szMask[1], "TXT");

    // Later options reach only later windows.
    ReportOptions.nSortMode = SORT_SIZE;
    ReportOptions.szMask[1] = "";
    ReportOptions.lfReport.lfHeight = 24;
    auto* pSecond = new CReportWnd;
    ASSERT_TRUE(IsWindow(pSecond->m_hWnd));
    EXPECT_EQ(pSecond->ReportList()->m_nSortMode, SORT_SIZE);
    EXPECT_GT(pSecond->m_nItemHeight, 20);
    EXPECT_EQ(pFirst->ReportList()->m_nSortMode, SORT_ALPHA);
    EXPECT_EQ(pFirst->m_nItemHeight, 16);
    EXPECT_EQ(pFirst->m_report.m_szMask[1], "TXT");
    ReportOptions.szMask[1].clear();
    for (CReportWnd* p : {pFirst, pSecond}) {
        EmitDirectoryLines(p->m_report, "D:\\B\\", 5, 1, 5, 1);
        EmitDirectoryLines(p->m_report, "D:\\A\\", 12345, 1, 12345, 1);
        for (int i = 0; i < p->ReportList()->GetCount(); ++i) {
            EXPECT_EQ(p->ReportList()->GetItemHeight(i), p->m_nItemHeight);
        }
    }
    // By name in the first, by size in the second, each as it was made.
    EXPECT_EQ(LinesOf(pFirst)[0].substr(0, 5), "D:\\A\\");
    EXPECT_NE(LinesOf(pSecond)[0].find("D:\\B\\"), std::string::npos);
}

TEST_F(ReportWndTest, SubTreeLinesAreRedWithTheOpenFolderAndTheFieldsSitAtTheirColumns) {
    const int w0 = 7;  // "0" in Courier New of cell height 14
    struct Layout {
        SortMode nSortMode;
        int nNameInk;  // the first column of the name's ink: after the blank by size
    };
    for (const Layout& layout : {Layout{SORT_ALPHA, 20 + 24 * w0}, Layout{SORT_FLAT, 20 + 24 * w0},
                                 Layout{SORT_SIZE, 20 + 25 * w0}}) {
        CReportWnd* p = NewTwoLineReport(layout.nSortMode);
        CReportListBox* pList = p->ReportList();
        ASSERT_EQ(pList->GetCount(), 2);
        const int nSub = ItemOfKind(pList, LineKind::SubTree);
        const int nOwn = ItemOfKind(pList, LineKind::Own);
        ASSERT_GE(nSub, 0);
        ASSERT_GE(nOwn, 0);
        EXPECT_TRUE(ShowsBitmap(pList, nSub, OpenFolderBitmap))
            << static_cast<int>(layout.nSortMode);
        EXPECT_TRUE(ShowsBitmap(pList, nOwn, SingleFolderBitmap))
            << static_cast<int>(layout.nSortMode);
        // Figures end at 20 + 12 w0: "150" and "100" take the last three places.
        const int figureEnd = 20 + 12 * w0;
        for (auto [nItem, ink] : {std::pair{nSub, kRed}, std::pair{nOwn, kBlack}}) {
            const std::vector<int> figure = ColumnsWith(pList, nItem, ink, 20, 20 + 15 * w0);
            ASSERT_FALSE(figure.empty()) << static_cast<int>(layout.nSortMode);
            EXPECT_GE(figure.front(), figureEnd - 3 * w0) << static_cast<int>(layout.nSortMode);
            EXPECT_LT(figure.back(), figureEnd) << static_cast<int>(layout.nSortMode);
            // The name, "D:\", begins at its column.
            const std::vector<int> name = ColumnsWith(pList, nItem, ink, 20 + 22 * w0, 400);
            ASSERT_FALSE(name.empty());
            EXPECT_GE(name.front(), layout.nNameInk) << static_cast<int>(layout.nSortMode);
            EXPECT_LT(name.front(), layout.nNameInk + w0) << static_cast<int>(layout.nSortMode);
        }
        // The sub-tree line's count ends at 20 + 21 w0 (its single digit: 3 by name, 2 by size).
        const std::vector<int> count = ColumnsWith(pList, nSub, kRed, 20 + 15 * w0, 20 + 22 * w0);
        ASSERT_FALSE(count.empty());
        EXPECT_GE(count.front(), 20 + 20 * w0);
        EXPECT_LT(count.back(), 20 + 21 * w0);
        // No red on the own line at all, no black on the sub-tree line's text.
        EXPECT_TRUE(ColumnsWith(pList, nOwn, kRed, 0, 400).empty());
        EXPECT_TRUE(ColumnsWith(pList, nSub, kBlack, 20, 400).empty());
        p->SendMessage(WM_CLOSE);
    }
}

// A figure of any 64-bit size shows whole, right of the folder picture and clear of the count,
// and the columns of the whole report follow the widest figure and count: also the lines drawn
// before that figure came (the last line of a scan is its root's, with the largest figure).
TEST_F(ReportWndTest, FiguresOfAnySizeShowWholeInColumnsOfTheWidest) {
    const int w0 = 7;
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        ReportOptions.nSortMode = mode;
        auto* p = new CReportWnd;
        ASSERT_TRUE(IsWindow(p->m_hWnd));
        p->MoveWindow(0, 0, 640, 200);
        CReportListBox* pList = p->ReportList();
        EmitDirectoryLines(p->m_report, "D:\\A\\", 5, 1, 5, 1);
        EmitDirectoryLines(p->m_report, "D:\\B\\", 1000000000000, 2, 1000000000000, 2);  // 1 TB
        pList->UpdateWindow();
        // Sorts last by name and by size, so only its own row would need painting.
        EmitDirectoryLines(p->m_report, "D:\\Z\\", 18446744073709551615u, 1234567,
                           18446744073709551615u, 1234567);
        pList->UpdateWindow();
        ASSERT_EQ(pList->GetCount(), 3);
        struct Row {
            std::string figure, count, name;
        };
        const Row rows[] = {{"5", "1", "D:\\A\\"},
                            {"1,000,000,000,000", "2", "D:\\B\\"},
                            {"18,446,744,073,709,551,615", "1234567", "D:\\Z\\"}};
        // 26 places of figure, three, 7 of count, three: the name's column.
        const int figureEnd = 20 + 26 * w0;
        const int countEnd = figureEnd + 3 * w0 + 7 * w0;
        const int nameAt = countEnd + 3 * w0 + (mode == SORT_SIZE ? w0 : 0);
        for (int i = 0; i < 3; ++i) {
            const Row& r = rows[i];
            const int nFigure = static_cast<int>(r.figure.size());
            const int nCount = static_cast<int>(r.count.size());
            EXPECT_TRUE(ShowsBitmap(pList, i, SingleFolderBitmap)) << i;
            EXPECT_TRUE(ShowsText(p, i, figureEnd - nFigure * w0, r.figure, kBlack)) << i;
            EXPECT_TRUE(ShowsText(p, i, countEnd - nCount * w0, r.count, kBlack)) << i;
            EXPECT_TRUE(ShowsText(p, i, nameAt, r.name, kBlack)) << i;
        }
        p->SendMessage(WM_CLOSE);
    }
}

// Each line widens the figure's column, the count's or the extent by what it alone holds, even
// when its other fields are smaller than those before; a line within all of them changes
// nothing.
TEST_F(ReportWndTest, EachLineWidensTheColumnsOrTheExtentByItsOwnFields) {
    const int w0 = 7;
    struct Step {
        const char* pszPath;
        ByteTotal bytes;
        std::int64_t files;
        int nFigure, nCount;   // the columns afterwards
        std::size_t nLongest;  // the longest path so far
    };
    const std::string longName = "D:\\" + std::string(60, 'm') + "\\";
    const Step steps[] = {
        {"D:\\FIRST\\", 1000000000000, 5, 17, 6, 9},               // a wider figure
        {"D:\\A\\", 5, 12345678, 17, 8, 9},                        // a wider count only
        {longName.c_str(), 1, 1, 17, 8, longName.size()},          // a longer name only
        {"D:\\B\\", 7, 3, 17, 8, longName.size()},                 // nothing wider
        {"D:\\C\\", 2000000000000000, 2, 21, 8, longName.size()},  // a wider figure only
    };
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        ReportOptions.nSortMode = mode;
        auto* p = new CReportWnd;
        ASSERT_TRUE(IsWindow(p->m_hWnd));
        CReportListBox* pList = p->ReportList();
        for (const Step& s : steps) {
            EmitDirectoryLines(p->m_report, s.pszPath, s.bytes, s.files, s.bytes, s.files);
            EXPECT_EQ(pList->m_columns.nFigure, s.nFigure) << s.pszPath;
            EXPECT_EQ(pList->m_columns.nCount, s.nCount) << s.pszPath;
            // By size the name's field starts with a blank.
            const int nInk = static_cast<int>(s.nLongest) + (mode == SORT_SIZE ? 1 : 0);
            EXPECT_EQ(pList->GetHorizontalExtent(),
                      20 + pList->m_columns.NameColumn() * w0 + nInk * w0)
                << s.pszPath;
        }
        p->SendMessage(WM_CLOSE);
    }
}

// A line longer than the window can be scrolled to its end: a folder inside a name of 250 bytes
// is told from its parent there, and the scrolling ends where the longest line ends.
TEST_F(ReportWndTest, TheWindowScrollsSidewaysToTheEndOfItsLongestLine) {
    const int w0 = 7;
    const std::string parent = "D:\\" + std::string(250, 'n') + "\\";
    CReportWnd* p = NewTwoLineReport(SORT_ALPHA);
    p->MoveWindow(0, 0, 500, 200);
    EmitDirectoryLines(p->m_report, parent, 7, 1, 7, 1);
    EmitDirectoryLines(p->m_report, parent + "SUB\\", 9, 1, 9, 1);
    CReportListBox* pList = p->ReportList();
    DeliverPosted();
    ASSERT_EQ(pList->GetCount(), 4);
    const int nParent = 2, nSub = 3;
    QScrollBar* bar = HorizontalBar(pList);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    RECT client;
    pList->GetClientRect(&client);
    // The sub-folder's line ends 20 + 24 w0 + its whole name from the item's left edge.
    const int lineEnd = 20 + 24 * w0 + static_cast<int>(parent.size() + 4) * w0;
    EXPECT_EQ(bar->maximum(), lineEnd - client.right);
    bar->setValue(bar->maximum());
    pList->UpdateWindow();
    RECT rc;
    pList->GetItemRect(nSub, &rc);
    EXPECT_EQ(rc.left, -bar->maximum());
    const int subAt = rc.left + lineEnd - 4 * w0;
    EXPECT_TRUE(ShowsText(p, nSub, subAt, "SUB\\", kBlack, false));
    // The parent's line ends with its "\" just before.
    EXPECT_FALSE(ColumnsWith(pList, nParent, kBlack, subAt - w0, subAt).empty());
    EXPECT_TRUE(ColumnsWith(pList, nParent, kBlack, subAt, client.right).empty());
    p->SendMessage(WM_CLOSE);
}

TEST_F(ReportWndTest, TheSelectionIsAFrameAroundTheLine) {
    CReportWnd* p = NewTwoLineReport(SORT_ALPHA);
    CReportListBox* pList = p->ReportList();
    const HWND h = pList->m_hWnd;
    pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 20));  // item 1
    pList->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 20));
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(PixelAt(h, 300, 16), highlight);
    EXPECT_EQ(PixelAt(h, 300, 31), highlight);
    EXPECT_EQ(PixelAt(h, 300, 20), GetSysColor(COLOR_WINDOW));
    pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 3));
    pList->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 3));
    EXPECT_EQ(PixelAt(h, 300, 16), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(h, 300, 0), highlight);
}

TEST_F(ReportWndTest, TheListFillsTheClientAreaAtEverySize) {
    auto* p = new CReportWnd;
    ASSERT_TRUE(IsWindow(p->m_hWnd));
    for (const CSize& s : {CSize(300, 200), CSize(120, 60), CSize(500, 330)}) {
        p->MoveWindow(5, 5, s.cx, s.cy);
        RECT client;
        p->GetClientRect(&client);
        RECT list;
        p->ReportList()->GetWindowRect(&list);
        POINT origin{0, 0};
        p->ClientToScreen(&origin);
        EXPECT_EQ(CRect(list),
                  CRect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom))
            << s.cx << "x" << s.cy;
    }
    // Minimised and restored, it is whole again.
    p->ShowWindow(SW_MINIMIZE);
    p->ShowWindow(SW_RESTORE);
    EXPECT_TRUE(IsWindow(p->ReportList()->m_hWnd));
}

}  // namespace

// A report window object deleted while its window lives takes its list first: the list's going
// still finds the report's data to tell (the sanitizer build would see it otherwise).
TEST_F(ReportWndTest, DeletedWhileItLivesItsListGoesFirst) {
    CReportWnd* p = NewTwoLineReport(SORT_ALPHA);
    const HWND hList = p->ReportList()->m_hWnd;
    const std::shared_ptr<ScanToken> pToken = p->m_report.m_pScanToken;
    delete p;
    EXPECT_FALSE(IsWindow(hList));
    EXPECT_TRUE(pToken->bStopped);
}
