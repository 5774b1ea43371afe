// SPDX-License-Identifier: MIT
// CMainFrame: the program's main window: title, menu, tool bar band, MDI client, message bar,
// and the command table.
#pragma once

#include "platform/ui/MDIFrameWnd.h"

class CTaggedChildWnd;

class CMainFrame : public CMDIFrameWnd {
public:
    /// Creates the frame at (10, 10), 590 x 390, with its menu, the message bar and the first
    /// Drives window, and lays them out. Without its window it says so and stops.
    CMainFrame();
    ~CMainFrame() override;

    /// The active MDI child if it is a report window, else nullptr.
    CTaggedChildWnd* ActiveReportWindow() const;

protected:
    /// The three bands: the MDI client from the tool bar's bottom down to the message bar, which
    /// is MESSAGEBAR_HEIGHT high with its last row one below the client. The tool bar stays.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();

    afx_msg void OnExit();
    afx_msg void OnShowDriveWindow();
    afx_msg void OnCascade();
    afx_msg void OnTile();
    afx_msg void OnHelpContents();
    afx_msg void OnPrint();
    /// File > Open Saved Scan...: a file chooser, then the report of the chosen saved scan.
    afx_msg void OnOpenSavedScan();
    /// File > Report on Folder...: a folder chooser, then the report of the chosen folder.
    afx_msg void OnReportOnFolder();
    /// File > Unread Folders...: what the active report could not read, and why.
    afx_msg void OnUnreadFolders();
    /// File > Compare with Saved Scan...: a file chooser, then the Changes window of the active
    /// report against the chosen saved scan.
    afx_msg void OnCompareSavedScan();
    afx_msg void OnArrangeIcons();
    afx_msg void OnAbout();
    afx_msg void OnPreferences();
    afx_msg void OnFileTypeReport();
    /// View menu: the active report shown another way, in place (ReportView.h).
    afx_msg void OnViewCommand(UINT nID);
    /// View > Largest Files: a window of the largest files the active report kept.
    afx_msg void OnLargestFiles();
    /// View > Map: a window of the active report's map; several may be open.
    afx_msg void OnMap();
    /// A pop-up opens: the View menu's items show the active report's state.
    afx_msg LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    /// A menu item highlighted: what its command does in the message bar; the menu closed:
    /// the prompt goes.
    afx_msg LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
    /// The commands on the active report's selected line (ReportActions).
    afx_msg void OnReportLineCommand(UINT nID);

    // The commands' work, handed to the windows and dialogs that do it.
    void CreateDriveWindow();
    void PrintReport(CTaggedChildWnd* pReport);
    void RunAboutDialog();
    void RunPreferencesDialog();
    void RunFileReportDialog(CTaggedChildWnd* pReport);

    DECLARE_MESSAGE_MAP()
};
