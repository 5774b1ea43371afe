// SPDX-License-Identifier: MIT
// The font chooser on a LOGFONT, and printer contexts: pages as the escapes make them, text
// aligned at its reference point, the starting font.
#include <gtest/gtest.h>

#include <QtGui/QFontInfo>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QListView>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/DC.h"
#include "platform/ui/FontDlg.h"
#include "platform/ui/PrinterDC.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/UiTestSupport.h"

namespace {

namespace stdfs = std::filesystem;

// Checks the font chooser and the printer contexts of the platform layer. The font tests start
// from this record, set up a ModalDriver that acts on the QFontDialog while ChooseFont runs, and
// then look at what came back in the LOGFONT. The printer tests get a fresh PDF context each, draw
// and send escapes to it, and count the pages of the finished file with pdfinfo.
LOGFONT CourierCell14() {
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfWeight = 1;
    lf.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    return lf;
}

TEST(ChooseFont, StartsFromTheRecordAndWritesTheChoiceBackOnOk) {
    LOGFONT lf = CourierCell14();
    CHOOSEFONT cf;
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    QString start;
    ModalDriver<QFontDialog> drive([&](QFontDialog* d) {
        start = d->currentFont().family();
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPointSize(12);
        f.setBold(true);
        f.setItalic(true);
        d->setCurrentFont(f);
        d->accept();
    });
    EXPECT_TRUE(ChooseFont(&cf));
    // start was filled in by the driver while ChooseFont ran, so it can be checked only after the
    // call.
    EXPECT_EQ(start, QStringLiteral("Liberation Mono"));  // what "Courier New" resolves to
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
    // A negative height means the characters without the internal leading, a positive one, as in
    // the starting record, the whole cell: 12 * 96 / 72 = 16.
    EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 96 pixels per inch
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    // The size is given in tenths of a point.
    EXPECT_EQ(cf.iPointSize, 120);
}

TEST(ChooseFont, CancelLeavesTheRecordAsItWas) {
    LOGFONT lf = CourierCell14();
    const LOGFONT before = lf;
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    ModalDriver<QFontDialog> drive([](QFontDialog* d) {
        d->setCurrentFont(QFont(QStringLiteral("Liberation Sans"), 20));
        d->reject();
    });
    EXPECT_FALSE(ChooseFont(&cf));
    // A comparison of the raw bytes also covers what lies behind the end of the face name.
    EXPECT_EQ(std::memcmp(&lf, &before, sizeof lf), 0);
}

TEST(ChooseFont, AnotherFamilyKeepsTheSlantAndWeightOfTheFaceBefore) {
    struct Case {
        bool bItalic;
        LONG nWeight;
        const char* family;  // one without a style of the starting face's name
        const char* style;   // what the user then sees chosen
    };
    // DejaVu Sans calls its plain style "Book" and its slanted ones "Oblique", so a search by the
    // old style's name would find nothing; slant and weight have to be carried over by value.
    for (const Case& c : {Case{false, FW_NORMAL, "DejaVu Sans", "Book"},
                          Case{true, FW_BOLD, "DejaVu Sans", "Bold Oblique"},
                          Case{false, FW_NORMAL, "DejaVu Serif", "Book"}}) {
        LOGFONT lf = CourierCell14();
        lf.lfItalic = c.bItalic ? 1 : 0;
        lf.lfWeight = c.nWeight;
        CHOOSEFONT cf;
        cf.lpLogFont = &lf;
        cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
        QString shown;
        ModalDriver<QFontDialog> drive([&](QFontDialog* d) {
            // The family list comes first, then the styles and the sizes.
            const auto lists = d->findChildren<QListView*>();
            ASSERT_EQ(lists.size(), 3);
            QListView* families = lists[0];
            const QModelIndexList found =
                families->model()->match(families->model()->index(0, 0), Qt::DisplayRole,
                                         QString::fromLatin1(c.family), 1, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << c.family;
            // visualRect of a row that is scrolled out of view lies outside the viewport, and a
            // click there would miss it.
            families->scrollTo(found[0]);
            // A real click rather than setCurrentFont, as the test is about what the dialog does
            // when the user changes the family.
            QTest::mouseClick(families->viewport(), Qt::LeftButton, Qt::NoModifier,
                              families->visualRect(found[0]).center());
            // Read after the click, which makes the dialog choose a style for the new family.
            shown = lists[1]->currentIndex().data().toString();
            d->accept();
        });
        EXPECT_TRUE(ChooseFont(&cf)) << c.family;
        EXPECT_STREQ(lf.lfFaceName, c.family);
        EXPECT_EQ(shown.toStdString(), c.style) << c.family;
        EXPECT_EQ(lf.lfItalic, c.bItalic ? 1 : 0) << c.family << " " << c.style;
        EXPECT_EQ(lf.lfWeight, c.nWeight) << c.family << " " << c.style;
    }
}

// Gives each test its own PDF context and file. The process id and the counter keep the names
// apart between processes and between tests of one process. TearDown deletes the handle; m_pDC is
// merely the object found for it and must not be used after that.
class PrinterDC : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = stdfs::temp_directory_path() / ("tarnwick-printer-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(++s_n) + ".pdf");
        m_hDC = CreateDC("PDF", nullptr, m_path.c_str(), nullptr);
        ASSERT_NE(m_hDC, nullptr);
        m_pDC = CDC::FromHandle(m_hDC);
    }
    void TearDown() override {
        DeleteDC(m_hDC);
        stdfs::remove(m_path);
    }
    // Takes the number behind "Pages:" in pdfinfo's output; stoi skips the blanks before it and
    // stops at the line's end. It gives -1 when no such line comes, as when the tool is not
    // installed. Call it after ENDDOC, once the file is complete.
    int Pages() const {
        std::string out;
        if (FILE* p = popen(("pdfinfo '" + m_path.string() + "' 2>/dev/null").c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p) != nullptr) {
                if (std::strncmp(buf, "Pages:", 6) == 0) {
                    out = buf + 6;
                }
            }
            pclose(p);
        }
        return out.empty() ? -1 : std::stoi(out);
    }
    // This hides the global function inside the fixture, so calls that pass data are written
    // ::Escape.
    int Escape(int n) { return ::Escape(m_hDC, n, 0, nullptr, nullptr); }

    stdfs::path m_path;
    HDC m_hDC = nullptr;
    CDC* m_pDC = nullptr;
    static inline int s_n = 0;
};

TEST_F(PrinterDC, APageIsWhatNewFrameEndsAndNothingFollowsTheLast) {
    ASSERT_GT(::Escape(m_hDC, STARTDOC, 4, "Test", nullptr), 0);
    m_pDC->TextOut(100, 100, "one");
    EXPECT_GT(Escape(NEWFRAME), 0);
    EXPECT_GT(Escape(NEWFRAME), 0);  // a page with nothing on it is still a page
    m_pDC->TextOut(100, 100, "three");
    EXPECT_GT(Escape(NEWFRAME), 0);
    EXPECT_GT(Escape(ENDDOC), 0);
    // Three NEWFRAMEs make three pages; ENDDOC adds none after the last.
    EXPECT_EQ(Pages(), 3);
    EXPECT_EQ(Escape(NEWFRAME), SP_ERROR);  // the document has ended
}

TEST_F(PrinterDC, EscapesOutsideADocumentOrOnOtherContextsFail) {
    EXPECT_EQ(Escape(NEWFRAME), SP_ERROR);
    EXPECT_EQ(Escape(ENDDOC), SP_ERROR);
    // A memory context is no printer, so STARTDOC has to be refused on it.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    EXPECT_EQ(::Escape(memory.m_hDC, STARTDOC, 4, "Test", nullptr), SP_ERROR);
    EXPECT_FALSE(DeleteDC(memory.m_hDC));
}

TEST_F(PrinterDC, StartsWithAFixedPitchFontThatFitsAReportLineAcross) {
    // The wide W and the narrow i being as wide as the 0 stands for a fixed pitch, and so 106
    // characters take 106 times the width of one.
    const CSize zero = m_pDC->GetTextExtent("0", 1);
    EXPECT_EQ(m_pDC->GetTextExtent("W", 1).cx, zero.cx);
    EXPECT_EQ(m_pDC->GetTextExtent("i", 1).cx, zero.cx);
    EXPECT_LE(zero.cx * 106, m_pDC->GetDeviceCaps(HORZRES));
    // Device pixels of a high-resolution printer: a line of text is a few dozen of them.
    EXPECT_GT(m_pDC->GetDeviceCaps(LOGPIXELSY), 299);
    // A twelfth of an inch is 6 points: at 300 pixels per inch the text must be more than 25
    // pixels high.
    EXPECT_GT(zero.cy, m_pDC->GetDeviceCaps(LOGPIXELSY) / 12);
    EXPECT_GT(m_pDC->GetDeviceCaps(VERTRES), 40 * zero.cy);
}

}  // namespace
