// SPDX-License-Identifier: MIT
// What a report could not read is never hidden: when the scan ends the message bar says how
// many folders (and other entries) could not be read, and File > Unread Folders lists each path,
// its control bytes escaped, with its reason; for a walk and a saved scan alike. A report that
// read everything ends with "Finished." alone, and the command says so.
#include <QtWidgets/QLabel>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/report/ReadFailure.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/DialogIds.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportWnd.h"
#include "shell/UnreadDlg.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/ui/ModalDriver.h"

namespace {

// Root reads every folder whatever its mode: the walk then runs as nobody, and root again after.
class CAsNobody {
public:
    CAsNobody() : m_bSwitched(geteuid() == 0 && seteuid(65534) == 0) {}
    ~CAsNobody() {
        if (m_bSwitched) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    // Whether a folder of mode 0 is now closed to this process.
    static bool Locked(const std::string& dir) {
        return faccessat(AT_FDCWD, dir.c_str(), R_OK, AT_EACCESS) != 0;
    }

private:
    const bool m_bSwitched;
};

class UnreadFoldersTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(chmod(m_tree.Root().c_str(), 0755), 0);  // nobody must reach the tree
        m_tree.File("a.txt", 100);
        m_tree.Dir("open");
        m_tree.File("open/b", 20);
        for (const char* locked : {"locked", "bad\x1bname"}) {
            m_tree.Dir(locked);
            m_tree.File(std::string(locked) + "/hidden", 5000);
        }
        StartProgram({{'D', m_tree.Root()}});
    }
    void TearDown() override {
        Lock(0755);
        ProgramTest::TearDown();
    }
    void Lock(mode_t mode = 0) {
        for (const char* locked : {"locked", "bad\x1bname"}) {
            EXPECT_EQ(chmod((m_tree.Root() + locked).c_str(), mode), 0);
        }
    }
    // A saved scan of a tree that was partly unreadable when it was saved.
    std::string SavedScan() const {
        const std::string file = m_tree.Root() + "scan.json";
        std::ofstream(file) << R"([1,2,{"progname":"t"},[{"name":"/saved"},{"name":"f","asize":5},)"
                            << R"([{"name":"no\u0007way","read_error":true}],)"
                            << R"({"name":"g","read_error":true}]])";
        return file;
    }
    // What File > Unread Folders shows for the active report: the dialog's top line and the
    // list's lines, sorted (a walk meets folders in the file system's order), or the text of
    // the message box it gives instead.
    struct Shown {
        std::string strSummary;
        std::vector<std::string> lines;
        std::string strBox;
    };
    static Shown ShowUnread() {
        Shown shown;
        if (auto* pReport = dynamic_cast<CReportWnd*>(TheMainFrame->ActiveReportWindow());
            pReport == nullptr || pReport->m_unread.empty()) {
            ModalWatcher boxes;
            TheMainFrame->SendMessage(WM_COMMAND, IDM_UNREAD_FOLDERS, 0);
            DeliverPosted();
            shown.strBox = boxes.Boxes().empty() ? "<none>" : boxes.Boxes()[0].strText;
            return shown;
        }
        ModalDriver<> drive([&](QDialog* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Unread Folders"));
            if (auto* pLabel = qobject_cast<QLabel*>(DialogControl(w, IDC_UNREAD_SUMMARY))) {
                shown.strSummary = pLabel->text().toStdString();
            }
            const CWndImpl* p = CWndImpl::FromWidget(DialogControl(w, IDC_UNREAD_LIST));
            if (auto* pList = p != nullptr ? dynamic_cast<CListBox*>(p->pWnd) : nullptr) {
                for (int i = 0; i < pList->GetCount(); ++i) {
                    shown.lines.emplace_back(pList->GetTextView(i));
                }
            } else {
                ADD_FAILURE() << "the dialog has no list";
            }
            ClickOn(w, IDCANCEL);  // "Close"
        });
        TheMainFrame->SendMessage(WM_COMMAND, IDM_UNREAD_FOLDERS, 0);
        EXPECT_TRUE(drive.Ran());
        std::sort(shown.lines.begin(), shown.lines.end());
        return shown;
    }
    CTempTree m_tree;
};

TEST(UnreadFolders, TheMessageBarCountsFoldersAndFilesApart) {
    const ReadFailure folder{"/a/", "Permission denied"};
    const ReadFailure drive{"D:\\a\\", "Permission denied"};
    const ReadFailure file{"/a/f", "Input/output error"};
    struct Case {
        std::vector<ReadFailure> unread;
        const char* pszText;
    };
    const Case cases[] = {
        {{}, "Finished."},
        {{folder}, "Finished. 1 folder could not be read."},
        {{folder, drive, folder}, "Finished. 3 folders could not be read."},
        {{file}, "Finished. 1 file could not be read."},
        {{file, folder, file}, "Finished. 1 folder and 2 files could not be read."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinishedText(c.unread), c.pszText);
    }
    // The largest counts still fit the message bar's 99 bytes.
    EXPECT_LE(std::string("Finished. 18446744073709551615 folders and 18446744073709551615 files "
                          "could not be read.")
                  .size(),
              99u);
}

TEST_F(UnreadFoldersTest, TheEndOfTheScanSaysWhatCouldNotBeReadAndTheListShowsWhy) {
    struct Case {
        const char* pszName;
        std::function<void()> open;  // opens the report, which becomes the active window
        std::string strLeft;
        Shown shown;
    };
    const std::string saved = SavedScan();
    const std::string everything = "Every folder of this report could be read.";
    const Case cases[] = {
        {"a walk of a drive with two locked folders",
         [this] {
             Lock();
             CAsNobody nobody;
             if (!CAsNobody::Locked(m_tree.Root() + "locked")) {
                 GTEST_SKIP() << "a folder of mode 0 can be read here";
             }
             RunJob('d');
         },
         "Finished. 2 folders could not be read.",
         {"2 folders could not be read. The report counts what it could not read as empty.",
          {"D:\\bad\\x1bname\\\tPermission denied", "D:\\locked\\\tPermission denied"},
          ""}},
        {"a saved scan that marks a folder and a file unreadable",
         [&] { RunPathReport(saved); },
         "Finished. 1 folder and 1 file could not be read.",
         {"1 folder and 1 file could not be read. The report counts what it could not read as "
          "empty.",
          {"/saved/g\tunreadable when the scan was saved",
           "/saved/no\\x07way/\tunreadable when the scan was saved"},
          ""}},
        {"a walk that reads everything",
         [this] { RunJob('d'); },
         "Finished.",
         {"", {}, everything}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.open();
        if (IsSkipped()) {
            return;
        }
        EXPECT_STREQ(TheMessageBar->m_szLeft, c.strLeft.c_str());
        const Shown shown = ShowUnread();
        EXPECT_EQ(shown.strSummary, c.shown.strSummary);
        EXPECT_EQ(shown.lines, c.shown.lines);
        EXPECT_EQ(shown.strBox, c.shown.strBox);
        Lock(0755);  // for the next case
    }
}

}  // namespace
