// Dialogs from templates: the template text, the controls and their dialog units, the auto radio
// groups, the upper-case edits, the ways a dialog ends, the first focus, the colours that
// WM_CTLCOLOR answers and the frame messages.
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "platform/ui/Ctl3d.h"
#include "platform/ui/Ctl3dDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WinApp.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/UiTestSupport.h"

namespace {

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
    const DWORD base = WS_CHILD | WS_VISIBLE;
    EXPECT_EQ(dlg.items[0].dwStyle, base | BS_DEFPUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(dlg.items[1].dwStyle, base | BS_AUTORADIOBUTTON | WS_GROUP | WS_DISABLED);
    EXPECT_EQ(dlg.items[2].nID, -1);
    EXPECT_EQ(dlg.items[2].dwStyle, base | BS_GROUPBOX);
    EXPECT_EQ(dlg.items[3].strText, "Mid, dle");
    EXPECT_EQ(dlg.items[3].dwStyle, base | SS_CENTER);
    EXPECT_EQ(dlg.items[4].cls, DlgItemClass::Edit);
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
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
        EXPECT_TRUE(dlg.items.empty());
    }
}

TEST(DialogTemplateText, TheProgramsThreeTemplatesLoad) {
    struct Case {
        UINT nID;
        const char* caption;
        int cx, cy;
        std::size_t nItems;
    };
    for (const Case& c :
         {Case{101, "About...", 185, 116, 5}, Case{105, "Preferences", 266, 177, 22},
          Case{106, "File Report", 213, 173, 22}}) {
        DlgTemplate dlg;
        ASSERT_TRUE(LoadDialogTemplate(c.nID, dlg)) << c.nID;
        EXPECT_EQ(dlg.strCaption, c.caption);
        EXPECT_EQ(dlg.dwStyle, 0x90C800C0u);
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
        if (m_b3d) {
            Ctl3dSubclassDlg(m_hWnd, CTL3D_ALL);
        }
        if (fnInit) {
            fnInit(this);
        }
        return TRUE;
    }

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        HBRUSH h = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        return m_b3d ? Ctl3dCtlColor(pDC->m_hDC, MAKELPARAM(0, nCtlColor)) : h;
    }
    LRESULT OnSetText(WPARAM w, LPARAM l) { return Frame(WM_SETTEXT, w, l); }
    LRESULT OnNcActivate(WPARAM w, LPARAM l) { return Frame(WM_NCACTIVATE, w, l); }
    LRESULT OnNcPaint(WPARAM w, LPARAM l) { return Frame(WM_NCPAINT, w, l); }
    DECLARE_MESSAGE_MAP()

private:
    LRESULT Frame(UINT m, WPARAM w, LPARAM l) {
        frameMessages.push_back(m);
        SetWindowLong(m_hWnd, DWL_MSGRESULT, Ctl3dDlgFramePaint(m_hWnd, m, w, l));
        return TRUE;
    }
    bool m_b3d;
};

BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
END_MESSAGE_MAP()

TEST(Dialog, ControlsSitAtTheirDialogUnitsInTheDialogFont) {
    CProbeDialog dlg(105);
    ModalDriver<> drive([&](QDialog* w) {
        const CSize base = dlg.GetBaseUnits();
        EXPECT_GE(base.cx, 5);
        EXPECT_GE(base.cy, 12);
        EXPECT_EQ(w->size(), QSize(dlg.MapDialogRect(0, 0, 266, 177).Width(),
                                   dlg.MapDialogRect(0, 0, 266, 177).Height()));
        const CRect r = dlg.MapDialogRect(197, 23, 50, 12);
        EXPECT_EQ(DialogControl(w, 1011)->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));
        EXPECT_EQ(r.left, (197 * base.cx + 2) / 4);
        EXPECT_TRUE(w->font().bold());
        ClickOn(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(drive.Ran());
    EXPECT_FALSE(IsWindow(dlg.m_hWnd));
}

TEST(Dialog, AClickedAutoRadioButtonClearsTheOthersOfItsGroup) {
    CProbeDialog dlg(105);
    dlg.fnInit = [](CProbeDialog* p) {
        // Set by the program, several may be on at once; a click puts that right.
        p->CheckDlgButton(1007, BST_CHECKED);
        p->CheckDlgButton(1009, BST_CHECKED);
    };
    UINT checks[4] = {};
    ModalDriver<> drive([&](QDialog* w) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(1007) + dlg.IsDlgButtonChecked(1009), 2u);
        EXPECT_FALSE(DialogControl(w, 1008)->isEnabled());
        ClickOn(w, 1008);  // disabled: nothing happens
        ClickOn(w, 1010);
        const int ids[4] = {1007, 1008, 1009, 1010};
        for (int i = 0; i < 4; ++i) {
            checks[i] = dlg.IsDlgButtonChecked(ids[i]);
        }
        ClickOn(w, 1010);  // a second click leaves it on
        checks[3] += dlg.IsDlgButtonChecked(1010);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(checks[0], 0u);
    EXPECT_EQ(checks[1], 0u);
    EXPECT_EQ(checks[2], 0u);
    EXPECT_EQ(checks[3], 2u);
}

TEST(Dialog, UpperCaseEditsTurnTypedLettersIntoCapitals) {
    CProbeDialog dlg(105);
    std::string upper, plain, cut;
    ModalDriver<> drive([&](QDialog* w) {
        TypeInto(w, 1011, "ab1c.txt");
        TypeInto(w, 1023, "ab1c");
        upper = dlg.GetDlgItemText(1011).Str();
        plain = dlg.GetDlgItemText(1023).Str();
        char buf[4];
        EXPECT_EQ(dlg.GetDlgItemText(1011, buf, sizeof buf), 3);
        cut = buf;
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(upper, "AB1C.TXT");
    EXPECT_EQ(plain, "ab1c");
    EXPECT_EQ(cut, "AB1");
}

TEST(Dialog, EndsWithTheCommandOfTheKeyOrButtonThatClosedIt) {
    struct Case {
        const char* what;
        UINT nTemplate;
        std::function<void(QDialog*)> close;
        int nResult;
    };
    const Case cases[] = {
        {"Escape", 105, [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL},
        {"Enter on the default OK", 105,
         [](QDialog* w) { QTest::keyClick(DialogControl(w, 1011), Qt::Key_Return); }, IDOK},
        {"the caption's close", 105, [](QDialog* w) { w->close(); }, IDCANCEL},
        {"Cancel", 105, [](QDialog* w) { ClickOn(w, IDCANCEL); }, IDCANCEL},
        {"Enter on About's default button, id 2", 101,
         [](QDialog* w) { QTest::keyClick(w, Qt::Key_Return); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CProbeDialog dlg(c.nTemplate);
        ModalDriver<> drive(c.close);
        EXPECT_EQ(dlg.DoModal(), c.nResult) << c.what;
    }
}

TEST(Dialog, TheFocusStartsOnTheFirstControlWithATabStop) {
    for (auto [nTemplate, nFirst] : {std::pair{105u, 1011}, std::pair{106u, IDCANCEL}}) {
        CProbeDialog dlg(nTemplate);
        QWidget* pFocus = nullptr;
        QWidget* pWant = nullptr;
        ModalDriver<> drive([&](QDialog* w) {
            pFocus = w->focusWidget();
            pWant = DialogControl(w, nFirst);
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        EXPECT_EQ(pFocus, pWant) << nTemplate;
    }
}

TEST(Dialog, TabGoesThroughTheTabStopsInTemplateOrder) {
    CProbeDialog dlg(105);
    std::vector<int> order;
    ModalDriver<> drive([&](QDialog* w) {
        for (int i = 0; i < 10; ++i) {
            QWidget* f = w->focusWidget();
            const CWndImpl* p = f ? CWndImpl::FromWidget(f) : nullptr;
            order.push_back(p ? static_cast<int>(p->nID) : 0);
            QTest::keyClick(f, Qt::Key_Tab);
        }
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    // The radio buttons, group boxes and statics have no tab stop.
    EXPECT_EQ(order,
              (std::vector<int>{1011, 1013, 1012, 1014, 1015, IDOK, IDCANCEL, 1023, 1025, 1011}));
}

TEST(Dialog, ControlsTakeTheColoursThatWmCtlColorAnswers) {
    // Plain: the old platform's white; with the 3-D look: button face, edits still white.
    Ctl3dRegister(AfxGetInstanceHandle());
    for (bool b3d : {false, true}) {
        CProbeDialog dlg(105, b3d);
        QColor label, dialog, edit;
        bool bSubclassed = false;
        ModalDriver<> drive([&](QDialog* w) {
            label = DialogControl(w, 1007)->palette().color(QPalette::Window);
            dialog = w->palette().color(QPalette::Window);
            edit = DialogControl(w, 1011)->palette().color(QPalette::Base);
            bSubclassed = Ctl3dIsSubclassed(dlg.m_hWnd);
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        const QColor want = b3d ? QColor(192, 192, 192) : QColor(255, 255, 255);
        EXPECT_EQ(label, want) << b3d;
        EXPECT_EQ(dialog, want) << b3d;
        EXPECT_EQ(edit, QColor(255, 255, 255)) << b3d;
        EXPECT_EQ(bSubclassed, b3d);
    }
}

TEST(Dialog, FrameMessagesReachItsMapAndTheirDefaultStillSetsTheCaption) {
    Ctl3dRegister(AfxGetInstanceHandle());
    CProbeDialog dlg(101, true);
    QString title;
    LONG lResult = -1;
    const auto painted = [&] {
        return std::find(dlg.frameMessages.begin(), dlg.frameMessages.end(), WM_NCPAINT) !=
               dlg.frameMessages.end();
    };
    ModalDriver<> drive(
        [&](QDialog* w) {
            dlg.SetWindowText("About again");
            title = w->windowTitle();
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
    CProbeDialog dlg(101);
    dlg.fnInit = [](CProbeDialog* p) { p->EndDialog(42); };
    EXPECT_EQ(dlg.DoModal(), 42);
}

TEST(Dialog, AMissingTemplateGivesMinusOne) {
    CDialog dlg(999);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, TheProgramsQuitEndsAnOpenDialogWithCancel) {
    CProbeDialog dlg(101);
    ModalDriver<> drive([](QDialog*) { PostQuitMessage(0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(IsWindow(dlg.m_hWnd));
    CWinApp::RunMessageLoop();  // takes the quit message, as the program's loop would
    EXPECT_FALSE(IsQuitPosted());
}

}  // namespace
