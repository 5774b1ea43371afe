/*
 * Adds no behaviour to the base dialog; construction only passes the arguments on.
 */
#include "shell/AboutDlg.h"

CAboutDlg::CAboutDlg(UINT nIDTemplate, CWnd* pParentWnd) : C3dDialog(nIDTemplate, pParentWnd) {}

CAboutDlg::~CAboutDlg() = default;
