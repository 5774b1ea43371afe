// SPDX-License-Identifier: MIT
// The application's start-up and shut-down: the font record, the masks, the bitmaps, the frame,
// the tool bar and the banner; then Exit, the end of the loop with code 0 and the releases.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/report/ReportOptions.h"
#include "platform/ui/qt/Probes.h"
#include "shell/Commands.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ToolBarWnd.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Runs the application object through start-up and shut-down and checks the globals that each
// leaves behind. The first test spoils the masks, calls InitInstance, reads the fonts, bitmaps,
// main window and tool bar, then posts Exit and lets Run work through the queue before it looks at
// the old handles. The second starts up again with another show command. Both use the same theApp,
// so each ends with Run, or its window would still be there for the next test.
void ExpectFont(const LOGFONT& lf, LONG height, LONG weight, BYTE pitch, const char* face) {
    EXPECT_EQ(lf.lfHeight, height);
    EXPECT_EQ(lf.lfWeight, weight);
    EXPECT_EQ(lf.lfPitchAndFamily, pitch);
    EXPECT_STREQ(lf.lfFaceName, face);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 0);
    EXPECT_EQ(lf.lfOrientation, 0);
    // OR-ing the seven byte fields gives 0 only when each of them is 0, so one comparison covers
    // them; a failure does not tell which one differs.
    EXPECT_EQ(lf.lfItalic | lf.lfUnderline | lf.lfStrikeOut | lf.lfCharSet | lf.lfOutPrecision |
                  lf.lfClipPrecision | lf.lfQuality,
              0);
}

TEST(MainApp, StartsUpInOrderAndShutsDownWithExitCodeZero) {
    CWinApp* pApp = AfxGetApp();
    ASSERT_EQ(pApp, &theApp);
    // The masks are counted from 1. Without the marker, strings that were empty from the start
    // would pass the later check even if InitInstance left them alone.
    for (int k = 1; k <= MASK_COUNT; ++k) {
        ReportOptions.szMask[k] = "OLD";
    }
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    ASSERT_TRUE(theApp.InitInstance());

    // One record, filled three times: the report font is what the last step left.
    ExpectFont(ReportOptions.lfReport, 14, 1, FF_ROMAN | VARIABLE_PITCH, "Courier New");
    LOGFONT lf;
    ASSERT_TRUE(ListFont.GetLogFont(&lf));
    ExpectFont(lf, 16, 0, FF_MODERN | FIXED_PITCH, "Courier New");
    ASSERT_TRUE(DriveFont.GetLogFont(&lf));
    ExpectFont(lf, 24, 1, FF_ROMAN | VARIABLE_PITCH, "Times New Roman");
    for (int k = 1; k <= MASK_COUNT; ++k) {
        EXPECT_TRUE(ReportOptions.szMask[k].empty()) << k;
    }
    EXPECT_TRUE(IsGdiObject(DriveBitmap));
    EXPECT_TRUE(IsGdiObject(SingleFolderBitmap));
    EXPECT_TRUE(IsGdiObject(OpenFolderBitmap));
    EXPECT_TRUE(Ctl3dEnabled());

    ASSERT_EQ(theApp.m_pMainWnd, TheMainFrame);
    EXPECT_TRUE(TheMainFrame->IsWindowVisible());
    ASSERT_NE(TheMessageBar, nullptr);
    EXPECT_STREQ(TheMessageBar->m_szLeft, kStartupBanner);

    ASSERT_NE(TheToolBar, nullptr);
    std::vector<unsigned> order;
    // The array's order is not the order on screen: Print is first in the array but third from the
    // left.
    std::vector<std::pair<int, unsigned>> byX;
    for (int i = 0; i < TheToolBar->m_buttons.GetSize(); ++i) {
        auto* b = static_cast<CToolButton*>(TheToolBar->m_buttons[i]);
        order.push_back(b->m_nID);
        byX.emplace_back(b->m_rect.left, b->m_nID);
        EXPECT_EQ(CRect(b->m_rect).Size(), CSize(34, 28));
        EXPECT_EQ(b->m_rect.top, 3);
        EXPECT_NE(b->m_bmpUp.m_hObject, nullptr) << b->m_nID;
        // A button whose command nothing handles would click to no effect.
        EXPECT_NE(TheMainFrame->FindMessageEntry(WM_COMMAND, b->m_nID), nullptr) << b->m_nID;
    }
    EXPECT_EQ(order, (std::vector<unsigned>{IDM_PRINT, IDM_HELP_CONTENTS, IDM_EXIT, IDM_PREFERENCES,
                                            IDM_FILE_TYPE_REPORT}));
    std::sort(byX.begin(), byX.end());
    // A button is 34 wide with a gap of 4, so the left edges go up by 38: 10, 48, 86 and on to
    // 162.
    const std::vector<std::pair<int, unsigned>> expected = {{10, IDM_PREFERENCES},
                                                            {48, IDM_FILE_TYPE_REPORT},
                                                            {86, IDM_PRINT},
                                                            {124, IDM_HELP_CONTENTS},
                                                            {162, IDM_EXIT}};
    EXPECT_EQ(byX, expected);

    const HBITMAP bitmaps[] = {DriveBitmap, SingleFolderBitmap, OpenFolderBitmap};
    // Posted, not sent, so the command waits until Run's own loop takes it.
    theApp.m_pMainWnd->PostMessage(WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(theApp.Run(), 0);
    for (HBITMAP h : bitmaps) {
        EXPECT_FALSE(IsGdiObject(h));
    }
    EXPECT_FALSE(Ctl3dEnabled());
    EXPECT_FALSE(IsWindow(FrameWindowHandle));
    EXPECT_EQ(TheToolBar, nullptr);
    EXPECT_EQ(TheMessageBar, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST(MainApp, TheFrameShowsInTheStateTheProgramWasStartedIn) {
    theApp.m_nCmdShow = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_TRUE(TheMainFrame->IsZoomed());
    theApp.m_pMainWnd->SendMessage(WM_CLOSE);
    EXPECT_EQ(theApp.Run(), 0);
    // theApp outlives the test, so the usual state is put back.
    theApp.m_nCmdShow = SW_SHOWNORMAL;
}

}  // namespace
