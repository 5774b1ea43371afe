// SPDX-License-Identifier: MIT
// The kit's small classes: CString's formatting, CObArray's order and its ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Object.h"
#include "platform/ui/String.h"

namespace {

// Checks that formatting a long argument cuts nothing off, that a null pointer makes an empty
// string, and that the array keeps insertion order.
TEST(KitString, FormatHasNoLengthLimit) {
    CString f;
    const std::string longName(500, 'n');
    f.Format("Report for : %s", longName.c_str());
    // The fixed text, its last space included, is 13 characters.
    EXPECT_EQ(f.GetLength(), 13 + 500);
    EXPECT_EQ(CString(nullptr), "");
}

TEST(KitArray, AddsInOrderAndAnswersNullOutOfRange) {
    CObject a, b;
    CObArray arr;
    EXPECT_EQ(arr.GetAt(0), nullptr);
    EXPECT_EQ(arr.Add(&a), 0);
    EXPECT_EQ(arr.Add(&b), 1);
    ASSERT_EQ(arr.GetSize(), 2);
    EXPECT_EQ(arr.GetAt(0), &a);
    EXPECT_EQ(arr[1], &b);
    // The size is 2, so index 2 is the first past the end.
    EXPECT_EQ(arr.GetAt(2), nullptr);
    EXPECT_EQ(arr.GetAt(-1), nullptr);
    arr.RemoveAll();
    EXPECT_EQ(arr.GetSize(), 0);
}

}  // namespace
