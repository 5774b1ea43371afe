// SPDX-License-Identifier: MIT
// Dialogs from templates: the template text, the controls and their dialog units, the auto radio
// groups, the upper-case edits, the ways a dialog ends, the first focus, the colours that
// WM_CTLCOLOR answers and the frame messages.
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>

#include "platform/ui/Ctl3d.h"
#include "platform/ui/Ctl3dDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/Probes.h"
#include "shell/ResourceIds.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// The program's own templates are fixtures here: their names resolve through its table.
[[maybe_unused]] const bool g_bNamed = (SetResourceSymbols(kResourceIds), true);

// Packs the awkward parts of the syntax into one template: doubled quotes and a comma inside
// strings, a style bit given as a number, the id -1, an empty text, and EDITTEXT, which has no
// text field. The test below checks against these values, so the two change together.
const char* const kSmall = R"(// a comment
DIALOG 7 0, 0, 100, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | 0x40
CAPTION "Say ""hi"""
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON "OK", 1, 10, 40, 30, 14, WS_TABSTOP
    AUTORADIOBUTTON "One", 11, 5, 5, 40, 10, WS_GROUP | WS_DISABLED
    GROUPBOX "", -1, 1, 1, 98, 30
    CTEXT "Mid, dle", -1, 50, 5, 40, 10
    EDITTEXT 12, 50, 20, 40, 12, WS_BORDER | ES_UPPERCASE | ES_READONLY
END
)";

TEST(DialogTemplateText, GivesTheHeaderAndEveryControlWithItsWholeStyle) {
    DlgTemplate dlg;
    std::string error;
    ASSERT_TRUE(ParseDialogResource(kSmall, dlg, error)) << error;
    EXPECT_EQ(dlg.nID, 7u);
    EXPECT_EQ(dlg.cx, 100);
    EXPECT_EQ(dlg.cy, 60);
    EXPECT_EQ(dlg.dwStyle, DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(dlg.strCaption, "Say \"hi\"");
    EXPECT_EQ(dlg.nPointSize, 8);
    EXPECT_EQ(dlg.strFace, "MS Sans Serif");
    ASSERT_EQ(dlg.items.size(), 5u);
    // The template text names neither style; the parser is expected to add both to the controls.
    // The keyword, such as DEFPUSHBUTTON or CTEXT, supplies the type bits.
    const DWORD base = WS_CHILD | WS_VISIBLE;
    EXPECT_EQ(dlg.items[0].dwStyle, base | BS_DEFPUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(dlg.items[1].dwStyle, base | BS_AUTORADIOBUTTON | WS_GROUP | WS_DISABLED);
    EXPECT_EQ(dlg.items[2].nID, -1);
    EXPECT_EQ(dlg.items[2].dwStyle, base | BS_GROUPBOX);
    EXPECT_EQ(dlg.items[3].strText, "Mid, dle");
    EXPECT_EQ(dlg.items[3].dwStyle, base | SS_CENTER);
    EXPECT_EQ(dlg.items[4].cls, DlgItemClass::Edit);
    // The 12 that follows EDITTEXT is the id, so the text must come out empty rather than take the
    // first field.
    EXPECT_EQ(dlg.items[4].strText, "");
    EXPECT_EQ(dlg.items[4].dwStyle, base | WS_BORDER | ES_UPPERCASE | ES_READONLY);
    EXPECT_EQ(dlg.items[4].x, 50);
    EXPECT_EQ(dlg.items[4].cy, 12);
}

TEST(DialogTemplateText, RefusesWhatItCannotReadAndNamesTheLine) {
    struct Case {
        const char* text;
        const char* where;
    };
    // In order: a wrong opening keyword, a missing height, an unknown style, an unknown control, a
    // button without its text, an edit with three of its four numbers, an id name that is not
    // known, an END too many and an END too few. The last is reported at the last line there is.
    const Case cases[] = {
        {"MENU 1\n", "line 1"},
        {"DIALOG 1 0, 0, 10\nBEGIN\nEND\n", "line 1"},
        {"DIALOG 1 0, 0, 10, 10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n", "line 2"},
        {"DIALOG 1 0, 0, 10, 10\nBEGIN\nLISTBOX 5, 0, 0, 1, 1\nEND\n", "line 3"},
        {"DIALOG 1 0, 0, 10, 10\nBEGIN\nPUSHBUTTON 5, 0, 0, 1, 1\nEND\n", "line 3"},
        {"DIALOG 1 0, 0, 10, 10\nBEGIN\nEDITTEXT 5, 0, 0, 1\nEND\n", "line 3"},
        {"DIALOG 1 0, 0, 10, 10\nBEGIN\nLTEXT \"a\", x, 0, 0, 1, 1\nEND\n", "line 3"},
        {"DIALOG 1 0, 0, 10, 10\nBEGIN\nEND\nEND\n", "line 4"},
        {"DIALOG 1 0, 0, 10, 10\nBEGIN\n", "line 2"},
    };
    for (const Case& c : cases) {
        DlgTemplate dlg;
        std::string error;
        EXPECT_FALSE(ParseDialogResource(c.text, dlg, error)) << c.text;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the line's number.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
        // A refused text must not leave the controls that were read before the error.
        EXPECT_TRUE(dlg.items.empty());
    }
}

TEST(DialogTemplateText, ResolvesIdNamesThroughTheTableItIsGivenAndRefusesOthers) {
    constexpr ResourceSymbol kTable[] = {{"IDD_SMALL", 7}, {"IDC_ONE", 11}};
    const std::string text =
        "DIALOG IDD_SMALL 0, 0, 100, 60\n"
        "BEGIN\n"
        "    AUTORADIOBUTTON \"One\", IDC_ONE, 5, 5, 40, 10\n"
        "    DEFPUSHBUTTON \"OK\", IDOK, 10, 40, 30, 14\n"
        "    LTEXT \"\", -1, 1, 1, 9, 9\n"
        "END\n";
    DlgTemplate dlg;
    std::string error;
    ASSERT_TRUE(ParseDialogResource(text, dlg, error, kTable)) << error;
    EXPECT_EQ(dlg.nID, 7u);
    ASSERT_EQ(dlg.items.size(), 3u);
    EXPECT_EQ(dlg.items[0].nID, 11);
    // IDOK is not in kTable, so the parser has to know the standard ids by itself.
    EXPECT_EQ(dlg.items[1].nID, IDOK);
    EXPECT_EQ(dlg.items[2].nID, -1);

    struct Case {
        std::string text;
        std::span<const ResourceSymbol> table;
        const char* where;
    };
    std::string unknown = text;
    unknown.replace(unknown.find("IDC_ONE"), 7, "IDC_TWO");
    const Case cases[] = {{text, {}, "line 1"}, {unknown, kTable, "line 3"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseDialogResource(c.text, dlg, error, c.table)) << c.text;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
    }
}

TEST(DialogTemplateText, TheProgramsThreeTemplatesLoad) {
    struct Case {
        UINT nID;
        const char* caption;
        int cx, cy;
        std::size_t nItems;
    };
    // The sizes and counts are those of the program's real templates, so a change to one of them
    // has to be repeated here. The 266 by 195 of Preferences is used again in the test of the
    // dialog units.
    for (const Case& c : {Case{IDD_ABOUT, "About...", 185, 116, 5},
                          Case{IDD_PREFERENCES, "Preferences", 266, 195, 25},
                          Case{IDD_FILE_REPORT, "File Report", 300, 173, 22}}) {
        DlgTemplate dlg;
        ASSERT_TRUE(LoadDialogTemplate(c.nID, dlg)) << c.nID;
        EXPECT_EQ(dlg.strCaption, c.caption);
        EXPECT_EQ(dlg.dwStyle,
                  DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
        EXPECT_EQ(dlg.cx, c.cx);
        EXPECT_EQ(dlg.cy, c.cy);
        EXPECT_EQ(dlg.items.size(), c.nItems);
    }
    DlgTemplate none;
    EXPECT_FALSE(LoadDialogTemplate(999, none));
}

/// A dialog whose steps run inside it: in OnInitDialog and, once it shows, through a driver.
class CProbeDialog : public CDialog {
public:
    explicit CProbeDialog(UINT nID, bool b3d = false) : CDialog(nID), m_b3d(b3d) {}
    std::function<void(CProbeDialog*)> fnInit;
    std::vector<UINT> frameMessages;
    BOOL OnInitDialog() override {
        // Done ahead of fnInit, so a test's own steps find the 3-D look already in place.
        if (m_b3d) {
            Ctl3dSubclassDlg(m_hWnd, CTL3D_ALL);
        }
        if (fnInit) {
            fnInit(this);
        }
        return TRUE;
    }

protected:
    // The base handler runs either way, but its brush is the answer only without the 3-D look.
    // Ctl3dCtlColor takes the kind of control from the high word of its last argument, hence
    // MAKELPARAM with nCtlColor second.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        HBRUSH h = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        return m_b3d ? Ctl3dCtlColor(pDC->m_hDC, MAKELPARAM(0, nCtlColor)) : h;
    }
    LRESULT OnSetText(WPARAM w, LPARAM l) { return Frame(WM_SETTEXT, w, l); }
    LRESULT OnNcActivate(WPARAM w, LPARAM l) { return Frame(WM_NCACTIVATE, w, l); }
    LRESULT OnNcPaint(WPARAM w, LPARAM l) { return Frame(WM_NCPAINT, w, l); }
    DECLARE_MESSAGE_MAP()

private:
    // Shared by the three frame handlers. It notes the message and follows the rule for dialog
    // procedures: the message's real result goes into DWL_MSGRESULT, and the returned TRUE says
    // only that the message was handled. Returning the real result directly would mix up the two.
    LRESULT Frame(UINT m, WPARAM w, LPARAM l) {
        frameMessages.push_back(m);
        SetWindowLong(m_hWnd, DWL_MSGRESULT, Ctl3dDlgFramePaint(m_hWnd, m, w, l));
        return TRUE;
    }
    bool m_b3d;
};

// The frame messages are mapped by number and get their raw WPARAM and LPARAM, which Frame passes
// on unchanged; WM_CTLCOLOR has a macro of its own that unpacks the arguments.
BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
END_MESSAGE_MAP()

TEST(Dialog, ControlsSitAtTheirDialogUnitsInTheDialogFont) {
    CProbeDialog dlg(IDD_PREFERENCES);
    ModalDriver<> drive([&](QDialog* w) {
        // The checks sit inside the driver because the base units and the controls need a window,
        // which is gone once DoModal returns.
        const CSize base = dlg.GetBaseUnits();
        EXPECT_GE(base.cx, 5);
        EXPECT_GE(base.cy, 12);
        EXPECT_EQ(w->size(), QSize(dlg.MapDialogRect(0, 0, 266, 195).Width(),
                                   dlg.MapDialogRect(0, 0, 266, 195).Height()));
        const CRect r = dlg.MapDialogRect(197, 23, 50, 12);
        EXPECT_EQ(DialogControl(w, IDC_MASK1)->geometry(),
                  QRect(r.left, r.top, r.Width(), r.Height()));
        // A horizontal dialog unit is a quarter of the base width, and the 2 rounds to the nearest
        // pixel: with a base of 6, 197 units are 295.5 pixels, and (1182 + 2) / 4 gives 296.
        EXPECT_EQ(r.left, (197 * base.cx + 2) / 4);
        EXPECT_TRUE(w->font().bold());
        ClickOn(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Without this the test would pass even if the steps above had not run at all.
    EXPECT_TRUE(drive.Ran());
    EXPECT_FALSE(IsWindow(dlg.m_hWnd));
}

TEST(Dialog, AClickedAutoRadioButtonClearsTheOthersOfItsGroup) {
    CProbeDialog dlg(IDD_PREFERENCES);
    dlg.fnInit = [](CProbeDialog* p) {
        // Set by the program, several may be on at once; a click puts that right.
        p->CheckDlgButton(IDC_SORT_FLAT, BST_CHECKED);
        p->CheckDlgButton(IDC_SORT_ALPHA, BST_CHECKED);
    };
    UINT checks[4] = {};
    ModalDriver<> drive([&](QDialog* w) {
        // Both buttons set by fnInit are still on, which shows that CheckDlgButton does not clear
        // the rest of the group.
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SORT_FLAT) + dlg.IsDlgButtonChecked(IDC_SORT_ALPHA),
                  2u);
        EXPECT_FALSE(DialogControl(w, IDC_SORT_TREE)->isEnabled());
        ClickOn(w, IDC_SORT_TREE);  // disabled: nothing happens
        ClickOn(w, IDC_SORT_SIZE);
        const int ids[4] = {IDC_SORT_FLAT, IDC_SORT_TREE, IDC_SORT_ALPHA, IDC_SORT_SIZE};
        for (int i = 0; i < 4; ++i) {
            // The states are copied while the dialog is open, as there are no buttons to ask after
            // EndDialog has done its work.
            checks[i] = dlg.IsDlgButtonChecked(ids[i]);
        }
        ClickOn(w, IDC_SORT_SIZE);  // a second click leaves it on
        // Added to the first reading, so the 2 expected below means that the button was on after
        // both clicks.
        checks[3] += dlg.IsDlgButtonChecked(IDC_SORT_SIZE);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(checks[0], 0u);
    EXPECT_EQ(checks[1], 0u);
    EXPECT_EQ(checks[2], 0u);
    EXPECT_EQ(checks[3], 2u);
}

TEST(Dialog, UpperCaseEditsTurnTypedLettersIntoCapitals) {
    CProbeDialog dlg(IDD_PREFERENCES);
    std::string upper, plain;
    ModalDriver<> drive([&](QDialog* w) {
        TypeInto(w, IDC_MASK1, "ab1c.txt");
        // The font name's edit lacks the upper-case style and serves as the counterpart: the same
        // letters must stay small there.
        TypeInto(w, IDC_FONT_NAME, "ab1c");
        upper = dlg.GetDlgItemText(IDC_MASK1).Str();
        plain = dlg.GetDlgItemText(IDC_FONT_NAME).Str();
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(upper, "AB1C.TXT");
    EXPECT_EQ(plain, "ab1c");
}

// Whatever closes the dialog, DoModal must return a command id. Return is sent to an edit in one
// case, so the dialog itself has to find its default button; on About that button carries the
// Cancel id, so Enter gives IDCANCEL there.
TEST(Dialog, EndsWithTheCommandOfTheKeyOrButtonThatClosedIt) {
    struct Case {
        const char* what;
        UINT nTemplate;
        std::function<void(QDialog*)> close;
        int nResult;
    };
    const Case cases[] = {
        {"Escape", IDD_PREFERENCES, [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); },
         IDCANCEL},
        {"Enter on the default OK", IDD_PREFERENCES,
         [](QDialog* w) { QTest::keyClick(DialogControl(w, IDC_MASK1), Qt::Key_Return); }, IDOK},
        {"the caption's close", IDD_PREFERENCES, [](QDialog* w) { w->close(); }, IDCANCEL},
        {"Cancel", IDD_PREFERENCES, [](QDialog* w) { ClickOn(w, IDCANCEL); }, IDCANCEL},
        {"Enter on About's default button, the Cancel id", IDD_ABOUT,
         [](QDialog* w) { QTest::keyClick(w, Qt::Key_Return); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // A dialog and driver of its own for each case, since the case ends with the dialog
        // closed.
        CProbeDialog dlg(c.nTemplate);
        ModalDriver<> drive(c.close);
        EXPECT_EQ(dlg.DoModal(), c.nResult) << c.what;
    }
}

TEST(Dialog, TheFocusStartsOnTheFirstControlWithATabStop) {
    // In the second template the first tab stop is a button, so the rule is not tested on edits
    // alone.
    for (auto [nTemplate, nFirst] :
         {std::pair{IDD_PREFERENCES, IDC_MASK1}, std::pair{IDD_FILE_REPORT, IDCANCEL}}) {
        CProbeDialog dlg(nTemplate);
        QWidget* pFocus = nullptr;
        QWidget* pWant = nullptr;
        ModalDriver<> drive([&](QDialog* w) {
            // focusWidget names the window's own focus child even when the window is not the
            // active one, so the result does not hang on the desktop activating it.
            pFocus = w->focusWidget();
            pWant = DialogControl(w, nFirst);
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        // The dialog has closed by now, so the pointers are compared as addresses and must not be
        // followed.
        EXPECT_EQ(pFocus, pWant) << nTemplate;
    }
}

TEST(Dialog, TabGoesThroughTheTabStopsInTemplateOrder) {
    CProbeDialog dlg(IDD_PREFERENCES);
    std::vector<int> order;
    ModalDriver<> drive([&](QDialog* w) {
        // Twelve tab stops and one step more, to see the focus come round to the first mask again.
        for (int i = 0; i < 13; ++i) {
            QWidget* f = w->focusWidget();
            // Leads from the Qt widget back to the control id; 0 stands for a widget that belongs
            // to no control.
            const CWndImpl* p = f ? CWndImpl::FromWidget(f) : nullptr;
            order.push_back(p ? static_cast<int>(p->nID) : 0);
            QTest::keyClick(f, Qt::Key_Tab);
        }
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    // The radio buttons, group boxes and statics have no tab stop.
    EXPECT_EQ(order, (std::vector<int>{IDC_MASK1, IDC_MASK2, IDC_MASK3, IDC_MASK4, IDC_MASK5, IDOK,
                                       IDCANCEL, IDC_FONT_NAME, IDC_CHOOSE_FONT, IDC_LARGEST_FIRST,
                                       IDC_FIGURES_IN_UNITS, IDC_SIZE_ON_DISK, IDC_MASK1}));
}

TEST(Dialog, ControlsTakeTheColoursThatWmCtlColorAnswers) {
    // Plain: the old platform's white; with the 3-D look: button face, edits still white.
    Ctl3dRegister(AfxGetInstanceHandle());
    // Registration comes before both rounds, so the plain round also shows that registering alone
    // does not change a dialog: it has to be subclassed.
    for (bool b3d : {false, true}) {
        CProbeDialog dlg(IDD_PREFERENCES, b3d);
        QColor label, dialog, edit;
        bool bSubclassed = false;
        ModalDriver<> drive([&](QDialog* w) {
            label = DialogControl(w, IDC_SORT_FLAT)->palette().color(QPalette::Window);
            dialog = w->palette().color(QPalette::Window);
            // An edit paints its field with Base, while the label and the dialog paint theirs with
            // Window.
            edit = DialogControl(w, IDC_MASK1)->palette().color(QPalette::Base);
            bSubclassed = Ctl3dIsSubclassed(dlg.m_hWnd);
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        const QColor want = b3d ? QColor(192, 192, 192) : QColor(255, 255, 255);
        EXPECT_EQ(label, want) << b3d;
        EXPECT_EQ(dialog, want) << b3d;
        EXPECT_EQ(edit, QColor(255, 255, 255)) << b3d;
        // The handle is asked inside the driver, while the window exists, and the answer kept for
        // here.
        EXPECT_EQ(bSubclassed, b3d);
    }
}

TEST(Dialog, FrameMessagesReachItsMapAndTheirDefaultStillSetsTheCaption) {
    Ctl3dRegister(AfxGetInstanceHandle());
    CProbeDialog dlg(IDD_ABOUT, true);
    QString title;
    LONG lResult = -1;
    // Starts at a value that is not TRUE, so the check below fails if the result was never read.
    const auto painted = [&] {
        // Looks through the messages that Frame noted. It serves twice: as the condition handed to
        // the driver and as a check at the end.
        return std::find(dlg.frameMessages.begin(), dlg.frameMessages.end(), WM_NCPAINT) !=
               dlg.frameMessages.end();
    };
    ModalDriver<> drive(
        [&](QDialog* w) {
            dlg.SetWindowText("About again");
            title = w->windowTitle();
            // Read straight after SetWindowText, because the next frame message to pass through
            // Frame overwrites the slot. TRUE is what WM_SETTEXT answers when the caption was set.
            lResult = GetWindowLong(dlg.m_hWnd, DWL_MSGRESULT);
            dlg.EndDialog(IDOK);
        },
        [&](QDialog*) { return painted(); });
    dlg.DoModal();
    EXPECT_EQ(title, QStringLiteral("About again"));
    EXPECT_EQ(lResult, TRUE);
    EXPECT_NE(std::find(dlg.frameMessages.begin(), dlg.frameMessages.end(), WM_SETTEXT),
              dlg.frameMessages.end());
    EXPECT_TRUE(painted());
}

TEST(Dialog, EndedInOnInitDialogItNeverShows) {
    CProbeDialog dlg(IDD_ABOUT);
    dlg.fnInit = [](CProbeDialog* p) { p->EndDialog(42); };
    // There is no driver to close the dialog here, so DoModal has to come back by itself. The 42
    // is no button's id and must be passed through unchanged.
    EXPECT_EQ(dlg.DoModal(), 42);
}

TEST(Dialog, AMissingTemplateGivesMinusOne) {
    CDialog dlg(999);
    // -1 tells a dialog that could not be made from one that was closed with a command.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, TheProgramsQuitEndsAnOpenDialogWithCancel) {
    CProbeDialog dlg(IDD_ABOUT);
    // The quit message has two jobs: it ends the dialog's own loop, and it must still be there for
    // the program's loop afterwards.
    ModalDriver<> drive([](QDialog*) { PostQuitMessage(0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(IsWindow(dlg.m_hWnd));
    CWinApp::RunMessageLoop();  // takes the quit message, as the program's loop would
    // A quit left pending would end the dialogs of the tests that follow.
    EXPECT_FALSE(IsQuitPosted());
}

}  // namespace

namespace {

// A message box's text sits in the middle: as far from the left edge as from the right, and
// clear of both, with or without an icon, for a short text and a long one.
TEST(MessageBoxes, TheTextIsCentredAndClearOfBothEdges) {
    struct Case {
        const char* pszText;
        UINT uType;
    };
    const Case cases[] = {
        {"You must activate a report window first.", MB_OK},
        {"OK", MB_OK},
        {"A long message that says a great deal more than the buttons are wide.", MB_OKCANCEL},
    };
    for (const Case& c : cases) {
        // If the ASSERT in the lambda fails, it leaves the lambda alone; the -1 then stays and
        // fails the check for the smallest margin.
        int nLeft = -1, nRight = -1;
        ModalDriver<QMessageBox> drive([&](QMessageBox* box) {
            // The name is the one Qt itself gives to the label with a message box's text.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            const QImage image = box->grab().toImage();
            // The search covers the full width of the box but only the label's rows, so the dark
            // text on the buttons below is not counted.
            const QRect rows(label->mapTo(box, QPoint(0, 0)), label->size());
            int x0 = image.width(), x1 = -1;
            for (int y = rows.top(); y <= rows.bottom(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Dark pixels are taken for text; x0 and x1 end up as the leftmost and
                    // rightmost columns that hold one.
                    if (qGray(image.pixel(x, y)) < 80) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                    }
                }
            }
            nLeft = x0;
            // Counts the free columns to the right: in an image 300 wide with x1 at 279 they are
            // 20, and x0 at 20 means 20 free ones on the left too.
            nRight = image.width() - 1 - x1;
            box->close();
        });
        MessageBox(nullptr, c.pszText, "Tarnwick", c.uType);
        ASSERT_TRUE(drive.Ran()) << c.pszText;
        // The margins need not match exactly, since an odd number of spare pixels cannot be
        // halved.
        EXPECT_LE(std::abs(nLeft - nRight), 2) << c.pszText << ": " << nLeft << " " << nRight;
        EXPECT_GE(std::min(nLeft, nRight), 12) << c.pszText;
    }
}

}  // namespace
