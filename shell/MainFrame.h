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
    /// The three bands: MDI client from y 34, 60 pixels less than the client; message bar
    /// 27 high with its top 26 above the client bottom. The tool bar is never moved.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();

    afx_msg void OnExit();
    afx_msg void OnShowDriveWindow();
    afx_msg void OnCascade();
    afx_msg void OnTile();
    afx_msg void OnHelpContents();
    afx_msg void OnPrint();
    afx_msg void OnArrangeIcons();
    afx_msg void OnAbout();
    afx_msg void OnPreferences();
    afx_msg void OnFileTypeReport();

    // What the commands hand over to the windows and dialogs of their own Parts.
    void CreateDriveWindow();
    void PrintReport(CTaggedChildWnd* pReport);
    void RunAboutDialog();
    void RunPreferencesDialog();
    void RunFileReportDialog(CTaggedChildWnd* pReport);

    DECLARE_MESSAGE_MAP()
};
