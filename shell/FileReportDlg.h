// SPDX-License-Identifier: MIT
// CFileReportDlg: the File Report dialog (template 106): for one report window, its masks, the
// bytes its scan found per mask and its total number of files. It changes nothing.
#pragma once

#include "shell/3dDialog.h"

class CReportWnd;

class CFileReportDlg : public C3dDialog {
public:
    CFileReportDlg(UINT nIDTemplate, CWnd* pParentWnd);
    ~CFileReportDlg() override;

    /// Fills the fields from m_pReportWnd: the report's five masks, each mask's bytes as
    /// "%14s bytes" in ListFont, the total files; then the 3-D initialisation's result.
    BOOL OnInitDialog() override;

    /// The report window whose figures show; set by whoever opens the dialog, before DoModal.
    CReportWnd* m_pReportWnd = nullptr;
};

/// The File Report dialog for a report window, owned by it, run modally.
void RunFileReportDialog(CReportWnd* pReportWnd);
