// SPDX-License-Identifier: MIT
// Windows and messages: handles, creation and destruction order, message maps and default
// processing, sent and posted messages, painting through the update region, mouse capture.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/qt/WndImpl.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Takes windows through creation, messages, painting, mouse input and destruction, and checks what
// their handlers recorded. The small window classes leave their traces in return values, in
// counters or in this shared log, which can still be read after a window object has deleted
// itself. Nothing empties the log between tests, so a test that reads it clears it first. Child
// windows hang under a top frame on the heap, and each test ends by destroying its frame while the
// window objects on the stack are still alive.
std::vector<std::string> g_log;

/// A top-level frame for the windows under test; it deletes itself when destroyed.
CFrameWnd* NewTopFrame(int w = 300, int h = 200) {
    auto* p = new CFrameWnd;
    // The rectangle holds edges, not a size: the default 300 by 200 becomes (20, 20, 320, 220).
    EXPECT_TRUE(p->Create(nullptr, "Test", WS_OVERLAPPEDWINDOW, CRect(20, 20, 20 + w, 20 + h)));
    return p;
}

class CLogWnd : public CWnd {
public:
    explicit CLogWnd(std::string name, bool bDeleteSelf = false)
        : m_name(std::move(name)), m_bDeleteSelf(bDeleteSelf) {}
    std::string m_name;
    // Set this only for objects made with new; one on the stack would be deleted by PostNcDestroy
    // and then destroyed again at the end of its scope.
    bool m_bDeleteSelf;
    std::vector<std::pair<UINT, CPoint>> m_mouse;
    bool m_bCaptureOnPress = false;
    int m_nPosted = 0;

protected:
    afx_msg void OnDestroy() {
        g_log.push_back(m_name + " destroy");
        Default();
    }
    LRESULT OnNcDestroy(WPARAM, LPARAM) {
        g_log.push_back(m_name + " ncdestroy");
        return 0;
    }
    LRESULT OnPosted(WPARAM, LPARAM) {
        ++m_nPosted;
        return 0;
    }
    afx_msg void OnPaint() {
        // Constructing the CPaintDC is what validates the update region and clips the drawing to
        // it. The fill is far larger than any window here, so the clip alone decides which pixels
        // turn red.
        CPaintDC dc(this);
        CBrush red(RGB(255, 0, 0));
        const CRect all(0, 0, 1000, 1000);
        dc.FillRect(&all, &red);
    }
    afx_msg void OnLButtonDown(UINT, CPoint pt) {
        m_mouse.emplace_back(WM_LBUTTONDOWN, pt);
        if (m_bCaptureOnPress) {
            SetCapture();
        }
    }
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt) {
        // Moves without the button held are dropped, so a stray hover cannot upset the count of
        // recorded events.
        if (nFlags & MK_LBUTTON) {
            m_mouse.emplace_back(WM_MOUSEMOVE, pt);
        }
    }
    afx_msg void OnLButtonUp(UINT, CPoint pt) {
        m_mouse.emplace_back(WM_LBUTTONUP, pt);
        ReleaseCapture();
    }
    void PostNcDestroy() override {
        g_log.push_back(m_name + " post");
        if (m_bDeleteSelf) {
            // Must stay the last step, since no member may be touched afterwards; the name is
            // logged before it.
            delete this;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
ON_WM_DESTROY()
ON_MESSAGE(WM_NCDESTROY, OnNcDestroy)
ON_MESSAGE(WM_USER + 5, OnPosted)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class CBaseWnd : public CWnd {
protected:
    // The number returned tells the test which class's handler answered.
    LRESULT OnOne(WPARAM, LPARAM) { return 1; }
    LRESULT OnTwo(WPARAM, LPARAM) { return 2; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(WM_USER + 1, OnOne)
ON_MESSAGE(WM_USER + 2, OnTwo)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    int m_nMenu = 0;
    int m_nDblClk = 0;

protected:
    // This overrides nothing in C++. It wins because the derived class's map has its own entry for
    // the same message and is searched first.
    LRESULT OnOneAgain(WPARAM, LPARAM) { return 11; }
    afx_msg void OnMenu() { ++m_nMenu; }
    afx_msg void OnDblClk() { ++m_nDblClk; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(WM_USER + 1, OnOneAgain)
ON_COMMAND(50, OnMenu)
ON_LBN_DBLCLK(50, OnDblClk)
END_MESSAGE_MAP()

class CRefuseWnd : public CWnd {
protected:
    // An answer of -1 makes Create fail.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRefuseWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Windows, HandlesLiveOnlyWhileTheirWindowAndAreNeverReused) {
    CFrameWnd* pFirst = NewTopFrame();
    const HWND h1 = pFirst->m_hWnd;
    EXPECT_TRUE(IsWindow(h1));
    EXPECT_EQ(CWnd::FromHandle(h1), pFirst);
    pFirst->DestroyWindow();  // the frame object deletes itself
    EXPECT_FALSE(IsWindow(h1));
    EXPECT_EQ(CWnd::FromHandle(h1), nullptr);
    CFrameWnd* pSecond = NewTopFrame();
    // The first frame's memory is free by now and may be given to the second, so handles taken
    // from object addresses could repeat here.
    EXPECT_NE(pSecond->m_hWnd, h1);
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(std::uintptr_t{0xDEAD0})));
    // A dead handle is harmless to use: sending answers 0 and posting reports failure.
    EXPECT_EQ(SendMessage(h1, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h1, WM_USER, 0, 0));
    pSecond->DestroyWindow();
}

TEST(Windows, DestroyGoesParentFirstAndNcDestroyChildrenFirst) {
    CFrameWnd* pFrame = NewTopFrame();
    CLogWnd parent("parent");
    ASSERT_TRUE(
        parent.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pFrame, 1));
    auto* pChild = new CLogWnd("child", true);
    ASSERT_TRUE(
        pChild->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 2));
    // Copied now because the child deletes itself, so its m_hWnd cannot be read after the
    // destruction.
    const HWND hChild = pChild->m_hWnd;
    g_log.clear();
    parent.DestroyWindow();
    const std::vector<std::string> expected = {"parent destroy",   "child destroy",
                                               "child ncdestroy",  "child post",
                                               "parent ncdestroy", "parent post"};
    // Destroy runs down the tree and ncdestroy back up, each post directly after its own
    // ncdestroy. A parent can therefore still reach its children in OnDestroy, but in OnNcDestroy
    // they are gone.
    EXPECT_EQ(g_log, expected);
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    pFrame->DestroyWindow();
}

TEST(Windows, MessageMapsSearchTheClassThenItsBasesThenTheDefault) {
    CFrameWnd* pFrame = NewTopFrame();
    CDerivedWnd w;
    ASSERT_TRUE(w.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), pFrame, 3));
    EXPECT_EQ(w.SendMessage(WM_USER + 1), 11);
    EXPECT_EQ(w.SendMessage(WM_USER + 2), 2);
    EXPECT_EQ(w.SendMessage(WM_USER + 3), 0);
    w.SendMessage(WM_COMMAND, 50, 0);
    // The low word carries the control id and the high word the notification code. The plain 50
    // above has code 0 and reaches OnMenu, while this one reaches OnDblClk; 51 matches no entry
    // and changes neither count.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(50, LBN_DBLCLK), 0);
    w.SendMessage(WM_COMMAND, 51, 0);
    EXPECT_EQ(w.m_nMenu, 1);
    EXPECT_EQ(w.m_nDblClk, 1);
    // WM_CLOSE is in no map: its default destroys the window.
    w.SendMessage(WM_CLOSE);
    EXPECT_EQ(w.m_hWnd, nullptr);
    pFrame->DestroyWindow();
}

TEST(Windows, PostedMessagesArriveLaterAndNeverAtADeadWindow) {
    CFrameWnd* pFrame = NewTopFrame();
    CLogWnd w("posted");
    ASSERT_TRUE(w.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), pFrame, 4));
    EXPECT_TRUE(w.PostMessage(WM_USER + 5));
    EXPECT_EQ(w.m_nPosted, 0);
    DeliverPosted();
    EXPECT_EQ(w.m_nPosted, 1);

    auto* pDoomed = new CLogWnd("doomed", true);
    ASSERT_TRUE(pDoomed->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), pFrame, 5));
    EXPECT_TRUE(pDoomed->PostMessage(WM_USER + 5));
    pDoomed->DestroyWindow();  // deleted: a late delivery would touch freed memory
    // The object is deleted, so there is no counter left to read; the test only runs the queue
    // past the point where the message would have arrived.
    DeliverPosted();
    pFrame->DestroyWindow();
}

TEST(Windows, CreateFailsWhenCreateAnswersMinusOne) {
    CFrameWnd* pFrame = NewTopFrame();
    CRefuseWnd w;
    EXPECT_FALSE(w.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), pFrame, 6));
    EXPECT_EQ(w.m_hWnd, nullptr);
    CWnd orphan;
    // A child window without a parent is refused.
    EXPECT_FALSE(orphan.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), nullptr, 7));
    pFrame->DestroyWindow();
}

TEST(Windows, ABorderTakesOnePixelOffEachSideOfTheClient) {
    CFrameWnd* pFrame = NewTopFrame();
    CWnd plain;
    CWnd framed;
    ASSERT_TRUE(plain.Create(nullptr, "", WS_CHILD, CRect(0, 0, 60, 30), pFrame, 8));
    ASSERT_TRUE(framed.Create(nullptr, "", WS_CHILD | WS_BORDER, CRect(0, 0, 60, 30), pFrame, 9));
    RECT rc;
    plain.GetClientRect(&rc);
    EXPECT_EQ(CRect(rc), CRect(0, 0, 60, 30));
    framed.GetClientRect(&rc);
    EXPECT_EQ(CRect(rc), CRect(0, 0, 58, 28));
    framed.MoveWindow(5, 5, 1, 1);
    framed.GetClientRect(&rc);
    // Taking 2 from a 1 by 1 window would give -1 each way; the client size stops at 0 instead.
    EXPECT_EQ(CRect(rc), CRect(0, 0, 0, 0));
    framed.SetWindowText("caption");
    EXPECT_EQ(framed.GetWindowText(), "caption");
    pFrame->DestroyWindow();
}

TEST(Windows, APaintDrawsOnlyInsideTheUpdateRegionAndValidatesIt) {
    CFrameWnd* pFrame = NewTopFrame();
    CLogWnd w("paint");
    ASSERT_TRUE(w.Create(nullptr, "", WS_CHILD, CRect(0, 0, 40, 20), pFrame, 10));
    // A new window starts out wholly invalid. Unless that is painted away first, the update
    // rectangle checked below would not be just the invalidated part.
    w.UpdateWindow();  // the first, whole paint
    CClientDC dc(&w);
    CBrush blue(RGB(0, 0, 255));
    const CRect all(0, 0, 40, 20);
    dc.FillRect(&all, &blue);
    // Drawing through a client context leaves the update region empty, so the blue is not painted
    // over until something is invalidated.
    EXPECT_FALSE(w.GetUpdateRect(nullptr));

    const CRect part(5, 6, 15, 10);
    w.InvalidateRect(&part, TRUE);
    RECT rc;
    EXPECT_TRUE(w.GetUpdateRect(&rc));
    EXPECT_EQ(CRect(rc), part);
    w.UpdateWindow();
    EXPECT_FALSE(w.GetUpdateRect(nullptr));
    // Right and bottom edges are exclusive: (5, 6, 15, 10) covers x 5 to 14 and y 6 to 9. Two
    // opposite corners inside are red, and the neighbours at x 15, y 10 and x 4 keep the blue.
    EXPECT_EQ(dc.GetPixel(5, 6), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(14, 9), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 9), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(14, 10), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(4, 6), RGB(0, 0, 255));
    pFrame->DestroyWindow();
}

TEST(Windows, CapturedMouseKeepsReachingTheWindowOutsideIt) {
    CFrameWnd* pFrame = NewTopFrame();
    CLogWnd w("mouse");
    w.m_bCaptureOnPress = true;
    ASSERT_TRUE(w.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 60, 40),
                         pFrame, 11));
    pFrame->ShowWindow(SW_SHOW);
    WaitExposed(pFrame->m_pImpl->outer);
    QWindow* window = pFrame->m_pImpl->outer->windowHandle();
    ASSERT_NE(window, nullptr);
    // The events go to the frame's native window, so points in the child's client area are shifted
    // by its origin there, which includes the child's place and its border.
    const QPoint origin = w.m_pImpl->client->mapTo(pFrame->m_pImpl->outer, QPoint(0, 0));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, origin + QPoint(5, 6));
    EXPECT_EQ(GetCapture(), w.m_hWnd);
    // The point is outside the 50 by 30 child but inside the frame, so only the capture taken on
    // the press brings the move and the release to the child.
    QTest::mouseMove(window, origin + QPoint(120, 90));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, origin + QPoint(120, 90));
    ASSERT_EQ(w.m_mouse.size(), 3u);
    EXPECT_EQ(w.m_mouse[0].first, WM_LBUTTONDOWN);
    EXPECT_EQ(w.m_mouse[0].second, CPoint(5, 6));
    EXPECT_EQ(w.m_mouse[1].first, WM_MOUSEMOVE);
    EXPECT_EQ(w.m_mouse[2].first, WM_LBUTTONUP);
    // The position is still counted from the child's own client corner, even out here.
    EXPECT_EQ(w.m_mouse[2].second, CPoint(120, 90));
    EXPECT_EQ(GetCapture(), nullptr);
    pFrame->DestroyWindow();
}

}  // namespace
