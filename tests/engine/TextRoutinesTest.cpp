// SPDX-License-Identifier: MIT
#include "engine/report/TextRoutines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(TextRoutines, SubString) {
    struct Case {
        const char* text;
        int start, count;
        const char* want;
    } cases[] = {
        {"C:\\DOS\\", 3, 3, "DOS"}, {"ABC", 1, 10, "BC"}, {"ABC", 5, 2, ""},
        {"ABC", 0, 0, ""},          {"ABC", 3, 1, ""},    {"ABC", 0, -1, ""},
        {"ABC", -1, 2, ""},         {"ABC", 2, 1, "C"},   {"", 0, 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SubString(c.text, c.start, c.count), c.want) << c.text << ' ' << c.start;
    }
}

TEST(TextRoutines, LeftString) {
    struct Case {
        const char* text;
        int n;
        const char* want;
    } cases[] = {
        {"ABC", 5, "ABC"}, {"1234567", 1, "1"}, {"ABC", 0, ""}, {"ABC", -3, ""}, {"ABC", 3, "ABC"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LeftString(c.text, c.n), c.want) << c.text << ' ' << c.n;
    }
}

TEST(TextRoutines, FindFrom) {
    const std::string line = std::string(184, ' ') + "**";
    struct Case {
        std::string text, needle;
        int from, want;
    } cases[] = {
        {"PROG.EXE", "EXE", 0, 6}, {"PROG.EXE", "EXE", 6, 0},
        {"PROG.EXE", "EXE", 5, 6}, {"PROG.EXE", "exe", 0, 0},  // letter case counts
        {"C:\\DOS\\", "\\", 3, 7}, {"C:\\DOS\\", "\\", 0, 3},
        {"ABC", "C", 3, 0},  // at the end: nothing begins there
        {"ABC", "C", 99, 0},       {"ABC", "A", -4, 1},
        {"ABC", "", 0, 0},         {"AB", "ABC", 0, 0},
        {line, "**", 0, 185},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFrom(c.text, c.needle, c.from), c.want) << c.text << " / " << c.needle;
    }
}

TEST(TextRoutines, FormatThousands) {
    const ByteTotal kTop = ~ByteTotal{0};
    const ByteTotal kSparse = (ByteTotal{1} << 63) - 1;  // the largest size one file can have
    struct Case {
        ByteTotal value;
        const char* want;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1005, "1,005"},  // groups inside keep their zeros
        {100000, "100,000"},
        {1000001, "1,000,001"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {999999999, "999,999,999"},
        {1000000000, "1,000,000,000"},
        {4294967295u, "4,294,967,295"},
        {4294967296u, "4,294,967,296"},  // no wrap past 32 bits
        {18446744073709551615u, "18,446,744,073,709,551,615"},
        {ByteTotal{1} << 64, "18,446,744,073,709,551,616"},  // no wrap past 64 bits
        {(ByteTotal{1} << 64) * 1000 + 7, "18,446,744,073,709,551,616,007"},
        {3 * kSparse, "27,670,116,110,564,327,421"},
        {kTop / 10, "34,028,236,692,093,846,346,337,460,743,176,821,145"},
        {kTop, "340,282,366,920,938,463,463,374,607,431,768,211,455"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FormatThousands(c.value), c.want) << c.want;
    }
    EXPECT_EQ(std::strlen(FormatThousands(kTop)), static_cast<std::size_t>(THOUSANDS_MAX_CHARS));
}

TEST(TextRoutines, EscapeControlBytesWritesOnlyControlBytesAsHex) {
    struct Case {
        std::string text;
        const char* want;  // nullptr: nothing to escape, the text stays as it is
    } cases[] = {
        {"plain/name \\ with backslash", nullptr},
        {"caf\xc3\xa9 \xff\xfe half \xe2\x82", nullptr},  // UTF-8 or not: kept
        {"\x7e~ and \x80", nullptr},                      // 0x7E and 0x80 are no control bytes
        {"a\nb", "a\\x0ab"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"\x7f\x1f\x01\t\r", "\\x7f\\x1f\\x01\\x09\\x0d"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"\\x41 stays", nullptr},  // a literal backslash-x is not told apart
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(EscapeControlBytes(c.text, &out), c.want != nullptr) << c.text;
        EXPECT_EQ(out, c.want != nullptr ? c.want : "") << c.text;
    }
    // Every byte below 0x20 is escaped, with lower-case digits.
    for (int b = 0; b < 0x20; ++b) {
        std::string out;
        ASSERT_TRUE(EscapeControlBytes(std::string(1, static_cast<char>(b)), &out));
        char want[8];
        std::snprintf(want, sizeof want, "\\x%02x", b);
        EXPECT_EQ(out, want);
    }
}

// The word-wide search finds a control byte wherever it stands in the word and whatever stands
// beside it: the bytes that sit on either side of the tests' borrows (0x1F/0x20, 0x7E/0x7F/0x80,
// 0xFF, 0x00) at every place of texts up to three words long.
TEST(TextRoutines, FirstControlByteAtEveryPlaceOfAWord) {
    const unsigned char neighbours[] = {0x20, 0x21, 0x7E, 0x80, 0x9F, 0xA0, 0xFF, 'a'};
    const unsigned char bytes[] = {0x00, 0x01, 0x1F, 0x7F, 0x20, 0x7E, 0x80, 0xFF};
    for (std::size_t n = 0; n <= 24; ++n) {
        for (const unsigned char fill : neighbours) {
            const std::string plain(n, static_cast<char>(fill));
            ASSERT_EQ(FirstControlByte(plain), n) << n << " of " << int{fill};
            for (std::size_t at = 0; at < n; ++at) {
                for (const unsigned char b : bytes) {
                    std::string text = plain;
                    text[at] = static_cast<char>(b);
                    const bool bControl = b < 0x20 || b == 0x7F;
                    ASSERT_EQ(FirstControlByte(text), bControl ? at : n)
                        << n << " " << at << " " << int{b} << " in " << int{fill};
                    // A second one later does not hide the first.
                    if (at + 9 < n) {
                        text[at + 9] = '\x7f';
                        ASSERT_EQ(FirstControlByte(text), bControl ? at : at + 9);
                    }
                }
            }
        }
    }
}

// Each routine owns one buffer: a call overwrites its own last result and no other routine's.
TEST(TextRoutines, EachRoutineHasItsOwnBuffer) {
    const char* sub = SubString("ABCDEF", 1, 2);
    const char* left = LeftString("XYZ", 2);
    const char* figure = FormatThousands(1234);
    EXPECT_STREQ(sub, "BC");
    EXPECT_STREQ(left, "XY");
    EXPECT_STREQ(figure, "1,234");
    FormatThousands(5);
    EXPECT_STREQ(sub, "BC");
    EXPECT_STREQ(left, "XY");
}

// Long paths are cut out of lines whole: no result is cut short.
TEST(TextRoutines, LongResultsStayWhole) {
    const std::string text(5000, 'p');
    EXPECT_EQ(std::strlen(SubString(text, 10, 3000)), 3000u);
    EXPECT_EQ(std::strlen(LeftString(text, 4999)), 4999u);
}
