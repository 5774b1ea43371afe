// SPDX-License-Identifier: MIT
#include "shell/MainFrame.h"

#include <algorithm>

#include "draw/PrintReport.h"
#include "platform/ui/Ctl3d.h"
#include "platform/ui/FileDlg.h"
#include "platform/ui/Help.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "shell/AboutDlg.h"
#include "shell/ChangesWnd.h"
#include "shell/Commands.h"
#include "shell/DialogIds.h"
#include "shell/DriveWnd.h"
#include "shell/FileReportDlg.h"
#include "shell/LargestWnd.h"
#include "shell/MapWnd.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/PreferencesDlg.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportActions.h"
#include "shell/ReportView.h"
#include "shell/ReportWnd.h"
#include "shell/TaggedChildWnd.h"
#include "shell/UnreadDlg.h"

namespace {

// Runs the main window: it lays out the MDI client between the tool bar and the message bar and
// turns menu and tool bar commands into calls on the active child. The constructor records the
// frame, its handles and the message bar in program-wide references, which OnSize then reads, and
// opens the Drives window last. Commands on a report find it through ActiveReportWindow, and
// several of them tell the user to activate one when there is none. An active changes window takes
// the print and view commands before a report is looked for.
const char* const kNoReportWindow = "You must activate a report window first.";

}  // namespace

CMainFrame::CMainFrame() {
    // The scroll bars go to the MDI client; MDIS_ALLCHILDSTYLES rides in the low word, which a
    // frame window leaves unused.
    if (!Create(nullptr, "Tarnwick",
                WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | MDIS_ALLCHILDSTYLES,
                CRect(10, 10, 600, 400), nullptr, "TARNWICK_MENU")) {
        ::MessageBox(nullptr, "Creation of Main Window Failed!", "Tarnwick", MB_OK);
        // The references stay unset, and the start-up code learns of the failure from the missing
        // window handle.
        return;
    }
    TheMainFrame = this;
    FrameWindowHandle = m_hWnd;
    MDIClientHandle = m_hWndMDIClient;
    TheMessageBar = new CMessageBar;
    // A size message that arrived while Create ran would have found neither the handles nor the
    // message bar recorded, so the layout is run once by hand. OnSize ignores its arguments and
    // measures the client area itself, so zeros will do.
    OnSize(0, 0, 0);
    CreateDriveWindow();
}

CMainFrame::~CMainFrame() {
    // A frame that never got its window did not record itself, so it must not clear a reference to
    // another frame.
    if (TheMainFrame == this) {
        TheMainFrame = nullptr;
    }
}

CTaggedChildWnd* CMainFrame::ActiveReportWindow() const {
    CMDIChildWnd* pActive = MDIGetActive();
    // The window kind is checked before the static cast. Callers that need a CReportWnd cast the
    // result again with dynamic_cast, which gives null both for no report and for another class,
    // so one test covers both.
    return ActiveWindowKind(pActive) == WINDOWKIND_REPORT ? static_cast<CTaggedChildWnd*>(pActive)
                                                          : nullptr;
}

// Places the MDI client and the message bar itself and does not pass the message on: the default
// frame processing would stretch the MDI client over the whole client area and under both bars.
void CMainFrame::OnSize(UINT, int, int) {
    // The message bar's last row lies one below the client area: it covers one row less.
    constexpr int nBarRows = MESSAGEBAR_HEIGHT - 1;
    RECT rc;
    if (IsWindow(FrameWindowHandle) && IsWindow(MDIClientHandle)) {
        ::GetClientRect(FrameWindowHandle, &rc);
        // A client lower than the two bars leaves the MDI client no height at all.
        ::MoveWindow(MDIClientHandle, 0, TOOLBAR_HEIGHT, rc.right - rc.left,
                     std::max<LONG>(0, rc.bottom - rc.top - TOOLBAR_HEIGHT - nBarRows), TRUE);
    }
    if (TheMessageBar != nullptr) {
        ::GetClientRect(FrameWindowHandle, &rc);
        // The message bar object can exist without its window, so the pointer alone is not enough.
        if (IsWindow(TheMessageBar->m_hWnd)) {
            TheMessageBar->MoveWindow(0, rc.bottom - nBarRows, rc.right - rc.left,
                                      MESSAGEBAR_HEIGHT, TRUE);
        }
    }
}

void CMainFrame::OnSysColorChange() {
    Ctl3dColorChange();
}

void CMainFrame::OnExit() {
    // Leaves by the same message as the window's close box, so both ways out run the same closing
    // steps.
    SendMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::OnShowDriveWindow() {
    // Keeps the Drives window single: a new one is made only when the recorded handle no longer
    // names a window.
    if (!IsWindow(DriveWindowHandle)) {
        CreateDriveWindow();
    }
}

void CMainFrame::OnCascade() {
    ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
}

void CMainFrame::OnTile() {
    ::SendMessage(m_hWndMDIClient, WM_MDITILE, MDITILE_VERTICAL, 0);
}

void CMainFrame::OnArrangeIcons() {
    ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

void CMainFrame::OnHelpContents() {
    WinHelp(FrameWindowHandle, "TARNWICK.HLP", HELP_INDEX, 0);
}

void CMainFrame::OnOpenSavedScan() {
    std::string path;
    if (ChooseOpenFile(m_hWnd, "Open Saved Scan", &path)) {
        // Saved scans and folders go through the same call; the two commands differ only in the
        // chooser that supplies the path.
        RunPathReport(path);
    }
}

void CMainFrame::OnReportOnFolder() {
    std::string path;
    if (ChooseFolder(m_hWnd, "Report on Folder", &path)) {
        RunPathReport(path);
    }
}

void CMainFrame::OnUnreadFolders() {
    if (auto* pReport = dynamic_cast<CReportWnd*>(ActiveReportWindow())) {
        RunUnreadDialog(pReport);
    } else {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    }
}

void CMainFrame::OnViewCommand(UINT nID) {
    // A changes window is looked for first and ends the command. With neither it nor a report
    // active, a view command does nothing and shows no message.
    if (auto* pChanges = dynamic_cast<CChangesWnd*>(MDIGetActive())) {
        pChanges->ViewCommand(nID);
        return;
    }
    if (auto* pReport = dynamic_cast<CReportWnd*>(ActiveReportWindow())) {
        RunViewCommand(pReport, nID);
    }
}

void CMainFrame::OnLargestFiles() {
    if (auto* pReport = dynamic_cast<CReportWnd*>(ActiveReportWindow())) {
        OpenLargestWindow(pReport);
    } else {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    }
}

void CMainFrame::OnMap() {
    if (auto* pReport = dynamic_cast<CReportWnd*>(ActiveReportWindow())) {
        OpenMapWindow(pReport);
    } else {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    }
}

// The menu's state is worked out afresh each time a popup is about to open, so nothing has to keep
// it up to date when another child becomes active.
LRESULT CMainFrame::OnInitMenuPopup(WPARAM, LPARAM) {
    // Without an active report the cast gives null, and the helper is called all the same.
    ShowViewInMenu(m_hWnd, dynamic_cast<CReportWnd*>(ActiveReportWindow()));
    for (const UINT nID : {IDM_VIEW_LARGEST_FILES, IDM_VIEW_MAP}) {
        EnableMenuItem(m_hWnd, nID, ActiveReportWindow() != nullptr ? MF_ENABLED : MF_GRAYED);
    }
    // Comes after the report's settings, so that what an active changes window sets in the view
    // menu is what stands.
    if (auto* pChanges = dynamic_cast<CChangesWnd*>(MDIGetActive())) {
        pChanges->ShowViewInMenu(m_hWnd);
    }
    ShowLineCommandsInMenu(m_hWnd, dynamic_cast<CReportWnd*>(ActiveReportWindow()));
    return 0;
}

void CMainFrame::OnCompareSavedScan() {
    auto* pReport = dynamic_cast<CReportWnd*>(ActiveReportWindow());
    std::string path;
    // The report is checked before the chooser opens, so the user is not asked for a file that
    // nothing could be compared with.
    if (pReport == nullptr) {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    } else if (ChooseOpenFile(m_hWnd, "Compare with Saved Scan", &path)) {
        RunCompareWithSavedScan(pReport, path);
    }
}

LRESULT CMainFrame::OnMenuSelect(WPARAM wParam, LPARAM) {
    if (TheMessageBar != nullptr) {
        // A high word of 0xFFFF means that the menu has closed, and the prompt is asked for with
        // 0; otherwise the low word holds the item, so a low word of 120 asks for prompt 120.
        TheMessageBar->ShowCommandPrompt(HIWORD(wParam) == 0xFFFF ? 0 : LOWORD(wParam));
    }
    return 0;
}

void CMainFrame::OnPrint() {
    if (auto* pChanges = dynamic_cast<CChangesWnd*>(MDIGetActive())) {
        pChanges->Print();
        return;
    }
    if (CTaggedChildWnd* pReport = ActiveReportWindow()) {
        // This is the member function, which takes any tagged child, finds the CReportWnd in it
        // and then calls the global function of the same name. RunFileReportDialog is paired in
        // the same way.
        PrintReport(pReport);
    } else {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    }
}

void CMainFrame::OnFileTypeReport() {
    if (CTaggedChildWnd* pReport = ActiveReportWindow()) {
        RunFileReportDialog(pReport);
    } else {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    }
}

// One handler serves a whole range of commands and passes the id on, so RunReportLineCommand
// decides what each of them does.
void CMainFrame::OnReportLineCommand(UINT nID) {
    if (auto* pReport = dynamic_cast<CReportWnd*>(ActiveReportWindow())) {
        RunReportLineCommand(pReport, nID);
    } else {
        MessageBox(kNoReportWindow, "Tarnwick", MB_OK);
    }
}

void CMainFrame::OnAbout() {
    RunAboutDialog();
}

void CMainFrame::OnPreferences() {
    RunPreferencesDialog();
}

void CMainFrame::CreateDriveWindow() {
    // The window owns itself once it exists; without one the object is nobody's.
    auto* pDrives = new CDriveWnd;
    if (!IsWindow(pDrives->m_hWnd)) {
        delete pDrives;
    }
}

// A child tagged as a report window is a CReportWnd in the program; anything else has no
// report to hand over.
void CMainFrame::PrintReport(CTaggedChildWnd* pReport) {
    auto* pReportWnd = dynamic_cast<CReportWnd*>(pReport);
    if (pReportWnd == nullptr) {
        return;
    }
    // A report window whose list could not be made prints as a report without lines.
    static const CReportList kNoLines(SORT_ALPHA);
    ::PrintReport(
        pReportWnd->m_report.m_pList != nullptr ? *pReportWnd->m_report.m_pList : kNoLines,
        FrameWindowHandle, pReportWnd->m_unread);
}

void CMainFrame::RunAboutDialog() {
    // The dialog lives on the stack: DoModal returns only after it has closed, so nothing has to
    // delete it.
    CAboutDlg dlg(IDD_ABOUT, this);
    dlg.DoModal();
}

void CMainFrame::RunPreferencesDialog() {
    CPreferencesDlg dlg(IDD_PREFERENCES, this);
    dlg.DoModal();
}

void CMainFrame::RunFileReportDialog(CTaggedChildWnd* pReport) {
    if (auto* pReportWnd = dynamic_cast<CReportWnd*>(pReport)) {
        ::RunFileReportDialog(pReportWnd);
    }
}

// The two range entries send every id between their ends to one handler. A new command numbered
// between IDM_VIEW_BY_PATH and IDM_VIEW_ON_DISK therefore reaches OnViewCommand without an entry
// of its own, and renumbering the ids can move commands in or out of a range.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
ON_COMMAND(IDM_EXIT, OnExit)
ON_COMMAND(IDM_SHOW_DRIVE_WINDOW, OnShowDriveWindow)
ON_COMMAND(IDM_CASCADE, OnCascade)
ON_COMMAND(IDM_TILE, OnTile)
ON_COMMAND(IDM_HELP_CONTENTS, OnHelpContents)
ON_COMMAND(IDM_PRINT, OnPrint)
ON_COMMAND(IDM_ARRANGE_ICONS, OnArrangeIcons)
ON_COMMAND(IDM_ABOUT, OnAbout)
ON_COMMAND(IDM_PREFERENCES, OnPreferences)
ON_COMMAND(IDM_FILE_TYPE_REPORT, OnFileTypeReport)
ON_COMMAND(IDM_OPEN_SAVED_SCAN, OnOpenSavedScan)
ON_COMMAND(IDM_REPORT_ON_FOLDER, OnReportOnFolder)
ON_COMMAND(IDM_UNREAD_FOLDERS, OnUnreadFolders)
ON_COMMAND_RANGE(IDM_VIEW_BY_PATH, IDM_VIEW_ON_DISK, OnViewCommand)
ON_COMMAND(IDM_VIEW_LARGEST_FILES, OnLargestFiles)
ON_COMMAND(IDM_VIEW_MAP, OnMap)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
ON_COMMAND_RANGE(IDM_MOVE_TO_TRASH, IDM_SAVE_SCAN_AS, OnReportLineCommand)
ON_COMMAND(IDM_COMPARE_SCAN, OnCompareSavedScan)
END_MESSAGE_MAP()
