// SPDX-License-Identifier: MIT
// The report job: a double-click on a drive becomes a finished report in a new window.
#include "shell/ReportJob.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "engine/walk/Scanner.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/WinApp.h"
#include "shell/DriveListBox.h"
#include "shell/DriveSpace.h"
#include "shell/DriveWnd.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"

std::string FinishedText(const std::vector<ReadFailure>& unread) {
    const std::string counted = UnreadCountText(unread);
    return counted.empty() ? "Finished." : "Finished. " + counted + ".";
}

CReportScanHost::CReportScanHost(CReportWnd* pReportWnd)
    : m_pReportWnd(pReportWnd), m_pToken(pReportWnd->m_report.m_pScanToken) {
    ++m_pReportWnd->m_nScansRunning;
}

CReportScanHost::~CReportScanHost() {
    if (!m_pToken->bStopped) {
        --m_pReportWnd->m_nScansRunning;
    }
}

void CReportScanHost::SetLeftText(const char* text) {
    // Each directory is entered with its path on the left, then its count in the middle.
    ++m_nDirsEntered;
    TheScanHost->SetLeftText(text);
}

void CReportScanHost::SetMiddleText(const char* text) {
    if (m_nExpected == 0 || m_pToken->bStopped) {
        TheScanHost->SetMiddleText(text);
        return;
    }
    const auto nFiles = static_cast<std::uint64_t>(m_pReportWnd->m_report.m_nFileCount);
    TheScanHost->SetMiddleText(ProgressText(text, nFiles + m_nDirsEntered, m_nExpected).c_str());
}

bool CReportScanHost::PumpMessages() {
    return TheScanHost->PumpMessages();
}

void CReportScanHost::ReadFailed(const char* path, int err) {
    TheScanHost->ReadFailed(path, err);
    Keep(path, fs::ReadFailureText(err));
}

void CReportScanHost::SavedScanReadFailed(const std::string& path) {
    Keep(path, "unreadable when the scan was saved");
}

void CReportScanHost::Keep(const std::string& path, const char* pszReason) {
    if (!m_pToken->bStopped) {
        m_pReportWnd->m_unread.push_back(ReadFailure{path, pszReason});
    }
}

void EndReportJob(CReportWnd* pReport, bool bStopped) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetLeftText(bStopped ? "Stopped." : FinishedText(pReport->m_unread).c_str());
        if (!bStopped) {
            // The scanner showed the count as each directory was entered; the files of the
            // last ones came after.
            char szCount[48];
            std::snprintf(szCount, sizeof szCount, "File Count : %" PRId64,
                          pReport->m_report.m_nFileCount);
            TheMessageBar->SetMiddleText(szCount);
        }
    }
    if (!bStopped && !pReport->m_report.m_szMask[1].empty()) {
        RunJobFileReport(pReport);
    }
}

std::string RootPathOfDriveItem(std::string_view item) {
    if (item.size() < 3 || item[2] < 'a' || item[2] > 'z') {
        return {};
    }
    // The item carries the letter in lower case: 32 less is its upper case.
    return std::string{static_cast<char>(item[2] - 32), ':', '\\'};
}

void CDriveWnd::OnDriveListDblClk() {
    // The scan hands control to the window system before every entry: this window, its list,
    // the new report window and the whole program may be gone when it returns. Past the scan
    // the job knows them only by their handles, and this object not at all.
    const HWND hList = m_hListWnd;
    if (!m_bListCreated || !IsWindow(hList)) {
        return;
    }
    ::ShowWindow(hList, SW_HIDE);
    const int nSel = m_pList->GetCurSel();
    CString item;
    if (nSel != LB_ERR) {
        m_pList->GetText(nSel, item);
    }
    const std::string root = RootPathOfDriveItem(item.Str());
    if (root.empty()) {
        ::ShowWindow(hList, SW_SHOWNORMAL);
        return;
    }
    CString title;
    title.Format("Report for : %s", root.c_str());

    auto* pReport = new CReportWnd;
    const HWND hReport = pReport->m_hWnd;
    if (!IsWindow(hReport)) {
        // The window told the user with its beep; a report without a window is nobody's.
        delete pReport;
        ::ShowWindow(hList, SW_SHOWNORMAL);
        return;
    }
    pReport->SetWindowText(title);

    const HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    pReport->m_report.m_nFileCount = 0;
    // Outlives the report: tells, after the scan, whether closing the window stopped it.
    const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
    CReportScanHost host(pReport);
    // A drive is a whole file system: its used inodes are what the walk will meet.
    if (const auto native = fs::TheDriveTable().NativePath(root)) {
        host.ExpectEntries(UsedEntriesOfDrive(*native));
    }
    ScanDirectory(root, pReport->m_report, host);
    ShowCursor(FALSE);
    SetCursor(hPrevious);

    if (IsQuitPosted()) {
        // The program is ending: what it destroyed stays untouched, and the quit goes on.
        return;
    }
    EndReportJob(pReport, pToken->bStopped || !IsWindow(hReport));
    if (IsWindow(hList)) {
        ::ShowWindow(hList, SW_SHOWNORMAL);
    }
}
