// SPDX-License-Identifier: MIT
// The line layouts of every SortMode, the fields the readers take from a line's record, and
// where the report lists put the lines.
#include "engine/report/ReportLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/report/ReportList.h"
#include "engine/report/TextRoutines.h"
#include "engine/walk/Scanner.h"
#include "tests/support/ScanFixture.h"

namespace {

struct Line {
    std::string text;
    ReportLineFields fields;
};

Line Make(SortMode mode, LineKind kind, const std::string& name, ByteTotal figure,
          std::int64_t count) {
    Line l;
    const ReportLine record{kind, name, figure, count};
    FormatReportLine(mode, record, &l.text);
    ReadReportLine(mode, record, &l.fields);
    return l;
}

// The fields the readers' fixed columns give.
struct Fixed {
    std::string figure, count, name;
};
Fixed FixedColumns(const std::string& text, SortMode mode) {
    if (mode == SORT_SIZE) {
        return {SubString(text, 1, 12), SubString(text, 17, 6), SubString(text, 25, 80)};
    }
    return {SubString(text, 81, 12), SubString(text, 97, 6), SubString(text, 104, 80)};
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) {
        out += s;
    }
    return out;
}

}  // namespace

// Every layout, against the format strings that define it, for names and figures that fit the
// fixed columns; each reads back exactly as the fixed columns give it.
TEST(ReportLine, LayoutsAndTheFixedColumns) {
    struct Case {
        SortMode mode;
        std::string name;
        std::uint64_t own, sub;
        std::int64_t ownFiles, subFiles;
        std::size_t lengths[2];
    } cases[] = {
        {SORT_ALPHA, "C:\\", 0, 0, 0, 0, {184, 0}},
        {SORT_FLAT, "C:\\DOS\\", 12345, 12345, 3, 3, {184, 0}},
        {SORT_ALPHA, "C:\\DOS\\", 100, 150, 2, 3, {186, 184}},
        {SORT_FLAT, "/data/", 5, 999999999, 1, 7, {186, 184}},
        {SORT_SIZE, "C:\\", 0, 0, 0, 0, {106, 0}},
        {SORT_SIZE, "C:\\DOS\\", 100, 150, 2, 3, {108, 108}},
        {SORT_SIZE, std::string(80, 'n'), 1, 999999999, 999999, 999999, {108, 108}},
        {SORT_ALPHA, std::string(80, 'n'), 1, 2, 1, 2, {186, 184}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> want =
            ExpectedLines(c.mode, c.name, c.own, c.ownFiles, c.sub, c.subFiles);
        std::vector<Line> got;
        if (c.own == c.sub) {
            got.push_back(Make(c.mode, LineKind::Single, c.name, c.sub, c.ownFiles));
        } else {
            const std::int64_t subCount = c.mode == SORT_SIZE ? c.ownFiles : c.subFiles;
            got.push_back(Make(c.mode, LineKind::SubTree, c.name, c.sub, subCount));
            got.push_back(Make(c.mode, LineKind::Own, c.name, c.own, c.ownFiles));
        }
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(c.mode) << ' ' << c.name << " line " << i);
            EXPECT_EQ(got[i].text, want[i]);
            EXPECT_EQ(got[i].text.size(), c.lengths[i]);
            const ReportLineFields& f = got[i].fields;
            const Fixed fixed = FixedColumns(got[i].text, c.mode);
            EXPECT_EQ(f.figure, fixed.figure);
            EXPECT_EQ(f.count, fixed.count);
            EXPECT_EQ(f.name, fixed.name);
            EXPECT_EQ(f.bSubTree, got.size() == 2 && i == 0);
        }
    }
}

TEST(ReportLine, ColumnsOfAnEmptyDirectoryAndOfTheWidestFigure) {
    const Line empty = Make(SORT_ALPHA, LineKind::Single, "C:\\", 0, 0);
    EXPECT_EQ(empty.text.substr(0, 3), "C:\\");
    EXPECT_EQ(empty.text.substr(104, 3), "C:\\");
    EXPECT_EQ(empty.text[80], '(');
    EXPECT_EQ(empty.text.substr(81, 12), std::string(11, ' ') + "0");
    EXPECT_EQ(empty.text.substr(97, 6), "     0");

    const Line fits = Make(SORT_ALPHA, LineKind::Single, "C:\\", 999999999, 1);
    EXPECT_EQ(fits.text.substr(80, 14), "( 999,999,999)");
    const Line wide = Make(SORT_FLAT, LineKind::Single, "C:\\", 1000000000, 1);
    EXPECT_EQ(wide.text.substr(80, 15), "(1,000,000,000)");
    EXPECT_EQ(wide.text[94], ')');
    EXPECT_EQ(wide.text.size(), 185u);
}

// Widened fields read back whole from the record, whatever moved them in the text.
TEST(ReportLine, WidenedFieldsReadBackWhole) {
    const std::string longName = "/" + std::string(150, 'd') + "/";
    struct Case {
        SortMode mode;
        LineKind kind;
        std::string name;
        std::uint64_t figure;
        std::int64_t count;
        std::string figureText, countText, nameField;
    } cases[] = {
        {SORT_ALPHA, LineKind::SubTree, longName, 5000000000, 12, "5,000,000,000", "    12",
         longName},
        {SORT_FLAT, LineKind::Own, "C:\\", 1, 40000000, "           1", "40000000",
         "C:\\" + std::string(77, ' ')},
        {SORT_SIZE, LineKind::Own, longName, 18446744073709551615u, 1234567,
         "18,446,744,073,709,551,615", "1234567", " " + longName},
        {SORT_SIZE, LineKind::Single, longName, 3, 0, "           3", "     0", " " + longName},
        {SORT_SIZE, LineKind::SubTree, std::string(81, 'x'), 3, 0, "           3", "     0",
         " " + std::string(81, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " figure " << c.figure);
        const Line l = Make(c.mode, c.kind, c.name, c.figure, c.count);
        const ReportLineFields& f = l.fields;
        EXPECT_EQ(f.figure, c.figureText);
        EXPECT_EQ(f.count, c.countText);
        EXPECT_EQ(f.name, c.nameField);
        EXPECT_EQ(f.bSubTree, c.kind == LineKind::SubTree);
        // The fields are those of the text, where it put them.
        EXPECT_NE(l.text.find(f.figure), std::string::npos);
        EXPECT_NE(l.text.find(f.name), std::string::npos);
    }
}

// The sub-tree kind comes from the record: "**" in a name (any byte but "/" may be in one)
// makes no sub-tree line.
TEST(ReportLine, KindComesFromTheRecordNotTheText) {
    const Line starred = Make(SORT_ALPHA, LineKind::Single, "/a**b/", 9, 1);
    EXPECT_FALSE(starred.fields.bSubTree);
    EXPECT_NE(starred.text.find("**"), std::string::npos);
    EXPECT_TRUE(Make(SORT_SIZE, LineKind::SubTree, "/x/", 9, 1).fields.bSubTree);
}

// Where each SortMode's list takes a directory's lines, what the sub-tree line counts, and what
// the emission leaves in the report.
TEST(ReportLine, EmitPlacesLinesByTheReportsSortMode) {
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        ReportData report;
        CReportList list(mode);
        report.m_pList = &list;
        // Last in size order too.
        list.AddLine(list.AddDirectory("~marker/"), LineKind::Single, ~0ull, 0);
        std::string marker;
        FormatReportLine(mode, list.Line(0), &marker);
        report.m_nFileCount = 42;
        EmitDirectoryLines(report, "C:\\DOS\\", 100, 2, 150, 3);
        EXPECT_EQ(report.m_strName, "C:\\DOS\\");
        EXPECT_EQ(report.m_lTotalFiles, 42);
        const std::vector<std::string> want = ExpectedLines(mode, "C:\\DOS\\", 100, 2, 150, 3);
        const lst::CListStore& s = list.Store();
        ASSERT_EQ(s.GetCount(), 3);
        if (mode == SORT_FLAT) {
            // The own line at the top, the sub-tree line at the bottom.
            EXPECT_EQ(s.GetText(0), want[1]);
            EXPECT_EQ(s.GetText(1), marker);
            EXPECT_EQ(s.GetText(2), want[0]);
        } else {
            // Sorted: own before sub-tree, both before "marker".
            EXPECT_EQ(s.GetText(0), want[1]);
            EXPECT_EQ(s.GetText(1), want[0]);
            EXPECT_EQ(s.GetText(2), marker);
        }
        EXPECT_EQ(list.Line(0).kind, LineKind::Own);
        EXPECT_EQ(KindOfLine(s.GetItemData(0)), LineKind::Own);
        std::string path;
        EXPECT_EQ(list.Line(0, &path).path, "C:\\DOS\\");
        EXPECT_EQ(list.Line(0).bytes, 100u);
    }
}

// Size order goes by the figure's value; text order would put 10,000,000,000 before
// 2,000,000,000. Name order puts a directory before what it holds.
TEST(ReportLine, ListOrders) {
    auto order = [](SortMode mode, std::vector<std::pair<std::string, std::uint64_t>> dirs) {
        ReportData report;
        CReportList list(mode);
        report.m_pList = &list;
        for (const auto& [name, bytes] : dirs) {
            EmitDirectoryLines(report, name, bytes, 1, bytes, 1);
        }
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            std::string path;
            names.emplace_back(list.Line(i, &path).path);
        }
        return names;
    };
    EXPECT_EQ(order(SORT_SIZE, {{"/big/", 10000000000},
                                {"/b/", 12345},
                                {"/mid/", 2000000000},
                                {"/a/", 5},
                                {"/huge/", 18000000000000000000u}}),
              (std::vector<std::string>{"/a/", "/b/", "/mid/", "/big/", "/huge/"}));
    EXPECT_EQ(order(SORT_SIZE, {{"/z/", 7}, {"/y/", 7}}), (std::vector<std::string>{"/y/", "/z/"}));
    EXPECT_EQ(
        order(SORT_ALPHA, {{"C:\\DOS\\SUB\\", 1}, {"C:\\DOS\\", 2}, {"C:\\", 3}, {"C:\\abc\\", 4}}),
        (std::vector<std::string>{"C:\\", "C:\\abc\\", "C:\\DOS\\", "C:\\DOS\\SUB\\"}));
}

TEST(ReportOptions, StartupFontAndStoredMasks) {
    const LOGFONT lf = CReportOptions::StartupReportFont();
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_EQ(lf.lfWeight, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x12);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    const CReportOptions fresh;
    EXPECT_EQ(fresh.nSortMode, SORT_ALPHA);
    for (const std::string& mask : fresh.szMask) {
        EXPECT_EQ(mask, "");
    }

    struct Case {
        std::string typed, stored;
    } cases[] = {
        {"mp4", "MP4"},
        {".exe", ".EXE"},
        {"abcdefghij", "ABCDEFGH"},
        {"", ""},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9"},      // only ASCII letters change
        {Repeat("\xc3\xa9", 9), Repeat("\xc3\xa9", 8)},  // 8 characters, not 8 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredMaskText(c.typed), c.stored) << c.typed;
    }
}

// A report takes the caller's masks when it is made; later changes leave it alone.
TEST(ReportOptions, ReportCopiesTheMasksWhenMade) {
    CReportOptions options;
    options.szMask[1] = "EXE";
    options.szMask[5] = "LOG";
    ReportData report(options.szMask);
    options.szMask[1] = "BAT";
    EXPECT_EQ(report.m_szMask[1], "EXE");
    EXPECT_EQ(report.m_szMask[2], "");
    EXPECT_EQ(report.m_szMask[5], "LOG");
    EXPECT_EQ(ReportData().m_szMask[1], "");
}
