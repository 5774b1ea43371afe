// SPDX-License-Identifier: MIT
#include "shell/ReportActions.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/FolderRemoval.h"
#include "engine/walk/Scanner.h"
#include "platform/base/SafeOutput.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/FileDlg.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PopupMenu.h"
#include "shell/Commands.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"

namespace {

// Does nothing while there is no message bar, so callers need not test for one.
void Say(const std::string& text) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetLeftText(text.c_str());
    }
}

// The report's file count now, as a finished scan leaves it in the middle pane.
void ShowFileCount(const CReportWnd* pReport) {
    // Reads the count through pReport, so a caller whose walk pumped messages must know that the
    // report still lives before calling this.
    if (TheMessageBar != nullptr) {
        const std::string text = "File Count : " + std::to_string(pReport->m_report.m_nFileCount);
        TheMessageBar->SetMiddleText(text.c_str());
    }
}

// The folder, its bytes and its files, as a confirmation names them.
std::string Describe(const std::string& path, const CReportList::Figures& fig) {
    // Only a count of exactly 1 takes the singular: 1 ends in " file.", while 0 and 2 end in "
    // files.".
    std::string text = "\"" + path + "\"\n\n";
    text += FormatThousands(fig.subBytes);
    text += " bytes in ";
    text += FormatThousands(static_cast<ByteTotal>(fig.subFiles));
    text += fig.subFiles == 1 ? " file." : " files.";
    return text;
}

constexpr const char* kNeedsLiveDisk =
    "A saved scan's report cannot refresh or remove: those need the live disk.";

// The program's pump and progress for a walk that is no report's, and whether it was stopped.
class CSaveHost final : public CScanHost {
public:
    // Calls go straight to the program's host and not through a CReportScanHost, so this walk
    // neither raises a report's m_nScansRunning nor adds to its list of unread folders.
    void SetLeftText(const char* text) override { TheScanHost->SetLeftText(text); }
    void SetMiddleText(const char* text) override { TheScanHost->SetMiddleText(text); }
    bool PumpMessages() override {
        // A stop is kept: once the pump has answered false it is not asked again and each later
        // call answers false too. ExportWalk reads the flag after the walk to tell a stopped walk
        // from a complete one.
        m_bStopped = m_bStopped || !TheScanHost->PumpMessages();
        return !m_bStopped;
    }
    bool m_bStopped = false;
};

// Walks the folder at native into a saved scan on out; false with *pWhy.
bool ExportWalk(const std::string& native, CSafeOutput& out, const SavedEntry& root,
                std::string* pWhy) {
    CSavedScanWriter writer(out.Fd());
    writer.Begin("tarnwick", TARNWICK_VERSION, static_cast<std::uint64_t>(std::time(nullptr)));
    CSavedScanExport listener(writer, root);
    // Written inside the tree it lists, the file (and the one it replaces) is no part of it.
    for (const FileIdentity& id : {out.WrittenId(), out.ReplacedId()}) {
        // An inode of 0 stands for no file, as when nothing is being replaced, and is not passed
        // on.
        if (id.ino != 0) {
            listener.LeaveOut(id.dev, id.ino);
        }
    }
    ReportData scratch;
    CSaveHost host;
    ScanDirectory(native, scratch, host, &listener);
    // Tested before End(), so a walk cut short is reported as stopped and is not finished off as
    // if it were whole.
    if (host.m_bStopped) {
        *pWhy = "stopped";
        return false;
    }
    if (!writer.End()) {
        *pWhy = writer.Error();
        return false;
    }
    return true;
}

// Copies the file at from to out; false with *pWhy.
bool CopyFile(const std::string& from, int outFd, std::string* pWhy) {
    const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *pWhy = "cannot read " + from;
        return false;
    }
    char buf[65536];
    bool bOk = true;
    for (ssize_t n; bOk && (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            // A read interrupted by a signal is tried again: bOk stays true and continue goes back
            // to the loop's condition, which reads anew. Another error ends the loop with bOk
            // false.
            bOk = errno == EINTR;
            continue;
        }
        // write may take less than it was given. With n = 65536 and a first write of 40000, done
        // becomes 40000 and the next call offers the remaining 25536 bytes from buf + 40000.
        for (ssize_t done = 0; bOk && done < n;) {
            const ssize_t w = write(outFd, buf + done, static_cast<std::size_t>(n - done));
            // A write of 0 bytes counts as a failure, since trying it again could loop without
            // end. An interrupted one leaves done unchanged and is repeated.
            bOk = w > 0 || (w < 0 && errno == EINTR);
            done += w > 0 ? w : 0;
        }
    }
    close(fd);
    if (!bOk) {
        *pWhy = "cannot copy " + from;
    }
    return bOk;
}

}  // namespace

void SaveScanAs(CReportWnd* pReport) {
    // m_pList is null once the list box is destroyed, and the climb to the root below starts at
    // directory 1, which needs at least one directory.
    if (pReport->m_report.m_pList == nullptr || pReport->m_report.m_pList->Paths().Size() == 0) {
        return;
    }
    // Saving a saved scan copies its file as it stands, so a report on only a part of it would
    // write out more than it shows.
    if (!pReport->m_strSavedScan.empty() && pReport->m_nSavedScanDirsBefore != 0) {
        Say("Only a whole saved scan is saved again: open the scan's own report.");
        return;
    }
    std::string file;
    // The handle is copied before the dialog opens, so that the test afterwards need not read
    // pReport, which may be gone by then.
    const HWND hWnd = pReport->m_hWnd;
    if (!ChooseSaveFile(hWnd, "Save Scan As", &file) || !IsWindow(hWnd)) {
        return;
    }
    const CReportList& lines = *pReport->m_report.m_pList;
    // Directory 1 need not be the root, so the parents are followed until there is none.
    CReportList::DirId nRoot = 1;
    while (lines.Paths().Parent(nRoot) != CDirPaths::kNone) {
        nRoot = lines.Paths().Parent(nRoot);
    }
    // Copies of all that the save needs are taken here, before the walk: nothing below reads
    // pReport again. An empty source means a walked report, any other the saved scan's file to
    // copy.
    const std::string source = pReport->m_strSavedScan;
    std::string native;
    SavedEntry root;
    CSafeOutput::Options options;
    std::string why;
    if (source.empty()) {
        if (!NativePathOfDir(lines, nRoot, &native) ||
            !CSavedScanExport::RootEntry(native, &root)) {
            why = "the report's folder cannot be read";
        } else {
            options.inputs.push_back(
                FileIdentity{static_cast<dev_t>(root.dev), static_cast<ino_t>(root.ino)});
        }
    } else if (FileIdentity id{}; IdentityOf(source, &id)) {
        // If the source cannot be identified, no input is recorded and the save goes on; an
        // unreadable source then fails in CopyFile with its own reason.
        options.inputs.push_back(id);
    }
    CSafeOutput out;
    // The walk hands control to the window system: the report may be gone afterwards.
    const bool bOk =
        why.empty() && out.Open(file, options, &why) &&
        (source.empty() ? ExportWalk(native, out, root, &why) : CopyFile(source, out.Fd(), &why)) &&
        out.Commit(&why);
    if (!bOk) {
        out.Discard();
        const std::string text = "Cannot save the scan to " + file + ": " + why + ".";
        Say(text);
        // After a walk the report's window may have closed; the message box then has no owner.
        MessageBox(IsWindow(hWnd) ? hWnd : nullptr, text.c_str(), nullptr,
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Say("Saved: " + file);
}

// Only returns the choice and runs nothing: the list box posts it to the report window as
// WM_COMMAND, after checking that the window still exists. 0 stands for no choice, also when pWnd
// is no report window.
UINT TrackLineMenu(CWnd* pWnd, int x, int y) {
    auto* pReport = dynamic_cast<CReportWnd*>(pWnd);
    if (pReport == nullptr) {
        return 0;
    }
    auto command = [](const char* text, UINT nID) { return MenuItem{text, nID, false, false, {}}; };
    const MenuItem separator{"", 0, false, true, {}};
    const std::vector<MenuItem> items = {
        command("Open &Folder", IDM_OPEN_FOLDER),
        command("&Copy Path\tCtrl+C", IDM_COPY_PATH),
        separator,
        command("Move to &Trash\tDelete", IDM_MOVE_TO_TRASH),
        command("&Delete\tShift+Delete", IDM_DELETE_FOLDER),
        separator,
        command("Refre&sh\tF5", IDM_REFRESH),
    };
    std::vector<UINT> grayed;
    if (!pReport->m_strSavedScan.empty()) {
        grayed = {IDM_MOVE_TO_TRASH, IDM_DELETE_FOLDER, IDM_REFRESH};
        Say(kNeedsLiveDisk);
    }
    return TrackPopupMenu(items, x, y, pReport->m_hWnd, grayed);
}

// Sets the state both ways each time, so commands greyed for a saved scan come back when a walked
// report, or none (pReport null), is active.
void ShowLineCommandsInMenu(HWND hFrame, const CReportWnd* pReport) {
    const bool bSaved = pReport != nullptr && !pReport->m_strSavedScan.empty();
    for (const UINT nID : {IDM_MOVE_TO_TRASH, IDM_DELETE_FOLDER, IDM_REFRESH, IDM_REFRESH_ALL}) {
        EnableMenuItem(hFrame, nID, bSaved ? MF_GRAYED : MF_ENABLED);
    }
    if (bSaved) {
        Say(kNeedsLiveDisk);
    }
}

void RunReportLineCommand(CReportWnd* pReport, unsigned nCommand) {
    // The list is asked for only once it has been created; without it there is no selection to act
    // on.
    CReportListBox* pList = pReport->m_bListCreated ? pReport->ReportList() : nullptr;
    if (pList == nullptr || pReport->m_report.m_pList == nullptr) {
        return;
    }
    if (nCommand == IDM_SAVE_SCAN_AS) {
        SaveScanAs(pReport);
        return;
    }
    // Every command but these two counts as needing the live disk, so a command added later is
    // refused for saved scans unless it is named here.
    const bool bLiveDisk = nCommand != IDM_COPY_PATH && nCommand != IDM_OPEN_FOLDER;
    if (bLiveDisk && !pReport->m_strSavedScan.empty()) {
        Say(kNeedsLiveDisk);
        return;
    }
    // A walk into the report pumps messages: a second change inside it would change lines
    // that walk still adds to.
    if (bLiveDisk && pReport->m_nScansRunning != 0) {
        Say("The report is being read: wait until it has finished.");
        return;
    }
    CReportList& lines = *pReport->m_report.m_pList;
    CReportList::DirId nDir = CDirPaths::kNone;
    if (nCommand == IDM_REFRESH_ALL) {
        nDir = lines.Paths().Size() != 0 ? 1 : CDirPaths::kNone;
        while (nDir != CDirPaths::kNone && lines.Paths().Parent(nDir) != CDirPaths::kNone) {
            nDir = lines.Paths().Parent(nDir);
        }
    } else if (const int nSel = pList->GetCurSel(); nSel != LB_ERR) {
        // The line's directory is taken now, as a number: the walk may change the lines, and with
        // them the selection.
        nDir = pList->Line(nSel).nDir;
    }
    if (nDir == CDirPaths::kNone) {
        Say("Select a folder's line first.");
        return;
    }
    std::string path;
    // This path is for the messages and the question; copying and opening use the native path,
    // which can fail when the drive is gone.
    lines.Paths().AppendPath(nDir, &path);
    if (!bLiveDisk) {
        std::string native;
        if (!NativePathOfDir(lines, nDir, &native)) {
            Say("That folder's drive is not there any more.");
        } else if (nCommand == IDM_COPY_PATH) {
            Say(CopyTextToClipboard(native) ? "Copied: " + native : "No clipboard.");
        } else {
            Say(OpenFolderOnDesktop(native) ? "Opened: " + native
                                            : "No file manager opened " + native);
        }
        return;
    }
    // The walk pumps messages: the window may close under it, and its report with it.
    const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
    // Made after the m_nScansRunning test above, which it would otherwise trip itself. It lives
    // until the method returns, so a second refresh or removal is also turned away while the
    // question below is open.
    CReportScanHost host(pReport);
    if (nCommand == IDM_REFRESH || nCommand == IDM_REFRESH_ALL) {
        RefreshFolder(pReport->m_report, nDir, host);
        if (!pToken->bStopped) {
            Say("Refreshed: " + path);
            ShowFileCount(pReport);
        }
        return;
    }
    const bool bTrash = nCommand == IDM_MOVE_TO_TRASH;
    const std::string refusal = RemovalRefusal(pReport->m_report, nDir);
    if (!refusal.empty()) {
        Say(refusal);
        MessageBox(pReport->m_hWnd, refusal.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CReportList::Figures fig;
    lines.FiguresOf(nDir, &fig);
    const std::string question =
        (bTrash ? std::string("Move this folder to the Trash?\n")
                : std::string("Delete this folder for good? It cannot be restored.\n")) +
        Describe(path, fig);
    const HWND hWnd = pReport->m_hWnd;
    // Any answer but OK, closing the box included, removes nothing.
    if (MessageBox(hWnd, question.c_str(), bTrash ? "Move to Trash" : "Delete",
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
        Say("Cancelled: nothing was removed.");
        return;
    }
    // The window may have closed while the question was open; nDir and pReport would then name
    // nothing.
    if (pToken->bStopped || !IsWindow(hWnd)) {
        return;
    }
    const RemovalOutcome out = bTrash ? TrashFolder(pReport->m_report, nDir, host)
                                      : DeleteFolder(pReport->m_report, nDir, host);
    if (pToken->bStopped) {
        return;
    }
    ShowFileCount(pReport);
    // Three endings: removed; some entries left, where the message gives their number and names
    // only the first; or nothing listed as left, where strWhy holds the reason.
    if (out.bRemoved) {
        std::string text = (bTrash ? "Moved to the Trash: " : "Deleted: ") + path;
        if (out.nLinkedFiles != 0) {
            text += " (files of several names were in it: Ctrl+F5 counts their other names)";
        }
        Say(text);
    } else if (!out.left.empty()) {
        const std::string text =
            std::to_string(out.left.size()) + " could not be removed: " + out.left.front();
        Say(text);
        MessageBox(hWnd, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    } else {
        Say(out.strWhy);
        MessageBox(hWnd, out.strWhy.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
}
