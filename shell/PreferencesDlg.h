// SPDX-License-Identifier: MIT
// CPreferencesDlg: the Preferences dialog (template 105), where the user sets the report
// options for the reports made from now on: the sort mode, the five file masks, the report font.
#pragma once

#include "engine/report/ReportOptions.h"
#include "shell/3dDialog.h"

/// The radio button of template 105 that stands for mode; 0 when it has none.
int SortModeButton(SortMode mode);

class CPreferencesDlg : public C3dDialog {
public:
    CPreferencesDlg(UINT nIDTemplate, CWnd* pParentWnd);
    ~CPreferencesDlg() override;

    /// Sets the radio button of the current SortMode (none for a value that is no mode), puts the
    /// masks (fields that take at most 8 characters) and the report font's face name into their
    /// fields, then the 3-D initialisation's result.
    BOOL OnInitDialog() override;

protected:
    /// OK: the SortMode of the set radio buttons (tested 1009, 1007, 1008, 1010: the last set
    /// one wins; none set keeps it), the five masks upper-cased and cut to 8 characters, then
    /// the dialog ends with IDOK. The face name field is not read back.
    afx_msg void OnOK() override;
    /// "Choose...": the font chooser on the report font itself, which changes it only when
    /// confirmed (and stays changed after Cancel); then the face name field shows the record's.
    afx_msg void OnChooseFont();

    DECLARE_MESSAGE_MAP()
};
