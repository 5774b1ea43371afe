// SPDX-License-Identifier: MIT
// The report job's parts that every report shares, whether a drive, a folder or a saved scan is
// reported: the host of its scan or reading, its end in the message bar and the File Report
// step, and the root path of a drive item. A drive's job itself starts in CDriveWnd.
#include "shell/ReportJob.h"

#include <cinttypes>
#include <cstdio>

#include "platform/fs/DirSearch.h"
#include "shell/DriveSpace.h"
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
