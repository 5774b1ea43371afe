// SPDX-License-Identifier: MIT
// The drawing rules of the old platform, checked on the pixels of a bitmap in a memory context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Draws lines, rectangles, text and block copies and reads single pixels back, so that each test
// pins which edge pixels a call includes. The Canvas tests share a small white bitmap and a memory
// context, which the fixture sets up again for each test. The remaining tests make their own
// contexts, fonts and pens, to compare text drawn from two spellings, font metrics and the
// lifetime of handles. Objects local to a Canvas test are gone before TearDown runs, so pens,
// brushes and fonts are swapped out of the shared context beforehand.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

/// A 40 x 30 white bitmap selected into a memory context.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bitmap.CreateBitmap(40, 30));
        ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        m_pOld = m_dc.SelectObject(&m_bitmap);
        ASSERT_NE(m_pOld, nullptr);
    }
    // Takes m_bitmap out of the context before the members are destroyed. They go in reverse order
    // of declaration, the context before the bitmap.
    void TearDown() override { m_dc.SelectObject(m_pOld); }

    /// The pixels of row y (or column x) from a to b inclusive that have the colour.
    int CountRow(int y, int a, int b, COLORREF c) {
        int n = 0;
        for (int x = a; x <= b; ++x) {
            n += m_dc.GetPixel(x, y) == c ? 1 : 0;
        }
        return n;
    }
    int CountColumn(int x, int a, int b, COLORREF c) {
        int n = 0;
        for (int y = a; y <= b; ++y) {
            n += m_dc.GetPixel(x, y) == c ? 1 : 0;
        }
        return n;
    }

    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_pOld = nullptr;
};

TEST_F(Canvas, LinesIncludeTheirFirstPixelAndNotTheirLast) {
    struct Case {
        int x0, y0, x1, y1;
        int firstX, firstY, lastX, lastY;  // drawn ends; the end point itself stays white
    };
    const Case cases[] = {
        {5, 2, 15, 2, 5, 2, 14, 2},  // right
        {15, 4, 5, 4, 15, 4, 6, 4},  // left
        {3, 5, 3, 20, 3, 5, 3, 19},  // down
        {7, 20, 7, 5, 7, 20, 7, 6},  // up
    };
    for (const Case& c : cases) {
        // The colour checks rely on a black pen of one pixel, so it is selected explicitly for
        // each case.
        m_dc.SelectStockObject(BLACK_PEN);
        m_dc.MoveTo(c.x0, c.y0);
        m_dc.LineTo(c.x1, c.y1);
        EXPECT_EQ(m_dc.GetPixel(c.firstX, c.firstY), kBlack) << c.x0 << "," << c.y0;
        EXPECT_EQ(m_dc.GetPixel(c.lastX, c.lastY), kBlack) << c.x0 << "," << c.y0;
        EXPECT_EQ(m_dc.GetPixel(c.x1, c.y1), kWhite) << "end pixel of " << c.x0 << "," << c.y0;
    }
    // The line from x 5 to 15 covers 5 to 14, ten pixels, and no other line crosses row 2. Column
    // 3 likewise holds y 5 to 19, fifteen pixels.
    EXPECT_EQ(CountRow(2, 0, 39, kBlack), 10);
    EXPECT_EQ(CountColumn(3, 0, 29, kBlack), 15);
}

TEST_F(Canvas, ChainedLinesContinueFromTheLastEndAndSkipZeroLength) {
    m_dc.MoveTo(10, 20);
    m_dc.LineTo(10, 5);                       // x 10, y 20 .. 6
    m_dc.LineTo(30, 5);                       // y 5, x 10 .. 29
    m_dc.LineTo(30, 5);                       // nothing
    EXPECT_EQ(m_dc.GetPixel(10, 5), kBlack);  // the corner comes from the second line
    EXPECT_EQ(m_dc.GetPixel(30, 5), kWhite);
    // The first line gives y 20 to 6, fifteen pixels, and the second adds the corner at y 5.
    EXPECT_EQ(CountColumn(10, 0, 29, kBlack), 16);
    // MoveTo returns the position it replaces, which shows that the zero-length line left it at
    // its end point.
    const CPoint cur = m_dc.MoveTo(0, 0);
    EXPECT_EQ(cur, CPoint(30, 5));
}

TEST_F(Canvas, DiagonalLineLeavesItsEndPixel) {
    CPen red(PS_SOLID, 1, kRed);
    m_dc.SelectObject(&red);
    m_dc.MoveTo(2, 2);
    m_dc.LineTo(12, 12);
    EXPECT_EQ(m_dc.GetPixel(2, 2), kRed);
    EXPECT_EQ(m_dc.GetPixel(11, 11), kRed);
    EXPECT_EQ(m_dc.GetPixel(12, 12), kWhite);
    // The red pen dies at the end of this test, so the context is given a stock pen first.
    m_dc.SelectStockObject(BLACK_PEN);
}

TEST_F(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    CBrush red(kRed);
    CBrush* pOld = m_dc.SelectObject(&red);
    m_dc.Rectangle(5, 5, 15, 12);
    EXPECT_EQ(m_dc.GetPixel(5, 5), kBlack);
    // The right and bottom edges are excluded: 15 and 12 put the last outline pixel at (14, 11),
    // which leaves (6, 6) to (13, 10) for the brush.
    EXPECT_EQ(m_dc.GetPixel(14, 11), kBlack);
    EXPECT_EQ(m_dc.GetPixel(15, 11), kWhite);
    EXPECT_EQ(m_dc.GetPixel(14, 12), kWhite);
    EXPECT_EQ(m_dc.GetPixel(6, 6), kRed);
    EXPECT_EQ(m_dc.GetPixel(13, 10), kRed);
    // Without an outline the fill is one pixel smaller each way.
    m_dc.SelectStockObject(NULL_PEN);
    m_dc.Rectangle(20, 5, 30, 12);
    EXPECT_EQ(m_dc.GetPixel(20, 5), kRed);
    EXPECT_EQ(m_dc.GetPixel(28, 10), kRed);
    // Column 30 is outside the rectangle in any case; with no pen column 29 is lost too, so the
    // red ends at 28.
    EXPECT_EQ(m_dc.GetPixel(29, 10), kWhite);
    m_dc.SelectStockObject(BLACK_PEN);
    m_dc.SelectObject(pOld);
}

TEST_F(Canvas, FillRectCoversExactlyItsRectangleAndFrameRectItsInsideEdge) {
    CBrush red(kRed);
    const CRect fill(2, 3, 12, 8);
    m_dc.FillRect(&fill, &red);
    // From x 2 up to but not including 12 makes 10 pixels, and from y 3 to 8 makes 5.
    EXPECT_EQ(CountRow(3, 0, 39, kRed), 10);
    EXPECT_EQ(CountColumn(2, 0, 29, kRed), 5);
    const CRect frame(20, 10, 30, 20);
    m_dc.FrameRect(&frame, &red);
    EXPECT_EQ(m_dc.GetPixel(20, 10), kRed);
    EXPECT_EQ(m_dc.GetPixel(29, 19), kRed);
    // Only the border is painted: the middle stays white, and so does column 30, just past the
    // right edge.
    EXPECT_EQ(m_dc.GetPixel(25, 15), kWhite);
    EXPECT_EQ(m_dc.GetPixel(30, 15), kWhite);
}

TEST_F(Canvas, TextBackgroundIsOpaqueByDefaultAndRightAlignmentEndsAtTheReferencePoint) {
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* pOld = m_dc.SelectObject(&font);
    const CSize ext = m_dc.GetTextExtent("00", 2);
    // The cell is 14 high and each digit 7 wide. The pixel positions below are worked out from
    // these sizes, so a mismatch ends the test here.
    ASSERT_EQ(ext.cy, 14);
    ASSERT_EQ(ext.cx, 14);

    m_dc.SetBkColor(kRed);
    m_dc.TextOut(1, 1, "00", 2);
    EXPECT_EQ(m_dc.GetPixel(1, 1), kRed);    // the cell's corner is background
    // Starting at 1, a 14 x 14 extent covers 1 to 14 both ways, which makes (15, 15) the first
    // pixel past the corner.
    EXPECT_EQ(m_dc.GetPixel(14, 14), kRed);  // ... up to its last pixel
    EXPECT_EQ(m_dc.GetPixel(15, 15), kWhite);

    m_dc.SetTextAlign(TA_RIGHT);
    // With right alignment x 39 is the excluded right edge: one digit of 7 pixels covers 32 to 38.
    m_dc.TextOut(39, 15, "0", 1);
    EXPECT_EQ(m_dc.GetPixel(32, 15), kRed);
    EXPECT_EQ(m_dc.GetPixel(38, 15), kRed);
    EXPECT_EQ(m_dc.GetPixel(31, 15), kWhite);

    m_dc.SetTextAlign(TA_LEFT);
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.TextOut(20, 0, "0", 1);
    // This is the corner of the cell, where the glyph has no ink, so a transparent background
    // leaves it white.
    EXPECT_EQ(m_dc.GetPixel(20, 0), kWhite);
    m_dc.SelectObject(pOld);
}

TEST_F(Canvas, BlockCopiesLeaveTargetPixelsBeyondTheSourceAndMergeCopyAndsTheBrush) {
    CBitmap src;
    ASSERT_TRUE(src.CreateBitmap(4, 3));
    CDC srcDC;
    srcDC.CreateCompatibleDC(&m_dc);
    CBitmap* pOldSrc = srcDC.SelectObject(&src);
    CBrush red(kRed);
    const CRect all(0, 0, 4, 3);
    srcDC.FillRect(&all, &red);
    CBrush yellow(RGB(255, 255, 0));
    // One yellow pixel marks the source's origin, so that a shifted copy would be noticed.
    const CRect corner(0, 0, 1, 1);
    srcDC.FillRect(&corner, &yellow);

    // Asks for 8 x 8 from a source of 4 x 3, so only x 10 to 13 and y 10 to 12 can change.
    m_dc.BitBlt(10, 10, 8, 8, &srcDC, 0, 0, SRCCOPY);
    EXPECT_EQ(m_dc.GetPixel(10, 10), RGB(255, 255, 0));
    EXPECT_EQ(m_dc.GetPixel(13, 12), kRed);
    EXPECT_EQ(m_dc.GetPixel(14, 12), kWhite);  // beyond the source: unchanged
    EXPECT_EQ(m_dc.GetPixel(13, 13), kWhite);

    CBrush grey(RGB(192, 192, 192));
    CBrush* pOldBrush = m_dc.SelectObject(&grey);
    m_dc.BitBlt(20, 10, 4, 3, &srcDC, 0, 0, MERGECOPY);
    // MERGECOPY ANDs source and brush channel by channel: yellow 255, 255, 0 with grey 192 gives
    // 192, 192, 0, and red gives 192, 0, 0.
    EXPECT_EQ(m_dc.GetPixel(20, 10), RGB(192, 192, 0));
    EXPECT_EQ(m_dc.GetPixel(21, 10), RGB(192, 0, 0));
    m_dc.SelectObject(pOldBrush);
    srcDC.SelectObject(pOldSrc);
}

// A byte below 0x20 or 0x7F is drawn and measured as the command line writes it, "\xHH": a
// name with a newline is neither dropped nor a blank, in a list line, the message bar or on
// paper alike; other bytes, invalid UTF-8 included, are drawn as they were.
TEST(Texts, AControlByteIsDrawnAndMeasuredAsTheCommandLineWritesIt) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"Weird\nNewline", "Weird\\x0aNewline"},
        {"\ttab\x7f", "\\x09tab\\x7f"},
        {"\x1b[31m", "\\x1b[31m"},
        {"caf\xc3\xa9\x01", "caf\xc3\xa9\\x01"},
        {"plain \xff", "plain \xff"},
    };
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    for (const Case& c : cases) {
        CBitmap bits[2];
        // Declared after the bitmaps, so the contexts are destroyed first while the bitmaps are
        // still selected into them.
        CDC dc[2];
        // Index 0 draws the raw bytes and index 1 the spelled-out text, which must come out as the
        // same picture.
        const std::string* texts[2] = {&c.bytes, &c.shown};
        CSize extents[2];
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(bits[k].CreateBitmap(200, 16));
            ASSERT_TRUE(dc[k].CreateCompatibleDC(nullptr));
            dc[k].SelectObject(&bits[k]);
            dc[k].SelectObject(&font);
            const int n = static_cast<int>(texts[k]->size());
            extents[k] = dc[k].GetTextExtent(texts[k]->c_str(), n);
            dc[k].TextOut(0, 0, texts[k]->c_str(), n);
        }
        EXPECT_EQ(extents[0].cx, extents[1].cx) << c.shown;
        int nDiffer = 0, nInk = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 200; ++x) {
                nDiffer += dc[0].GetPixel(x, y) != dc[1].GetPixel(x, y) ? 1 : 0;
                // Ink is counted as well, since two blank bitmaps would also show no difference.
                nInk += dc[1].GetPixel(x, y) == kBlack ? 1 : 0;
            }
        }
        EXPECT_EQ(nDiffer, 0) << c.shown;
        EXPECT_GT(nInk, 0) << c.shown;
    }
}

TEST(Fonts, CellHeightsGiveTheFontHeightAndDigitWidth) {
    struct Case {
        const char* face;
        int cell;
        int width0;
    };
    const Case cases[] = {{"Courier New", 14, 7}, {"Courier New", 16, 8}};
    CClientDC dc(nullptr);
    for (const Case& c : cases) {
        CFont font;
        font.CreateFont(c.cell, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FF_MODERN | FIXED_PITCH, c.face);
        CFont* pOld = dc.SelectObject(&font);
        const CSize ext = dc.GetTextExtent("0", 1);
        EXPECT_EQ(ext.cy, c.cell) << c.face << " " << c.cell;
        EXPECT_EQ(ext.cx, c.width0) << c.face << " " << c.cell;
        // The font is destroyed at the end of each pass, while the context lives on for the next
        // one.
        dc.SelectObject(pOld);
    }
}

TEST(GdiObjects, HandlesDieWithTheirOwnerAndStockObjectsNever) {
    // Kept outside the block, so that the handle's value can still be looked up after its pen is
    // gone.
    HGDIOBJ h = nullptr;
    {
        CPen pen(PS_SOLID, 1, kRed);
        h = pen.m_hObject;
        EXPECT_TRUE(IsGdiObject(h));
        EXPECT_EQ(CGdiObject::FromHandle(h), &pen);
    }
    EXPECT_FALSE(IsGdiObject(h));
    EXPECT_EQ(CGdiObject::FromHandle(h), nullptr);
    // Deleting a stock object is refused, and the handle stays valid afterwards.
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_TRUE(IsGdiObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(LoadBitmap(nullptr, "NO_SUCH_BITMAP"), nullptr);
}

}  // namespace
