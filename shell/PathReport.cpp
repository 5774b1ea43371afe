// SPDX-License-Identifier: MIT
#include "shell/PathReport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/savedscan/SavedScanInput.h"
#include "engine/savedscan/SavedScanReader.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/walk/Scanner.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ChangesWnd.h"
#include "shell/MessageBar.h"
#include "shell/PrintTo.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportWnd.h"

namespace {

ProgramRequest g_startup;

// Passes on one folder of a saved scan, and what lies below it, as a scan of its own, whose
// root is named by the folder's whole path. The folder is found as the whole scan's report
// numbers its directories (those it reports, in the file's order), and its path must be the
// one the report gave it. The reading stops at the folder's end.
class CSavedScanFolder final : public CSavedScanSink {
public:
    CSavedScanFolder(CSavedScanSink& out, CScanHost& host, std::shared_ptr<ScanToken> pToken,
                     std::uint32_t nDir, std::string path)
        : m_out(out),
          m_host(host),
          m_pToken(std::move(pToken)),
          m_nDir(nDir),
          m_strPath(std::move(path)) {}

    /// Whether the folder was met, with its path, and passed on whole.
    bool Found() const { return m_bDone; }

    bool Header(const SavedScanHeader& header) override { return m_out.Header(header); }

    bool Directory(const SavedEntry& dir) override {
        if (m_nDepth > 0) {
            ++m_nDepth;
            return m_out.Directory(dir);
        }
        if (!Pump()) {
            return false;
        }
        // The path and the leaving out of excluded directories, as the whole scan's report
        // makes them.
        Level level{m_path.size(), false};
        if (m_levels.empty()) {
            m_path = dir.name;
            if (m_path.empty() || m_path.back() != '/') {
                m_path += '/';
            }
        } else {
            level.bSkipped = m_levels.back().bSkipped || !dir.excluded.empty();
            if (!level.bSkipped) {
                m_path += dir.name;
                m_path += '/';
            }
        }
        m_levels.push_back(level);
        if (level.bSkipped || ++m_nSeen != m_nDir) {
            return true;
        }
        if (m_path != m_strPath) {
            return false;  // not the folder the report had there: the file has changed
        }
        SavedEntry root = dir;
        root.name = m_path;
        m_nDepth = 1;
        return m_out.Directory(root);
    }

    bool File(const SavedEntry& file) override { return m_nDepth > 0 ? m_out.File(file) : Pump(); }

    bool EndDirectory() override {
        if (m_nDepth > 0) {
            if (!m_out.EndDirectory()) {
                return false;
            }
            if (--m_nDepth == 0) {
                m_bDone = true;
                return false;  // the rest of the file is not this report's
            }
            return true;
        }
        m_path.resize(m_levels.back().nParentPathLen);
        m_levels.pop_back();
        return Pump();
    }

private:
    struct Level {
        std::size_t nParentPathLen;
        bool bSkipped;
    };

    // The entries before the folder are only passed over, but a large file still takes a
    // while: the program keeps answering, and closing the window stops the reading.
    bool Pump() {
        if (++m_nSincePump < 256) {
            return !m_pToken->bStopped;
        }
        m_nSincePump = 0;
        return m_host.PumpMessages() && !m_pToken->bStopped;
    }

    CSavedScanSink& m_out;
    CScanHost& m_host;
    const std::shared_ptr<ScanToken> m_pToken;
    const std::uint32_t m_nDir;
    const std::string m_strPath;
    std::vector<Level> m_levels;
    std::string m_path;
    std::uint32_t m_nSeen = 0;
    int m_nDepth = 0;  // levels open inside the folder, the folder's own included
    unsigned m_nSincePump = 0;
    bool m_bDone = false;
};

// A new report window captioned title, filled by fill(window, host, &message) as the report
// job fills its own: under the wait cursor, with the job's end. fill returns false when the
// input gives no report: the window goes and the message is told.
template <class Fill>
void RunReport(const CString& title, Fill fill) {
    auto* pReport = new CReportWnd;
    const HWND hReport = pReport->m_hWnd;
    if (!IsWindow(hReport)) {
        delete pReport;
        return;
    }
    pReport->SetWindowText(title);

    const HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    pReport->m_report.m_nFileCount = 0;
    const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
    std::string message;
    bool bFilled;
    {
        CReportScanHost host(pReport);
        bFilled = fill(pReport, host, &message);
    }
    ShowCursor(FALSE);
    SetCursor(hPrevious);
    if (IsQuitPosted()) {
        return;
    }
    const bool bStopped = pToken->bStopped || !IsWindow(hReport);
    if (!bFilled && !bStopped) {
        // A file read only in part gives no report: the window goes, and the reason is told.
        pReport->DestroyWindow();
        if (TheMessageBar != nullptr) {
            TheMessageBar->SetLeftText("Stopped.");
        }
        MessageBox(FrameWindowHandle, message.c_str(), "Tarnwick", MB_OK);
        return;
    }
    EndReportJob(pReport, bStopped);
}

// The message for a saved scan that cannot be read whole.
std::string Unreadable(const std::string& file, const std::string& error) {
    return file + " is not a saved scan that can be read: " + error;
}

}  // namespace

void SetStartupRequest(const ProgramRequest& request) {
    g_startup = request;
}

void OpenStartupReports() {
    const ProgramRequest request = g_startup;
    g_startup = ProgramRequest{};
    if (request.paths.empty() && request.masks.empty() && request.excludes.empty() &&
        request.nSortMode == SORT_ALPHA) {
        return;  // nothing asked: the options stay as start-up made them
    }
    ReportOptions.nSortMode = request.nSortMode;
    ReportOptions.excludes = request.excludes;
    for (int k = 1; k <= MASK_COUNT; ++k) {
        ReportOptions.szMask[k] = k <= static_cast<int>(request.masks.size())
                                      ? StoredMaskText(request.masks[k - 1])
                                      : std::string();
    }
    if (!request.compareFile.empty()) {
        RunStartupCompare(request.compareFile, request.paths.front());
        return;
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
    CString title;
    title.Format(bFolder ? "Report for : %s" : "Saved Scan : %s", path.c_str());
    if (bFolder) {
        std::string root = path;
        if (!bDrivePath && root.back() != '/') {
            root += '/';
        }
        RunReport(title, [&](CReportWnd* pReport, CReportScanHost& host, std::string*) {
            ScanDirectory(root, pReport->m_report, host);
            return true;
        });
        return;
    }
    // The file that stat found, also when it is called "-" (which alone means standard input).
    const std::string file = path == "-" ? "./-" : path;
    RunReport(title, [&](CReportWnd* pReport, CReportScanHost& host, std::string* pMessage) {
        pReport->m_strSavedScan = file;
        pReport->m_nSavedScanDirsBefore = 0;
        std::string error;
        if (ImportSavedScanFile(file, pReport->m_report, host, &error,
                                [&host](const std::string& p) { host.SavedScanReadFailed(p); }) ==
            SavedScanResult::Failed) {
            *pMessage = Unreadable(path, error);
            return false;
        }
        return true;
    });
}

void RunSavedScanFolderReport(const std::string& file, std::uint32_t nDir,
                              const std::string& path) {
    CString title;
    title.Format("Saved Scan : %s : %s", file.c_str(), path.c_str());
    RunReport(title, [&](CReportWnd* pReport, CReportScanHost& host, std::string* pMessage) {
        pReport->m_strSavedScan = file;
        pReport->m_nSavedScanDirsBefore = nDir - 1;
        CSavedScanInput in;
        if (!in.Open(file)) {
            *pMessage = Unreadable(file, in.Error());
            return false;
        }
        CSavedScanReport builder(pReport->m_report, host,
                                 [&host](const std::string& p) { host.SavedScanReadFailed(p); });
        // The reading hands control to the window system: the window may be gone after it.
        const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
        CSavedScanFolder folder(builder, host, pToken, nDir, path);
        std::string error;
        if (ReadSavedScan(in, folder, &error) == SavedScanResult::Failed) {
            *pMessage = Unreadable(file, error);
            return false;
        }
        if (!folder.Found() && !pToken->bStopped) {
            *pMessage = file + " no longer holds " + path + " where its report found it.";
            return false;
        }
        return true;
    });
}
