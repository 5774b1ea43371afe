// SPDX-License-Identifier: MIT
// The File Report dialog: a report's masks, bytes per mask and files, each field showing its
// whole text for the largest figures a report can hold on today's disks.
#include <QtGui/QFontInfo>
#include <QtWidgets/QLineEdit>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/report/ByteTotal.h"
#include "shell/Commands.h"
#include "shell/DialogIds.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/ui/ModalDriver.h"

namespace {

class FileReportDlgTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram({{'D', m_tree.Root()}});
    }
    CTempTree m_tree;
};

QString TextOf(QWidget* pDialog, int nID) {
    auto* e = qobject_cast<QLineEdit*>(DialogControl(pDialog, nID));
    return e == nullptr ? QStringLiteral("<none>") : e->text();
}

/// Where a field's cursor stands once the field has painted (it scrolls its text then).
int CursorX(QLineEdit* e) {
    e->repaint();
    return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

TEST_F(FileReportDlgTest, ShowsTheReportsBytesPerMaskAndItsFiles) {
    auto* pReport = new CReportWnd;
    ASSERT_TRUE(IsWindow(pReport->m_hWnd));
    const char* masks[6] = {"", "TXT", "BIN", "", "LOG", ""};
    // The largest total a report can hold comes out whole as well.
    const ByteTotal bytes[6] = {0, 1234567, ~ByteTotal{0}, 0, 4000000000ull, 9};
    for (int k = 1; k <= 5; ++k) {
        pReport->m_report.m_szMask[k] = masks[k];
        pReport->m_report.m_dwMaskBytes[k] = bytes[k];
    }
    pReport->m_report.m_lTotalFiles = 3456;
    QStringList figures, shownMasks;
    QString files, figureFamily, filesFamily;
    bool bReadOnly = false;
    ModalDriver<> drive([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("File Report"));
        for (int k = 1; k <= 5; ++k) {
            figures << TextOf(w, IDC_MASK_BYTES[k]);
            shownMasks << TextOf(w, IDC_MASK[k]);
        }
        files = TextOf(w, IDC_TOTAL_FILES);
        figureFamily = QFontInfo(DialogControl(w, 1016)->font()).family();
        filesFamily = QFontInfo(DialogControl(w, IDC_TOTAL_FILES)->font()).family();
        bReadOnly = qobject_cast<QLineEdit*>(DialogControl(w, 1016))->isReadOnly() &&
                    qobject_cast<QLineEdit*>(DialogControl(w, 1011))->isReadOnly();
        ClickOn(w, IDCANCEL);  // "Close"
    });
    TheMainFrame->SendMessage(WM_COMMAND, IDM_FILE_TYPE_REPORT, 0);
    ASSERT_TRUE(drive.Ran());
    EXPECT_EQ(figures, (QStringList{"     1,234,567 bytes",
                                    "340,282,366,920,938,463,463,374,607,431,768,211,455 bytes",
                                    "             0 bytes", " 4,000,000,000 bytes",
                                    "             9 bytes"}));
    EXPECT_EQ(shownMasks, (QStringList{"TXT", "BIN", "", "LOG", ""}));
    EXPECT_EQ(files, QStringLiteral("3,456"));
    EXPECT_EQ(figureFamily, QStringLiteral("Liberation Mono"));  // ListFont
    EXPECT_NE(filesFamily, figureFamily);                        // the dialog's own font
    EXPECT_TRUE(bReadOnly);
    EXPECT_EQ(pReport->m_report.m_dwMaskBytes[1], 1234567u);  // nothing changed
}

TEST_F(FileReportDlgTest, EveryFieldShowsItsWholeTextForAny64BitFigure) {
    auto* pReport = new CReportWnd;
    ASSERT_TRUE(IsWindow(pReport->m_hWnd));
    for (int k = 1; k <= 5; ++k) {
        pReport->m_report.m_szMask[k] = "WWWWWWWW";  // the widest mask of the most letters
        pReport->m_report.m_dwMaskBytes[k] = ~std::uint64_t{0};
    }
    pReport->m_report.m_lTotalFiles = INT64_MAX;
    // Each field: how far its text runs past what the field shows (0 when it all shows).
    std::vector<std::pair<QString, int>> cut;
    ModalDriver<> drive([&](QDialog* w) {
        std::vector<int> ids = {IDC_TOTAL_FILES};
        for (int k = 1; k <= 5; ++k) {
            ids.push_back(IDC_MASK[k]);
            ids.push_back(IDC_MASK_BYTES[k]);
        }
        for (int id : ids) {
            auto* e = qobject_cast<QLineEdit*>(DialogControl(w, id));
            ASSERT_NE(e, nullptr) << id;
            // With the cursor at the end, a text that does not fit has scrolled: the cursor
            // then stands less than the text's width right of where it stood at the start.
            e->home(false);
            const int start = CursorX(e);
            e->end(false);
            const int end = CursorX(e);
            const int width = QFontMetrics(e->font()).horizontalAdvance(e->text());
            cut.emplace_back(e->text(), width - (end - start));
        }
        ClickOn(w, IDCANCEL);
    });
    TheMainFrame->SendMessage(WM_COMMAND, IDM_FILE_TYPE_REPORT, 0);
    ASSERT_TRUE(drive.Ran());
    ASSERT_EQ(cut.size(), 11u);
    EXPECT_EQ(cut[0].first, QStringLiteral("9,223,372,036,854,775,807"));
    EXPECT_EQ(cut[2].first, QStringLiteral("18,446,744,073,709,551,615 bytes"));
    for (const auto& [text, nCut] : cut) {
        EXPECT_EQ(nCut, 0) << text.toStdString();
    }
}

}  // namespace
