// SPDX-License-Identifier: MIT
// The choosers are Qt's own file dialog (not the desktop's), so that they look and behave the
// same on every machine and on the offscreen platform.
#include "platform/ui/FileDlg.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include "platform/ui/qt/WndImpl.h"

namespace {

BOOL RunChooser(HWND hWndOwner, const char* pszTitle, QFileDialog::FileMode mode,
                std::string* pPath) {
    if (pPath == nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    QWidget* pOwner = nullptr;
    if (CWndImpl* p = CWndImpl::FromHwnd(hWndOwner); p != nullptr && p->outer) {
        pOwner = p->outer->window();
    }
    QFileDialog dlg(pOwner, QString::fromUtf8(pszTitle != nullptr ? pszTitle : ""));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(mode);
    if (mode == QFileDialog::AnyFile) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
    }
    if (mode == QFileDialog::Directory) {
        dlg.setOption(QFileDialog::ShowDirsOnly);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return FALSE;
    }
    // A path's bytes as the file system holds them, whatever they are.
    *pPath = QFile::encodeName(dlg.selectedFiles().front()).toStdString();
    return TRUE;
}

}  // namespace

BOOL ChooseOpenFile(HWND hWndOwner, const char* pszTitle, std::string* pPath) {
    return RunChooser(hWndOwner, pszTitle, QFileDialog::ExistingFile, pPath);
}

BOOL ChooseSaveFile(HWND hWndOwner, const char* pszTitle, std::string* pPath) {
    return RunChooser(hWndOwner, pszTitle, QFileDialog::AnyFile, pPath);
}

BOOL ChooseFolder(HWND hWndOwner, const char* pszTitle, std::string* pPath) {
    return RunChooser(hWndOwner, pszTitle, QFileDialog::Directory, pPath);
}
