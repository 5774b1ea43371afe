// SPDX-License-Identifier: MIT
#include "shell/UnreadDlg.h"

#include <algorithm>

#include "engine/report/TextRoutines.h"
#include "platform/ui/DC.h"
#include "platform/ui/MessageBox.h"
#include "shell/DialogIds.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"

namespace {

// Shows a report window's read failures as two tabbed columns, path and reason. RunUnreadDialog
// handles an empty list with a message box; otherwise it hands the report window to the dialog,
// whose OnInitDialog builds the list and measures the lines to place the tab stop. No sort style
// is set, so lines stay in the order added.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                             WS_TABSTOP | LBS_HASSTRINGS | LBS_USETABSTOPS;

}  // namespace

CUnreadDlg::CUnreadDlg(UINT nIDTemplate, CWnd* pParentWnd) : C3dDialog(nIDTemplate, pParentWnd) {}

CUnreadDlg::~CUnreadDlg() = default;

std::string UnreadLineText(const ReadFailure& failure) {
    std::string line;
    // When this returns false the path is used as it stands.
    if (!EscapeControlBytes(failure.path, &line)) {
        line = failure.path;
    }
    line += '\t';
    line += failure.reason;
    return line;
}

BOOL CUnreadDlg::OnInitDialog() {
    if (m_pReportWnd != nullptr) {
        const std::vector<ReadFailure>& unread = m_pReportWnd->m_unread;
        const std::string summary = UnreadCountText(unread);
        SetDlgItemText(
            IDC_UNREAD_SUMMARY,
            summary.empty()
                ? "Everything could be read."
                : (summary + ". The report counts what it could not read as empty.").c_str());
        if (m_list.Create(kListStyle, MapDialogRect(7, 21, 326, 133), this, IDC_UNREAD_LIST)) {
            m_list.SetFont(&ListFont, FALSE);
            // The reasons stand in one column, right of the widest path.
            CClientDC dc(&m_list);
            // A fresh DC has the default font; without this the widths would not match the list's
            // text.
            dc.SelectObject(&ListFont);
            TEXTMETRIC tm;
            dc.GetTextMetrics(&tm);
            // At least 1, as the tab stop is divided by it.
            const int cxAverage = std::max<int>(1, tm.tmAveCharWidth);
            int cxPaths = 0;
            int cxReasons = 0;
            for (const ReadFailure& f : unread) {
                const std::string line = UnreadLineText(f);
                // UnreadLineText puts a tab in every line, so the search cannot fail.
                const std::size_t nTab = line.rfind('\t');
                cxPaths = std::max(cxPaths, dc.GetTextExtent(line.c_str(), int(nTab)).cx);
                cxReasons = std::max(
                    cxReasons,
                    dc.GetTextExtent(line.c_str() + nTab + 1, int(line.size() - nTab - 1)).cx);
                m_list.AddString(line);
            }
            // Tab stops are in quarters of an average character; two characters between columns.
            const int tabStops[1] = {((cxPaths + 2 * cxAverage) * 4 + cxAverage - 1) / cxAverage};
            // The stop is rounded up: paths 100 wide and an average of 7 give (114 * 4 + 6) / 7 =
            // 66 quarters, or 115 pixels, not short of 114.
            m_list.SetTabStops(1, tabStops);
            m_list.SetHorizontalExtent(tabStops[0] * cxAverage / 4 + cxReasons + 4);
        }
    }
    return C3dDialog::OnInitDialog();
}

void RunUnreadDialog(CReportWnd* pReportWnd) {
    if (pReportWnd->m_unread.empty()) {
        ::MessageBox(pReportWnd->m_hWnd, "Every folder of this report could be read.", "Tarnwick",
                     MB_OK);
        return;
    }
    CUnreadDlg dlg(IDD_UNREAD, pReportWnd);
    // Must come before DoModal, which runs OnInitDialog; with a null pointer that would fill in
    // nothing.
    dlg.m_pReportWnd = pReportWnd;
    dlg.DoModal();
}
