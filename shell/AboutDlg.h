// SPDX-License-Identifier: MIT
// CAboutDlg: the About box (template 101): the product's name, its version and a credits line.
// Its "OK" button has id 2, so it closes the box the Cancel way, as Escape and the system menu
// do.
#pragma once

#include "shell/3dDialog.h"

class CAboutDlg : public C3dDialog {
public:
    CAboutDlg(UINT nIDTemplate, CWnd* pParentWnd);
    ~CAboutDlg() override;

    /// Writes "Version " and the program's version into the version line, then the 3-D
    /// initialisation's result.
    BOOL OnInitDialog() override;
};
