/*
 * Opens report windows for paths, from the command line or the File menu. SetStartupRequest parks
 * the request until OpenStartupReports turns it into report options and one RunPathReport per
 * path. RunPathReport checks the path, makes the window, scans or imports into its report and
 * hands over to EndReportJob. Messages are handled during that work, so the window may be gone or
 * a quit posted when it returns.
 */
#include "shell/PathReport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/SavedScanReport.h"
#include "engine/Scanner.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/MessageBar.h"
#include "shell/PrintTo.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportWnd.h"

namespace {

ProgramRequest g_startup;

}  // namespace

void SetStartupRequest(const ProgramRequest& request) {
    g_startup = request;
}

void OpenStartupReports() {
    const ProgramRequest request = g_startup;
    // Taking the request empties it, so a second call does not open the same reports again.
    g_startup = ProgramRequest{};
    if (request.paths.empty() && request.masks.empty() && request.nSortMode == SORT_ALPHA) {
        return;  // nothing asked: the options stay as start-up made them
    }
    ReportOptions.nSortMode = request.nSortMode;
    // Slots count from 1, the request's masks from 0: two masks fill slots 1 and 2 and the others
    // are cleared. Masks beyond MASK_COUNT are ignored.
    for (int k = 1; k <= MASK_COUNT; ++k) {
        ReportOptions.szMask[k] = k <= static_cast<int>(request.masks.size())
                                      ? StoredMaskText(request.masks[k - 1])
                                      : std::string();
    }
    for (const std::string& path : request.paths) {
        if (IsQuitPosted()) {
            return;
        }
        RunPathReport(path);
    }
}

void RunPathReport(const std::string& path) {
    // A drive path ("C:\home\", from a line of a drive's report) is scanned as such, so that
    // the new report names its folders as the drive's report does.
    const bool bDrivePath = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    // The native form serves only the check below; the scan gets the path as it was given.
    std::string native = path;
    if (bDrivePath && !fs::NativePathOfDrivePath(path, &native)) {
        native.clear();
    }
    struct stat sb;
    if (native.empty() || stat(native.c_str(), &sb) != 0) {
        const std::string text = "Cannot read " + path + ": " +
                                 (native.empty() ? "no such drive" : std::strerror(errno));
        MessageBox(FrameWindowHandle, text.c_str(), "Tarnwick", MB_OK);
        return;
    }
    const bool bFolder = S_ISDIR(sb.st_mode);
    auto* pReport = new CReportWnd;
    // Kept apart from the object, so that IsWindow can be asked after the scan without touching
    // pReport.
    const HWND hReport = pReport->m_hWnd;
    if (!IsWindow(hReport)) {
        delete pReport;
        return;
    }
    CString title;
    title.Format(bFolder ? "Report for : %s" : "Saved Scan : %s", path.c_str());
    pReport->SetWindowText(title);

    const HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    pReport->m_report.m_nFileCount = 0;
    // This share keeps the token alive, so bStopped can still be read if the window was closed
    // meanwhile.
    const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
    std::string error;
    bool bFailed = false;
    if (bFolder) {
        std::string root = path;
        // "/home" becomes "/home/". An empty path was turned away above, so back() has a character
        // to read.
        if (!bDrivePath && root.back() != '/') {
            root += '/';
        }
        ScanDirectory(root, pReport->m_report, *TheScanHost);
    } else {
        bFailed = ImportSavedScanFile(path, pReport->m_report, *TheScanHost, &error) ==
                  SavedScanResult::Failed;
    }
    ShowCursor(FALSE);
    SetCursor(hPrevious);
    if (IsQuitPosted()) {
        return;
    }
    const bool bStopped = pToken->bStopped || !IsWindow(hReport);
    // An import the user stopped is not reported as an unreadable file.
    if (bFailed && !bStopped) {
        // A file read only in part gives no report: the window goes, and the reason is told.
        const std::string text = path + " is not a saved scan that can be read: " + error;
        pReport->DestroyWindow();
        if (TheMessageBar != nullptr) {
            TheMessageBar->SetLeftText("Stopped.");
        }
        MessageBox(FrameWindowHandle, text.c_str(), "Tarnwick", MB_OK);
        return;
    }
    EndReportJob(pReport, bStopped);
}
