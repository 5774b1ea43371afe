// SPDX-License-Identifier: MIT
// Report printing, printed to PDF files through the print dialog and read back with poppler's
// pdfinfo and pdftotext: the dated and numbered headers, the paging, the columns of the fields,
// what the report could not read after its lines, and the cancelled dialog.
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "draw/PrintReport.h"
#include "engine/report/ReportLine.h"
#include "platform/fs/Today.h"
#include "platform/ui/DC.h"
#include "platform/ui/PrinterDC.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/UiTestSupport.h"

namespace {

namespace stdfs = std::filesystem;

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        pclose(p);
    }
    return out;
}

/// One directory's lines in a report list of nSortMode, placed as the scanner places them.
void AddDirectory(CReportList& list, const std::string& name, std::uint64_t own, std::uint64_t tree,
                  std::int64_t nOwn, std::int64_t nTree) {
    const CReportList::DirId nDir = list.AddDirectory(name);
    if (own == tree) {
        list.AddLine(nDir, LineKind::Single, tree, nOwn);
    } else {
        const bool bOwnCount = TraitsOf(list.m_nSortMode).subTreeCount == SubTreeCount::Own;
        list.AddLine(nDir, LineKind::SubTree, tree, bOwnCount ? nOwn : nTree);
        list.AddLine(nDir, LineKind::Own, own, nOwn);
    }
}

/// A word that pdftotext found, with its box in points.
struct Word {
    std::string text;
    double xMin, xMax, yMin;
};

class PrintReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = stdfs::temp_directory_path() /
                ("tarnwick-print-" + std::to_string(::getpid()) + "-" + std::to_string(++s_nRun));
        stdfs::create_directories(m_dir);
        // The printer the dialog offers first prints as this one does: its page height and
        // line height give the lines that fit a page.
        HDC hDC = CreateDC("PDF", nullptr, (m_dir / "probe.pdf").c_str(), nullptr);
        ASSERT_NE(hDC, nullptr);
        CDC* pDC = CDC::FromHandle(hDC);
        m_nPageWidth = pDC->GetDeviceCaps(HORZRES);
        m_nPageHeight = pDC->GetDeviceCaps(VERTRES);
        m_nLineHeight = pDC->GetTextExtent("0", 1).cy;
        m_nCharWidth = pDC->GetTextExtent("0", 1).cx;
        DeleteDC(hDC);
        // A line goes on a page when it ends above the printable height.
        m_nFirstPageLines = (m_nPageHeight - (50 + 3 * m_nLineHeight)) / m_nLineHeight;
        ASSERT_GT(m_nFirstPageLines, 20);
    }
    void TearDown() override { stdfs::remove_all(m_dir); }

    /// Prints the report through the dialog into a new PDF file; its path.
    std::string Print(const CReportList& list, std::span<const ReadFailure> unread = {}) {
        const std::string path =
            (m_dir / ("report-" + std::to_string(++m_nFiles) + ".pdf")).string();
        ModalDriver<QPrintDialog> drive([&](QPrintDialog* d) {
            auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(QString::fromStdString(path));
            d->accept();
        });
        PrintReport(list, nullptr, unread);
        EXPECT_TRUE(drive.Ran());
        return path;
    }
    static int Pages(const std::string& pdf) {
        const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>/dev/null");
        std::smatch m;
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }
    static std::vector<Word> Words(const std::string& pdf, int nPage = 1) {
        const std::string n = std::to_string(nPage);
        const std::string xml =
            RunCommand("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
        const std::regex word(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">"
            "([^<]*)</word>");
        std::vector<Word> out;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word);
             it != std::sregex_iterator(); ++it) {
            out.push_back(
                Word{(*it)[4], std::stod((*it)[1]), std::stod((*it)[3]), std::stod((*it)[2])});
        }
        return out;
    }
    /// The page's lines as texts, each word at the column its position gives: every page begins
    /// with a header whose first word stands at x = 50 and is eight characters wide.
    static std::vector<std::string> PageLines(const std::string& pdf, int nPage) {
        std::vector<Word> words = Words(pdf, nPage);
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return a.yMin + 1 < b.yMin || (std::abs(a.yMin - b.yMin) <= 1 && a.xMin < b.xMin);
        });
        std::vector<std::string> lines;
        if (words.empty() || words[0].text != "Tarnwick") {
            return lines;
        }
        const double x50 = words[0].xMin;
        const double w0 = (words[0].xMax - words[0].xMin) / 8.0;
        double y = -1;
        for (const Word& w : words) {
            if (lines.empty() || w.yMin > y + 1) {
                lines.emplace_back();
                y = w.yMin;
            }
            std::string& line = lines.back();
            const auto col = static_cast<std::size_t>(std::lround((w.xMin - x50) / w0));
            if (line.size() < col) {
                line.resize(col, ' ');
            }
            line += w.text;
        }
        return lines;
    }
    static std::string Header(int nPage) {
        const fs::Date d = fs::Today();
        return PrintHeaderText(d.nDay, d.nMonth, d.nYear, nPage).Str();
    }
    /// A report of n single-line directories C:\DIR0001\ and so on.
    static void Fill(CReportList& list, int n) {
        for (int i = 1; i <= n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "C:\\DIR%04d\\", i);
            AddDirectory(list, name, 1000u * i, 1000u * i, i, i);
        }
    }

    /// Where the printable area ends, in the points of the PDF page whose header's first word
    /// is at; the device's pixels are w0 / m_nCharWidth points each.
    struct Area {
        double right, bottom;
    };
    Area PrintableArea(const Word& header) const {
        const double scale = (header.xMax - header.xMin) / 8.0 / m_nCharWidth;
        return {header.xMin + (m_nPageWidth - 50) * scale,
                header.yMin + (m_nPageHeight - 50) * scale};
    }

    stdfs::path m_dir;
    int m_nPageWidth = 0, m_nPageHeight = 0, m_nLineHeight = 0, m_nCharWidth = 0;
    int m_nFirstPageLines = 0;
    int m_nFiles = 0;
    static inline int s_nRun = 0;
};

TEST(PrintHeader, IsTheProductTheDateAndThePageWithTheirBlanks) {
    EXPECT_EQ(PrintHeaderText(19, 12, 1994, 1).Str(), "Tarnwick Printout" + std::string(17, ' ') +
                                                          "19-12-1994" + std::string(26, ' ') +
                                                          "Page 1");
    EXPECT_EQ(
        PrintHeaderText(5, 3, 1995, 12).Str(),
        "Tarnwick Printout" + std::string(17, ' ') + "5-3-1995" + std::string(26, ' ') + "Page 12");
}

TEST_F(PrintReportTest, EveryPageBeginsWithItsHeaderDatedToday) {
    CReportList list(SORT_ALPHA);
    Fill(list, m_nFirstPageLines + 3);
    const std::string pdf = Print(list);
    ASSERT_EQ(Pages(pdf), 2);
    const std::vector<std::string> page1 = PageLines(pdf, 1);
    const std::vector<std::string> page2 = PageLines(pdf, 2);
    ASSERT_FALSE(page1.empty());
    ASSERT_EQ(page2.size(), 4u);  // the header and the last three lines
    EXPECT_EQ(page1.front(), Header(1));
    EXPECT_EQ(page2.front(), Header(2));
    EXPECT_EQ(page1.size(), static_cast<std::size_t>(m_nFirstPageLines) + 1);
    char last[32];
    std::snprintf(last, sizeof last, "C:\\DIR%04d\\", m_nFirstPageLines + 3);
    EXPECT_NE(page2.back().find(last), std::string::npos);
}

// A line goes on a page only when it ends above the printable height, a line that takes two
// printed lines (a long name) with both; no printout ends with a page that holds only its
// header, but a report without lines is one header.
TEST_F(PrintReportTest, ALineGoesOnAPageOnlyWhenItEndsAboveThePrintableHeight) {
    struct Case {
        int nLines;
        bool bLongLast;  // the last line's name takes a second printed line
        int nPages;
        std::size_t nLastPageLines;
    };
    const int n = m_nFirstPageLines;
    const Case cases[] = {{n, false, 1, static_cast<std::size_t>(n) + 1},
                          {n + 1, false, 2, 2},
                          {n, true, 2, 3},
                          {n - 1, true, 1, static_cast<std::size_t>(n) + 1},
                          {0, false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nLines << " lines" << (c.bLongLast ? ", long" : ""));
        CReportList list(SORT_ALPHA);  // the long name sorts last
        Fill(list, c.nLines - (c.bLongLast ? 1 : 0));
        if (c.bLongLast) {
            AddDirectory(list, "C:\\" + std::string(150, 'n') + "\\", 1, 1, 1, 1);
        }
        const std::string pdf = Print(list);
        ASSERT_EQ(Pages(pdf), c.nPages);
        const std::vector<std::string> last = PageLines(pdf, c.nPages);
        EXPECT_EQ(last.size(), c.nLastPageLines);
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.front(), Header(c.nPages));
        for (int page = 1; page <= c.nPages; ++page) {
            const std::vector<Word> words = Words(pdf, page);
            ASSERT_FALSE(words.empty());
            const double bottom = PrintableArea(words[0]).bottom;
            const double h = (words[0].xMax - words[0].xMin) / 8.0 / m_nCharWidth * m_nLineHeight;
            for (const Word& w : words) {
                EXPECT_LE(w.yMin + h, bottom + 0.01) << w.text << " on page " << page;
            }
        }
    }
}

TEST_F(PrintReportTest, FieldsPrintAtTheWindowsColumnsWithoutTheMarker) {
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
        CReportList list(mode);
        AddDirectory(list, "C:\\TOOLS\\", 12345, 1234567, 7, 42);
        const std::string pdf = Print(list);
        const std::vector<Word> words = Words(pdf);
        // The header's first word starts at x = 50 and shows the width of one character.
        ASSERT_GE(words.size(), 2u);
        ASSERT_EQ(words[0].text, "Tarnwick");  // poppler gives the page's first text first
        const double x50 = words[0].xMin;
        const double w0 = (words[0].xMax - words[0].xMin) / 8.0;
        auto find = [&](const std::string& text, double yAfter) -> const Word* {
            for (const Word& w : words) {
                if (w.text == text && w.yMin > yAfter) {
                    return &w;
                }
            }
            return nullptr;
        };
        const double yBody = words[0].yMin + 1;
        const Word* tree = find("1,234,567", yBody);
        const Word* own = find("12,345", yBody);
        ASSERT_TRUE(tree && own) << static_cast<int>(mode);
        const Word* count = find(mode == SORT_SIZE ? "7" : "42", yBody);
        const Word* name = find("C:\\TOOLS\\", yBody);
        ASSERT_TRUE(count && name) << static_cast<int>(mode);
        if (mode == SORT_SIZE) {
            // Left-aligned fields: the right-aligned figure shows its blanks first.
            EXPECT_NEAR(tree->xMin, x50 + 3 * w0, 0.5);
            EXPECT_NEAR(own->xMin, x50 + 6 * w0, 0.5);
            EXPECT_NEAR(count->xMin, x50 + 20 * w0, 0.5);
            EXPECT_NEAR(name->xMin, x50 + 25 * w0, 0.5);
        } else {
            EXPECT_NEAR(tree->xMax, x50 + 12 * w0, 0.5);
            EXPECT_NEAR(own->xMax, x50 + 12 * w0, 0.5);
            EXPECT_NEAR(count->xMax, x50 + 21 * w0, 0.5);
            EXPECT_NEAR(name->xMin, x50 + 24 * w0, 0.5);
        }
        for (const Word& w : words) {
            EXPECT_EQ(w.text.find("**"), std::string::npos) << static_cast<int>(mode);
        }
    }
}

// Figures of any 64-bit size print whole, none left of the printable area, in columns that the
// report's widest figure and count set, the names after them; in both layouts.
TEST_F(PrintReportTest, FiguresOfAnySizePrintWholeInTheColumnsOfTheWidest) {
    for (SortMode mode : {SORT_ALPHA, SORT_SIZE}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        CReportList list(mode);
        AddDirectory(list, "C:\\A\\", 5, 5, 1, 1);
        AddDirectory(list, "C:\\B\\", 10000000000000, 10000000000000, 2, 2);  // 10 TB
        AddDirectory(list, "C:\\Z\\", 18446744073709551615u, 18446744073709551615u, 1234567,
                     1234567);
        const std::vector<Word> words = Words(Print(list));
        ASSERT_FALSE(words.empty());
        ASSERT_EQ(words[0].text, "Tarnwick");
        const double x50 = words[0].xMin;
        const double w0 = (words[0].xMax - words[0].xMin) / 8.0;
        struct Row {
            std::string figure, count, name;
        };
        const Row rows[] = {{"5", "1", "C:\\A\\"},
                            {"10,000,000,000,000", "2", "C:\\B\\"},
                            {"18,446,744,073,709,551,615", "1234567", "C:\\Z\\"}};
        for (const Row& r : rows) {
            const auto name = std::find_if(words.begin(), words.end(),
                                           [&](const Word& w) { return w.text == r.name; });
            ASSERT_NE(name, words.end()) << r.name;
            auto onRow = [&](const std::string& text) -> const Word* {
                for (const Word& w : words) {
                    if (w.text == text && std::abs(w.yMin - name->yMin) < 1) {
                        return &w;
                    }
                }
                return nullptr;
            };
            const Word* figure = onRow(r.figure);
            const Word* count = onRow(r.count);
            ASSERT_TRUE(figure && count) << r.name;
            // 26 places of figure, three, 7 of count, three: the name's column.
            EXPECT_GE(figure->xMin, x50 - 0.5) << r.name;
            EXPECT_NEAR(figure->xMax, x50 + 26 * w0, 0.5) << r.name;
            EXPECT_NEAR(count->xMax, x50 + 36 * w0, 0.5) << r.name;
            EXPECT_NEAR(name->xMin, x50 + (mode == SORT_SIZE ? 40 : 39) * w0, 0.5) << r.name;
        }
    }
}

// A line wider than the printable area goes on under the name column on the printed lines
// after it: the whole name on paper, cut between characters, nothing past the area's right
// edge, the next report line below.
TEST_F(PrintReportTest, ALongLineGoesOnUnderTheNameColumn) {
    std::string accents;
    for (int i = 0; i < 150; ++i) {
        accents += "\xc3\xa9";  // e acute: two bytes
    }
    const std::string names[] = {"C:\\" + std::string(250, 'n') + "\\SUB\\",
                                 "C:\\" + accents + "\\"};
    for (const auto& [name, mode] :
         {std::pair{names[0], SORT_ALPHA}, std::pair{names[0], SORT_SIZE},
          std::pair{names[1], SORT_FLAT}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " " << name);
        CReportList list(mode);
        // The other line comes next: by name and size as it sorts, unsorted as it was added
        // first, since each line goes to the top.
        if (mode == SORT_FLAT) {
            AddDirectory(list, "C:\\ZZ\\", 9, 9, 1, 1);
        }
        AddDirectory(list, name, 7, 7, 1, 1);
        if (mode != SORT_FLAT) {
            AddDirectory(list, "C:\\ZZ\\", 9, 9, 1, 1);
        }
        const std::vector<Word> words = Words(Print(list));
        ASSERT_FALSE(words.empty());
        ASSERT_EQ(words[0].text, "Tarnwick");
        const double x50 = words[0].xMin;
        const double w0 = (words[0].xMax - words[0].xMin) / 8.0;
        const double h = w0 / m_nCharWidth * m_nLineHeight;
        const double right = PrintableArea(words[0]).right;
        const double nameX = x50 + (mode == SORT_SIZE ? 25 : 24) * w0;
        // The words of the name: the first after the count, each further one under it.
        std::string whole;
        double y = -1;
        const Word* next = nullptr;
        for (const Word& w : words) {
            EXPECT_LE(w.xMax, right + 0.01) << w.text;
            if (std::abs(w.xMin - nameX) < 0.5 && w.text.rfind("C:\\ZZ\\", 0) == 0) {
                next = &w;
            } else if (w.xMin >= nameX - 0.5 && w.yMin > words[0].yMin + 1) {
                EXPECT_NEAR(w.xMin, nameX, 0.5) << w.text;
                if (y >= 0) {
                    EXPECT_NEAR(w.yMin, y + h, 0.5) << w.text;
                }
                y = w.yMin;
                whole += w.text;
            }
        }
        EXPECT_EQ(whole, name);
        ASSERT_NE(next, nullptr);
        EXPECT_NEAR(next->yMin, y + h, 0.5);
    }
}

// What the report could not read follows its lines after an empty line: how much, then each
// path with its reason, indented, a control byte written as \xHH and a long one going on under
// itself; the count never stands alone at the foot of a page.
TEST_F(PrintReportTest, WhatCouldNotBeReadFollowsTheLines) {
    const std::string longPath = "C:\\" + std::string(200, 'q') + "\\f";
    const std::vector<ReadFailure> unread = {{"C:\\LOCKED\\", "Permission denied"},
                                             {"C:\\BAD\x1b\\", "changed during the scan"},
                                             {longPath, "Input/output error"}};
    const std::string expected =
        "C:\\LOCKED\\:Permissiondenied"
        "C:\\BAD\\x1b\\:changedduringthescan" +
        longPath + ":Input/outputerror";
    struct Case {
        int nLines;
        int nCountPage;  // where the count stands
    };
    const int n = m_nFirstPageLines;
    for (const Case& c : {Case{3, 1}, Case{n - 3, 1}, Case{n - 2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.nLines << " lines");
        CReportList list(SORT_ALPHA);
        Fill(list, c.nLines);
        const std::string pdf = Print(list, unread);
        // Every printed line after the headers, with the page it is on.
        std::vector<std::pair<int, std::string>> printed;
        for (int page = 1; page <= Pages(pdf); ++page) {
            const std::vector<std::string> lines = PageLines(pdf, page);
            for (std::size_t i = 1; i < lines.size(); ++i) {
                printed.emplace_back(page, lines[i]);
            }
        }
        ASSERT_GT(printed.size(), static_cast<std::size_t>(c.nLines) + 3);
        const auto& [nPage, count] = printed[c.nLines];
        EXPECT_EQ(count, "2 folders and 1 file could not be read:");
        EXPECT_EQ(nPage, c.nCountPage);
        EXPECT_EQ(printed[c.nLines + 1].first, nPage) << "the count alone at a page's foot";
        std::string rest;
        for (std::size_t i = c.nLines + 1; i < printed.size(); ++i) {
            const std::string& line = printed[i].second;
            EXPECT_TRUE(line.rfind("  ", 0) == 0 && line[2] != ' ') << line;
            for (char ch : line) {
                rest += ch == ' ' ? "" : std::string(1, ch);
            }
        }
        EXPECT_EQ(rest, expected);
        if (c.nCountPage == 1) {
            // An empty line between the last report line and the count.
            const std::vector<Word> words = Words(pdf, 1);
            const double h = (words[0].xMax - words[0].xMin) / 8.0 / m_nCharWidth * m_nLineHeight;
            double yLast = 0, yCount = 0;
            for (const Word& w : words) {
                yLast = w.text.rfind("C:\\DIR", 0) == 0 ? std::max(yLast, w.yMin) : yLast;
                yCount = w.text == "folders" ? w.yMin : yCount;
            }
            EXPECT_NEAR(yCount - yLast, 2 * h, 0.5);
        }
    }
}

TEST_F(PrintReportTest, ACancelledDialogPrintsNothingAndSaysSo) {
    CReportList list(SORT_ALPHA);
    Fill(list, 3);
    ModalWatcher watcher;  // cancels the print dialog, then answers the box
    PrintReport(list, nullptr);
    ASSERT_EQ(watcher.Boxes().size(), 2u);
    EXPECT_EQ(watcher.Boxes()[1].strCaption, "Tarnwick");
    EXPECT_EQ(watcher.Boxes()[1].strText, "Operation Cancelled.");
}

}  // namespace
