// SPDX-License-Identifier: MIT
// CDriveListBox: the list that fills the Drives window: one owner-drawn item per drive, the
// drive bitmap and the drive letter in large type, the selection shown as a frame.
#pragma once

#include "platform/ui/GdiObject.h"
#include "platform/ui/ListBox.h"

class CDriveListBox : public CListBox {
public:
    /// Creates the list window over the parent's client area as control 100, unsorted, with
    /// notifications (a double-click reaches the parent).
    explicit CDriveListBox(CWnd* pParent);
    ~CDriveListBox() override;

    /// Every item is 30 pixels high.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    /// The DRIVE bitmap and the upper-case letter beside it in DriveFont, then the drive's mount
    /// point in small type (m_fontMount); a one-pixel frame in the highlight colour around a
    /// selected item, in the window colour once it is not.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// Deletes the object once its window is gone.
    void PostNcDestroy() override;
    /// A press selects the item, as in any list.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    /// Enter on the selected drive tells the Drives window as a double-click does; other keys
    /// move the selection as in any list.
    afx_msg LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);

    /// The small type of the mount points: Arial, cell height 14.
    CFont m_fontMount;

    DECLARE_MESSAGE_MAP()
};

/// The control id of the Drives window's list and of a report window's list.
constexpr UINT IDC_LIST = 100;
/// Height of a drive item in pixels.
constexpr int DRIVE_ITEM_HEIGHT = 30;
