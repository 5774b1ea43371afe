// SPDX-License-Identifier: MIT
// The MDI frame, its client and children: placement, the active child, tiling and cascading,
// the metrics of the frames Qt draws, and drawing over a child's frame.
#include <gtest/gtest.h>

#include <QtWidgets/QMdiSubWindow>

#include "platform/ui/DC.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/MDIFrameWnd.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/WndImpl.h"
#include "tests/ui/UiTestSupport.h"

namespace {

/// A shown MDI frame whose MDI client fills its client area.
class MdiFrame : public ::testing::Test {
protected:
    // ShowWindow has to come before the wait, since a window that was never shown is never
    // exposed. If Create fails, the assertion leaves SetUp, and gtest skips the test body but
    // still runs TearDown.
    void SetUp() override {
        m_pFrame = new CMDIFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "MDI", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
        m_pFrame->ShowWindow(SW_SHOW);
        WaitExposed(m_pFrame->m_pImpl->outer);
    }
    void TearDown() override {
        // After a failed Create the handle names no window, so there is nothing to destroy.
        if (IsWindow(m_pFrame->m_hWnd)) {
            m_pFrame->DestroyWindow();
        }
    }
    // Reports a failed Create but returns the pointer all the same, because a gtest ASSERT cannot
    // be used in a function that returns a value. The sizing frame in the style matters to the
    // cascade, which leaves fixed frames their size.
    CMDIChildWnd* NewChild(const char* title, const RECT& rect) {
        auto* p = new CMDIChildWnd;
        EXPECT_TRUE(p->Create(nullptr, title,
                              WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, rect,
                              m_pFrame));
        return p;
    }
    /// The child's rectangle in the MDI client's coordinates.
    CRect PlaceOf(CWnd* p) {
        RECT w;
        p->GetWindowRect(&w);
        POINT origin{0, 0};
        // Both positions are taken on the screen and subtracted, so the result does not depend on
        // where the frame stands. With the client's corner at (104, 150) and the child's at (106,
        // 160), the child sits at (2, 10).
        CWnd::FromHandle(m_pFrame->m_hWndMDIClient)->ClientToScreen(&origin);
        CRect r(w);
        r.OffsetRect(-origin.x, -origin.y);
        return r;
    }
    CMDIFrameWnd* m_pFrame = nullptr;
};

TEST_F(MdiFrame, AChildSitsWhereItWasAskedWithQtsFrameAroundItsClient) {
    CMDIChildWnd* p = NewChild("Drives", CRect(2, 10, 100, 250));
    EXPECT_EQ(PlaceOf(p), CRect(2, 10, 100, 250));
    const int f = GetSystemMetrics(SM_CXFRAME);
    const int c = GetSystemMetrics(SM_CYCAPTION);
    // The metrics are pinned to numbers too, because the client size below is computed from them
    // and would not show a change in the metrics and the frame together.
    EXPECT_EQ(f, 4);
    EXPECT_EQ(c, 18);
    EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), 16);
    RECT rc;
    p->GetClientRect(&rc);
    // The rectangle asked for is 98 wide and 240 high, which leaves a client of 98 - 8 = 90 by 240
    // - 18 - 8 = 214.
    EXPECT_EQ(CRect(rc), CRect(0, 0, 98 - 2 * f, 240 - c - 2 * f));
    EXPECT_EQ(p->GetParent()->m_hWnd, m_pFrame->m_hWndMDIClient);
}

TEST_F(MdiFrame, TheActiveChildIsTheLastShownUntilItGoes) {
    EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
    CMDIChildWnd* pA = NewChild("A", CRect(0, 0, 120, 100));
    CMDIChildWnd* pB = NewChild("B", CRect(30, 30, 150, 130));
    EXPECT_EQ(m_pFrame->MDIGetActive(), pB);
    pA->MDIActivate();
    EXPECT_EQ(m_pFrame->MDIGetActive(), pA);
    pA->SendMessage(WM_CLOSE);  // the default closes it
    // The next activation may arrive only with queued events, so the test waits for it. From here
    // on pA is compared as an address and never dereferenced, as its object may be gone.
    DeliverUntil([&] { return m_pFrame->MDIGetActive() != pA; });
    EXPECT_NE(m_pFrame->MDIGetActive(), pA);
    pB->DestroyWindow();
    DeliverUntil([&] { return m_pFrame->MDIGetActive() == nullptr; });
    EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
}

TEST_F(MdiFrame, TileAndCascadeRearrangeTheChildren) {
    CMDIChildWnd* pA = NewChild("A", CRect(0, 0, 120, 100));
    // Both children start on the same rectangle, so any distance between them comes from the
    // rearranging.
    CMDIChildWnd* pB = NewChild("B", CRect(0, 0, 120, 100));
    // As the Window menu's commands ask for them.
    ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDITILE, MDITILE_VERTICAL, 0);
    const CRect a = PlaceOf(pA);
    const CRect b = PlaceOf(pB);
    // Either child may come first. The right edge is exclusive, so children that merely touch
    // count as side by side.
    EXPECT_TRUE(a.right <= b.left || b.right <= a.left) << "tiled side by side";
    ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDICASCADE, 0, 0);
    const CRect a2 = PlaceOf(pA);
    const CRect b2 = PlaceOf(pB);
    EXPECT_NE(a2.TopLeft(), b2.TopLeft());
    EXPECT_EQ(a2.Size(), b2.Size());
}

TEST_F(MdiFrame, CascadeRestoresAMaximisedChildAndLeavesIconsAndFixedFramesTheirSize) {
    auto* pMax = new CMDIChildWnd;
    ASSERT_TRUE(pMax->Create(nullptr, "Max", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             CRect(0, 0, 120, 100), m_pFrame));
    auto* pIcon = new CMDIChildWnd;
    ASSERT_TRUE(pIcon->Create(nullptr, "Icon", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(0, 0, 120, 100), m_pFrame));
    // A caption and a system menu, but no sizing frame.
    auto* pFixed = new CMDIChildWnd;
    ASSERT_TRUE(pFixed->Create(nullptr, "Fixed", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                               CRect(0, 0, 90, 70), m_pFrame));
    pIcon->ShowWindow(SW_SHOWMINIMIZED);
    // Taken before the cascade as the place the icon must keep, and used again below as the limit
    // for the restored child.
    const CRect icon = PlaceOf(pIcon);
    pMax->MDIActivate();
    pMax->ShowWindow(SW_SHOWMAXIMIZED);
    // Without this the check after the cascade would also pass for a child that had never been
    // maximised.
    ASSERT_TRUE(pMax->IsZoomed());
    ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDICASCADE, 0, 0);
    EXPECT_FALSE(pMax->IsZoomed());
    EXPECT_EQ(PlaceOf(pIcon), icon);
    EXPECT_EQ(PlaceOf(pFixed).Size(), CSize(90, 70));
    EXPECT_NE(PlaceOf(pFixed).TopLeft(), PlaceOf(pMax).TopLeft());
    RECT client;
    CWnd::FromHandle(m_pFrame->m_hWndMDIClient)->GetClientRect(&client);
    // The client rectangle starts at 0, so its right edge is its width. Half of that is far more
    // than the 120 the child was created with, so merely restoring the old size would fail.
    EXPECT_GE(PlaceOf(pMax).Width(), client.right / 2);
    EXPECT_LE(PlaceOf(pMax).bottom, icon.top) << "the icons stay uncovered";
}

TEST_F(MdiFrame, AWindowContextDrawsOverTheFrameQtPainted) {
    CMDIChildWnd* p = NewChild("Frame", CRect(10, 10, 110, 90));
    {
        CWindowDC dc(p);
        CBrush magenta(RGB(255, 0, 255));
        // Two single pixels that both lie on the frame: the outer corner, and a point 2 pixels
        // into the left border, which is 4 wide.
        const CRect dot1(0, 0, 1, 1), dot2(2, 40, 3, 41);
        dc.FillRect(&dot1, &magenta);
        dc.FillRect(&dot2, &magenta);
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 255));
    }
    DeliverPosted();
    // QWidget::grab renders the widget through its painting, so the dots show up only if they are
    // put back over the frame whenever it is painted.
    const QImage shown = p->m_pImpl->outer->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_EQ(shown.pixel(2, 40), qRgb(255, 0, 255));
}

}  // namespace
