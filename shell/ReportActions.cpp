#include "shell/ReportActions.h"

#include <memory>
#include <string>

#include "engine/FolderRemoval.h"
#include "engine/TextRoutines.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "shell/Commands.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportJob.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"

namespace {

void Say(const std::string& text) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetLeftText(text.c_str());
    }
}

// The folder, its bytes and its files, as a confirmation names them.
std::string Describe(const std::string& path, const CReportList::Figures& fig) {
    std::string text = "\"" + path + "\"\n\n";
    text += FormatThousands(fig.subBytes);
    text += " bytes in ";
    text += FormatThousands(static_cast<ByteTotal>(fig.subFiles));
    text += fig.subFiles == 1 ? " file." : " files.";
    return text;
}

constexpr const char* kNeedsLiveDisk =
    "A saved scan's report cannot refresh or remove: those need the live disk.";

}  // namespace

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
    CReportListBox* pList = pReport->m_bListCreated ? pReport->ReportList() : nullptr;
    if (pList == nullptr || pReport->m_report.m_pList == nullptr) {
        return;
    }
    const bool bLiveDisk = nCommand != IDM_COPY_PATH && nCommand != IDM_OPEN_FOLDER;
    if (bLiveDisk && !pReport->m_strSavedScan.empty()) {
        Say(kNeedsLiveDisk);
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
        nDir = pList->Line(nSel).nDir;
    }
    if (nDir == CDirPaths::kNone) {
        Say("Select a folder's line first.");
        return;
    }
    std::string path;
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
    CReportScanHost host(pReport);
    if (nCommand == IDM_REFRESH || nCommand == IDM_REFRESH_ALL) {
        RefreshFolder(pReport->m_report, nDir, host);
        if (!pToken->bStopped) {
            Say("Refreshed: " + path);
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
    if (MessageBox(hWnd, question.c_str(), bTrash ? "Move to Trash" : "Delete",
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
        Say("Cancelled: nothing was removed.");
        return;
    }
    if (pToken->bStopped || !IsWindow(hWnd)) {
        return;
    }
    const RemovalOutcome out = bTrash ? TrashFolder(pReport->m_report, nDir, host)
                                      : DeleteFolder(pReport->m_report, nDir, host);
    if (pToken->bStopped) {
        return;
    }
    if (out.bRemoved) {
        Say((bTrash ? "Moved to the Trash: " : "Deleted: ") + path);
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
