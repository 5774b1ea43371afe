// SPDX-License-Identifier: MIT
// The program's dialogs and their commands: About, Preferences (sort mode, masks, font), the
// File Report at the end of a report job (its fields: FileReportDlgTest.cpp), the report
// commands without a report window, and printing the active report with what it could not
// read.
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/report/ReportOptions.h"
#include "platform/ui/Ctl3dDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/Probes.h"
#include "shell/Commands.h"
#include "shell/DialogIds.h"
#include "shell/DriveListBox.h"
#include "shell/DriveWnd.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PreferencesDlg.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/ui/ModalDriver.h"

namespace {

/// The program's dialog object behind a dialog window.
CDialog* DialogOf(QWidget* w) {
    // Both steps may come up empty: a widget with no window object behind it gives null here, and
    // a window that is no CDialog gives null from the cast. A caller gets a dialog or null, never
    // a pointer of the wrong type.
    const CWndImpl* p = CWndImpl::FromWidget(w);
    return p == nullptr ? nullptr : dynamic_cast<CDialog*>(p->pWnd);
}

QString TextOf(QWidget* pDialog, int nID) {
    auto* e = qobject_cast<QLineEdit*>(DialogControl(pDialog, nID));
    return e == nullptr ? QStringLiteral("<none>") : e->text();
}

// The two sides are compared both ways: the loop catches a template's control that has no name,
// the last line a name that no template uses.
TEST(DialogIds, EveryControlTheProgramNamesIsInATemplateAndEveryTemplatesIdIsNamed) {
    // A control renamed or renumbered on one side only leaves a field nothing fills.
#define TARNWICK_AS_ENTRY(name, id) id,
    // Each table entry expands to its id and a comma, the name being dropped. The controls go into
    // a set because one id may stand in several dialogs and counts once.
    const std::set<int> named = {TARNWICK_CONTROL_IDS(TARNWICK_AS_ENTRY)};
    const UINT templates[] = {TARNWICK_DIALOG_IDS(TARNWICK_AS_ENTRY)};
#undef TARNWICK_AS_ENTRY
    std::set<int> used;
    for (UINT nTemplate : templates) {
        DlgTemplate dlg;
        ASSERT_TRUE(LoadDialogTemplate(nTemplate, dlg)) << nTemplate;
        for (const DlgItemTemplate& item : dlg.items) {
            // Items numbered -1 and the standard OK and Cancel are left out of both checks. An
            // entry for one of them in the table of names would therefore make the last comparison
            // fail.
            if (item.nID != -1 && item.nID != IDOK && item.nID != IDCANCEL) {
                EXPECT_EQ(named.count(item.nID), 1u) << nTemplate << ": " << item.nID;
                used.insert(item.nID);
            }
        }
    }
    EXPECT_EQ(used, named);
}

// One drive D: with four files, three of them txt in either case: 100 + 20 + 1,234,567 = 1,234,687
// bytes. The job test further down counts on these sizes, so a file added here changes its
// figures.
class DialogsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_tree.File("a.txt", 100);
        m_tree.File("b.TXT", 20);
        m_tree.File("c.bin", 3000);
        m_tree.Dir("SUB");
        m_tree.File("SUB/d.txt", 1234567);
        StartProgram({{'D', m_tree.Root()}});
    }
    // The options are global and outlive a test. A first mask left behind would make a later
    // test's job end in the File Report dialog, which nobody there would close.
    void TearDown() override {
        ProgramTest::TearDown();
        for (std::string& m : ReportOptions.szMask) {
            m.clear();
        }
    }
    // The message is sent, not posted, so a command that opens a modal dialog returns only after
    // that dialog has closed.
    void Command(unsigned nID) { TheMainFrame->SendMessage(WM_COMMAND, nID, 0); }
    /// Opens Preferences, runs fn in it, then presses the button nClose.
    void InPreferences(const std::function<void(QDialog*, CDialog*)>& fn, int nClose) {
        // The driver has to be in place before the command goes out, since nothing after the
        // command runs while the dialog is open. A failed ASSERT inside fn leaves only fn, so the
        // closing button is still pressed and the test does not hang.
        ModalDriver<> drive([&](QDialog* w) {
            fn(w, DialogOf(w));
            ClickOn(w, nClose);
        });
        Command(IDM_PREFERENCES);
        // Without this a dialog that never opened could pass unnoticed, as fn and the checks
        // inside it would simply not have run.
        EXPECT_TRUE(drive.Ran());
    }
    CTempTree m_tree;
};

TEST_F(DialogsTest, AboutShowsTheProductAndItsVersionInTheThreeDLookAndClosesWithOk) {
    // The controls are there only while the dialog is open, so the driver copies out what they
    // show and the checks follow once it has closed.
    QStringList texts;
    QColor face;
    bool bSubclassed = false;
    ModalDriver<> drive([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("About..."));
        for (QLabel* l : w->findChildren<QLabel*>()) {
            texts << l->text();
        }
        face = w->palette().color(QPalette::Window);
        bSubclassed = Ctl3dIsSubclassed(DialogOf(w)->m_hWnd);
        ClickOn(w, IDCANCEL);  // its "OK"
    });
    Command(IDM_ABOUT);
    ASSERT_TRUE(drive.Ran());
    EXPECT_TRUE(texts.contains(QStringLiteral("Tarnwick")));
    // The version the programs give with --version, and no claim of another platform.
    EXPECT_TRUE(texts.contains(QStringLiteral("Version " TARNWICK_VERSION)))
        << texts.join('|').toStdString();
    // The labels are joined first, so the word is looked for inside every one of them, not only as
    // a whole label.
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("Windows")));
    EXPECT_EQ(face, QColor(192, 192, 192));
    EXPECT_TRUE(bSubclassed);
}

TEST_F(DialogsTest, PreferencesShowsTheCurrentModeAndSetsItFromTheButtonsInTheirOrder) {
    struct Case {
        SortMode nBefore;
        std::vector<int> checked;  // set by the program, as several may be
        SortMode nAfter;
    };
    // OK tests 1009, 1007, 1008, 1010 in that order: the last one set wins.
    const Case cases[] = {
        {SORT_ALPHA, {IDC_SORT_SIZE}, SORT_SIZE},
        {SORT_SIZE, {IDC_SORT_FLAT}, SORT_FLAT},
        {SORT_ALPHA, {IDC_SORT_ALPHA, IDC_SORT_SIZE}, SORT_SIZE},
        {SORT_ALPHA, {IDC_SORT_FLAT, IDC_SORT_ALPHA}, SORT_FLAT},
        {SORT_ALPHA, {IDC_SORT_ALPHA, IDC_SORT_TREE}, SORT_TREE},
        {SORT_FLAT, {}, SORT_FLAT},
    };
    const int buttons[] = {IDC_SORT_FLAT, IDC_SORT_TREE, IDC_SORT_ALPHA, IDC_SORT_SIZE};
    for (const Case& c : cases) {
        // Set before the dialog opens, because the buttons are to show the mode that holds at that
        // moment.
        ReportOptions.nSortMode = c.nBefore;
        std::vector<int> shown;
        InPreferences(
            [&](QDialog*, CDialog* pDlg) {
                // Each button is read before it is cleared, so shown keeps the state at opening,
                // and the case's own buttons are then set from a state with none checked. In the
                // last case none is set again, and OK must leave the mode at SORT_FLAT.
                for (int id : buttons) {
                    if (pDlg->IsDlgButtonChecked(id)) {
                        shown.push_back(id);
                    }
                    pDlg->CheckDlgButton(id, BST_UNCHECKED);
                }
                for (int id : c.checked) {
                    pDlg->CheckDlgButton(id, BST_CHECKED);
                }
            },
            IDOK);
        // No case starts from the tree mode, so whatever is neither alpha nor size is flat here.
        const int want = c.nBefore == SORT_ALPHA  ? IDC_SORT_ALPHA
                         : c.nBefore == SORT_SIZE ? IDC_SORT_SIZE
                                                  : IDC_SORT_FLAT;
        // Comparing the whole list also fails when a second button is shown set beside the right
        // one.
        EXPECT_EQ(shown, std::vector<int>{want}) << static_cast<int>(c.nBefore);
        EXPECT_EQ(ReportOptions.nSortMode, c.nAfter) << static_cast<int>(c.nBefore);
    }
    // A value outside 1 to 4 shows no button set; the user's click then decides.
    ReportOptions.nSortMode = static_cast<SortMode>(9);
    // Starts at -1 so that a driver that never ran is not taken for a dialog with no button set.
    int nShown = -1;
    InPreferences(
        [&](QDialog* w, CDialog* pDlg) {
            nShown = 0;
            for (int id : buttons) {
                nShown += static_cast<int>(pDlg->IsDlgButtonChecked(id));
            }
            // The second click lands on a disabled button and must change nothing, which is why
            // SORT_SIZE is expected although the tree button was clicked last.
            ClickOn(w, IDC_SORT_SIZE);
            ClickOn(w, IDC_SORT_TREE);  // disabled: the user cannot choose it
        },
        IDOK);
    EXPECT_EQ(nShown, 0);
    EXPECT_EQ(ReportOptions.nSortMode, SORT_SIZE);
}

// Every mode of the table has its button, labelled as the table says; a mode the user may
// choose is set by its button, the reserved one is shown disabled.
TEST_F(DialogsTest, PreferencesHasAButtonForEveryModeOfTheTable) {
    ForEachSortMode([&](SortMode mode) {
        const SortModeTraits t = TraitsOf(mode);
        SCOPED_TRACE(t.pszLabel);
        const int nID = SortModeButton(mode);
        // An ASSERT in this lambda ends only the current mode's pass; the walk over the table goes
        // on with the next mode.
        ASSERT_NE(nID, 0);
        // The dialog starts from a mode other than the one under test, so a button that does
        // nothing cannot pass on the old value: alpha is tested from flat, every other mode from
        // alpha.
        ReportOptions.nSortMode = mode == SORT_ALPHA ? SORT_FLAT : SORT_ALPHA;
        QString label;
        bool bEnabled = false;
        InPreferences(
            [&](QDialog* w, CDialog*) {
                auto* pButton = qobject_cast<QAbstractButton*>(DialogControl(w, nID));
                ASSERT_NE(pButton, nullptr);
                label = pButton->text();
                bEnabled = pButton->isEnabled();
                ClickOn(w, nID);
            },
            IDOK);
        EXPECT_EQ(label.toStdString(), t.pszLabel);
        EXPECT_EQ(bEnabled, t.bSettable);
        // For the reserved mode only the label and the disabled state are checked; its click is
        // made all the same.
        if (t.bSettable) {
            EXPECT_EQ(ReportOptions.nSortMode, mode);
        }
    });
    ReportOptions.nSortMode = SORT_ALPHA;
}

// The three check boxes of how a new report starts show the choices and set them on OK, each on
// its own; Cancel leaves them.
TEST_F(DialogsTest, PreferencesSetsLargestFirstUnitsAndSizeOnDisk) {
    // The pointer to member lets one loop read each choice from any options object, the global one
    // as well as the copy taken before the dialog.
    struct Box {
        int nID;
        bool CReportOptions::*pbChoice;
        const char* pszLabel;
    };
    const Box boxes[] = {{IDC_LARGEST_FIRST, &CReportOptions::bLargestFirst, "Largest first"},
                         {IDC_FIGURES_IN_UNITS, &CReportOptions::bUnits, "Figures in units"},
                         {IDC_SIZE_ON_DISK, &CReportOptions::bOnDisk, "Size on disk"}};
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.pszLabel);
        for (const int nClose : {IDOK, IDCANCEL}) {
            // Each pass begins with fresh options, so what OK stored in the pass before does not
            // carry over.
            ReportOptions = CReportOptions{};
            // With "Largest first" under test, size on disk starts set and has to survive the
            // click; with "Size on disk" under test it starts clear and the click has to set it.
            ReportOptions.bOnDisk = box.nID != IDC_SIZE_ON_DISK;  // another one set: it stays
            const CReportOptions before = ReportOptions;
            std::vector<bool> shown;
            InPreferences(
                [&](QDialog* w, CDialog*) {
                    for (const Box& b : boxes) {
                        auto* p = qobject_cast<QAbstractButton*>(DialogControl(w, b.nID));
                        ASSERT_NE(p, nullptr);
                        shown.push_back(p->isChecked());
                        if (b.nID == box.nID) {
                            EXPECT_EQ(p->text().toStdString(), b.pszLabel);
                        }
                    }
                    ClickOn(w, box.nID);
                },
                nClose);
            EXPECT_EQ(shown,
                      (std::vector<bool>{before.bLargestFirst, before.bUnits, before.bOnDisk}));
            for (const Box& b : boxes) {
                // The click flips one box, and only OK stores that: the clicked box is expected
                // inverted after OK, and every other combination of box and button as it was
                // before.
                const bool bWant =
                    b.nID == box.nID && nClose == IDOK ? !(before.*b.pbChoice) : before.*b.pbChoice;
                EXPECT_EQ(ReportOptions.*b.pbChoice, bWant) << b.pszLabel << " " << nClose;
            }
        }
    }
    ReportOptions = CReportOptions{};
}

// The reserved mode's button is greyed: its label in the system's grey text, as a greyed
// button's is, not in the black of the enabled ones.
TEST_F(DialogsTest, TheGreyedSortChoiceIsDrawnInTheGreyOfGreyedText) {
    // Pixels per colour, one count for each of the two buttons.
    std::map<QRgb, int> greyed, enabled;
    InPreferences(
        [&](QDialog* w, CDialog*) {
            for (auto [nID, pColours] :
                 {std::pair{IDC_SORT_TREE, &greyed}, {IDC_SORT_FLAT, &enabled}}) {
                auto* pButton = qobject_cast<QAbstractButton*>(DialogControl(w, nID));
                ASSERT_NE(pButton, nullptr);
                QStyleOptionButton opt;
                opt.initFrom(pButton);
                opt.text = pButton->text();
                // Only the label's part of the button is grabbed. The round mark beside it has
                // colours of its own, which would blur a count meant for the text.
                const QRect label =
                    pButton->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, pButton);
                const QImage image = pButton->grab(label).toImage();
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        // The mask drops the alpha byte, so that an opaque black pixel,
                        // 0xFF000000, is counted under 0x000000.
                        ++(*pColours)[image.pixel(x, y) & 0xFFFFFF];
                    }
                }
            }
        },
        IDCANCEL);
    // A COLORREF holds red in its lowest byte and a QRgb holds blue there, so the colour is taken
    // apart and put together again instead of being compared as a number.
    const COLORREF g = GetSysColor(COLOR_GRAYTEXT);
    const QRgb black = 0x000000;
    const QRgb grey = qRgb(GetRValue(g), GetGValue(g), GetBValue(g)) & 0xFFFFFF;
    // The enabled button is the yardstick: as its label does hold black, the lack of black in the
    // greyed one means something.
    EXPECT_GT(enabled[black], 0);
    EXPECT_EQ(greyed.count(black), 0u);
    EXPECT_GT(greyed[grey], 0);
}

// The field numbers do not follow the masks: 1011 is mask 1, 1013 mask 2, 1012 mask 3 and 1015
// mask 5. The values differ from mask to mask, so two swapped fields would show.
TEST_F(DialogsTest, PreferencesStoresMasksUpperCasedAndTakesEightCharactersInTheirFields) {
    ReportOptions.szMask[3] = "OLD3";
    ReportOptions.szMask[5] = "OLD5";
    QString shown3, shown5, typed;
    InPreferences(
        [&](QDialog* w, CDialog*) {
            shown3 = TextOf(w, 1012);
            shown5 = TextOf(w, 1015);
            TypeInto(w, 1011, "abcdefghij");
            TypeInto(w, 1013, "mp4");
            // Emptying a field has to clear the mask stored before, here "OLD3", and not leave it
            // standing.
            TypeInto(w, 1012, "");
            // Read before OK is pressed: capitals and the limit of eight are the field's own
            // doing, not something applied when the mask is stored.
            typed = TextOf(w, 1011);
        },
        IDOK);
    EXPECT_EQ(shown3, QStringLiteral("OLD3"));
    EXPECT_EQ(shown5, QStringLiteral("OLD5"));
    EXPECT_EQ(typed, QStringLiteral("ABCDEFGH"));  // typed in capitals, no more than a mask holds
    EXPECT_EQ(ReportOptions.szMask[1], "ABCDEFGH");
    EXPECT_EQ(ReportOptions.szMask[2], "MP4");
    EXPECT_EQ(ReportOptions.szMask[3], "");
    EXPECT_EQ(ReportOptions.szMask[4], "");
    EXPECT_EQ(ReportOptions.szMask[5], "OLD5");
}

TEST_F(DialogsTest, CancelKeepsAChosenFontAndDropsTheModeAndMaskChanges) {
    ReportOptions.nSortMode = SORT_ALPHA;
    ReportOptions.szMask[1] = "KEEP";
    QString before, afterChoose, afterCancelledChoose;
    InPreferences(
        [&](QDialog* w, CDialog*) {
            before = TextOf(w, IDC_FONT_NAME);
            ClickOn(w, IDC_SORT_SIZE);
            TypeInto(w, 1011, "gone");
            // This driver is nested in the outer one and must exist before the click, because the
            // click returns only when the font dialog has closed.
            ModalDriver<QFontDialog> choose([](QFontDialog* d) {
                d->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 11));
                d->accept();
            });
            ClickOn(w, IDC_CHOOSE_FONT);
            afterChoose = TextOf(w, IDC_FONT_NAME);
            TypeInto(w, IDC_FONT_NAME, "typed face");  // never read back
            ModalDriver<QFontDialog> cancel([](QFontDialog* d) { d->reject(); });
            ClickOn(w, IDC_CHOOSE_FONT);
            // The cancelled choice still puts the current font's name back over the typed text, so
            // the field cannot end up naming a font that is not in use.
            afterCancelledChoose = TextOf(w, IDC_FONT_NAME);
        },
        IDCANCEL);
    EXPECT_EQ(before, QStringLiteral("Courier New"));
    EXPECT_EQ(afterChoose, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(afterCancelledChoose, QStringLiteral("Liberation Serif"));
    // A font takes effect when its own dialog is accepted, so cancelling Preferences afterwards
    // does not undo it, unlike the sort mode and the mask below.
    EXPECT_STREQ(ReportOptions.lfReport.lfFaceName, "Liberation Serif");
    EXPECT_EQ(ReportOptions.nSortMode, SORT_ALPHA);
    EXPECT_EQ(ReportOptions.szMask[1], "KEEP");
}

TEST_F(DialogsTest, ReportCommandsWithTheDrivesWindowActiveSaySo) {
    ASSERT_NE(DrivesWindow(), nullptr);
    // Activated explicitly, since the commands act on the active window and the refusal is
    // expected only when that is no report.
    DrivesWindow()->MDIActivate();
    for (unsigned id : {IDM_PRINT, IDM_FILE_TYPE_REPORT, IDM_UNREAD_FOLDERS, IDM_COMPARE_SCAN}) {
        // A new watcher for each command keeps the count of boxes to that command alone.
        ModalWatcher watcher;
        Command(id);
        ASSERT_EQ(watcher.Boxes().size(), 1u) << id;
        EXPECT_EQ(watcher.Boxes()[0].strCaption, "Tarnwick");
        EXPECT_EQ(watcher.Boxes()[0].strText, "You must activate a report window first.");
    }
}

TEST_F(DialogsTest, TheJobEndsWithTheFileReportOnlyWhenMaskOneIsSet) {
    struct Case {
        const char* mask1;
        const char* mask2;
        bool bDialog;
    };
    // The second case puts the same mask in the second place only: it matches the same files and
    // still must not bring up the dialog.
    for (const Case& c : {Case{"TXT", "", true}, Case{"", "TXT", false}}) {
        ReportOptions.szMask[1] = c.mask1;
        ReportOptions.szMask[2] = c.mask2;
        if (c.bDialog) {
            QString figure, files;
            // Starts as true, so the check for a hidden list passes only if the driver really
            // looked.
            bool bListShown = true;
            ModalDriver<> drive([&](QDialog* w) {
                figure = TextOf(w, 1016);
                files = TextOf(w, IDC_TOTAL_FILES);
                // The drive list is hidden while the dialog is up and visible again after the job,
                // so the dialog belongs to the job and is not something that follows it.
                bListShown = DriveList()->IsWindowVisible();
                ClickOn(w, IDCANCEL);
            });
            RunJob('d');
            ASSERT_TRUE(drive.Ran());
            // a.txt, b.TXT and SUB/d.txt: masks meet the names in capitals.
            EXPECT_EQ(figure, QStringLiteral("     1,234,687 bytes"));
            EXPECT_EQ(files, QStringLiteral("4"));
            EXPECT_FALSE(bListShown);
        } else {
            ModalWatcher watcher;
            RunJob('d');
            EXPECT_TRUE(watcher.Boxes().empty());
        }
        EXPECT_STREQ(TheMessageBar->m_szLeft, "Finished.");
        EXPECT_TRUE(DriveList()->IsWindowVisible());
    }
}

TEST_F(DialogsTest, PrintPrintsTheActiveReportWindow) {
    RunJob('d');
    ASSERT_EQ(ReportWindows().size(), 1u);
    // What the window's report could not read goes on paper too.
    ReportWindows()[0]->m_unread.push_back({"D:\\gone\\", "Permission denied"});
    // The process id keeps test programs running side by side from writing to the same file.
    const std::string pdf = (std::filesystem::temp_directory_path() /
                             ("tarnwick-dialogs-" + std::to_string(::getpid()) + ".pdf"))
                                .string();
    ModalDriver<QPrintDialog> drive([&](QPrintDialog* d) {
        // The field is found by the object name it has inside Qt's own print dialog; a name in it
        // makes the printout go to that file.
        d->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QString::fromStdString(pdf));
        d->accept();
    });
    Command(IDM_PRINT);
    ASSERT_TRUE(drive.Ran());
    std::string text;
    // The test needs the pdftotext tool. Where it cannot run, its message is thrown away and text
    // stays empty, so the failure shows up in the searches below.
    if (FILE* p = popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        // The buffer is not ended by a zero, so each block is appended by the count that was read;
        // a count of zero ends the loop.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) {
            text.append(buf, n);
        }
        // Waits for the tool to finish, so the file is no longer being read when it is removed.
        pclose(p);
    }
    std::filesystem::remove(pdf);
    EXPECT_NE(text.find("Tarnwick Printout"), std::string::npos);
    EXPECT_NE(text.find("D:\\SUB\\"), std::string::npos);
    EXPECT_NE(text.find("1,234,567"), std::string::npos);
    EXPECT_NE(text.find("1 folder could not be read:"), std::string::npos) << text;
    EXPECT_NE(text.find("D:\\gone\\: Permission denied"), std::string::npos) << text;
}

}  // namespace
