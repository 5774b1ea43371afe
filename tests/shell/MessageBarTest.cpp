// The message bar in the frame's standard layout: its lines and panes, what its setters
// repaint, long texts, and WM_CLOSE.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "tests/ui/UiTestSupport.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

class MessageBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFrame = new CMainFrame;
        ASSERT_NE(TheMessageBar, nullptr);
        m_pBar = TheMessageBar;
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
        CClientDC dc(m_pBar);
        CBrush magenta(kMagenta);
        RECT rc;
        m_pBar->GetClientRect(&rc);
        dc.FillRect(&rc, &magenta);
    }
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
    const Case cases[] = {
        {0, 0, kWhite, "top line"},
        {rc.right - 1, 0, kWhite, "top line end"},
        {5, 24, kBlack, "bottom line"},
        {5, 23, shadow, "line above the bottom"},
        {10, 20, kBlack, "left edge bottom"},
        {10, 12, shadow, "inner left edge"},
        {10, 3, kBlack, "top-left corner"},
        {150, 3, kBlack, "top edge"},
        {150, 4, shadow, "inner top edge"},
        {150, 19, kWhite, "pane bottom"},
        {300, 10, kWhite, "right edge"},
        {300, 3, kGrey, "corner no line reaches"},
        {299, 3, kBlack, "top edge's last"},
        {310, 20, kBlack, "middle pane left"},
        {400, 19, kWhite, "middle bottom"},
        {460, 10, kWhite, "middle right"},
        {470, 20, kBlack, "right pane left"},
        {520, 4, shadow, "right pane inner top"},
        {580, 10, kWhite, "right pane right"},
        {582, 10, kGrey, "beyond the panes"},
        {520, 12, kGrey, "empty right pane"},
        {305, 12, kGrey, "between the panes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pixel(c.x, c.y), c.c) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST_F(MessageBarTest, SettersInvalidateOnlyTheirPane) {
    RECT rc;
    m_pBar->SetLeftText("C:\\WINDOWS\\");
    ASSERT_TRUE(m_pBar->GetUpdateRect(&rc));
    EXPECT_EQ(CRect(rc), CRect(11, 5, 300, 19));
    m_pBar->UpdateWindow();
    m_pBar->SetMiddleText("File Count : 12");
    ASSERT_TRUE(m_pBar->GetUpdateRect(&rc));
    EXPECT_EQ(CRect(rc), CRect(311, 5, 460, 19));
    EXPECT_STREQ(m_pBar->m_szMiddle, "File Count : 12");
}

TEST_F(MessageBarTest, ASetterRepaintsItsPaneAndNothingElse) {
    Smear();
    m_pBar->SetLeftText("C:\\DOS\\");
    m_pBar->UpdateWindow();
    EXPECT_EQ(CountNot(kMagenta, 11, 299, 5, 18), 289 * 14);  // all of the pane repainted
    EXPECT_EQ(Pixel(10, 10), kMagenta);
    EXPECT_EQ(Pixel(300, 10), kMagenta);
    EXPECT_EQ(Pixel(150, 4), kMagenta);
    EXPECT_EQ(Pixel(150, 19), kMagenta);
    RECT rc;
    m_pBar->GetClientRect(&rc);
    EXPECT_EQ(CountNot(kMagenta, 301, rc.right - 1, 0, 24), 0);  // the middle pane untouched
    EXPECT_NE(CountNot(kGrey, 12, 60, 5, 17), 0);                // and the text is in it
}

TEST_F(MessageBarTest, ALongLeftTextRunsUnderTheMiddlePaneOnlyAfterAFullRepaint) {
    const std::string wide(60, 'W');
    m_pBar->SetLeftText(wide.c_str());
    m_pBar->Invalidate();
    m_pBar->UpdateWindow();
    EXPECT_NE(CountNot(kGrey, 320, 450, 6, 16), 0);
    m_pBar->SetLeftText("short");
    m_pBar->UpdateWindow();
    EXPECT_NE(CountNot(kGrey, 320, 450, 6, 16), 0) << "only the left pane was repainted";
}

TEST_F(MessageBarTest, TextsAreCutTo99BytesAndWMCloseIsAbsorbed) {
    const std::string longText(250, 'x');
    m_pBar->SetLeftText(longText.c_str());
    EXPECT_EQ(std::strlen(m_pBar->m_szLeft), 99u);
    m_pBar->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(m_pBar->m_hWnd));
    EXPECT_EQ(TheMessageBar, m_pBar);
    EXPECT_EQ(std::strlen(m_pBar->m_szLeft), 99u);
    EXPECT_STREQ(m_pBar->m_szRight, "");
}

}  // namespace
