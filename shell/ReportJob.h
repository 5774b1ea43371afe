// SPDX-License-Identifier: MIT
// The report job's parts that CDriveWnd::OnDriveListDblClk shares with the other reports: the
// root path it makes of a drive item, the host of the scan, and the job's end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report/ReadFailure.h"
#include "engine/report/ScanHost.h"

class CReportWnd;
struct ScanToken;

/// The root path of a drive item ("[-c-]" gives "C:\"); empty when the item carries no
/// lower-case drive letter at index 2, so that no undefined drive is ever scanned.
std::string RootPathOfDriveItem(std::string_view item);

/// The job's closing step when mask 1 of the finished report is set: the File Report dialog
/// for the report window, owned by it, run modally. The dialogs fill it in.
void RunJobFileReport(CReportWnd* pReportWnd);

/// The end of a report's scan or reading: "Stopped." or "Finished." in the message bar (with
/// how many folders could not be read, when any), a finished one's final file count, and its
/// File Report step. A stopped report's window may be gone: nothing of it is touched then.
void EndReportJob(CReportWnd* pReportWnd, bool bStopped);

/// The message bar's word for a finished scan: "Finished.", and when something could not be
/// read how much of it: "Finished. 3 folders could not be read.".
std::string FinishedText(const std::vector<ReadFailure>& unread);

/// The host of one report's scan or reading: the program's host (TheScanHost) shows the
/// progress and pumps, and what cannot be read is also kept in the report window's list of
/// unread folders, as long as the window lives. While one lives, the window's m_nScansRunning
/// counts it.
class CReportScanHost final : public CScanHost {
public:
    explicit CReportScanHost(CReportWnd* pReportWnd);
    ~CReportScanHost() override;

    void SetLeftText(const char* text) override;
    void SetMiddleText(const char* text) override;
    bool PumpMessages() override;
    void ReadFailed(const char* path, int err) override;
    /// The walk is of a whole file system that holds nEntries entries (files and
    /// directories): the count in the message bar then says how far it is, in per cent.
    void ExpectEntries(std::uint64_t nEntries) { m_nExpected = nEntries; }
    /// An entry of a saved scan that was marked unreadable when the scan was made.
    void SavedScanReadFailed(const std::string& path);

private:
    void Keep(const std::string& path, const char* pszReason);

    CReportWnd* const m_pReportWnd;
    /// Stopped once the report is gone: from then on the window is not touched.
    const std::shared_ptr<ScanToken> m_pToken;
    std::uint64_t m_nExpected = 0;
    std::uint64_t m_nDirsEntered = 0;
};
