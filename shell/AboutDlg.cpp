// SPDX-License-Identifier: MIT
#include "shell/AboutDlg.h"

#include <string>

#include "shell/DialogIds.h"

#ifndef TARNWICK_VERSION
#error "TARNWICK_VERSION comes from the project's version in CMake"
#endif

// Writes the version line of the About box, then leaves the rest to the base's initialisation; the
// build stops when TARNWICK_VERSION is not defined.
CAboutDlg::CAboutDlg(UINT nIDTemplate, CWnd* pParentWnd) : C3dDialog(nIDTemplate, pParentWnd) {}

CAboutDlg::~CAboutDlg() = default;

BOOL CAboutDlg::OnInitDialog() {
    SetDlgItemText(IDC_ABOUT_VERSION, (std::string("Version ") + TARNWICK_VERSION).c_str());
    return C3dDialog::OnInitDialog();
}
