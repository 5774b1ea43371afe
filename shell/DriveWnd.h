// SPDX-License-Identifier: MIT
// CDriveWnd: the Drives window, the MDI child in which the user picks the drive to report on;
// a double-click on a drive runs the report job.
#pragma once

#include "shell/TaggedChildWnd.h"

class CDriveListBox;

class CDriveWnd : public CTaggedChildWnd {
public:
    /// Creates the window "Drives" at (2, 10), 98 x 240 in the MDI client, shows it, records it
    /// in DriveWindowHandle and fills its list with the drives. Without a window it beeps and
    /// makes no list; the object then belongs to the caller, who deletes it.
    CDriveWnd();
    ~CDriveWnd() override;

    /// The drive list; null until it is made.
    CDriveListBox* m_pList = nullptr;
    /// Set once m_pList exists; the size handler touches the list only then.
    BOOL m_bListCreated = FALSE;

protected:
    /// Returns 0 and nothing else: creation goes on without the default processing.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    /// Makes the list fill the client area, then the base's size processing.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    /// WM_PAINT, WM_NCPAINT, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE: the default processing,
    /// then the window's own frame (Drives variant: no notches); returns 1.
    afx_msg LRESULT OnFramePaint(WPARAM wParam, LPARAM lParam);
    /// The report job for the selected drive: hides the list, reports the drive into a new
    /// report window, shows the list again. Safe when this window, the report window or the
    /// whole program goes away while the drive is scanned.
    afx_msg void OnDriveListDblClk();
    /// A drive selected: its mount point and free and total space in the message bar's right
    /// pane.
    afx_msg void OnDriveListSelChange();

    DECLARE_MESSAGE_MAP()

private:
    /// The list's window: the list object deletes itself with it, the handle tells.
    HWND m_hListWnd = nullptr;
};
