// SPDX-License-Identifier: MIT
// The commands on a report's line from the keyboard, its right-click menu and the File menu:
// Ctrl+C copies its folder's path, Delete moves the folder to the Trash and Shift+Delete
// deletes it, each after a confirmation that names the folder, its bytes and its files and
// defaults to Cancel; F5 walks the line's folder again, Ctrl+F5 the whole report; Save Scan As
// writes the report's scan. Afterwards the report reads as a fresh report of the tree; the
// report's own folder is refused with the reason, and a saved scan's report greys what needs
// the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGui/QClipboard>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/Scanner.h"
#include "platform/ui/Menu.h"
#include "shell/Commands.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/EnvSet.h"
#include "tests/support/ScanFixture.h"
#include "tests/ui/ModalDriver.h"

namespace {

// Chooses the item of text in the next pop-up menu, once it shows; records its items and
// whether each is enabled.
class CPopupAnswer {
public:
    explicit CPopupAnswer(const QString& choose) : m_choose(choose) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    bool Ran() const { return m_bRan; }
    QStringList m_items;

private:
    void Poll() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (m_bRan || menu == nullptr || !menu->isVisible()) {
            return;
        }
        m_bRan = true;
        QAction* pChoose = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                m_items << "-";
                continue;
            }
            m_items << a->text() + (a->isEnabled() ? "" : " (greyed)");
            pChoose = a->text().startsWith(m_choose) ? a : pChoose;
        }
        if (pChoose != nullptr && pChoose->isEnabled()) {
            menu->setActiveAction(pChoose);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    }
    QString m_choose;
    QTimer m_timer;
    bool m_bRan = false;
};

class ReportActionsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The home Trash of the test's own, on the tree's device.
        m_dataHome.emplace("XDG_DATA_HOME", m_data.Root());
        m_tree.File("a.txt", 100);
        m_tree.Dir("A");
        m_tree.File("A/x.dat", 50);
        m_tree.Dir("A/A1");
        m_tree.File("A/A1/y.dat", 7000);
        m_tree.Dir("B b");
        m_tree.File("B b/z", 3);
        StartProgram({{'D', m_tree.Root()}});
    }
    void TearDown() override {
        ProgramTest::TearDown();
        m_dataHome.reset();
    }
    static int LineNaming(CReportWnd* pReport, const std::string& path) {
        const std::vector<std::string> lines = LinesOf(pReport);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(path + " ") != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }
    // Selects the line of path and presses key; answer runs on the confirmation, if one opens.
    static bool Press(CReportWnd* pReport, const std::string& path, Qt::Key key,
                      Qt::KeyboardModifiers mods, std::function<void(QMessageBox*)> answer) {
        const int nItem = LineNaming(pReport, path);
        if (nItem < 0) {
            return false;
        }
        CReportListBox* pList = pReport->ReportList();
        pList->SetCurSel(nItem);
        QWidget* view = pList->m_pImpl->client;
        view->setFocus();
        std::unique_ptr<ModalDriver<QMessageBox>> pDriver;
        if (answer) {
            pDriver = std::make_unique<ModalDriver<QMessageBox>>(answer);
        }
        QTest::keyClick(view, key, mods);
        DeliverPosted();
        return !pDriver || pDriver->Ran();
    }
    CTempTree m_tree;
    CTempTree m_data;
    std::optional<CEnvSet> m_dataHome;
};

TEST_F(ReportActionsTest, TheKeysRemoveAndRefreshAndTheReportFollows) {
    RunJob('d');
    ASSERT_FALSE(ReportWindows().empty());
    CReportWnd* pReport = ReportWindows().back();
    const std::vector<std::string> before = LinesOf(pReport);

    // Ctrl+C, and Copy Path from the File menu, put the folder's native path on the clipboard.
    ASSERT_TRUE(Press(pReport, "D:\\A\\A1\\", Qt::Key_C, Qt::ControlModifier, nullptr));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), m_tree.Root() + "A/A1/");
    pReport->ReportList()->SetCurSel(LineNaming(pReport, "D:\\B b\\"));
    TheMainFrame->SendMessage(WM_COMMAND, IDM_COPY_PATH, 0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), m_tree.Root() + "B b/");

    // Delete asks, Cancel first; Escape leaves everything.
    QString asked;
    bool bCancelFirst = false;
    ASSERT_TRUE(
        Press(pReport, "D:\\A\\A1\\", Qt::Key_Delete, Qt::NoModifier, [&](QMessageBox* box) {
            asked = box->text();
            bCancelFirst = static_cast<QAbstractButton*>(box->defaultButton()) ==
                           box->button(QMessageBox::Cancel);
            QTest::keyClick(box, Qt::Key_Escape);
        }));
    EXPECT_TRUE(asked.contains("Trash")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("\"D:\\A\\A1\\\"")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("7,000 bytes in 1 file.")) << asked.toStdString();
    EXPECT_TRUE(bCancelFirst);
    EXPECT_TRUE(Exists(m_tree.Root() + "A/A1/y.dat"));
    EXPECT_EQ(LinesOf(pReport), before);

    // Confirmed: the folder is in the Trash, with its info file, and its lines are gone.
    ASSERT_TRUE(Press(pReport, "D:\\A\\A1\\", Qt::Key_Delete, Qt::NoModifier,
                      [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }));
    EXPECT_FALSE(Exists(m_tree.Root() + "A/A1"));
    EXPECT_TRUE(Exists(m_data.Root() + "Trash/files/A1/y.dat"));
    EXPECT_TRUE(Exists(m_data.Root() + "Trash/info/A1.trashinfo"));
    EXPECT_STREQ(TheMessageBar->m_szLeft, "Moved to the Trash: D:\\A\\A1\\");
    EXPECT_STREQ(TheMessageBar->m_szMiddle, "File Count : 3");
    EXPECT_EQ(LinesOf(pReport), EngineLines("D:\\", SORT_ALPHA));

    // Shift+Delete deletes for good, after saying so.
    ASSERT_TRUE(
        Press(pReport, "D:\\B b\\", Qt::Key_Delete, Qt::ShiftModifier, [&](QMessageBox* box) {
            asked = box->text();
            box->button(QMessageBox::Ok)->click();
        }));
    EXPECT_TRUE(asked.contains("for good")) << asked.toStdString();
    EXPECT_FALSE(Exists(m_tree.Root() + "B b"));
    EXPECT_FALSE(Exists(m_data.Root() + "Trash/files/B b"));
    EXPECT_EQ(LinesOf(pReport), EngineLines("D:\\", SORT_ALPHA));

    // F5 walks the line's folder again, Ctrl+F5 the whole report.
    m_tree.Dir("A/new");
    m_tree.File("A/new/n", 4444);
    ASSERT_TRUE(Press(pReport, "D:\\A\\", Qt::Key_F5, Qt::NoModifier, nullptr));
    EXPECT_EQ(LinesOf(pReport), EngineLines("D:\\", SORT_ALPHA));
    m_tree.File("top.bin", 12345);
    ASSERT_TRUE(Press(pReport, "D:\\A\\", Qt::Key_F5, Qt::ControlModifier, nullptr));
    EXPECT_EQ(LinesOf(pReport), EngineLines("D:\\", SORT_ALPHA));

    // While a walk runs into the report (its host alive), nothing else changes it.
    {
        CReportScanHost running(pReport);
        ASSERT_TRUE(Press(pReport, "D:\\A\\", Qt::Key_Delete, Qt::ShiftModifier, nullptr));
        EXPECT_STREQ(TheMessageBar->m_szLeft,
                     "The report is being read: wait until it has finished.");
        EXPECT_TRUE(Exists(m_tree.Root() + "A/x.dat"));
    }

    // The report's own folder is refused, and said why.
    QString refused;
    ASSERT_TRUE(Press(pReport, "D:\\", Qt::Key_Delete, Qt::NoModifier, [&](QMessageBox* box) {
        refused = box->text();
        box->button(QMessageBox::Ok)->click();
    }));
    EXPECT_TRUE(refused.contains("own folder")) << refused.toStdString();
    EXPECT_TRUE(Exists(m_tree.Root() + "a.txt"));
}

// A saved scan's report copies and opens, but what needs the live disk is greyed, said so, and
// refused from the keyboard too.
TEST_F(ReportActionsTest, ASavedScansReportGreysWhatNeedsTheDisk) {
    const std::string native = m_tree.Root();
    const std::string saved = m_data.Root() + "scan.json";
    ASSERT_NO_FATAL_FAILURE(SaveScan(native, saved));
    RunPathReport(saved);
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    TheMainFrame->SendMessage(WM_INITMENUPOPUP, 0, 0);
    for (const UINT nID : {IDM_MOVE_TO_TRASH, IDM_DELETE_FOLDER, IDM_REFRESH, IDM_REFRESH_ALL}) {
        EXPECT_TRUE(GetMenuState(TheMainFrame->m_hWnd, nID) & MF_GRAYED) << nID;
    }
    for (const UINT nID : {IDM_COPY_PATH, IDM_OPEN_FOLDER}) {
        EXPECT_FALSE(GetMenuState(TheMainFrame->m_hWnd, nID) & MF_GRAYED) << nID;
    }
    EXPECT_NE(std::string(TheMessageBar->m_szLeft).find("live disk"), std::string::npos);
    const std::string line = native.substr(0, native.size() - 1) + "/A/";
    ASSERT_TRUE(Press(pReport, line, Qt::Key_Delete, Qt::ShiftModifier, nullptr));
    EXPECT_NE(std::string(TheMessageBar->m_szLeft).find("live disk"), std::string::npos);
    EXPECT_TRUE(Exists(m_tree.Root() + "A/x.dat"));
    {
        // The line's menu greys them too.
        CReportListBox* pList = pReport->ReportList();
        pList->SetCurSel(LineNaming(pReport, line));
        CPopupAnswer answer("Move to &Trash");
        pList->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 3));
        ASSERT_TRUE(answer.Ran());
        EXPECT_EQ(answer.m_items[3], "Move to &Trash\tDelete (greyed)");
        EXPECT_EQ(answer.m_items[0], "Open &Folder");
        DeliverPosted();
        EXPECT_TRUE(Exists(m_tree.Root() + "A/x.dat"));
    }
    ASSERT_TRUE(Press(pReport, line, Qt::Key_C, Qt::ControlModifier, nullptr));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), m_tree.Root() + "A/");
    // A live report of the same tree has them back.
    RunJob('d');
    TheMainFrame->SendMessage(WM_INITMENUPOPUP, 0, 0);
    EXPECT_FALSE(GetMenuState(TheMainFrame->m_hWnd, IDM_DELETE_FOLDER) & MF_GRAYED);
}

// Save Scan As writes the walked report's scan, which reads back as the folder's report; a
// saved scan's report saves the same file again.
TEST_F(ReportActionsTest, SaveScanAsWritesAScanThatReadsBackAsTheReport) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    const std::string first = m_data.Root() + "first.json";
    {
        const auto choose = ChooseInNextFileDialog(first);
        TheMainFrame->SendMessage(WM_COMMAND, IDM_SAVE_SCAN_AS, 0);
        ASSERT_TRUE(choose->Ran());
    }
    EXPECT_EQ(std::string(TheMessageBar->m_szLeft), "Saved: " + first);
    RunPathReport(first);
    ASSERT_EQ(ReportWindows().size(), 2u);
    EXPECT_EQ(LinesOf(ReportWindows()[1]), EngineLines(m_tree.Root(), SORT_ALPHA));

    // The saved scan's report is active now: its file is saved again, byte for byte.
    const std::string second = m_data.Root() + "second.json";
    {
        const auto choose = ChooseInNextFileDialog(second);
        TheMainFrame->SendMessage(WM_COMMAND, IDM_SAVE_SCAN_AS, 0);
        ASSERT_TRUE(choose->Ran());
    }
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(bytes(first).empty());
    EXPECT_EQ(bytes(second), bytes(first));
}

// A right click on a line selects it and offers its commands; the one chosen runs.
TEST_F(ReportActionsTest, ARightClickOffersTheLinesCommands) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    CReportListBox* pList = pReport->ReportList();
    auto rightClick = [&](const std::string& path, const QString& choose) {
        const int nItem = LineNaming(pReport, path);
        EXPECT_GE(nItem, 0) << path;
        RECT rc;
        pList->GetItemRect(nItem, &rc);
        const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + 3);
        CPopupAnswer answer(choose);
        pList->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
        EXPECT_EQ(pList->GetCurSel(), nItem);
        pList->SendMessage(WM_RBUTTONUP, 0, at);
        EXPECT_TRUE(answer.Ran());
        return answer.m_items;
    };
    const QStringList items = rightClick("D:\\A\\A1\\", "&Copy Path");
    EXPECT_EQ(items,
              (QStringList{"Open &Folder", "&Copy Path\tCtrl+C", "-", "Move to &Trash\tDelete",
                           "&Delete\tShift+Delete", "-", "Refre&sh\tF5"}));
    DeliverPosted();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), m_tree.Root() + "A/A1/");
    // Move to Trash from the menu asks as its key does.
    {
        ModalDriver<QMessageBox> confirm(
            [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        rightClick("D:\\B b\\", "Move to &Trash");
        DeliverPosted();
        EXPECT_TRUE(confirm.Ran());
    }
    EXPECT_FALSE(Exists(m_tree.Root() + "B b"));
    EXPECT_TRUE(Exists(m_data.Root() + "Trash/files/B b/z"));
    EXPECT_EQ(LinesOf(pReport), EngineLines("D:\\", SORT_ALPHA));
}

}  // namespace
