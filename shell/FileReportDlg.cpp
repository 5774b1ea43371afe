// SPDX-License-Identifier: MIT
#include "shell/FileReportDlg.h"

#include "engine/report/TextRoutines.h"
#include "shell/DialogIds.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportWnd.h"

// Fills a modal dialog with the figures of one report window. RunFileReportDialog builds the
// dialog on the stack, hands it the report window and only then calls DoModal, because
// OnInitDialog reads m_pReportWnd while the dialog is being set up; with a null pointer there it
// leaves the fields alone.
CFileReportDlg::CFileReportDlg(UINT nIDTemplate, CWnd* pParentWnd)
    : C3dDialog(nIDTemplate, pParentWnd) {}

CFileReportDlg::~CFileReportDlg() = default;

BOOL CFileReportDlg::OnInitDialog() {
    if (m_pReportWnd != nullptr) {
        const ReportData& r = m_pReportWnd->m_report;
        for (int k = 1; k <= MASK_COUNT; ++k) {
            SetDlgItemText(IDC_MASK[k], r.m_szMask[k].c_str());
        }
        for (int k = 1; k <= MASK_COUNT; ++k) {
            if (CWnd* pField = GetDlgItem(IDC_MASK_BYTES[k])) {
                pField->SetFont(&ListFont, TRUE);
            }
            CString text;
            text.Format("%14s bytes", FormatThousands(r.m_dwMaskBytes[k]));
            SetDlgItemText(IDC_MASK_BYTES[k], text);
        }
        CString files;
        // A negative count shows as 0: cast as it stands to the unsigned 64-bit type, -1 would
        // become 18446744073709551615.
        files.Format(
            "%s",
            FormatThousands(static_cast<std::uint64_t>(r.m_lTotalFiles < 0 ? 0 : r.m_lTotalFiles)));
        SetDlgItemText(IDC_TOTAL_FILES, files);
    }
    return C3dDialog::OnInitDialog();
}

void RunFileReportDialog(CReportWnd* pReportWnd) {
    CFileReportDlg dlg(IDD_FILE_REPORT, pReportWnd);
    dlg.m_pReportWnd = pReportWnd;
    dlg.DoModal();
}

void RunJobFileReport(CReportWnd* pReportWnd) {
    RunFileReportDialog(pReportWnd);
}
