// SPDX-License-Identifier: MIT
// Pixels put into a context from a buffer: each lands where its row and column say, in its own
// colour, and a block reaching past the surface puts what lies inside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/DC.h"
#include "tests/ui/UiTestSupport.h"

namespace {

TEST(PixelsTest, EveryPixelLandsInItsPlaceAndColourAndTheEdgeClips) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(40, 30));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    const CRect all(0, 0, 40, 30);
    dc.FillRect(&all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::vector<std::uint32_t> pixels = {0x00FF0000u, 0x0000FF00u, 0x000000FFu,
                                               0x00102030u, 0x00FFFFFFu, 0x00000000u};
    struct Case {
        int x, y;
    };
    for (const Case c : {Case{5, 7}, Case{38, 28}}) {
        ASSERT_TRUE(dc.SetPixels(c.x, c.y, 3, 2, pixels.data()));
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (c.x + col >= 40 || c.y + row >= 30) {
                    continue;
                }
                const std::uint32_t p = pixels[row * 3 + col];
                EXPECT_EQ(dc.GetPixel(c.x + col, c.y + row),
                          RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF))
                    << c.x << "," << c.y << " +" << col << "," << row;
            }
        }
    }
    EXPECT_EQ(dc.GetPixel(4, 7), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(8, 7), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(5, 9), RGB(255, 255, 255));
    EXPECT_FALSE(dc.SetPixels(0, 0, 0, 2, pixels.data()));
    dc.SelectObject(pOld);
}

}  // namespace
