// The kit's small classes: CString's cuts and formatting, CObArray's edits at its edges.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Object.h"
#include "platform/ui/String.h"

namespace {

TEST(KitString, CutsStayInsideTheTextAndFormatHasNoLengthLimit) {
    const CString s("C:\\TARNWICK\\");
    EXPECT_EQ(s.Left(2), "C:");
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(3), "TARNWICK\\");
    EXPECT_EQ(s.Mid(3, 4), "TARN");
    EXPECT_EQ(s.Mid(50), "");
    EXPECT_EQ(s.Right(1), "\\");
    EXPECT_EQ(s.Right(40), s);
    EXPECT_EQ(s.GetAt(2), '\\');
    EXPECT_EQ(s.GetAt(12), 0);
    EXPECT_EQ(s.Find("WICK"), 7);
    EXPECT_EQ(s.Find("wick"), -1);

    CString f;
    const std::string longName(500, 'n');
    f.Format("Report for : %s", longName.c_str());
    EXPECT_EQ(f.GetLength(), 13 + 500);
    CString u("mp4 \xC3\xA9");
    u.MakeUpper();
    EXPECT_EQ(u, "MP4 \xC3\xA9");  // only ASCII letters change
    EXPECT_EQ(CString(nullptr), "");
}

TEST(KitArray, EditsAtAndBeyondTheEndsKeepTheOrder) {
    CObject a, b, c;
    CObArray arr;
    EXPECT_EQ(arr.GetUpperBound(), -1);
    EXPECT_EQ(arr.GetAt(0), nullptr);
    arr.Add(&a);
    arr.InsertAt(0, &b);   // b a
    arr.InsertAt(99, &c);  // b a c
    ASSERT_EQ(arr.GetSize(), 3);
    EXPECT_EQ(arr[0], &b);
    EXPECT_EQ(arr[2], &c);
    arr.RemoveAt(1, 5);  // b
    EXPECT_EQ(arr.GetSize(), 1);
    arr.RemoveAt(7);
    arr.SetAtGrow(3, &a);  // b null null a
    EXPECT_EQ(arr.GetSize(), 4);
    EXPECT_EQ(arr[1], nullptr);
    EXPECT_EQ(arr[3], &a);
    EXPECT_EQ(arr[-1], nullptr);
}

}  // namespace
