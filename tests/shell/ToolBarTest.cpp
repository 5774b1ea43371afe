// SPDX-License-Identifier: MIT
// The tool bar: a button's pixels raised and pressed, the press, drag and release rules, the
// commands it posts, and the order of painting and hit tests.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <vector>

#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/MainApp.h"
#include "shell/ToolBarWnd.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Pixels are compared for exact equality with these, so the bar must paint in flat colours. The
// shadow is read from the system in SetUp instead.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(192, 192, 192);

/// A frame that keeps the commands it receives.
class CRecorderFrame : public CFrameWnd {
public:
    std::vector<UINT> m_commands;

protected:
    // Commands are kept in order of arrival and never cleared, so a test sees everything since its
    // SetUp.
    afx_msg void OnAnyCommand(UINT nID) { m_commands.push_back(nID); }
    DECLARE_MESSAGE_MAP()
};
// The range takes every nonzero 16-bit id, so ids made up by a test, such as 7 and 8, are recorded
// too.
BEGIN_MESSAGE_MAP(CRecorderFrame, CFrameWnd)
ON_COMMAND_RANGE(1, 0xFFFF, OnAnyCommand)
END_MESSAGE_MAP()

/// The program's five buttons on a bar in a frame of their own.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFrame = new CRecorderFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 150)));
        m_pBar = new CToolBarWnd(m_pFrame, TOOLBAR_HEIGHT);
        // The buttons go in by table order, which is what makes an index passed to Button() stand
        // for a fixed button.
        for (const ToolBarButton& b : kToolBarButtons) {
            m_pBar->AddButton("Button", b.nID, b.x, TOOLBUTTON_Y, TOOLBUTTON_WIDTH,
                              TOOLBUTTON_HEIGHT, b.pszBitmap, b.pszBitmap, "Y", "Y");
        }
        // Paints at once, since tests read pixels with no further paint request.
        m_pBar->UpdateWindow();
        m_shadow = GetSysColor(COLOR_BTNSHADOW);
    }
    // The queue is emptied after the window goes, so nothing posted in one test is left for the
    // next.
    void TearDown() override {
        m_pFrame->DestroyWindow();
        DeliverPosted();
    }
    // Coordinates are the bar's client coordinates, the same as those given to Mouse.
    COLORREF Pixel(int x, int y) {
        CClientDC dc(m_pBar);
        return dc.GetPixel(x, y);
    }
    // Sent straight to the bar, so its handler has finished when this returns and no real pointer
    // takes part.
    void Mouse(UINT message, int x, int y) { m_pBar->SendMessage(message, 0, MAKELPARAM(x, y)); }
    // The cast is unchecked and so is the index here: after SetUp, 0 to 4 are there.
    CToolButton* Button(int i) { return static_cast<CToolButton*>(m_pBar->m_buttons[i]); }
    CToolButton* Preferences() { return Button(3); }
    /// The commands that reached the frame once the queue has been delivered.
    std::vector<UINT> Commands() {
        // A posted command is not in m_commands until this runs; reading the member directly shows
        // what came without the queue.
        DeliverPosted();
        return m_pFrame->m_commands;
    }
    /// The OPTICON image's pixel, as the button shows it.
    COLORREF ImagePixel(int x, int y) {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* pOld = mem.SelectObject(&Preferences()->m_bmpUp);
        const COLORREF c = mem.GetPixel(x, y);
        // The old bitmap goes back before the DC ends, so the button's own image is not left
        // selected in it.
        mem.SelectObject(pOld);
        return c;
    }

    CRecorderFrame* m_pFrame = nullptr;
    CToolBarWnd* m_pBar = nullptr;
    COLORREF m_shadow = 0;
};

TEST_F(ToolBarTest, TheBarHasItsLinesAndSpansTheScreen) {
    RECT rc;
    m_pBar->GetClientRect(&rc);
    EXPECT_EQ(CRect(rc), CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), 34));
    // Column 200 is clear of the buttons and shows the bar alone: row 0 is the highlight, rows 32
    // and 33 the two closing lines of a height of 34.
    EXPECT_EQ(Pixel(200, 0), kWhite);
    EXPECT_EQ(Pixel(200, 32), m_shadow);
    EXPECT_EQ(Pixel(200, 33), kBlack);
    EXPECT_EQ(Pixel(200, 20), kGrey);
}

TEST_F(ToolBarTest, ARaisedButtonHasItsOutlineImageHighlightAndDoubleShadow) {
    ASSERT_NE(Preferences()->m_bmpUp.m_hObject, nullptr);
    // The outline is the outermost ring: columns 10 and 43, rows 3 and 30, so 34 by 28 pixels.
    for (int x = 10; x <= 43; ++x) {
        EXPECT_EQ(Pixel(x, 3), kBlack) << x;
        EXPECT_EQ(Pixel(x, 30), kBlack) << x;
    }
    for (int y = 3; y <= 30; ++y) {
        EXPECT_EQ(Pixel(10, y), kBlack) << y;
        EXPECT_EQ(Pixel(43, y), kBlack) << y;
    }
    for (int y = 5; y <= 28; ++y) {
        EXPECT_EQ(Pixel(11, y), kWhite) << y;
    }
    for (int x = 11; x <= 41; ++x) {
        EXPECT_EQ(Pixel(x, 4), kWhite) << x;
    }
    // The outer shadow is column 42 and row 29; the inner one, column 41 and row 28, starts a
    // pixel later at each end, which leaves (41,4) and (11,28) to the highlight.
    for (int y = 4; y <= 28; ++y) {
        EXPECT_EQ(Pixel(42, y), m_shadow) << y;
    }
    for (int x = 11; x <= 42; ++x) {
        EXPECT_EQ(Pixel(x, 29), m_shadow) << x;
    }
    for (int y = 5; y <= 27; ++y) {
        EXPECT_EQ(Pixel(41, y), m_shadow) << y;
    }
    for (int x = 12; x <= 41; ++x) {
        EXPECT_EQ(Pixel(x, 28), m_shadow) << x;
    }
    // The image starts at (12,5). Only 23 rows are compared, because its row 23 would fall on 5 +
    // 23 = 28, the inner shadow. Every third column is enough of a sample.
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 28; x += 3) {
            ASSERT_EQ(Pixel(12 + x, 5 + y), ImagePixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(ToolBarTest, APressedButtonShowsItsShadowTopLeftAndItsImageOnePixelFurther) {
    Mouse(WM_LBUTTONDOWN, 20, 15);
    ASSERT_TRUE(Preferences()->m_bPressed);
    for (int y = 5; y <= 29; ++y) {
        EXPECT_EQ(Pixel(11, y), m_shadow) << y;
    }
    for (int x = 11; x <= 42; ++x) {
        EXPECT_EQ(Pixel(x, 4), m_shadow) << x;
    }
    // Columns 41 and 42 held the double shadow while raised; pressed, they must be plain face
    // colour again.
    for (int y = 5; y <= 28; ++y) {
        EXPECT_EQ(Pixel(41, y), kGrey) << y;
        EXPECT_EQ(Pixel(42, y), kGrey) << y;
    }
    // The image now starts at (13,6) and row 23 shows as well, at 6 + 23 = 29, since no shadow
    // covers it. The last column read is 13 + 27 = 40, just short of the grey edge.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 28; x += 3) {
            ASSERT_EQ(Pixel(13 + x, 6 + y), ImagePixel(x, y)) << x << "," << y;
        }
    }
    Mouse(WM_LBUTTONUP, 20, 15);
}

TEST_F(ToolBarTest, PressAndReleaseInsidePostsOneCommandAfterTheRelease) {
    Mouse(WM_LBUTTONDOWN, 20, 15);
    // Delivering the queue here proves that the press alone posts nothing.
    EXPECT_TRUE(Commands().empty());
    Mouse(WM_LBUTTONUP, 21, 16);
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "posted, not sent";
    EXPECT_EQ(Commands(), std::vector<UINT>{IDM_PREFERENCES});
    EXPECT_FALSE(Preferences()->m_bPressed);
    // (11,10) lies on the left inner edge, white when raised and shadow when pressed, so one pixel
    // tells the painted state.
    EXPECT_EQ(Pixel(11, 10), kWhite);
}

TEST_F(ToolBarTest, ReleaseOutsideGivesNoCommandAndLeavesTheButtonRaised) {
    Mouse(WM_LBUTTONDOWN, 20, 15);
    // No move comes first, so the release has to test its own position and not rely on the last
    // tracked one.
    Mouse(WM_LBUTTONUP, 200, 15);
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(Preferences()->m_bPressed);
    EXPECT_EQ(Pixel(11, 10), kWhite);
}

TEST_F(ToolBarTest, OutAndBackInFollowsThePointerAndStillPostsTheCommand) {
    Mouse(WM_LBUTTONDOWN, 20, 15);
    Mouse(WM_MOUSEMOVE, 300, 15);
    EXPECT_FALSE(Preferences()->m_bPressed);
    EXPECT_EQ(Pixel(11, 10), kWhite);
    Mouse(WM_MOUSEMOVE, 25, 20);
    EXPECT_TRUE(Preferences()->m_bPressed);
    EXPECT_EQ(Pixel(11, 10), m_shadow);
    Mouse(WM_LBUTTONUP, 25, 20);
    EXPECT_EQ(Commands(), std::vector<UINT>{IDM_PREFERENCES});
}

TEST_F(ToolBarTest, APressOffEveryButtonChangesNoneAndCapturesTheMouse) {
    Mouse(WM_LBUTTONDOWN, 300, 15);
    EXPECT_EQ(m_pBar->m_pActiveButton, nullptr);
    EXPECT_TRUE(m_pBar->m_bTracking);
    EXPECT_EQ(GetCapture(), m_pBar->m_hWnd);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Button(i)->m_bPressed);
    }
    // A drag that began on no button must not press one it passes over, nor post its command when
    // released there.
    Mouse(WM_MOUSEMOVE, 20, 15);
    EXPECT_FALSE(Preferences()->m_bPressed);
    Mouse(WM_LBUTTONUP, 20, 15);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ToolBarTest, HitTestsTakeTheLeftAndTopEdgesAndMissTheRightAndBottom) {
    struct Case {
        int x, y;
        bool bHit;
    };
    // Preferences takes 10 <= x < 44 and 3 <= y < 31: (43,30) is its last pixel, while 44 and 31
    // are already outside.
    const Case cases[] = {{10, 3, true},   {43, 30, true}, {44, 10, false},
                          {20, 31, false}, {9, 10, false}, {20, 2, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Preferences()->HitTest(CPoint(c.x, c.y)) != FALSE, c.bHit) << c.x << "," << c.y;
    }
    Mouse(WM_LBUTTONDOWN, 44, 10);  // the right edge: between Preferences and its neighbour
    EXPECT_EQ(m_pBar->m_pActiveButton, nullptr);
    Mouse(WM_LBUTTONUP, 44, 10);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ToolBarTest, ButtonsArePaintedAndHitTestedInTheOrderAdded) {
    std::vector<unsigned> ids;
    for (int i = 0; i < m_pBar->m_buttons.GetSize(); ++i) {
        ids.push_back(Button(i)->m_nID);
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{IDM_PRINT, IDM_HELP_CONTENTS, IDM_EXIT, IDM_PREFERENCES,
                                          IDM_FILE_TYPE_REPORT}));
    // Two overlapping buttons: the first added wins the hit test, the last added paints on top.
    m_pBar->AddButton("Button", 7, 300, 3, 34, 28, "OPTICON", "OPTICON", "Y", "Y");
    m_pBar->AddButton("Button", 8, 320, 3, 34, 28, "EYEICON", "EYEICON", "Y", "Y");
    m_pBar->Invalidate();
    m_pBar->UpdateWindow();
    // The buttons span columns 300 to 333 and 320 to 353. Column 320 is inside the first but is
    // the second's left outline, so black shows which was painted last.
    EXPECT_EQ(Pixel(320, 15), kBlack) << "the later button's outline";
    // (325,15) lies in both buttons, so only the order of the search decides.
    Mouse(WM_LBUTTONDOWN, 325, 15);
    ASSERT_NE(m_pBar->m_pActiveButton, nullptr);
    EXPECT_EQ(m_pBar->m_pActiveButton->m_nID, 7);
    Mouse(WM_LBUTTONUP, 325, 15);
    EXPECT_EQ(Commands(), std::vector<UINT>{7});
}

TEST_F(ToolBarTest, RealMouseInputReachesTheBarThroughTheWindowSystem) {
    m_pFrame->ShowWindow(SW_SHOW);
    WaitExposed(m_pFrame->m_pImpl->outer);
    QWindow* window = m_pFrame->m_pImpl->outer->windowHandle();
    ASSERT_NE(window, nullptr);
    // QTest takes positions in the top-level window, so the bar's client origin is mapped there
    // first.
    const QPoint origin = m_pBar->m_pImpl->client->mapTo(m_pFrame->m_pImpl->outer, QPoint(0, 0));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, origin + QPoint(60, 15));
    EXPECT_TRUE(Button(4)->m_bPressed);
    QTest::mouseMove(window, origin + QPoint(60, 100));  // below the bar, still captured
    EXPECT_FALSE(Button(4)->m_bPressed);
    QTest::mouseMove(window, origin + QPoint(61, 16));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, origin + QPoint(61, 16));
    EXPECT_EQ(Commands(), std::vector<UINT>{IDM_FILE_TYPE_REPORT});
}

}  // namespace
