// SPDX-License-Identifier: MIT
// The message bar in the frame's standard layout: its lines and panes, what its setters
// repaint, long texts, and WM_CLOSE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "platform/ui/DC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ToolBarWnd.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Paints the message bar inside a real frame and reads its pixels back, to check its lines, its
// three panes and what each text setter repaints. A setter only marks its pane as needing paint,
// so the tests call UpdateWindow before they look at pixels. SetUp paints the bar once, so each
// test starts with nothing waiting to be painted. Text is judged by counting pixels that differ
// from the background or by comparing whole snapshots, so no test depends on the shapes of the
// letters.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(192, 192, 192);
// A colour the bar does not paint with: a pixel that still has it has not been repainted.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The frame creates the bar, and TheMessageBar then points to it. The tests only borrow that
// pointer: destroying the frame ends the bar too.
class MessageBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFrame = new CMainFrame;
        ASSERT_NE(TheMessageBar, nullptr);
        m_pBar = TheMessageBar;
        // Without this paint the first GetUpdateRect of a test would also report what creating the
        // window left invalid.
        m_pBar->UpdateWindow();
    }
    void TearDown() override {
        if (IsWindow(FrameWindowHandle)) {
            DestroyWindow(FrameWindowHandle);
        }
        DeliverPosted();
    }
    COLORREF Pixel(int x, int y) {
        CClientDC dc(m_pBar);
        return dc.GetPixel(x, y);
    }
    /// Paints the whole client area magenta, so that what is repainted afterwards shows.
    void Smear() {
        // Drawing through a client DC leaves the update region alone, so the magenta stays until
        // something is invalidated and painted.
        CClientDC dc(m_pBar);
        CBrush magenta(kMagenta);
        RECT rc;
        m_pBar->GetClientRect(&rc);
        dc.FillRect(&rc, &magenta);
    }
    // Both ends of each range are counted, so x from 2 to 4 on one row reads three pixels. CRect
    // leaves its right and bottom edges out, so callers with such a rectangle pass right - 1 and
    // bottom - 1.
    int CountNot(COLORREF c, int x0, int x1, int y0, int y1) {
        CClientDC dc(m_pBar);
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                n += dc.GetPixel(x, y) != c ? 1 : 0;
            }
        }
        return n;
    }
    CMainFrame* m_pFrame = nullptr;
    CMessageBar* m_pBar = nullptr;
};

TEST_F(MessageBarTest, DrawsItsLinesAndThreeSunkenPanesAtB25) {
    RECT rc;
    m_pBar->GetClientRect(&rc);
    ASSERT_EQ(rc.bottom, 25);  // 27 high with a one-pixel border
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    struct Case {
        int x, y;
        COLORREF c;
        const char* what;
    };
    const auto& p = CMessageBar::kPanes;
    const int top = CMessageBar::kPaneTop;
    const int b = rc.bottom;
    // The middle of a pane's width, well away from the corners where the lines meet.
    const auto mid = [&](int n) { return (p[n].nLeft + p[n].nRight) / 2; };
    // Dark lines at the left and top with white ones at the right and bottom make a pane look
    // sunken. With b at 25 the white bottom line is row 19, while the black left edge still
    // reaches row 20. The top edge stops one pixel short of nRight and the right edge starts below
    // it, which leaves that corner grey.
    const Case cases[] = {
        {0, 0, kWhite, "top line"},
        {rc.right - 1, 0, kWhite, "top line end"},
        {5, b - 1, kBlack, "bottom line"},
        {5, b - 2, shadow, "line above the bottom"},
        {p[0].nLeft, b - 5, kBlack, "left edge bottom"},
        {p[0].nLeft, 12, shadow, "inner left edge"},
        {p[0].nLeft, top, kBlack, "top-left corner"},
        {mid(0), top, kBlack, "top edge"},
        {mid(0), top + 1, shadow, "inner top edge"},
        {mid(0), b - 6, kWhite, "pane bottom"},
        {p[0].nRight, 10, kWhite, "right edge"},
        {p[0].nRight, top, kGrey, "corner no line reaches"},
        {p[0].nRight - 1, top, kBlack, "top edge's last"},
        {p[1].nLeft, b - 5, kBlack, "middle pane left"},
        {mid(1), b - 6, kWhite, "middle bottom"},
        {p[1].nRight, 10, kWhite, "middle right"},
        {p[2].nLeft, b - 5, kBlack, "right pane left"},
        {mid(2), top + 1, shadow, "right pane inner top"},
        {p[2].nRight, 10, kWhite, "right pane right"},
        {p[2].nRight + 2, 10, kGrey, "beyond the panes"},
        {mid(2), 12, kGrey, "empty right pane"},
        {(p[0].nRight + p[1].nLeft) / 2, 12, kGrey, "between the panes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pixel(c.x, c.y), c.c) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST_F(MessageBarTest, SettersInvalidateOnlyTheirPane) {
    RECT client;
    m_pBar->GetClientRect(&client);
    // The inside of the pane's outline: one pixel right of its left edge to its right edge,
    // from under its inner top line to its bottom line.
    const auto inside = [&](int n) {
        const CMessageBar::PaneEdges& p = CMessageBar::kPanes[n];
        // Right and bottom are not part of a CRect, so the white line at nRight and the one in row
        // 25 - 6 = 19 stay out of the invalid area.
        return CRect(p.nLeft + 1, CMessageBar::kPaneTop + 2, p.nRight, client.bottom - 6);
    };
    RECT rc;
    m_pBar->SetLeftText("C:\\WINDOWS\\");
    ASSERT_TRUE(m_pBar->GetUpdateRect(&rc));
    EXPECT_EQ(CRect(rc), inside(CMessageBar::kLeftPane));
    // Ties PaneTextRect to the drawn outline, because the tests below take the inside of a pane
    // from it.
    EXPECT_EQ(CRect(rc), CMessageBar::PaneTextRect(CMessageBar::kLeftPane, client));
    // GetUpdateRect gives one rectangle around everything invalid. Without a paint here the next
    // one would span the left and the middle pane.
    m_pBar->UpdateWindow();
    m_pBar->SetMiddleText("File Count : 12");
    ASSERT_TRUE(m_pBar->GetUpdateRect(&rc));
    EXPECT_EQ(CRect(rc), inside(CMessageBar::kMiddlePane));
    EXPECT_STREQ(m_pBar->m_szMiddle, "File Count : 12");
}

// A scan sets the panes far more often than the bar paints: each paint shows the last texts
// set before it, and the first setter after a paint asks for the next one.
TEST_F(MessageBarTest, APaintShowsTheLastTextsSetBeforeIt) {
    RECT client;
    m_pBar->GetClientRect(&client);
    // Reads the pane row by row. Shots of the same pane have the same length, so comparing two of
    // them compares pixel with pixel.
    const auto paneShot = [&](int nPane) {
        const CRect in = CMessageBar::PaneTextRect(nPane, client);
        CClientDC dc(m_pBar);
        std::vector<COLORREF> shot;
        for (int y = in.top; y < in.bottom; ++y) {
            for (int x = in.left; x < in.right; ++x) {
                shot.push_back(dc.GetPixel(x, y));
            }
        }
        return shot;
    };
    // The second path is longer than the last one, so a trace of an earlier text would show beside
    // it.
    const char* const lefts[] = {"C:\\A\\", "C:\\WINDOWS\\SYSTEM\\", "C:\\DOS\\"};
    const char* const middles[] = {"File Count : 1", "File Count : 2", "File Count : 30"};
    // What the last texts look like set alone.
    m_pBar->SetLeftText(lefts[2]);
    m_pBar->SetMiddleText(middles[2]);
    m_pBar->UpdateWindow();
    const std::vector<COLORREF> left = paneShot(CMessageBar::kLeftPane);
    const std::vector<COLORREF> middle = paneShot(CMessageBar::kMiddlePane);
    // The second round shows that a pane still asks for its next paint after it has been set
    // several times and painted once.
    for (int round = 0; round < 2; ++round) {
        // The panes are emptied and painted first. Otherwise the pixels from the previous paint
        // would already match, and a paint that did nothing would pass.
        m_pBar->SetLeftText("");
        m_pBar->SetMiddleText("");
        m_pBar->UpdateWindow();
        ASSERT_FALSE(m_pBar->GetUpdateRect(nullptr)) << round;
        // Six setter calls with no paint between them. The single UpdateWindow afterwards must
        // show only the third pair of texts.
        for (int i = 0; i < 3; ++i) {
            m_pBar->SetLeftText(lefts[i]);
            m_pBar->SetMiddleText(middles[i]);
            ASSERT_TRUE(m_pBar->GetUpdateRect(nullptr)) << round << " " << i;
        }
        m_pBar->UpdateWindow();
        EXPECT_EQ(paneShot(CMessageBar::kLeftPane), left) << round;
        EXPECT_EQ(paneShot(CMessageBar::kMiddlePane), middle) << round;
    }
}

// Whatever is repainted shows the texts of the panes in it: all three after a repaint of the
// whole bar, the right one alone after its setter.
TEST_F(MessageBarTest, EveryRepaintedPaneShowsItsText) {
    RECT client;
    m_pBar->GetClientRect(&client);
    // Any pixel that is not grey counts as text. The last column and the last row of the pane are
    // left out of the search.
    const auto inked = [&](int nPane) {
        const CRect in = CMessageBar::PaneTextRect(nPane, client);
        return CountNot(kGrey, in.left + 1, in.right - 2, in.top, in.bottom - 2) != 0;
    };
    m_pBar->SetLeftText("C:\\DOS\\");
    m_pBar->SetMiddleText("File Count : 7");
    m_pBar->SetRightText("12 MB free");
    m_pBar->UpdateWindow();
    for (const bool bText : {false, true}) {
        m_pBar->SetLeftText(bText ? "C:\\DOS\\" : "");
        m_pBar->SetMiddleText(bText ? "File Count : 7" : "");
        // The right text is emptied and painted before it is set again, so the full repaint below
        // has to bring it back and cannot pass on old pixels.
        m_pBar->SetRightText("");
        m_pBar->UpdateWindow();
        m_pBar->SetRightText(bText ? "12 MB free" : "");
        // TRUE asks for the background to be erased too, so each text has to be drawn anew.
        m_pBar->Invalidate(TRUE);
        m_pBar->UpdateWindow();
        for (int n = 0; n < CMessageBar::kPaneCount; ++n) {
            EXPECT_EQ(inked(n), bText) << n;
        }
    }
    m_pBar->SetRightText("");
    m_pBar->UpdateWindow();
    EXPECT_FALSE(inked(CMessageBar::kRightPane));
    m_pBar->SetRightText("12 MB free");
    m_pBar->UpdateWindow();
    EXPECT_TRUE(inked(CMessageBar::kRightPane));
    // The right pane's own repaint must not have wiped the left one.
    EXPECT_TRUE(inked(CMessageBar::kLeftPane));
}

TEST_F(MessageBarTest, ASetterRepaintsItsPaneAndNothingElse) {
    Smear();
    m_pBar->SetLeftText("C:\\DOS\\");
    m_pBar->UpdateWindow();
    RECT rc;
    m_pBar->GetClientRect(&rc);
    const CRect in = CMessageBar::PaneTextRect(CMessageBar::kLeftPane, rc);
    const CMessageBar::PaneEdges& p = CMessageBar::kPanes[CMessageBar::kLeftPane];
    const int mid = (p.nLeft + p.nRight) / 2;
    // The number of pixels that are not magenta must equal the pane's area. For a pane of 100 by
    // 14 that means all 1400.
    EXPECT_EQ(CountNot(kMagenta, in.left, in.right - 1, in.top, in.bottom - 1),
              in.Width() * in.Height());  // all of the pane repainted
    // Four probes just outside the repainted area: the left edge, the right edge, the row above
    // and the row below.
    EXPECT_EQ(Pixel(p.nLeft, 10), kMagenta);
    EXPECT_EQ(Pixel(p.nRight, 10), kMagenta);
    EXPECT_EQ(Pixel(mid, in.top - 1), kMagenta);
    EXPECT_EQ(Pixel(mid, in.bottom), kMagenta);
    EXPECT_EQ(CountNot(kMagenta, p.nRight + 1, rc.right - 1, 0, rc.bottom - 1), 0);  // the rest
    EXPECT_NE(CountNot(kGrey, in.left + 1, mid, in.top, in.bottom - 2), 0);  // the text is in it
}

TEST_F(MessageBarTest, EachTextStaysInItsPaneAndLeavesNothingBehind) {
    RECT rc;
    m_pBar->GetClientRect(&rc);
    const int b = rc.bottom;
    struct Case {
        const char* what;
        bool bLeft;  // which setter: SetLeftText or SetMiddleText
        CRect pane;  // where the text may draw
        std::string text;
    };
    // The path is 3 + 60 + 1 = 64 bytes, under the 99 a pane keeps, so it is not shortened before
    // it is drawn. The middle number is the largest a 64-bit count can reach.
    const Case cases[] = {
        {"left", true, CMessageBar::PaneTextRect(CMessageBar::kLeftPane, rc),
         "C:\\" + std::string(60, 'W') + "\\"},
        {"middle", false, CMessageBar::PaneTextRect(CMessageBar::kMiddlePane, rc),
         "File Count : 18446744073709551615"},
    };
    const auto Snapshot = [&] {
        std::vector<COLORREF> pixels;
        CClientDC dc(m_pBar);
        for (int y = 0; y < b; ++y) {
            for (int x = 0; x < rc.right; ++x) {
                pixels.push_back(dc.GetPixel(x, y));
            }
        }
        return pixels;
    };
    // Not a pointer to the member: g++'s vptr check misreads such a call under UBSan.
    const auto Set = [&](const Case& c, const char* psz) {
        c.bLeft ? m_pBar->SetLeftText(psz) : m_pBar->SetMiddleText(psz);
    };
    const auto FullRepaint = [&] {
        m_pBar->Invalidate();
        m_pBar->UpdateWindow();
    };
    FullRepaint();
    // The bar with no text, as the reference for everything outside a pane. It is a snapshot
    // because the lines there have several colours.
    const std::vector<COLORREF> empty = Snapshot();
    for (const Case& c : cases) {
        Set(c, c.text.c_str());
        FullRepaint();
        const std::vector<COLORREF> shown = Snapshot();
        int nOutside = 0;
        int nInk = 0;
        for (int y = 0; y < b; ++y) {
            for (int x = 0; x < rc.right; ++x) {
                // Snapshot stores row after row, so with a width of 100 the pixel (5, 2) is at 2 *
                // 100 + 5 = 205.
                const std::size_t i = static_cast<std::size_t>(y * rc.right + x);
                if (c.pane.PtInRect(CPoint(x, y))) {
                    nInk += shown[i] != kGrey;
                } else {
                    nOutside += shown[i] != empty[i];
                }
            }
        }
        EXPECT_EQ(nOutside, 0) << c.what << ": drawn outside its pane";
        EXPECT_GT(nInk, 100) << c.what;
        // A shorter text through the setter looks as a fresh paint of it does.
        Set(c, "D:\\");
        // Paints only what the setter invalidated. The full repaint that follows gives the picture
        // it is compared with.
        m_pBar->UpdateWindow();
        const std::vector<COLORREF> after = Snapshot();
        FullRepaint();
        EXPECT_TRUE(after == Snapshot()) << c.what << ": something of the old text stayed";
        // Back to an empty pane, because the next case is compared with the bar as it looks
        // without text.
        Set(c, "");
        FullRepaint();
    }
}

// The right pane shows the selected drive's mount point and free space whole: it reaches to
// the bar's right end and, for a text wider than itself, grows to the left (the middle pane
// moving with it). A mount point too long even then loses its start, and the figures stay.
TEST_F(MessageBarTest, TheRightPaneShowsItsFiguresWhole) {
    const std::string figures = " 74.4G free of 252.0G";
    const std::string longMount = "/media/ann/" + std::string(25, 'm') + "/disk";
    struct Case {
        int nFrameWidth;
        std::string text;
        bool bWhole;
    };
    const Case cases[] = {
        {590, "/home/ann" + figures, true},
        {590, "/" + figures, true},
        {590, longMount + figures, false},
        {1000, longMount + figures, true},
        {590, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFrameWidth) + " " + c.text);
        m_pFrame->MoveWindow(10, 10, c.nFrameWidth, 390);
        m_pBar->SetRightText(c.text.c_str());
        m_pBar->UpdateWindow();
        RECT client;
        m_pBar->GetClientRect(&client);
        const CMessageBar::PaneEdges right = m_pBar->Pane(CMessageBar::kRightPane);
        const CMessageBar::PaneEdges middle = m_pBar->Pane(CMessageBar::kMiddlePane);
        const CMessageBar::PaneEdges left = m_pBar->Pane(CMessageBar::kLeftPane);
        EXPECT_EQ(right.nRight, std::max<int>(580, client.right - 10));
        // The panes keep their gaps, the middle its width, the left pane its least room.
        EXPECT_EQ(middle.nRight, right.nLeft - 10);
        EXPECT_EQ(middle.nRight - middle.nLeft, 150);
        EXPECT_EQ(left.nRight, middle.nLeft - 10);
        EXPECT_GE(left.nRight - left.nLeft, CMessageBar::kLeftPaneLeast);
        EXPECT_LE(right.nLeft, 470);
        if (c.text.empty()) {
            EXPECT_EQ(right.nLeft, 470);  // the panes as they always were
        }
        // What the pane shows, pixel for pixel: the text, or its end after "…".
        std::string shown = c.text;
        CClientDC bar(m_pBar);
        bar.SelectObject(&m_pBar->m_font);
        const int nRoom = right.nRight - right.nLeft - 4;
        if (!c.bWhole) {
            std::size_t nCut = 1;
            while (bar.GetTextExtent(("\xe2\x80\xa6" + c.text.substr(nCut)).c_str(),
                                     static_cast<int>(c.text.size() - nCut + 3))
                       .cx > nRoom) {
                ++nCut;
            }
            shown = "\xe2\x80\xa6" + c.text.substr(nCut);
            EXPECT_EQ(shown.substr(shown.size() - figures.size()), figures);
        }
        const int nShown = static_cast<int>(shown.size());
        const CSize ext = bar.GetTextExtent(shown.c_str(), nShown);
        EXPECT_LE(ext.cx, nRoom + 1);
        CBitmap bits;
        ASSERT_TRUE(bits.CreateBitmap(std::max<int>(1, ext.cx), std::max<int>(1, ext.cy)));
        CDC ref;
        ref.CreateCompatibleDC(nullptr);
        ref.SelectObject(&bits);
        ref.SelectObject(&m_pBar->m_font);
        ref.SetBkColor(kGrey);
        ref.TextOut(0, 0, shown.c_str(), nShown);
        int nDiffer = 0;
        const int y0 = CMessageBar::kPaneTop + 2;
        for (int y = 0; y < std::min<int>(ext.cy, client.bottom - 6 - y0); ++y) {
            for (int x = 0; x < ext.cx; ++x) {
                nDiffer += bar.GetPixel(right.nLeft + 2 + x, y0 + y) != ref.GetPixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(nDiffer, 0);
    }
}

// The bar's digits stand apart: no two of "100095" share a column of ink, as the zeros of
// Arial's stand-in did at this size.
TEST_F(MessageBarTest, TheDigitsOfTheBarsFontStandApart) {
    CBitmap bits;
    ASSERT_TRUE(bits.CreateBitmap(100, 20));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bits);
    dc.SelectObject(&m_pBar->m_font);
    dc.TextOut(0, 0, "100095", 6);
    int nRuns = 0;
    bool bInk = false;
    for (int x = 0; x < 100; ++x) {
        bool bColumn = false;
        for (int y = 0; y < 20; ++y) {
            bColumn |= dc.GetPixel(x, y) == kBlack;
        }
        nRuns += bColumn && !bInk ? 1 : 0;
        bInk = bColumn;
    }
    EXPECT_EQ(nRuns, 6);
}

TEST_F(MessageBarTest, TextsAreCutTo99BytesAndWMCloseIsAbsorbed) {
    const std::string longText(250, 'x');
    m_pBar->SetLeftText(longText.c_str());
    EXPECT_EQ(std::strlen(m_pBar->m_szLeft), 99u);
    m_pBar->SendMessage(WM_CLOSE);
    // The usual handling of WM_CLOSE destroys a window, so the bar has to stop the message itself.
    EXPECT_TRUE(IsWindow(m_pBar->m_hWnd));
    EXPECT_EQ(TheMessageBar, m_pBar);
    EXPECT_EQ(std::strlen(m_pBar->m_szLeft), 99u);
    // The right text was not set in this test, so it also shows that the overlong left text did
    // not run into it.
    EXPECT_STREQ(m_pBar->m_szRight, "");
}

}  // namespace

namespace {

std::string PromptOf(UINT nID) {
    char buf[100];
    LoadString(AfxGetInstanceHandle(), nID, buf, sizeof buf);
    return buf;
}

// Every command of the menu and the tool bar has a prompt; a highlighted menu item, the pointer
// on a tool bar button, show it over the left pane's text, which shows again when the menu
// closes or the pointer leaves.
TEST_F(MessageBarTest, APromptSaysWhatTheCommandUnderThePointerDoes) {
    for (const MenuItem& popup : GetMenuItems(LoadMenu(nullptr, "TARNWICK_MENU"))) {
        for (const MenuItem& item : popup.items) {
            if (!item.bSeparator) {
                EXPECT_FALSE(PromptOf(item.nID).empty()) << item.strText;
            }
        }
    }
    m_pBar->SetLeftText("Finished.");
    EXPECT_EQ(PromptOf(IDM_PRINT), "Prints the active report");

    // The menu as the user meets it: an item highlighted, then the menu closed.
    auto* bar = m_pFrame->m_pImpl->outer->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* pFile = bar->actions()[0]->menu();
    QAction* pPrint = nullptr;
    for (QAction* a : pFile->actions()) {
        pPrint = a->data().toUInt() == IDM_PRINT ? a : pPrint;
    }
    ASSERT_NE(pPrint, nullptr);
    emit pPrint->hovered();
    EXPECT_STREQ(m_pBar->m_szPrompt, "Prints the active report");
    emit pFile->aboutToHide();
    EXPECT_STREQ(m_pBar->m_szPrompt, "");
    EXPECT_STREQ(m_pBar->m_szLeft, "Finished.");

    // The tool bar's buttons: on each, its command's prompt; off them, and out of the bar, none.
    auto* pTools = new CToolBarWnd(m_pFrame, TOOLBAR_HEIGHT);
    for (const ToolBarButton& b : kToolBarButtons) {
        pTools->AddButton("Button", b.nID, b.x, TOOLBUTTON_Y, TOOLBUTTON_WIDTH, TOOLBUTTON_HEIGHT,
                          b.pszBitmap, b.pszBitmap, "Y", "Y");
    }
    for (const ToolBarButton& b : kToolBarButtons) {
        pTools->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(b.x + 5, TOOLBUTTON_Y + 5));
        EXPECT_EQ(std::string(m_pBar->m_szPrompt), PromptOf(b.nID)) << b.nID;
        EXPECT_FALSE(PromptOf(b.nID).empty()) << b.nID;
    }
    pTools->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(kToolBarButtons[0].x + 5, 1));
    EXPECT_STREQ(m_pBar->m_szPrompt, "");
    pTools->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(kToolBarButtons[0].x + 5, TOOLBUTTON_Y + 5));
    pTools->SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_STREQ(m_pBar->m_szPrompt, "");
    // What is painted is the prompt while there is one, then the left text again.
    m_pBar->SetPrompt("Prints the active report");
    m_pBar->UpdateWindow();
    const int nWithPrompt = CountNot(kGrey, 4, 200, 8, 20);
    m_pBar->SetPrompt(nullptr);
    m_pBar->UpdateWindow();
    EXPECT_NE(CountNot(kGrey, 4, 200, 8, 20), nWithPrompt);
    EXPECT_STREQ(m_pBar->m_szLeft, "Finished.");
}

}  // namespace

namespace {

// A drive walk's count with its per cent takes what it needs from the left pane, so that the
// per cent shows; a count alone keeps the old pane (EachTextStaysInItsPane above).
TEST_F(MessageBarTest, ACountWithItsPerCentShowsWhole) {
    RECT rc;
    m_pBar->GetClientRect(&rc);
    const CRect fixed = CMessageBar::PaneTextRect(CMessageBar::kMiddlePane, rc);
    auto inkLeftOfMiddle = [&] {
        m_pBar->Invalidate();
        m_pBar->UpdateWindow();
        return CountNot(kGrey, fixed.left - 80, fixed.left - 4, fixed.top + 1, fixed.bottom - 2);
    };
    m_pBar->SetMiddleText("File Count : 18446744073709551615");
    const int nAlone = inkLeftOfMiddle();
    m_pBar->SetMiddleText("File Count : 18446744073709551615  42%");
    EXPECT_GT(inkLeftOfMiddle(), nAlone + 20);
    m_pBar->SetMiddleText("File Count : 18446744073709551615");
    EXPECT_EQ(inkLeftOfMiddle(), nAlone);
}

}  // namespace
