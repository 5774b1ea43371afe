// SPDX-License-Identifier: MIT
// The child windows' own frames: the pixels with a sizing border of 4 and of 1, the report
// windows' notches, and the frame drawn again after each of its five messages and on screen
// after activation.
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>

#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/DriveWnd.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

// Compares single pixels of the drive window's and a report window's frames with expected colours.
// Painted reads what the window itself drew and Shown what the whole widget looks like, so a test
// can tell a missing drawing from one that never reached the screen. The tests wait for the first
// painting before they look, and they give points on the right and bottom relative to LastPixel,
// so the tables hold for windows of different sizes.
constexpr COLORREF kDark = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// RGB fills only the low 24 bits, so no painted colour can equal this value.
constexpr COLORREF kUntouched = 0xFFFFFFFF;

/// A point as the window's own painting left it over the frame (kUntouched where it drew
/// nothing).
COLORREF Painted(CWnd* pWnd, int x, int y) {
    CWindowDC dc(pWnd);
    return dc.GetPixel(x, y);
}

/// A point as the screen shows the window: the platform's frame with the painting over it.
COLORREF Shown(CWnd* pWnd, int x, int y) {
    const QImage image = pWnd->m_pImpl->outer->grab().toImage();
    const QRgb c = image.pixel(x, y);
    // QRgb and COLORREF hold red and blue at opposite ends, so the colour is taken apart and
    // packed again.
    return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)),
               static_cast<BYTE>(qBlue(c)));
}

/// The last column and row of the window, W and H.
CPoint LastPixel(CWnd* pWnd) {
    // The rectangle's right and bottom lie one past the window: a width of 200 gives 199 as the
    // last column.
    RECT r;
    pWnd->GetWindowRect(&r);
    return CPoint(r.right - r.left - 1, r.bottom - r.top - 1);
}

/// Waits until each window has painted its frame once (its outer outline is drawn).
void WaitFramePainted(std::initializer_list<CWnd*> windows) {
    for (CWnd* pWnd : windows) {
        // Halfway down the left edge there is outline at either border width, so a drawn pixel
        // there means the frame has been painted.
        DeliverUntil([&] { return Painted(pWnd, 0, LastPixel(pWnd).y / 2) != kUntouched; });
    }
}

struct Expect {
    int x, y;
    COLORREF c;
    const char* where;
};

class ChildFrameTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram({{'D', m_tree.Root()}});
        ASSERT_NE(DrivesWindow(), nullptr);
    }
    static void Check(CWnd* pWnd, const std::vector<Expect>& expect) {
        for (const Expect& e : expect) {
            // EXPECT rather than ASSERT, so one run lists every wrong point of a table.
            EXPECT_EQ(Painted(pWnd, e.x, e.y), e.c)
                << e.where << " at (" << e.x << ", " << e.y << ")";
        }
    }
    CTempTree m_tree;
};

TEST_F(ChildFrameTest, WithABorderOfFourBothWindowsPaintTheirFrameTheReportWithNotches) {
    // The numbers in the tables below follow from these two metrics. With a border F of 4 the
    // caption's dark left is at F - 1 = 3, its white bottom at F + 18 = 22 and its white right at
    // W - F + 1 = W - 3.
    ASSERT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    ASSERT_EQ(GetSystemMetrics(SM_CXSIZE), 16);
    auto* pReport = new CReportWnd;
    WaitFramePainted({DrivesWindow(), pReport});
    for (CWnd* pWnd : {static_cast<CWnd*>(DrivesWindow()), static_cast<CWnd*>(pReport)}) {
        const CPoint last = LastPixel(pWnd);
        const int W = last.x;
        const int H = last.y;
        const int mx = W / 2;
        const int my = H / 2 + 10;
        // W and H are themselves inside the window, so the bottom border of four covers rows H - 3
        // to H, and H - 4 is the first row the frame leaves alone.
        Check(pWnd, {
                        {0, 0, kDark, "outer outline"},
                        {W, H, kDark, "outer outline"},
                        {mx, 0, kDark, "outer outline"},
                        {0, my, kDark, "outer outline"},
                        {1, my, kWhite, "left highlight"},
                        {mx, 1, kWhite, "top highlight"},
                        {W - 1, 1, kWhite, "highlight's first pixel"},
                        {W - 1, my, kLight, "border inset 1"},
                        {2, my, kLight, "border inset 2"},
                        {3, my, kLight, "border inset 3"},
                        {mx, H - 3, kLight, "border inset 3"},
                        {3, 3, kDark, "caption's dark top from x 3"},
                        {W - 3, 3, kDark, "caption's dark top to x W - 3"},
                        {W - 2, 3, kLight, "caption's dark top excludes W - 2"},
                        {3, 21, kDark, "caption's dark left down to F + 17"},
                        {3, 22, kWhite, "caption's white bottom"},
                        {W - 4, 22, kWhite, "caption's white bottom"},
                        {W - 3, 4, kWhite, "caption's white right"},
                        {mx, H - 4, kUntouched, "inside the border"},
                    });
        const bool bReport = pWnd == pReport;
        // Both windows are probed at the same points; without notches the drive window shows plain
        // border there.
        const COLORREF notch = bReport ? kDark : kLight;
        // A notch is two pixels wide. The pairs are not mirrored: 19 and 20 from the left or top,
        // but W - 21 and W - 20 on the right, H - 21 and H - 20 at the bottom.
        Check(pWnd, {
                        {20, 2, notch, "top notch near the left"},
                        {19, 2, notch, "top notch near the left"},
                        {2, 20, notch, "left notch near the top"},
                        {2, 19, notch, "left notch near the top"},
                        {W - 20, 2, notch, "top notch near the right"},
                        {W - 21, 2, notch, "top notch near the right"},
                        {W - 2, 20, notch, "right notch near the top"},
                        {W - 2, 19, notch, "right notch near the top"},
                        {W - 2, H - 20, notch, "right notch near the bottom"},
                        {W - 2, H - 21, notch, "right notch near the bottom"},
                        {20, H - 2, kLight, "no notch on the bottom"},
                        {W - 20, H - 2, kLight, "no notch on the bottom"},
                        {2, H - 20, kLight, "no notch low on the left"},
                    });
    }
}

/// The classic style with sizing borders one pixel wide.
class CThinFrameStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the style it is given.
    CThinFrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        return m == PM_MdiSubWindowFrameWidth ? 1 : QProxyStyle::pixelMetric(m, o, w);
    }
};

TEST_F(ChildFrameTest, WithABorderOfOneNoLightGrayIsDrawn) {
    // The style belongs to the whole application, which deletes the one it replaces; setting the
    // classic style again at the end therefore also frees this one.
    QApplication::setStyle(new CThinFrameStyle);
    ASSERT_EQ(GetSystemMetrics(SM_CXFRAME), 1);
    auto* pReport = new CReportWnd;
    WaitFramePainted({DrivesWindow(), pReport});
    const CPoint last = LastPixel(pReport);
    const int W = last.x;
    const int H = last.y;
    // With F = 1 the caption reaches the window's edge: its dark left falls on column 0 and its
    // white right on column W. The right outline is therefore probed near the bottom, at H - 5,
    // below the caption.
    Check(pReport, {
                       {0, H / 2, kDark, "outer outline"},
                       {W, H - 5, kDark, "outer outline"},
                       {1, H / 2, kWhite, "left highlight"},
                       {W / 2, 1, kWhite, "top highlight"},
                       {0, 10, kDark, "caption's dark left"},
                       {W / 2, 19, kWhite, "caption's white bottom"},
                       {W, 10, kWhite, "caption's white right, over the outline"},
                       {17, 1, kWhite, "notches one border long are empty"},
                       {W, 17, kDark, "right notch, one pixel long"},
                   });
    int nLight = 0;
    // The bounds are inclusive because W and H are the last column and row. Counting first gives
    // one failure with a total instead of one for each pixel.
    for (int y = 0; y <= H; ++y) {
        for (int x = 0; x <= W; ++x) {
            nLight += Painted(pReport, x, y) == kLight ? 1 : 0;
        }
    }
    EXPECT_EQ(nLight, 0);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
}

TEST_F(ChildFrameTest, TheFrameIsPaintedAgainAfterEachOfItsFiveMessages) {
    auto* pReport = new CReportWnd;
    WaitFramePainted({DrivesWindow(), pReport});
    for (CWnd* pWnd : {static_cast<CWnd*>(DrivesWindow()), static_cast<CWnd*>(pReport)}) {
        const CPoint last = LastPixel(pWnd);
        for (UINT m : {WM_PAINT, WM_NCPAINT, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE}) {
            // Wiping the earlier painting first means that the pixels found below can only come
            // from this message.
            pWnd->m_pImpl->Overlay().fill(Qt::transparent);
            // WM_ACTIVATE carries its state in the first parameter, where 0 would mean
            // deactivation.
            EXPECT_EQ(pWnd->SendMessage(m, m == WM_ACTIVATE ? WA_ACTIVE : 0, 0), 1) << m;
            // One point on the outline and one inside the border, away from the corners, stand for
            // the whole frame.
            EXPECT_EQ(Painted(pWnd, 0, 0), kDark) << m;
            EXPECT_EQ(Painted(pWnd, 2, last.y / 2 + 10), kLight) << m;
        }
    }
}

TEST_F(ChildFrameTest, TheScreenShowsTheFrameAfterActivationAndRepaint) {
    auto* pReport = new CReportWnd;
    CDriveWnd* pDrives = DrivesWindow();
    // The drive window is activated first so that activating the report then takes the activation
    // away from it, and both frames go through a change.
    pDrives->MDIActivate();
    DeliverPosted();
    pReport->MDIActivate();
    pDrives->Invalidate();
    // Point (20, 2) is where the two frames differ: a notch in the report, plain border in the
    // drive window.
    DeliverUntil([&] { return Shown(pReport, 20, 2) == kDark && Shown(pDrives, 20, 2) == kLight; });
    for (CWnd* pWnd : {static_cast<CWnd*>(pDrives), static_cast<CWnd*>(pReport)}) {
        const int my = LastPixel(pWnd).y / 2 + 10;
        EXPECT_EQ(Shown(pWnd, 0, 0), kDark);
        EXPECT_EQ(Shown(pWnd, 1, my), kWhite);
        EXPECT_EQ(Shown(pWnd, 2, my), kLight);
        EXPECT_EQ(Shown(pWnd, 3, 10), kDark);
    }
    // The wait's outcome is not looked at above, so the two colours it waited for are checked
    // here.
    EXPECT_EQ(Shown(pReport, 20, 2), kDark);
    EXPECT_EQ(Shown(pDrives, 20, 2), kLight);
}

}  // namespace
