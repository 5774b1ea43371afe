// SPDX-License-Identifier: MIT
// The Drives window: where it opens, its drive items and their drawing, the selection frame,
// one window at a time, and its list at every size.
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstring>

#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/DriveListBox.h"
#include "shell/DriveWnd.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

// Three drives with gaps between their letters, so that an item's place in the list cannot be
// mistaken for its drive: item 1 is E:, not D:.
class DriveWndTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram({{'C', m_c.Root()}, {'E', m_e.Root()}, {'H', m_h.Root()}});
    }
    /// A window's rectangle in the MDI client's coordinates.
    static CRect InMdiClient(HWND hWnd) {
        // The window's rectangle comes in screen coordinates, so the client's origin on the screen
        // is taken off. With the client at (100, 80), a window at (102, 90) gives (2, 10).
        RECT r;
        ::GetWindowRect(hWnd, &r);
        POINT origin{0, 0};
        CWnd::FromHandle(MDIClientHandle)->ClientToScreen(&origin);
        CRect c(r);
        c.OffsetRect(-origin.x, -origin.y);
        return c;
    }
    CTempTree m_c, m_e, m_h;
};

TEST_F(DriveWndTest, OpensAtItsPlaceListingTheDrivesInLetterOrder) {
    CDriveWnd* pDrives = DrivesWindow();
    ASSERT_NE(pDrives, nullptr);
    EXPECT_EQ(pDrives->WindowKind, WINDOWKIND_DRIVES);
    EXPECT_EQ(pDrives->GetWindowText(), "Drives");
    // The corners are left, top, right and bottom, which makes the window 98 wide and 240 high.
    EXPECT_EQ(InMdiClient(pDrives->m_hWnd), CRect(2, 10, 100, 250));
    EXPECT_EQ(pDrives->GetStyle() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    EXPECT_TRUE(pDrives->GetStyle() & WS_THICKFRAME);

    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pDrives->m_pList, pList);
    EXPECT_TRUE(pDrives->m_bListCreated);
    ASSERT_EQ(pList->GetCount(), 3);
    const char* const items[] = {"[-c-]", "[-e-]", "[-h-]"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pList->GetTextView(i), items[i]);
        EXPECT_EQ(pList->GetItemHeight(i), DRIVE_ITEM_HEIGHT);
    }
    EXPECT_EQ(pList->GetFont(), &DriveFont);
    EXPECT_EQ(pList->GetCurSel(), LB_ERR);
}

TEST_F(DriveWndTest, EachItemShowsTheDriveBitmapItsUpperCaseLetterAndItsMountPoint) {
    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    // Wide enough for the whole of each mount point.
    pList->MoveWindow(0, 0, 600, 200, TRUE);
    pList->Invalidate();
    pList->UpdateWindow();
    RECT rc;
    pList->GetClientRect(&rc);
    // The list's client area may be narrower than the list, so the comparison stops at its edge
    // and reads no pixel outside it.
    const int width = std::min<int>(590, rc.right);
    // What the item should hold: the bitmap at its corner, the letter beside it, then the
    // mount point without its last "/" in Arial of cell height 14, 8 pixels on and 9 down, all
    // drawn here the same way on a bitmap of the item's size.
    CDC ref;
    ref.CreateCompatibleDC(nullptr);
    CBitmap image;
    image.CreateBitmap(width, DRIVE_ITEM_HEIGHT);
    // The bitmap first held by the context is kept and selected again at the end, since a bitmap
    // should not be destroyed while a context still holds it.
    CBitmap* pOld = ref.SelectObject(&image);
    CDC bits;
    bits.CreateCompatibleDC(nullptr);
    bits.SelectObject(CBitmap::FromHandle(DriveBitmap));
    // Drawn once for all three items: the fill in the loop starts at column 33 and leaves the
    // bitmap standing.
    ref.BitBlt(0, 0, 32, DRIVE_ITEM_HEIGHT, &bits, 0, 0, SRCCOPY);
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont small;
    small.CreateFontIndirect(&lf);
    const std::string mounts[] = {m_c.Root(), m_e.Root(), m_h.Root()};
    for (int item = 0; item < 3; ++item) {
        const char letter[2] = {"CEH"[item], '\0'};
        // Clears the letter and mount point of the item before, which would otherwise show through
        // under the new ones.
        RECT fill{33, 0, width, DRIVE_ITEM_HEIGHT};
        CBrush white(RGB(255, 255, 255));
        ref.FillRect(&fill, &white);
        ref.SelectObject(&DriveFont);
        ref.TextOut(35, 1, letter, 1);
        // The mount point's place depends on the letter's width: a letter 12 pixels wide puts it
        // at 35 + 12 + 8 = 55.
        const int nMountX = 35 + ref.GetTextExtent(letter, 1).cx + 8;
        const std::string mount = mounts[item].substr(0, mounts[item].size() - 1);
        ref.SelectObject(&small);
        ref.TextOut(nMountX, 9, mount.c_str(), static_cast<int>(mount.size()));
        int nDiffer = 0;
        int nInk = 0, nMountInk = 0;
        for (int y = 0; y < DRIVE_ITEM_HEIGHT; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF want = ref.GetPixel(x, y);
                // The reference holds one item, so the list is read further down for each: item 2
                // starts at row 2 * 30 = 60.
                nDiffer += PixelAt(pList->m_hWnd, x, item * DRIVE_ITEM_HEIGHT + y) != want;
                nInk += x >= 35 && x < nMountX && want == RGB(0, 0, 0);
                nMountInk += x >= nMountX && want == RGB(0, 0, 0);
            }
        }
        EXPECT_EQ(nDiffer, 0) << letter;
        // Equal pictures prove nothing if both are blank, so the letter and the mount point must
        // each have left some black in the reference.
        EXPECT_GT(nInk, 20) << letter;
        EXPECT_GT(nMountInk, 100) << letter;
    }
    ref.SelectObject(pOld);
}

TEST_F(DriveWndTest, TheSelectionIsAFrameInTheHighlightColourOnly) {
    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    pList->UpdateWindow();
    RECT rc;
    pList->GetClientRect(&rc);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const HWND h = pList->m_hWnd;
    // Items are 30 high, so y 45 lies in item 1, which covers rows 30 to 59. The checks read its
    // first and last row and its last column.
    pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 45));  // item 1
    pList->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 45));
    EXPECT_EQ(pList->GetCurSel(), 1);
    EXPECT_EQ(PixelAt(h, 60, 30), highlight);
    EXPECT_EQ(PixelAt(h, 60, 59), highlight);
    EXPECT_EQ(PixelAt(h, rc.right - 1, 45), highlight);
    EXPECT_EQ(PixelAt(h, 60, 31), window);  // the inside is never filled
    pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));  // item 0
    pList->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
    // The old frame must be wiped when the selection moves: rows 30 and 59 go back to the window
    // colour while item 0 gets its frame in rows 0 and 29.
    EXPECT_EQ(PixelAt(h, 60, 30), window);
    EXPECT_EQ(PixelAt(h, 60, 59), window);
    EXPECT_EQ(PixelAt(h, 60, 0), highlight);
    EXPECT_EQ(PixelAt(h, 60, 29), highlight);
}

TEST_F(DriveWndTest, ShowDriveWindowMakesOneOnlyWhenNoneIsOpen) {
    const HWND hFirst = DriveWindowHandle;
    TheMainFrame->SendMessage(WM_COMMAND, IDM_SHOW_DRIVE_WINDOW);
    EXPECT_EQ(DriveWindowHandle, hFirst);
    int nDrives = 0;
    // The windows are counted by type, because an unchanged handle alone would not show that a
    // second window had been opened beside the first.
    for (CWndImpl* p : ChildWindows(MDIClientHandle)) {
        nDrives += dynamic_cast<CDriveWnd*>(p->pWnd) != nullptr;
    }
    EXPECT_EQ(nDrives, 1);

    CWnd::FromHandle(hFirst)->SendMessage(WM_CLOSE);
    // The window need not be gone when the message returns, so messages are delivered until its
    // handle names no window.
    DeliverUntil([&] { return !IsWindow(hFirst); });
    EXPECT_FALSE(IsWindow(hFirst));
    EXPECT_EQ(DriveWindowHandle, hFirst);  // never cleared: it just names no window now
    TheMainFrame->SendMessage(WM_COMMAND, IDM_SHOW_DRIVE_WINDOW);
    ASSERT_TRUE(IsWindow(DriveWindowHandle));
    EXPECT_NE(DriveWindowHandle, hFirst);
    EXPECT_EQ(InMdiClient(DriveWindowHandle), CRect(2, 10, 100, 250));
    EXPECT_EQ(DriveList()->GetCount(), 3);
}

TEST_F(DriveWndTest, TheListFillsTheClientAreaAtEverySize) {
    CDriveWnd* pDrives = DrivesWindow();
    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    auto* bar = pList->m_pImpl->outer->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // Tall, low, tall: the scroll bar has to appear and also go away again. At 80 high, three
    // items of 30 cannot fit; the last size is the one the window opens with.
    for (const CSize& s : {CSize(200, 300), CSize(150, 80), CSize(98, 240)}) {
        pDrives->MoveWindow(2, 10, s.cx, s.cy);
        RECT client;
        pDrives->GetClientRect(&client);
        // The scroll bar comes or goes when the view has laid itself out.
        DeliverUntil(
            [&] { return bar->isVisible() == (client.bottom - 2 < 3 * DRIVE_ITEM_HEIGHT); });
        RECT list;
        pList->GetWindowRect(&list);
        POINT origin{0, 0};
        pDrives->ClientToScreen(&origin);
        EXPECT_EQ(CRect(list),
                  CRect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom))
            << s.cx << "x" << s.cy;
        // Three items of 30 fit in all but the lowest window.
        EXPECT_EQ(bar->isVisible(), client.bottom - 2 < 3 * DRIVE_ITEM_HEIGHT) << s.cy;
    }
}

TEST_F(DriveWndTest, EnterOnTheSelectedDriveStartsItsReportAsADoubleClickDoes) {
    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    QWidget* view = pList->m_pImpl->client;
    view->setFocus();
    // Waits for the focus, since the keys below are meant for the view that holds it.
    ASSERT_TRUE(DeliverUntil([view] { return view->hasFocus(); }));
    QTest::keyClick(view, Qt::Key_Return);  // nothing selected: nothing to report
    // Anything the key had posted is delivered first; otherwise a report about to start would be
    // missed by the check for none.
    DeliverPosted();
    EXPECT_TRUE(ReportWindows().empty());
    // Down to the second drive, then Enter.
    QTest::keyClick(view, Qt::Key_Down);
    // With nothing selected the first Down goes to item 0, so it takes two to reach item 1, drive
    // E:.
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(pList->GetCurSel(), 1);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(
        DeliverUntil([pList] { return ReportWindows().size() == 1 && pList->IsWindowVisible(); }));
    EXPECT_EQ(ReportWindows()[0]->GetWindowText(), "Report for : E:\\");
    // The window must hold the same lines as the engine gives for that drive, so the key has
    // started a full report and not just opened a window.
    EXPECT_EQ(LinesOf(ReportWindows()[0]), EngineLines("E:\\", SORT_ALPHA));
}

}  // namespace
