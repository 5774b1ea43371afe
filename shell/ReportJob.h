// The report job's own parts beside CDriveWnd::OnDriveListDblClk: the root path and caption it
// makes of a drive item, and its File Report step.
#pragma once

#include <string>
#include <string_view>

class CReportWnd;

/// The root path of a drive item ("[-c-]" gives "C:\"); empty when the item carries no
/// lower-case drive letter at index 2, so that no undefined drive is ever scanned.
std::string RootPathOfDriveItem(std::string_view item);

/// The job's closing step when mask 1 of the finished report is set: the File Report dialog
/// for the report window, owned by it, run modally. The dialogs fill it in.
void RunJobFileReport(CReportWnd* pReportWnd);

/// The end of a report's scan or reading: "Stopped." or "Finished." in the message bar, a
/// finished one's final file count, and its File Report step.
void EndReportJob(CReportWnd* pReportWnd, bool bStopped);
