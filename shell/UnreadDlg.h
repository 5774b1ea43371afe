// SPDX-License-Identifier: MIT
// CUnreadDlg: the Unread Folders dialog (template 107): what one report's walk or saved scan
// could not read, each path as the command line writes it beside the reason. It changes nothing.
#pragma once

#include <string>

#include "engine/report/ReadFailure.h"
#include "platform/ui/ListBox.h"
#include "shell/3dDialog.h"

class CReportWnd;

class CUnreadDlg : public C3dDialog {
public:
    CUnreadDlg(UINT nIDTemplate, CWnd* pParentWnd);
    ~CUnreadDlg() override;

    /// Says how much could not be read and makes the list of it below (control
    /// IDC_UNREAD_LIST, in ListFont), one line per path in the order met: UnreadLineText; then
    /// the 3-D initialisation's result.
    BOOL OnInitDialog() override;

    /// The report window whose unread folders show; set by whoever opens the dialog.
    CReportWnd* m_pReportWnd = nullptr;

private:
    /// The list of paths and reasons; its window lives while the dialog's does.
    CListBox m_list;
};

/// A line of the list: the path with each control byte written as \xHH (as the command line
/// writes names), a tab, the reason.
std::string UnreadLineText(const ReadFailure& failure);

/// The Unread Folders dialog for a report window, owned by it, run modally; for a report that
/// read everything so far, a message box that says so instead.
void RunUnreadDialog(CReportWnd* pReportWnd);
