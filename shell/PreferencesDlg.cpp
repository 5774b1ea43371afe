// SPDX-License-Identifier: MIT
#include "shell/PreferencesDlg.h"

#include "engine/report/ReportOptions.h"
#include "platform/ui/FontDlg.h"
#include "shell/DialogIds.h"
#include "shell/ProgramRefs.h"

namespace {

// Each row ties a radio button to the sort mode it stands for. SortModeButton, OnInitDialog and
// OnOK all walk the same rows, so the mode shown, the mode stored and the button looked up cannot
// disagree.
struct SortButton {
    int nID;
    SortMode nSortMode;
};
// The order in which OK tests the buttons: a later set button overrides an earlier one.
constexpr SortButton kSortButtons[] = {{IDC_SORT_ALPHA, SORT_ALPHA},
                                       {IDC_SORT_FLAT, SORT_FLAT},
                                       {IDC_SORT_TREE, SORT_TREE},
                                       {IDC_SORT_SIZE, SORT_SIZE}};

}  // namespace

int SortModeButton(SortMode mode) {
    for (const SortButton& b : kSortButtons) {
        if (b.nSortMode == mode) {
            return b.nID;
        }
    }
    return 0;
}

namespace {

// The check boxes of how a new report starts, and the choice each stands for.
struct ViewBox {
    int nID;
    // A pointer to member lets one loop show the choices and another store them, with no branch
    // for each box.
    bool CReportOptions::*pbChoice;
};
constexpr ViewBox kViewBoxes[] = {{IDC_LARGEST_FIRST, &CReportOptions::bLargestFirst},
                                  {IDC_FIGURES_IN_UNITS, &CReportOptions::bUnits},
                                  {IDC_SIZE_ON_DISK, &CReportOptions::bOnDisk}};

}  // namespace

CPreferencesDlg::CPreferencesDlg(UINT nIDTemplate, CWnd* pParentWnd)
    : C3dDialog(nIDTemplate, pParentWnd) {}

CPreferencesDlg::~CPreferencesDlg() = default;

BOOL CPreferencesDlg::OnInitDialog() {
    const SortMode nMode = ReportOptions.nSortMode;
    if (IsSortMode(nMode)) {
        for (const SortButton& b : kSortButtons) {
            // Every button is written, not just the chosen one, so no other button stays set
            // beside it.
            CheckDlgButton(b.nID, b.nSortMode == nMode ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // Masks are numbered from 1, here as in OnOK; slot 0 of szMask is left alone.
    for (int k = 1; k <= MASK_COUNT; ++k) {
        // A report keeps 8 characters of a mask: the field takes no more, rather than show
        // what OK would drop.
        SendDlgItemMessage(IDC_MASK[k], EM_LIMITTEXT, MASK_MAX_CHARS);
        SetDlgItemText(IDC_MASK[k], ReportOptions.szMask[k].c_str());
    }
    SetDlgItemText(IDC_FONT_NAME, ReportOptions.lfReport.lfFaceName);
    for (const ViewBox& box : kViewBoxes) {
        CheckDlgButton(box.nID, ReportOptions.*box.pbChoice ? BST_CHECKED : BST_UNCHECKED);
    }
    // The base class runs last, once the controls hold their values, and its result becomes this
    // method's.
    return C3dDialog::OnInitDialog();
}

void CPreferencesDlg::OnOK() {
    for (const SortButton& b : kSortButtons) {
        if (IsDlgButtonChecked(b.nID)) {
            ReportOptions.nSortMode = b.nSortMode;
        }
    }
    for (int k = 1; k <= MASK_COUNT; ++k) {
        // Masks from the command line pass through StoredMaskText too, so a typed mask and a
        // --mask are stored alike.
        ReportOptions.szMask[k] = StoredMaskText(GetDlgItemText(IDC_MASK[k]).Str());
    }
    for (const ViewBox& box : kViewBoxes) {
        // Assigned for each box, so clearing one stores false; any state other than BST_CHECKED
        // counts as false.
        ReportOptions.*box.pbChoice = IsDlgButtonChecked(box.nID) == BST_CHECKED;
    }
    EndDialog(IDOK);
}

void CPreferencesDlg::OnChooseFont() {
    CHOOSEFONT cf;
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = m_hWnd;
    // The chooser works on the stored font itself, and CF_INITTOLOGFONTSTRUCT makes it open with
    // that font selected.
    cf.lpLogFont = &ReportOptions.lfReport;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    ChooseFont(&cf);
    // Done whatever ChooseFont answered: after a cancel the record is unchanged and the same name
    // is written again.
    SetDlgItemText(IDC_FONT_NAME, ReportOptions.lfReport.lfFaceName);
}

BEGIN_MESSAGE_MAP(CPreferencesDlg, C3dDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDC_CHOOSE_FONT, OnChooseFont)
END_MESSAGE_MAP()
